// Comparison settings of signals and runs: setters and their selectors,
// whole records, resets, inheritance and the order of checks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/settings_struct.h"
#include "engine/signal_repository.h"
#include "engine_fixture.h"
#include "host/testing.h"
#include "signal_testing.h"

using zeb::SignalRepository;
using zeb::SyncOptions;
using zeb::Tolerance;
using zebtest::Raised;
using zebtest::add;
using zebtest::raised;

namespace {

// The refusal expected for a run ID the repository does not accept; kNoSignal below differs only
// in its second part, so a test can tell a failed run check from a failed signal check.
const Raised kNoRun{"NON_EXISTENT", "Run ID"};
const Raised kNoSignal{"NON_EXISTENT", "ID"};
// Refusals for a synchronisation or interpolation method number outside its table, as checked in
// MethodNumbersOutsideTheirTablesAreRefusedAndNothingChanges.
const Raised kInvalidSync{"INVALID_SYNC", ""};
const Raised kInvalidInterp{"INVALID_INTERP", ""};

// Fixture giving each test one run holding one signal; tests that need more runs or signals create
// them on top of these.
class Settings : public zebtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // reset() is called before the instance is taken, so each test sees the repository only after
    // its shared state has been reset rather than what an earlier test left there.
    SignalRepository::reset();
    repo = SignalRepository::getInstance();
    run = repo->createEmptyRun("run", 0);
    signal = add(*repo, run, "s");
  }
  // Not owned by the fixture: it is the shared instance returned by getInstance(), so nothing here
  // deletes it.
  SignalRepository* repo = nullptr;
  // Both IDs come from SetUp, but ToleranceSettersWriteOneFieldAndTheirSelector overwrites them
  // with a fresh run and signal for each table row.
  int32_t run = 0;
  int32_t signal = 0;
};

// The tolerance setters that take a double, per signal and per run, with the
// field each writes and the selector it leaves.
struct ToleranceSetter {
  const char* name;
  // Member-function pointers take the value first and the signal or run ID second, matching the
  // repository's setters, and are called through an object as (r.*perSignal)(value, id).
  void (SignalRepository::*perSignal)(double, int32_t);
  void (SignalRepository::*perRun)(double, int32_t);
  // Pointer to the Tolerance member the setter writes, so a test can read that one field of any
  // record with record.*field.
  double Tolerance::*field;
  // Selector each setter is expected to leave: 0 for absolute and relative, 1 for the time and
  // step fields; the fcnCall setters, tested separately, leave 2.
  int32_t toleranceType;
};

// One row per double-valued tolerance field; the loop in the next test relies on these nine rows
// covering every value field, since it counts how many of them are nonzero.
const ToleranceSetter kToleranceSetters[] = {
    {"absolute", &SignalRepository::setAbsoluteTolerance,
     &SignalRepository::setAbsoluteToleranceByRun, &Tolerance::absolute, 0},
    {"relative", &SignalRepository::setRelativeTolerance,
     &SignalRepository::setRelativeToleranceByRun, &Tolerance::relative, 0},
    {"timeStart", &SignalRepository::setTimeStart, &SignalRepository::setTimeStartByRun,
     &Tolerance::timeStart, 1},
    {"timeEnd", &SignalRepository::setTimeEnd, &SignalRepository::setTimeEndByRun,
     &Tolerance::timeEnd, 1},
    {"timeStep", &SignalRepository::setTimeStep, &SignalRepository::setTimeStepByRun,
     &Tolerance::timeStep, 1},
    {"initAbsTolVal", &SignalRepository::setInitAbsTolVal,
     &SignalRepository::setInitAbsTolValByRun, &Tolerance::initAbsTolVal, 1},
    {"absStep", &SignalRepository::setAbsStep, &SignalRepository::setAbsStepByRun,
     &Tolerance::absStep, 1},
    {"initRelTolVal", &SignalRepository::setInitRelTolVal,
     &SignalRepository::setInitRelTolValByRun, &Tolerance::initRelTolVal, 1},
    {"relStep", &SignalRepository::setRelStep, &SignalRepository::setRelStepByRun,
     &Tolerance::relStep, 1},
};

