// The engine's process-wide state: the current repository, the run and
// signal id counters, the data file's path and the line-style counter. They
// outlive any one repository and are reached only through these functions.
//
// Who changes what, and when:
//  - SignalRepository::getInstance makes the current repository when there
//    is none; SignalRepository::reset (the host's "clean") forgets it and
//    sets both id counters back to 0. Nothing else replaces the repository.
//  - takeNextRunID: run creation; giveBackNewestRunID: removal of the newest
//    run by removeEmptyRun, so that its id is handed out again.
//  - takeNextDataID and takeNextLineStyleStep: the construction of a signal
//    record (Data), once each per record, clones included.
//  - setDataFilePath: createDataFile, when the data file has been created.
// Every read may happen at any time. retireRepository and setDataFilePath
// allocate and may run out of memory (std::bad_alloc), as may the first call
// of any function here, which allocates the state; nothing else raises.
#pragma once
#include <cstdint>
#include <string>

namespace zeb {

class SignalRepository;

// The current repository, or null before first use and after reset.
SignalRepository* currentRepository();
// Makes `repository` (which may be null) the current one. Only
// SignalRepository::getInstance and SignalRepository::reset call it.
void setCurrentRepository(SignalRepository* repository);
// Keeps a repository that reset forgot while host objects made before the
// reset still hold it. Only SignalRepository::reset calls it.
void retireRepository(SignalRepository* repository);
// Takes a retired repository off the list (nothing when it is not on it),
// before its last host object destroys it. Only
// SignalRepository::detachHostObject calls it.
void dropRetiredRepository(SignalRepository* repository);

// The last run id handed out (0: none yet). The next run gets lastRunID() + 1.
int32_t lastRunID();
// Hands out the next run id (lastRunID() + 1) and returns it.
int32_t takeNextRunID();
// Takes back the last run id handed out (lastRunID() goes down by one).
void giveBackNewestRunID();

// The last signal id handed out (0: none yet). Every record built takes the
// next one, whether or not it is then added.
int32_t lastDataID();
// Hands out the next signal id (lastDataID() + 1) and returns it.
int32_t takeNextDataID();

// Both id counters back to 0 (SignalRepository::reset only).
void resetIdCounters();

// Full path of the data file; kNoDataFilePath until the file is first
// created. reset keeps it.
const std::string& dataFilePath();
void setDataFilePath(const std::string& path);
// The placeholder that dataFilePath() holds until a data file is created.
extern const char* const kNoDataFilePath;

// The place in the colour and dash-style cycle of the last record built; -1
// before the first. Always within -1..63, so it never overflows; reset does
// not restart it.
int32_t lineStyleCounter();
// Advances the counter by one step of the 64-step cycle and returns the new
// place (0..63).
int32_t takeNextLineStyleStep();

// For tests only: sets the line-style counter to any value, so that a test
// can show that the next step still lands within the cycle.
void setLineStyleCounterForTesting(int32_t value);
// For tests only: the whole state as at the start of the process (no
// current repository, counters at 0 and -1, no data file path). The current
// and every retired repository are destroyed, releasing the host arrays
// they hold, and the data file is deleted when one was created. Call it only
// when nothing (no host object) uses a repository any more.
void resetProcessStateForTesting();

}  // namespace zeb
