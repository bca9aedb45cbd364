// Runs of the repository: creation, naming, dating, removal, positions and
// deep copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data_file.h"
#include "engine/grouping.h"
#include "engine/signal_repository.h"
#include "engine_fixture.h"
#include "host/testing.h"
#include "signal_testing.h"

using zeb::SignalRepository;
using zebtest::Raised;
using zebtest::add;
using zebtest::raised;

namespace {

// Expected errors as identifier and label pairs, compared with what raised() captures from a call.
const Raised kNoRun{"NON_EXISTENT", "Run ID"};
const Raised kOutOfBounds{"INDEX_OUT_OF_BOUNDS", ""};

class Runs : public zebtest::EngineTest {
 protected:
  // Each test starts from a reset repository, so run and signal ids begin at 1 whatever earlier
  // tests made.
  void SetUp() override {
    EngineTest::SetUp();
    SignalRepository::reset();
    // The instance is fetched again after reset instead of keeping an earlier pointer.
    repo = SignalRepository::getInstance();
  }
  SignalRepository* repo = nullptr;
};

// The Data property of a timeseries as doubles.
std::vector<double> dataOf(const vqArray* timeseries) {
  // The Data property comes back as a new array, so it is destroyed here after it has been
  // converted to doubles.
  vqArray* data = vqGetProperty_730(timeseries, 0, "Data");
  const std::vector<double> values = zebtest::doublesOf(data);
  vqDestroyArray(data);
  return values;
}

// The Data values of a signal, from memory or from the data file.
std::vector<double> signalData(SignalRepository& repo, int32_t id) {
  // A signal kept in memory holds its timeseries in getDataValues. One stored in the data file is
  // read through readSignalValues, whose array this helper must destroy.
  const zeb::Data record = repo.getData(id);
  if (!record.isStoredInFile()) return dataOf(record.getDataValues().get());
  vqArray* values = zeb::readSignalValues(id);
  const std::vector<double> data = dataOf(values);
  vqDestroyArray(values);
  return data;
}

// Trace: "a" gets 1 and "b" gets 2. removeRun(1) leaves the counter at 3, so "c" gets 3 and id 1
// stays invalid, unlike removeEmptyRun of the newest run.
TEST_F(Runs, IdsStartAtOneAndRemovedIdsAreNotHandedOutAgain) {
  EXPECT_EQ(1, SignalRepository::getNextRunID());
  EXPECT_EQ(1, repo->createEmptyRun("a", 0));
  EXPECT_EQ(2, repo->createEmptyRun("b", 0));
  repo->removeRun(1);
  EXPECT_EQ(3, SignalRepository::getNextRunID());
  EXPECT_EQ(3, repo->createEmptyRun("c", 0));
  EXPECT_FALSE(repo->isValidRunID(1));
  EXPECT_TRUE(repo->isValidRunID(2));
  EXPECT_EQ(2, repo->getRunCount());
}

TEST_F(Runs, NewRunCarriesItsNameTheHostVersionAndDatesInCreationOrder) {
  hostsim::setVersion("9.4.1");
  // Two runs may share a name; both are listed under instance 3 in creation order.
  const int32_t first = repo->createEmptyRun("same", 3);
  const int32_t second = repo->createEmptyRun("same", 3);
  EXPECT_EQ("same", repo->getRunName(first));
  EXPECT_EQ("same", repo->getRunName(second));
  EXPECT_EQ("9.4.1", repo->getVersion(first));
  EXPECT_EQ("9.4.1", repo->getVersion(second));
  // Creation dates must rise strictly, even for two runs made back to back.
  EXPECT_LT(repo->getDateCreated(first), repo->getDateCreated(second));
  EXPECT_EQ((std::vector<int32_t>{first, second}), repo->getAllRunIDs(3));
  // A new run has no signal list and no settings yet.
  EXPECT_EQ(kNoRun, raised([&] { repo->getDataByRunIndex(first, 1); }));
  EXPECT_EQ(kNoRun, raised([&] { repo->getRunTolerance(first); }));
}

// Each case makes one host call fail in one way. createEmptyRun must raise INPUT_MISMATCH labelled
// with that function, use up no id, list no run and leave no array behind.
TEST_F(Runs, FailedVersionOrDateCallRefusesTheRunAndTakesNoId) {
  const long before = hostsim::liveArrays();
  const int32_t next = SignalRepository::getNextRunID();
  struct Case {
    const char* function;
    hostsim::CallFailure failure;
  } cases[] = {{"version", hostsim::CallFailure::NoOutput},
               {"version", hostsim::CallFailure::Error},
               {"now", hostsim::CallFailure::NoOutput},
               {"now", hostsim::CallFailure::Error}};
  for (const Case& c : cases) {
    hostsim::setFunctionFailure(c.function, c.failure);
    EXPECT_EQ((Raised{"INPUT_MISMATCH", c.function}), raised([&] { repo->createEmptyRun("r", 0); }))
        << c.function;
    // The failure is cleared before the next case, so exactly one call fails at a time.
    hostsim::setFunctionFailure(c.function, hostsim::CallFailure::None);
    EXPECT_EQ(next, SignalRepository::getNextRunID()) << c.function;
    EXPECT_TRUE(repo->getAllRunIDs(0).empty()) << c.function;
    EXPECT_EQ(before, hostsim::liveArrays()) << c.function;
  }
  // After all four refusals, the first successful creation still gets the id that was next at the
  // start.
  EXPECT_EQ(next, repo->createEmptyRun("r", 0));
}

TEST_F(Runs, RemoveEmptyRunOfTheNewestRunGivesItsIdBackWithItsSettings) {
  // Trace: runs 1, 2 and 3. Removing run 3 with its signal and the 0.5 tolerance puts the counter
  // back to 3, and its signal count reads 0.
  repo->createEmptyRun("a", 0);
  repo->createEmptyRun("b", 0);
  const int32_t newest = repo->createEmptyRun("c", 0);
  add(*repo, newest, "s");
  repo->setAbsoluteToleranceByRun(0.5, newest);
  repo->removeEmptyRun(newest);
  EXPECT_EQ(newest, SignalRepository::getNextRunID());
  EXPECT_EQ(0, repo->getRunSignalCount(newest));

  // The new run reuses id 3 and takes the tolerance stored under that id, so settings set by run
  // outlive the run itself.
  EXPECT_EQ(newest, repo->createEmptyRun("again", 0));
  EXPECT_EQ("again", repo->getRunName(newest));
  EXPECT_EQ(0.5, repo->getRunTolerance(newest).absolute);
}

// Giving back an older run's id would hand out the id of a live run next:
// only the newest run's id is given back.
TEST_F(Runs, RemoveEmptyRunOfAnOlderRunRemovesItButKeepsTheCounter) {
  // Trace: older is 1 and newest is 2. Removing 1 leaves the counter at 3, and the next run gets 3
  // while run 2 and its signal are untouched.
  const int32_t older = repo->createEmptyRun("older", 0);
  const int32_t newest = repo->createEmptyRun("newest", 0);
  const int32_t signal = add(*repo, newest, "s");
  repo->removeEmptyRun(older);
  EXPECT_FALSE(repo->isValidRunID(older));
  EXPECT_EQ(newest + 1, SignalRepository::getNextRunID());

  const int32_t next = repo->createEmptyRun("next", 0);
  EXPECT_EQ(newest + 1, next);
  EXPECT_EQ("newest", repo->getRunName(newest));
  EXPECT_EQ(signal, repo->getIDByRunAndIndex(newest, 1));
  EXPECT_EQ((std::vector<int32_t>{newest, next}), repo->getAllRunIDs(0));
}

TEST_F(Runs, RemoveEmptyRunOfAnUnknownRunRaisesAndKeepsTheCounter) {
  repo->createEmptyRun("a", 0);
  repo->createEmptyRun("b", 0);
  // 0 and -1 were never valid ids, and 3 is the next id but not yet made. Each removal form must
  // raise without moving the counter or the count.
  for (int32_t unknown : {0, 3, -1}) {
    EXPECT_EQ(kNoRun, raised([&] { repo->removeEmptyRun(unknown); })) << unknown;
    EXPECT_EQ(kNoRun, raised([&] { repo->removeRun(unknown); })) << unknown;
  }
  EXPECT_EQ(3, SignalRepository::getNextRunID());
  EXPECT_EQ(2, repo->getRunCount());
}


// Records entered by setDateCreated under ids that run creation never handed
// out are removed, but their ids are never given back: the next run id stays
// 1 or more, whatever the counter stands at.
TEST_F(Runs, RemoveEmptyRunOfARunNotCreatedGivesNoIdBack) {
  // Example {2, {-1, 0}}: two runs leave the counter at 3. Entering and removing -1, then 0, keeps
  // it at 3, and the next creation returns 3.
  const struct {
    int32_t runsBefore;
    std::vector<int32_t> entered;  // each entered, then removed, in turn
  } cases[] = {{0, {0, -1}}, {0, {-1}}, {1, {0, -1}}, {2, {-1, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.runsBefore << " runs before");
    // Each case starts from a reset, so runsBefore runs give the counter runsBefore + 1.
    SignalRepository::reset();
    repo = SignalRepository::getInstance();
    for (int32_t k = 0; k < c.runsBefore; ++k) repo->createEmptyRun("r", 0);
    for (int32_t id : c.entered) {
      // Only entering a record under this id matters here; the date itself is not checked.
      repo->setDateCreated(id, 738000.0);
      repo->removeEmptyRun(id);
      EXPECT_FALSE(repo->isValidRunID(id)) << id;
      EXPECT_EQ(c.runsBefore + 1, SignalRepository::getNextRunID()) << id;
    }
    EXPECT_EQ(c.runsBefore + 1, repo->createEmptyRun("next", 0));
  }
}
TEST_F(Runs, RemoveRunTakesItsSignalsOutOfEveryTableAndKeepsItsSettings) {
  // Setup: keptSignal is in run kept with source "shared" and block "m/b". goneA in run gone uses
  // the same source and block, and goneB uses source "own" under "m/b".
  const int32_t gone = repo->createEmptyRun("gone", 4);
  const int32_t kept = repo->createEmptyRun("kept", 4);
  zebtest::SignalSpec spec;
  spec.run = kept;
  spec.dataSource = "shared";
  spec.blockSource = "m/b";
  const int32_t keptSignal = add(*repo, spec);
  spec.run = gone;
  const int32_t goneA = add(*repo, spec);  // now holds "shared"
  spec.dataSource = "own";
  const int32_t goneB = add(*repo, spec);
  // The step is set on the run that is then removed, so the last check shows run settings survive
  // removeRun.
  repo->setRelStepByRun(2.0, gone);

  repo->removeRun(gone);
  EXPECT_FALSE(repo->isValidRunID(gone));
  for (int32_t id : {goneA, goneB}) {
    EXPECT_EQ((Raised{"NON_EXISTENT", "ID"}), raised([&] { repo->getData(id); })) << id;
  }
  EXPECT_EQ(keptSignal, repo->getData(keptSignal).getDataID());
  // The source entry named the removed signal, so it goes although another
  // run's signal shares the source.
  EXPECT_EQ((Raised{"NON_EXISTENT", "Signal source"}),
            raised([&] { repo->getDataBySource("shared"); }));
  // Before removal, three signals sit under block "m/b"; afterwards only keptSignal remains.
  EXPECT_EQ(1, repo->getSignalIdCountFromColumn("m/b", zeb::GBLOCKPATH));
  EXPECT_EQ(keptSignal, repo->getSignalIdFromColumn(1, "m/b", zeb::GBLOCKPATH));
  EXPECT_EQ(0, repo->getSignalIdCountFromColumn("own", zeb::GDATASOURCE));
  EXPECT_EQ(1, repo->getSignalCount());
  EXPECT_EQ(1, repo->getRunCount());
  EXPECT_EQ(kept, repo->getRunID(1));
  EXPECT_EQ((std::vector<int32_t>{kept}), repo->getAllRunIDs(4));
  EXPECT_EQ(kNoRun, raised([&] { repo->getDataByRunIndex(gone, 1); }));
  EXPECT_EQ(2.0, repo->getRunTolerance(gone).relStep);
}

TEST_F(Runs, DeleteInstanceRemovesThatInstancesRunsOnly) {
  // Instance 1 owns a1 and a2, and instance 2 owns b1, each run with one signal.
  const int32_t a1 = repo->createEmptyRun("a1", 1);
  const int32_t b1 = repo->createEmptyRun("b1", 2);
  const int32_t a2 = repo->createEmptyRun("a2", 1);
  add(*repo, a1, "x");
  add(*repo, a2, "y");
  const int32_t bSignal = add(*repo, b1, "z");

  repo->deleteInstanceID(1);
  EXPECT_FALSE(repo->isValidRunID(a1));
  EXPECT_FALSE(repo->isValidRunID(a2));
  EXPECT_TRUE(repo->getAllRunIDs(1).empty());
  EXPECT_EQ((std::vector<int32_t>{b1}), repo->getAllRunIDs(2));
  EXPECT_EQ(1, repo->getSignalCount());
  EXPECT_EQ(bSignal, repo->getIDByRunAndIndex(b1, 1));

  // Deleting an instance that is already gone, or one that never existed (77), raises nothing and
  // changes nothing.
  repo->deleteInstanceID(1);
  repo->deleteInstanceID(77);
  EXPECT_TRUE(repo->getAllRunIDs(77).empty());
  EXPECT_EQ(1, repo->getRunCount());
}

// Positions count from 1 in creation order, whatever the runs' instance. Removing r2 moves r3 from
// position 3 to 2.
TEST_F(Runs, PositionsFollowCreationOrderAndCloseUpAfterRemoval) {
  const int32_t r1 = repo->createEmptyRun("1", 0);
  const int32_t r2 = repo->createEmptyRun("2", 5);
  const int32_t r3 = repo->createEmptyRun("3", 0);
  EXPECT_EQ(r1, repo->getRunID(1));
  EXPECT_EQ(r3, repo->getRunID(3));
  repo->removeRun(r2);
  EXPECT_EQ(r3, repo->getRunID(2));
  // 3 is one past the count of 2 left after the removal; 0, negative values and both int32
  // extremes are refused in the same way.
  for (int32_t position : {0, -1, 3, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(kOutOfBounds, raised([&] { repo->getRunID(position); })) << position;
  }
}

// setDateCreated on unknown id 40 makes a run with an empty name and version. It counts in
// getRunCount but gets no position, so position 2 is out of bounds, and it leaves the counter at
// 2.
TEST_F(Runs, SetDateCreatedOnAnUnknownIdEntersARunWithoutPositionOrInstance) {
  const int32_t listed = repo->createEmptyRun("listed", 0);
  repo->setDateCreated(40, 123.5);
  EXPECT_TRUE(repo->isValidRunID(40));
  EXPECT_EQ(2, repo->getRunCount());
  EXPECT_EQ("", repo->getRunName(40));
  EXPECT_EQ("", repo->getVersion(40));
  EXPECT_EQ(123.5, repo->getDateCreated(40));
  EXPECT_EQ(listed, repo->getRunID(1));
  EXPECT_EQ(kOutOfBounds, raised([&] { repo->getRunID(2); }));
  // The run-name grouping still counts one group after the record under 40 is entered.
  EXPECT_EQ(1, repo->getGroupCount(zeb::GRUNNAME));
  EXPECT_EQ(2, SignalRepository::getNextRunID());
}

TEST_F(Runs, DateAndNameSettersAndRefreshKeepTheName) {
  hostsim::setVersion("1.0");
  const int32_t run = repo->createEmptyRun("old", 0);
  const double created = repo->getDateCreated(run);
  // A negative date is stored as given.
  repo->setDateCreated(run, -5.25);
  EXPECT_EQ(-5.25, repo->getDateCreated(run));
  repo->setRunName(run, "new");
  hostsim::setVersion("2.0");
  // updateDateCreated takes the current host version and a new date but keeps the name set by
  // setRunName.
  repo->updateDateCreated(run);
  EXPECT_EQ("new", repo->getRunName(run));
  EXPECT_EQ("2.0", repo->getVersion(run));
  EXPECT_GT(repo->getDateCreated(run), created);
}

TEST_F(Runs, RecordOperationsRefuseAnUnknownOrRemovedRun) {
  const int32_t removed = repo->createEmptyRun("x", 0);
  repo->removeRun(removed);
  // Each operation is tried on a removed id and on 99, which was never made. All must raise kNoRun
  // without entering a record, so the count stays 0 and the counter stays at removed + 1.
  const std::vector<std::pair<const char*, std::function<void(int32_t)> > > operations = {
      {"getRunName", [&](int32_t r) { repo->getRunName(r); }},
      {"setRunName", [&](int32_t r) { repo->setRunName(r, "n"); }},
      {"getVersion", [&](int32_t r) { repo->getVersion(r); }},
      {"getDateCreated", [&](int32_t r) { repo->getDateCreated(r); }},
      {"updateDateCreated", [&](int32_t r) { repo->updateDateCreated(r); }},
      {"deepCopyRun", [&](int32_t r) { repo->deepCopyRun(r, 0); }},
  };
  for (const auto& op : operations) {
    for (int32_t run : {removed, 99}) {
      EXPECT_EQ(kNoRun, raised([&] { op.second(run); })) << op.first << " " << run;
    }
  }
  EXPECT_EQ(0, repo->getRunCount());
  EXPECT_EQ(removed + 1, SignalRepository::getNextRunID());
}

TEST_F(Runs, DeepCopyClonesEachSignalInOrderWithNewIdsAndDefaultSettings) {
  // Three signals with distinct sources, values and metadata. The third has the first as parent,
  // the second is made visible with its own relStep, and the run gets an absolute tolerance of
  // 0.5.
  const int32_t source = repo->createEmptyRun("src", 1);
  std::vector<int32_t> sourceIDs;
  for (int i = 0; i < 3; ++i) {
    zebtest::SignalSpec spec;
    spec.run = source;
    spec.dataSource = "s" + std::to_string(i);
    spec.values = zebtest::timeseries({0, 1}, {10.0 * i, 10.0 * i + 1});
    spec.metaData = zebtest::kept(vqCreateString("meta"));
    spec.parent = i == 2 ? sourceIDs[0] : 0;
    sourceIDs.push_back(add(*repo, spec));
  }
  repo->setVisible(sourceIDs[1], true);
  repo->setRelStep(3.0, sourceIDs[1]);
  repo->setAbsoluteToleranceByRun(0.5, source);
  const long beforeCopy = hostsim::liveArrays();

  const int32_t copy = repo->deepCopyRun(source, 8);
  EXPECT_EQ("src", repo->getRunName(copy));
  EXPECT_EQ((std::vector<int32_t>{copy}), repo->getAllRunIDs(8));
  ASSERT_EQ(3, repo->getRunSignalCount(copy));
  for (int32_t index = 1; index <= 3; ++index) {
    const zeb::Data original = repo->getDataByRunIndex(source, index);
    const zeb::Data clone = repo->getDataByRunIndex(copy, index);
    // Clone ids come after every source id, so all three are new.
    EXPECT_GT(clone.getDataID(), sourceIDs.back());
    EXPECT_EQ(copy, clone.getRunID());
    EXPECT_EQ(original.getDataSource(), clone.getDataSource());
    // The copy run is under instance 8, but each clone keeps instance 1 from its source signal.
    EXPECT_EQ(1, clone.getInstanceID()) << "the source signal's instance, not the copy's";
    // The arrays differ but hold the same values, so values and metadata are duplicated, not
    // shared.
    EXPECT_NE(original.getDataValues().get(), clone.getDataValues().get());
    EXPECT_EQ(signalData(*repo, original.getDataID()), signalData(*repo, clone.getDataID()));
    EXPECT_NE(original.getMetaData().get(), clone.getMetaData().get());
    EXPECT_EQ("meta", vqArrayToStdString(clone.getMetaData().get()));
    // Visibility, the parent link and the per-signal settings are not copied; clones inherit, and
    // their effective tolerance is the default 0.
    EXPECT_FALSE(clone.getVisible());
    EXPECT_FALSE(clone.getHasParent());
    EXPECT_TRUE(clone.hasNoChildren());
    EXPECT_TRUE(clone.isToleranceInherited());
    EXPECT_TRUE(clone.isSyncOptionsInherited());
    EXPECT_EQ(0.0, clone.effectiveTolerance().absolute);
  }
  // The source run's 0.5 is not carried over to the copy run.
  EXPECT_EQ(0.0, repo->getRunTolerance(copy).absolute);

  // The copies own their duplicated arrays and give them back with the run.
  repo->removeRun(copy);
  // Returning to beforeCopy means removing the copy frees exactly the arrays the copy made.
  EXPECT_EQ(beforeCopy, hostsim::liveArrays());
}

TEST_F(Runs, DeepCopyMovesValuesBetweenMemoryAndTheDataFile) {
  struct Case {
    const char* what;
    bool sourceInFile;
    bool copyInFile;
  };
  const Case cases[] = {
      {"memory to file", false, true},
      {"file to memory", true, false},
      {"file to file", true, true},
  };
  for (const Case& c : cases) {
    SignalRepository::reset();
    repo = SignalRepository::getInstance();
    // writeToFile before adding puts the source in the file. Switching the mode before copying
    // then decides where the copy goes, so the copy follows the mode in force at copy time.
    if (c.sourceInFile) repo->writeToFile();
    const int32_t source = repo->createEmptyRun("src", 0);
    zebtest::SignalSpec spec;
    spec.run = source;
    spec.values = zebtest::timeseries({0, 0.5, 1}, {4, 5, 6});
    const int32_t original = add(*repo, spec);
    spec.values.reset();
    if (c.copyInFile && !c.sourceInFile) repo->writeToFile();
    if (!c.copyInFile && c.sourceInFile) repo->stopWritingToFile();

    const int32_t copy = repo->deepCopyRun(source, 0);
    const zeb::Data clone = repo->getDataByRunIndex(copy, 1);
    EXPECT_EQ(c.copyInFile, clone.isStoredInFile()) << c.what;
    // A clone stored in the file has no in-memory values.
    EXPECT_EQ(c.copyInFile, clone.getDataValues().get() == nullptr) << c.what;
    EXPECT_EQ((std::vector<double>{4, 5, 6}), signalData(*repo, clone.getDataID())) << c.what;
    EXPECT_EQ((std::vector<double>{4, 5, 6}), signalData(*repo, original)) << c.what;
  }
  // The reset leaves no file-writing state and no data file for later tests.
  SignalRepository::reset();
}

TEST_F(Runs, DeepCopyOfAnEmptyRunIsAnEmptyRunOfTheSameName) {
  // A copy of an empty run gets a new id after the source and is listed under instance 2 after it.
  const int32_t empty = repo->createEmptyRun("nothing", 2);
  const int32_t copy = repo->deepCopyRun(empty, 2);
  EXPECT_EQ("nothing", repo->getRunName(copy));
  EXPECT_EQ(0, repo->getRunSignalCount(copy));
  EXPECT_EQ((std::vector<int32_t>{empty, copy}), repo->getAllRunIDs(2));
}

}  // namespace