// For each row: a fresh run and signal, then the per-signal setter writes -2.5 and the per-run
// setter writes 4.0, so the two records hold different values and one cannot be mistaken for the
// other.
TEST_F(Settings, ToleranceSettersWriteOneFieldAndTheirSelector) {
  for (const ToleranceSetter& s : kToleranceSetters) {
    // A new run per row keeps the value written by an earlier row out of this row's count of
    // changed fields.
    run = repo->createEmptyRun(s.name, 0);
    signal = add(*repo, run, s.name);
    // fcnCall first, so that every setter is seen to move the selector.
    repo->setFcnCallTol("f", signal);
    // Setting fcnCall on both sides first puts the selector at 2, so a setter that wrote its field
    // but left the selector alone would fail the toleranceType check instead of passing by chance.
    repo->setFcnCallTolByRun("g", run);
    // The pointer-to-member calls need an object, not a pointer, hence the reference.
    SignalRepository& r = *repo;
    (r.*s.perSignal)(-2.5, signal);
    (r.*s.perRun)(4.0, run);

    // record is a separate object, so any later writes to the repository would not show in it.
    const zeb::Data record = repo->getData(signal);
    // Writing one field makes the signal own a tolerance record, while its sync options stay
    // inherited, as checked at the end of the loop.
    EXPECT_FALSE(record.isToleranceInherited()) << s.name;
    const Tolerance own = record.effectiveTolerance();
    EXPECT_EQ(-2.5, own.*s.field) << s.name;
    EXPECT_EQ(s.toleranceType, own.toleranceType) << s.name;
    // The selector moves but the fcnCall text written before is kept, on the signal and on the run
    // alike.
    EXPECT_EQ("f", own.fcnCall) << s.name;
    const Tolerance ofRun = repo->getRunTolerance(run);
    EXPECT_EQ(4.0, ofRun.*s.field) << s.name;
    EXPECT_EQ(s.toleranceType, ofRun.toleranceType) << s.name;
    EXPECT_EQ("g", ofRun.fcnCall) << s.name;
    // Exactly one value field moved.
    int changed = 0;
    // Counts nonzero value fields among the nine; for "timeStart", timeStart is -2.5 and the other
    // eight are 0.0, giving 1. This relies on a fresh own record starting with every field at 0.0.
    for (const ToleranceSetter& other : kToleranceSetters) changed += own.*other.field != 0.0;
    EXPECT_EQ(1, changed) << s.name;
    EXPECT_TRUE(record.isSyncOptionsInherited()) << s.name;
  }
}

// fcnCall setters select type 2 without clearing fields written earlier: timeStart 3.0 on the
// signal and absStep 1.0 on the run survive.
TEST_F(Settings, FcnCallSetterSelectsTypeTwoAndKeepsTheValues) {
  repo->setTimeStart(3.0, signal);
  repo->setFcnCallTol("cmp(x)", signal);
  repo->setAbsStepByRun(1.0, run);
  // The run's selector moves to 2 even with an empty call text, so the selector does not depend on
  // the text given.
  repo->setFcnCallTolByRun("", run);
  const Tolerance own = repo->getData(signal).effectiveTolerance();
  EXPECT_EQ(2, own.toleranceType);
  EXPECT_EQ("cmp(x)", own.fcnCall);
  EXPECT_EQ(3.0, own.timeStart);
  EXPECT_EQ(2, repo->getRunTolerance(run).toleranceType);
  EXPECT_EQ(1.0, repo->getRunTolerance(run).absStep);
}

