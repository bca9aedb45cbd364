#include "engine/process_state.h"

#include <algorithm>
#include <vector>

#include "engine/data_file.h"
#include "engine/signal_repository.h"

namespace zeb {

const char* const kNoDataFilePath = " ";

namespace {

// The cycle of colours and dash styles repeats every 64 records.
const int32_t kLineStyleCycle = 16 * 4;

struct ProcessState {
  SignalRepository* repository = nullptr;
  int32_t lastRunID = 0;
  int32_t lastDataID = 0;
  std::string dataFilePath = kNoDataFilePath;
  int32_t lineStyleCounter = -1;
  std::vector<SignalRepository*> retired;
};

// Never destroyed, so that it stays valid while the process ends.
ProcessState& state() {
  static ProcessState* s = new ProcessState();
  return *s;
}

}  // namespace

SignalRepository* currentRepository() { return state().repository; }

void setCurrentRepository(SignalRepository* repository) { state().repository = repository; }

void retireRepository(SignalRepository* repository) { state().retired.push_back(repository); }

void dropRetiredRepository(SignalRepository* repository) {
  std::vector<SignalRepository*>& retired = state().retired;
  const std::vector<SignalRepository*>::iterator it =
      std::find(retired.begin(), retired.end(), repository);
  if (it != retired.end()) retired.erase(it);
}

int32_t lastRunID() { return state().lastRunID; }

int32_t takeNextRunID() { return ++state().lastRunID; }

void giveBackNewestRunID() { --state().lastRunID; }

int32_t lastDataID() { return state().lastDataID; }

int32_t takeNextDataID() { return ++state().lastDataID; }

void resetIdCounters() {
  state().lastRunID = 0;
  state().lastDataID = 0;
}

const std::string& dataFilePath() { return state().dataFilePath; }

void setDataFilePath(const std::string& path) { state().dataFilePath = path; }

int32_t lineStyleCounter() { return state().lineStyleCounter; }

int32_t takeNextLineStyleStep() {
  // Kept within the cycle so that the counter can never overflow; the
  // colours and styles it picks are those of an unbounded count.
  int32_t& counter = state().lineStyleCounter;
  counter = static_cast<int32_t>((static_cast<int64_t>(counter) + 1) % kLineStyleCycle);
  return counter;
}

void setLineStyleCounterForTesting(int32_t value) { state().lineStyleCounter = value; }

void resetProcessStateForTesting() {
  removeDataFile();
  ProcessState& s = state();
  for (SignalRepository* repository : s.retired) delete repository;
  delete s.repository;
  s = ProcessState();
}

}  // namespace zeb