// The selector follows the last setter called: timeStart sets 1, then absolute sets 0, yet
// timeStart keeps 7.0.
TEST_F(Settings, LaterSetterOverridesTheSelectorButKeepsEarlierValues) {
  repo->setTimeStart(7.0, signal);
  repo->setAbsoluteTolerance(0.1, signal);
  const Tolerance own = repo->getData(signal).effectiveTolerance();
  EXPECT_EQ(0, own.toleranceType);
  EXPECT_EQ(7.0, own.timeStart);
  EXPECT_EQ(0.1, own.absolute);
}

// Each step applies one sync setter to both the signal and the run, then checks both against the
// same cumulative expectation.
TEST_F(Settings, SyncSettersMoveSyncTypeOnlyForTheMethodFields) {
  struct Step {
    const char* what;
    std::function<void(SignalRepository&, int32_t signal, int32_t run)> apply;
    SyncOptions expected;  // after the step, on the signal and on the run
  };
  // Expected states build on each other: the custom method sets syncType 1; interpolation and
  // interval leave syncType at 1; the sync method setter puts it back to 0 while keeping every
  // other field.
  SyncOptions afterCustom;
  afterCustom.customSyncMethod = "mine";
  afterCustom.syncType = 1;
  SyncOptions afterInterp = afterCustom;
  afterInterp.InterpMethod = 1;
  SyncOptions afterInterval = afterInterp;
  afterInterval.UniformTimeInterval = 0.25;
  SyncOptions afterMethod = afterInterval;
  afterMethod.SyncMethod = 2;
  afterMethod.syncType = 0;
  const Step steps[] = {
      {"custom method",
       [](SignalRepository& r, int32_t s, int32_t ru) {
         r.setCustomSyncMethod("mine", s);
         r.setCustomSyncMethodByRun("mine", ru);
       },
       afterCustom},
      {"interpolation",
       [](SignalRepository& r, int32_t s, int32_t ru) {
         r.setInterpMethod(1, s);
         r.setInterpMethodByRun(1, ru);
       },
       afterInterp},
      {"interval",
       [](SignalRepository& r, int32_t s, int32_t ru) {
         r.setUniformTimeInterval(0.25, s);
         r.setUniformTimeIntervalByRun(0.25, ru);
       },
       afterInterval},
      {"method",
       [](SignalRepository& r, int32_t s, int32_t ru) {
         r.setSyncMethod(2, s);
         r.setSyncMethodByRun(2, ru);
       },
       afterMethod},
  };
  for (const Step& step : steps) {
    step.apply(*repo, signal, run);
    // The signal's effective options and the run's options are compared field by field, since both
    // received identical calls.
    for (const SyncOptions& o :
         {repo->getData(signal).effectiveSyncOptions(), repo->getRunSyncOptions(run)}) {
      EXPECT_EQ(step.expected.SyncMethod, o.SyncMethod) << step.what;
      EXPECT_EQ(step.expected.InterpMethod, o.InterpMethod) << step.what;
      EXPECT_EQ(step.expected.UniformTimeInterval, o.UniformTimeInterval) << step.what;
      EXPECT_EQ(step.expected.customSyncMethod, o.customSyncMethod) << step.what;
      EXPECT_EQ(step.expected.syncType, o.syncType) << step.what;
    }
    // Any sync setter makes the signal own its sync options, while its tolerance stays inherited.
    EXPECT_FALSE(repo->getData(signal).isSyncOptionsInherited()) << step.what;
    EXPECT_TRUE(repo->getData(signal).isToleranceInherited()) << step.what;
  }
}

// A method number outside its table would later index the name table when
// the record is written as a struct: it is refused before anything is stored.
TEST_F(Settings, MethodNumbersOutsideTheirTablesAreRefusedAndNothingChanges) {
  // Records differing from the defaults only in the method number under test, so the whole-record
  // setters are refused for that one field alone.
  SyncOptions badSync;
  badSync.SyncMethod = 3;
  SyncOptions badInterp;
  badInterp.InterpMethod = -1;
  // From this and the earlier tests: sync method 0 to 2 and interp method 0 to 1 are accepted; -1,
  // 3, 2 for interp, and the INT32 extremes are refused.
  const std::vector<std::pair<std::function<void()>, Raised> > calls = {
      {[&] { repo->setSyncMethod(3, signal); }, kInvalidSync},
      {[&] { repo->setSyncMethod(-1, signal); }, kInvalidSync},
      {[&] { repo->setSyncMethod(INT32_MIN, signal); }, kInvalidSync},
      {[&] { repo->setInterpMethod(2, signal); }, kInvalidInterp},
      {[&] { repo->setSyncMethodByRun(3, run); }, kInvalidSync},
      {[&] { repo->setInterpMethodByRun(INT32_MAX, run); }, kInvalidInterp},
      {[&] { repo->setDataSyncOptions(badSync, signal); }, kInvalidSync},
      {[&] { repo->setDataSyncOptions(badInterp, signal); }, kInvalidInterp},
      {[&] { repo->setRunSyncOptions(badSync, run); }, kInvalidSync},
      {[&] { repo->setRunSyncOptions(badInterp, run); }, kInvalidInterp},
      // The signal and run checks still come first.
      {[&] { repo->setSyncMethod(3, 999); }, kNoSignal},
      {[&] { repo->setInterpMethodByRun(5, 999); }, kNoRun},
  };
  // The index in the failure message tells which lambda raised the wrong refusal.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].second, raised(calls[i].first)) << "call " << i;
  }
  // After all twelve refusals the signal still inherits and the run still holds method 0 for both
  // fields.
  EXPECT_TRUE(repo->getData(signal).isSyncOptionsInherited());
  EXPECT_EQ(0, repo->getData(signal).getSyncOptions().SyncMethod);
  EXPECT_EQ(0, repo->getRunSyncOptions(run).SyncMethod);
  EXPECT_EQ(0, repo->getRunSyncOptions(run).InterpMethod);
  // The caller destroys the returned struct; method 0 is written there as "union", so the name
  // table lookup still works after the refused calls.
  vqArray* s = repo->getSyncOptions(signal);
  EXPECT_EQ("union", vqArrayToStdString(vqGetField_730(s, 0, "SyncMethod")));
  vqDestroyArray(s);
}

// A run with no signals is refused by every by-run setter and getter exactly as an unknown ID is,
// and accepted once it holds a signal.
TEST_F(Settings, RunWithoutSignalsHasNoSettingsUntilItsFirstSignal) {
  const int32_t bare = repo->createEmptyRun("bare", 0);
  // Structs built once and shared by every lambda below, then destroyed at the end of the test.
  vqArray* tolerance = zeb::toleranceToStruct(Tolerance());
  vqArray* sync = zeb::syncOptionsToStruct(SyncOptions());
  const std::vector<std::pair<const char*, std::function<void(int32_t)> > > operations = {
      {"setAbsoluteToleranceByRun", [&](int32_t r) { repo->setAbsoluteToleranceByRun(1, r); }},
      {"setRelativeToleranceByRun", [&](int32_t r) { repo->setRelativeToleranceByRun(1, r); }},
      {"setTimeStartByRun", [&](int32_t r) { repo->setTimeStartByRun(1, r); }},
      {"setTimeEndByRun", [&](int32_t r) { repo->setTimeEndByRun(1, r); }},
      {"setTimeStepByRun", [&](int32_t r) { repo->setTimeStepByRun(1, r); }},
      {"setInitAbsTolValByRun", [&](int32_t r) { repo->setInitAbsTolValByRun(1, r); }},
      {"setAbsStepByRun", [&](int32_t r) { repo->setAbsStepByRun(1, r); }},
      {"setInitRelTolValByRun", [&](int32_t r) { repo->setInitRelTolValByRun(1, r); }},
      {"setRelStepByRun", [&](int32_t r) { repo->setRelStepByRun(1, r); }},
      {"setFcnCallTolByRun", [&](int32_t r) { repo->setFcnCallTolByRun("f", r); }},
      {"setSyncMethodByRun", [&](int32_t r) { repo->setSyncMethodByRun(1, r); }},
      {"setInterpMethodByRun", [&](int32_t r) { repo->setInterpMethodByRun(1, r); }},
      {"setUniformTimeIntervalByRun", [&](int32_t r) { repo->setUniformTimeIntervalByRun(1, r); }},
      {"setCustomSyncMethodByRun", [&](int32_t r) { repo->setCustomSyncMethodByRun("c", r); }},
      {"setRunTolerance", [&](int32_t r) { repo->setRunTolerance(Tolerance(), r); }},
      {"setRunSyncOptions", [&](int32_t r) { repo->setRunSyncOptions(SyncOptions(), r); }},
      {"setToleranceByRun", [&](int32_t r) { repo->setToleranceByRun(tolerance, r); }},
      {"setSyncOptionsByRun", [&](int32_t r) { repo->setSyncOptionsByRun(sync, r); }},
      {"getRunTolerance", [&](int32_t r) { repo->getRunTolerance(r); }},
      {"getRunSyncOptions", [&](int32_t r) { repo->getRunSyncOptions(r); }},
      {"getTolerancesByRun", [&](int32_t r) { vqDestroyArray(repo->getTolerancesByRun(r)); }},
      {"getSyncOptionsByRun", [&](int32_t r) { vqDestroyArray(repo->getSyncOptionsByRun(r)); }},
  };
  for (const auto& op : operations) {
    // The bare run and an ID that was never created (12345) must give the same refusal for all
    // twenty-two operations.
    EXPECT_EQ(kNoRun, raised([&] { op.second(bare); })) << op.first;
    EXPECT_EQ(kNoRun, raised([&] { op.second(12345); })) << op.first;
  }
  add(*repo, bare, "first");
  for (const auto& op : operations) {
    // Raised() is what raised() returns when the call threw nothing, so here every operation
    // succeeds once the run has a signal.
    EXPECT_EQ(Raised(), raised([&] { op.second(bare); })) << op.first;
  }
  vqDestroyArray(tolerance);
  vqDestroyArray(sync);
}

// Every per-signal operation refuses a removed signal, ID 0 and a negative ID alike.
TEST_F(Settings, SignalOperationsRefuseAnUnknownSignalAndChangeNothing) {
  vqArray* tolerance = zeb::toleranceToStruct(Tolerance());
  vqArray* sync = zeb::syncOptionsToStruct(SyncOptions());
  const std::vector<std::pair<const char*, std::function<void(int32_t)> > > operations = {
      {"setAbsoluteTolerance", [&](int32_t d) { repo->setAbsoluteTolerance(1, d); }},
      {"setRelStep", [&](int32_t d) { repo->setRelStep(1, d); }},
      {"setFcnCallTol", [&](int32_t d) { repo->setFcnCallTol("f", d); }},
      {"setSyncMethod", [&](int32_t d) { repo->setSyncMethod(1, d); }},
      {"setInterpMethod", [&](int32_t d) { repo->setInterpMethod(1, d); }},
      {"setUniformTimeInterval", [&](int32_t d) { repo->setUniformTimeInterval(1, d); }},
      {"setCustomSyncMethod", [&](int32_t d) { repo->setCustomSyncMethod("c", d); }},
      {"setDataTolerance", [&](int32_t d) { repo->setDataTolerance(Tolerance(), d); }},
      {"setDataSyncOptions", [&](int32_t d) { repo->setDataSyncOptions(SyncOptions(), d); }},
      {"setTolerance", [&](int32_t d) { repo->setTolerance(tolerance, d); }},
      {"setSyncOptions", [&](int32_t d) { repo->setSyncOptions(sync, d); }},
      {"resetTolerances", [&](int32_t d) { repo->resetTolerances(d); }},
      {"resetSyncOptions", [&](int32_t d) { repo->resetSyncOptions(d); }},
      {"getTolerances", [&](int32_t d) { vqDestroyArray(repo->getTolerances(d)); }},
      {"getSyncOptions", [&](int32_t d) { vqDestroyArray(repo->getSyncOptions(d)); }},
  };
  // The signal's ID stays in the list below, so a removed ID is tested together with IDs that were
  // never valid.
  repo->remove(signal);
  for (const auto& op : operations) {
    for (int32_t id : {signal, 0, -3}) {
      EXPECT_EQ(kNoSignal, raised([&] { op.second(id); })) << op.first << " " << id;
    }
  }
  vqDestroyArray(tolerance);
  vqDestroyArray(sync);
}

TEST_F(Settings, InheritanceIsResolvedAtEveryReadUntilTheSignalWritesItsOwn) {
  repo->setAbsoluteToleranceByRun(0.5, run);
  EXPECT_EQ(0.5, repo->getData(signal).effectiveTolerance().absolute);
  repo->setAbsoluteToleranceByRun(0.7, run);
  EXPECT_EQ(0.7, repo->getData(signal).effectiveTolerance().absolute);

  // The own record is never seeded from the run's.
  repo->setRelativeTolerance(0.1, signal);
  // The own record starts from the defaults: absolute reads 0.0 even though the run holds 0.7.
  Tolerance effective = repo->getData(signal).effectiveTolerance();
  EXPECT_EQ(0.0, effective.absolute);
  EXPECT_EQ(0.1, effective.relative);

  // A reset brings the run's record back and keeps the own one for later.
  repo->resetTolerances(signal);
  EXPECT_TRUE(repo->getData(signal).isToleranceInherited());
  EXPECT_EQ(0.7, repo->getData(signal).effectiveTolerance().absolute);
  // After the reset, a new write goes on top of the kept own record, so relative is still 0.1 from
  // before the reset.
  repo->setRelStep(9.0, signal);
  effective = repo->getData(signal).effectiveTolerance();
  EXPECT_EQ(0.1, effective.relative);
  EXPECT_EQ(9.0, effective.relStep);
  EXPECT_EQ(0.0, effective.absolute);

  // The same for the synchronisation options.
  repo->setSyncMethodByRun(1, run);
  EXPECT_EQ(1, repo->getData(signal).effectiveSyncOptions().SyncMethod);
  repo->setUniformTimeInterval(2.0, signal);
  // Once the signal owns sync options, the run's method 1 no longer shows; the own record reads 0.
  EXPECT_EQ(0, repo->getData(signal).effectiveSyncOptions().SyncMethod);
  repo->resetSyncOptions(signal);
  EXPECT_EQ(1, repo->getData(signal).effectiveSyncOptions().SyncMethod);
  repo->setCustomSyncMethod("c", signal);
  // setCustomSyncMethod reactivates the own record kept since the reset, so the interval of 2.0
  // written before the reset is back.
  EXPECT_EQ(2.0, repo->getData(signal).effectiveSyncOptions().UniformTimeInterval);
}

// Settings of a removed run stay under its ID and are inherited by signals of a new run that
// receives the same ID.
TEST_F(Settings, RunSettingsOutliveTheRunAndPassToTheRunThatReusesItsId) {
  repo->setTimeEndByRun(8.0, run);
  repo->setInterpMethodByRun(1, run);
  repo->removeEmptyRun(run);
  // The removed run still answers with its last records.
  EXPECT_EQ(8.0, repo->getRunTolerance(run).timeEnd);
  // Writing to the removed run is accepted too, unlike the bare run in
  // RunWithoutSignalsHasNoSettingsUntilItsFirstSignal.
  repo->setTimeStepByRun(0.5, run);

  // The test relies on createEmptyRun handing out the removed run's ID again; ASSERT stops the
  // test if it does not.
  ASSERT_EQ(run, repo->createEmptyRun("reused", 0));
  // The newcomer inherits the value set before the removal (timeEnd), the one set after it
  // (timeStep), and the interpolation method.
  const int32_t newcomer = add(*repo, run, "n");
  const Tolerance inherited = repo->getData(newcomer).effectiveTolerance();
  EXPECT_EQ(8.0, inherited.timeEnd);
  EXPECT_EQ(0.5, inherited.timeStep);
  EXPECT_EQ(1, repo->getData(newcomer).effectiveSyncOptions().InterpMethod);
}

TEST_F(Settings, WholeRecordsReplaceTheOwnOrRunRecordAndReadBackAsStructs) {
  Tolerance t;
  t.toleranceType = 1;
  t.timeStep = 0.125;
  t.fcnCall = "f";
  SyncOptions o;
  o.SyncMethod = 2;
  o.UniformTimeInterval = 0.5;
  o.customSyncMethod = "c";
  o.syncType = 1;
  vqArray* tStruct = zeb::toleranceToStruct(t);
  vqArray* oStruct = zeb::syncOptionsToStruct(o);
  // Live array count before the reads; after the three returned structs are destroyed it must
  // match, so the getters leave no extra arrays behind.
  const long before = hostsim::liveArrays();

  repo->setTolerance(tStruct, signal);
  // Only the run gets the sync record, so the signal owns its tolerance but keeps inheriting its
  // sync options.
  repo->setSyncOptionsByRun(oStruct, run);
  EXPECT_FALSE(repo->getData(signal).isToleranceInherited());
  EXPECT_TRUE(repo->getData(signal).isSyncOptionsInherited());

  vqArray* tBack = repo->getTolerances(signal);
  vqArray* oBack = repo->getSyncOptions(signal);  // the run's, inherited
  vqArray* oRun = repo->getSyncOptionsByRun(run);
  EXPECT_EQ(0.125, vqGetScalar(vqGetField_730(tBack, 0, "timeStep")));
  EXPECT_EQ(1, vqGetScalar(vqGetField_730(tBack, 0, "toleranceType")));
  EXPECT_EQ("f", vqArrayToStdString(vqGetField_730(tBack, 0, "fcnCall")));
  for (const vqArray* s : {oBack, oRun}) {
    // SyncMethod 2 is written to the struct as the name "uniform", not as its number.
    EXPECT_EQ("uniform", vqArrayToStdString(vqGetField_730(s, 0, "SyncMethod")));
    EXPECT_EQ("c", vqArrayToStdString(vqGetField_730(s, 0, "customSyncMethod")));
    EXPECT_EQ(0.5, vqGetScalar(vqGetField_730(s, 0, "UniformTimeInterval")));
  }
  vqDestroyArray(tBack);
  vqDestroyArray(oBack);
  vqDestroyArray(oRun);
  EXPECT_EQ(before, hostsim::liveArrays());

  // The same structs applied the other way round: tolerance to the run, sync options to the
  // signal, which makes the signal own them.
  repo->setToleranceByRun(tStruct, run);
  repo->setSyncOptions(oStruct, signal);
  EXPECT_EQ(0.125, repo->getRunTolerance(run).timeStep);
  EXPECT_FALSE(repo->getData(signal).isSyncOptionsInherited());
  EXPECT_EQ("c", repo->getData(signal).getSyncOptions().customSyncMethod);
  vqDestroyArray(tStruct);
  vqDestroyArray(oStruct);
}

// A fresh signal inherits the defaults of its fresh run; method numbers 0 read back as "union" and
// "zoh", and the interval defaults to 0.01.
TEST_F(Settings, NewSignalReportsTheDefaultsAsStructs) {
  vqArray* t = repo->getTolerances(signal);
  vqArray* o = repo->getSyncOptions(signal);
  EXPECT_EQ(0, vqGetScalar(vqGetField_730(t, 0, "toleranceType")));
  EXPECT_EQ(0, vqGetScalar(vqGetField_730(t, 0, "relStep")));
  EXPECT_EQ("", vqArrayToStdString(vqGetField_730(t, 0, "fcnCall")));
  EXPECT_EQ("union", vqArrayToStdString(vqGetField_730(o, 0, "SyncMethod")));
  EXPECT_EQ("zoh", vqArrayToStdString(vqGetField_730(o, 0, "InterpMethod")));
  EXPECT_EQ(0.01, vqGetScalar(vqGetField_730(o, 0, "UniformTimeInterval")));
  EXPECT_EQ(0, vqGetScalar(vqGetField_730(o, 0, "syncType")));
  vqDestroyArray(t);
  vqDestroyArray(o);
}

// Each struct setter has its own order of checks; setSyncOptionsByRun is the only one that checks
// the struct before the run ID.
TEST_F(Settings, StructOperationsCheckInTheirOwnOrderAndARefusalChangesNothing) {
  // Swapped structs: each setter gets the other kind, so its field-count check fails.
  vqArray* badTolerance = zeb::syncOptionsToStruct(SyncOptions());  // five fields
  vqArray* badSync = zeb::toleranceToStruct(Tolerance());           // eleven fields
  vqArray* goodSync = zeb::syncOptionsToStruct(SyncOptions());
  // The second part of each refusal is the field count the setter expected: eleven for a
  // tolerance, five for sync options.
  const Raised tolFields{"NUMBER_OF_FIELDS", "11"};
  const Raised syncFields{"NUMBER_OF_FIELDS", "5"};
  struct Case {
    const char* what;
    std::function<void()> call;
    Raised expected;
  };
  const Case cases[] = {
      {"setTolerance: signal before struct", [&] { repo->setTolerance(badTolerance, 77); },
       kNoSignal},
      {"setTolerance: struct", [&] { repo->setTolerance(badTolerance, signal); }, tolFields},
      {"setSyncOptions: signal before struct", [&] { repo->setSyncOptions(badSync, 77); },
       kNoSignal},
      {"setSyncOptions: struct", [&] { repo->setSyncOptions(badSync, signal); }, syncFields},
      {"setToleranceByRun: run before struct", [&] { repo->setToleranceByRun(badTolerance, 77); },
       kNoRun},
      {"setToleranceByRun: struct", [&] { repo->setToleranceByRun(badTolerance, run); },
       tolFields},
      {"setSyncOptionsByRun: struct before run", [&] { repo->setSyncOptionsByRun(badSync, 77); },
       syncFields},
      {"setSyncOptionsByRun: run", [&] { repo->setSyncOptionsByRun(goodSync, 77); }, kNoRun},
  };
  // A known run value before the refused calls, checked afterwards to show none of them wrote
  // anything.
  repo->setRelStepByRun(5.0, run);
  for (const Case& c : cases) EXPECT_EQ(c.expected, raised(c.call)) << c.what;
  EXPECT_TRUE(repo->getData(signal).isToleranceInherited());
  EXPECT_TRUE(repo->getData(signal).isSyncOptionsInherited());
  EXPECT_EQ(5.0, repo->getRunTolerance(run).relStep);
  // None of the refused calls created run 77 as a side effect.
  EXPECT_FALSE(repo->isValidRunID(77));
  vqDestroyArray(badTolerance);
  vqDestroyArray(badSync);
  vqDestroyArray(goodSync);
}

// Setters store NaN, negative and zero values as given; only the method numbers are range-checked.
TEST_F(Settings, ValuesAreStoredUncheckedNaNAndNegativesIncluded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  repo->setTimeStart(nan, signal);
  repo->setAbsStep(-1.0, signal);
  repo->setUniformTimeIntervalByRun(0.0, run);
  repo->setUniformTimeInterval(-0.5, signal);
  const Tolerance t = repo->getData(signal).effectiveTolerance();
  EXPECT_TRUE(std::isnan(t.timeStart));
  EXPECT_EQ(-1.0, t.absStep);
  // The run holds its interval of 0.0 while the signal owns -0.5, since the signal setter made the
  // signal's own record active.
  EXPECT_EQ(0.0, repo->getRunSyncOptions(run).UniformTimeInterval);
  EXPECT_EQ(-0.5, repo->getData(signal).effectiveSyncOptions().UniformTimeInterval);
}

}  // namespace
