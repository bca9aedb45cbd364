// Comparison settings of signals and runs: field setters, whole records,
// resets and reads, with inheritance from the run resolved at every read.
#include <utility>

#include "engine/labels.h"
#include "engine/raise.h"
#include "engine/settings_struct.h"
#include "engine/signal_repository.h"

namespace zeb {

namespace {

// Field writers shared by the signal and run setters; the record is the
// signal's own record (its inherit flag already cleared) or the run's.
void writeTolerance(Tolerance& t, double Tolerance::*field, double value, int32_t type) {
  // Writes through the pointer to member and then sets the type. For example, setTimeStep(0.01,
  // id) stores 0.01 in timeStep and sets toleranceType to kToleranceTimeStep. The other value
  // fields keep what they held.
  t.*field = value;
  t.toleranceType = type;
}

// The text is swapped in, so nothing allocates once the record is reached.
void writeFcnCall(Tolerance& t, std::string& value) {
  // After the swap the caller's string holds the former text. Each setter passes its by-value
  // parameter here, so that old text is freed when the setter returns.
  t.fcnCall.swap(value);
  t.toleranceType = kToleranceFcnCall;
}

// Choosing a built-in method switches syncType to built-in. customSyncMethod is left as it was.
void writeSyncMethod(SyncOptions& o, int32_t method) {
  o.SyncMethod = method;
  o.syncType = kSyncTypeBuiltIn;
}

// Setting a custom method switches syncType to custom. The built-in SyncMethod number is kept.
void writeCustomSyncMethod(SyncOptions& o, std::string& value) {
  o.customSyncMethod.swap(value);
  o.syncType = kSyncTypeCustom;
}

// Runs before a whole SyncOptions record is stored, so a record with a method number outside the
// tables is never kept.
void checkMethods(const SyncOptions& o) {
  checkSyncMethod(o.SyncMethod);
  checkInterpMethod(o.InterpMethod);
}

}  // namespace

// ---- run records ------------------------------------------------------------

Tolerance& SignalRepository::runToleranceRecord(int32_t runID) {
  // Returns a reference into the map, so the per-run setters change the stored entry in place. A
  // missing run raises NON_EXISTENT with the run-id label. No entry is ever created here.
  const boost::unordered_map<int32_t, Tolerance>::iterator it = runTolerances.find(runID);
  if (it == runTolerances.end()) raiseNonExistent(labels::kRunId);
  return it->second;
}

SyncOptions& SignalRepository::runSyncOptionsRecord(int32_t runID) {
  const boost::unordered_map<int32_t, SyncOptions>::iterator it = runSyncOptions.find(runID);
  if (it == runSyncOptions.end()) raiseNonExistent(labels::kRunId);
  return it->second;
}

// ---- per-signal field setters -------------------------------------------------

void SignalRepository::setAbsoluteTolerance(double value, int32_t dataID) {
  // writableTolerance clears the signal's inherit flag before the write. From then on the own
  // record is in force, and its other fields come from the defaults or earlier writes, not from
  // the run.
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::absolute, value,
                 kToleranceAbsRel);
}

void SignalRepository::setRelativeTolerance(double value, int32_t dataID) {
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::relative, value,
                 kToleranceAbsRel);
}

void SignalRepository::setTimeStart(double value, int32_t dataID) {
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::timeStart, value,
                 kToleranceTimeStep);
}

void SignalRepository::setTimeEnd(double value, int32_t dataID) {
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::timeEnd, value,
                 kToleranceTimeStep);
}

void SignalRepository::setTimeStep(double value, int32_t dataID) {
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::timeStep, value,
                 kToleranceTimeStep);
}

void SignalRepository::setInitAbsTolVal(double value, int32_t dataID) {
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::initAbsTolVal, value,
                 kToleranceTimeStep);
}

void SignalRepository::setAbsStep(double value, int32_t dataID) {
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::absStep, value,
                 kToleranceTimeStep);
}

void SignalRepository::setInitRelTolVal(double value, int32_t dataID) {
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::initRelTolVal, value,
                 kToleranceTimeStep);
}

void SignalRepository::setRelStep(double value, int32_t dataID) {
  writeTolerance(storedRecord(dataID)->writableTolerance(), &Tolerance::relStep, value,
                 kToleranceTimeStep);
}

// The text is moved in by swap, and toleranceType switches to kToleranceFcnCall.
void SignalRepository::setFcnCallTol(std::string value, int32_t dataID) {
  writeFcnCall(storedRecord(dataID)->writableTolerance(), value);
}

void SignalRepository::setSyncMethod(int32_t method, int32_t dataID) {
  // The signal is looked up first, then the method is checked, and only then is the inherit flag
  // cleared. An unknown id is reported first, and an invalid method leaves both the flag and the
  // record unchanged.
  const DataPtr& record = storedRecord(dataID);
  checkSyncMethod(method);
  writeSyncMethod(record->writableSyncOptions(), method);
}

void SignalRepository::setInterpMethod(int32_t method, int32_t dataID) {
  const DataPtr& record = storedRecord(dataID);
  checkInterpMethod(method);
  // Unlike setSyncMethod, this leaves syncType as it was.
  record->writableSyncOptions().InterpMethod = method;
}

void SignalRepository::setUniformTimeInterval(double value, int32_t dataID) {
  // The interval is stored as given, with no range check, and syncType is unchanged.
  storedRecord(dataID)->writableSyncOptions().UniformTimeInterval = value;
}

void SignalRepository::setCustomSyncMethod(std::string value, int32_t dataID) {
  writeCustomSyncMethod(storedRecord(dataID)->writableSyncOptions(), value);
}

// ---- per-run field setters ----------------------------------------------------

void SignalRepository::setAbsoluteToleranceByRun(double value, int32_t runID) {
  // The run's record is changed in place. Every signal of this run whose tolerance flag is still
  // set sees the change at its next read, because the settings in force are resolved at read time.
  writeTolerance(runToleranceRecord(runID), &Tolerance::absolute, value, kToleranceAbsRel);
}

void SignalRepository::setRelativeToleranceByRun(double value, int32_t runID) {
  writeTolerance(runToleranceRecord(runID), &Tolerance::relative, value, kToleranceAbsRel);
}

void SignalRepository::setTimeStartByRun(double value, int32_t runID) {
  writeTolerance(runToleranceRecord(runID), &Tolerance::timeStart, value, kToleranceTimeStep);
}

void SignalRepository::setTimeEndByRun(double value, int32_t runID) {
  writeTolerance(runToleranceRecord(runID), &Tolerance::timeEnd, value, kToleranceTimeStep);
}

void SignalRepository::setTimeStepByRun(double value, int32_t runID) {
  writeTolerance(runToleranceRecord(runID), &Tolerance::timeStep, value, kToleranceTimeStep);
}

void SignalRepository::setInitAbsTolValByRun(double value, int32_t runID) {
  writeTolerance(runToleranceRecord(runID), &Tolerance::initAbsTolVal, value, kToleranceTimeStep);
}

void SignalRepository::setAbsStepByRun(double value, int32_t runID) {
  writeTolerance(runToleranceRecord(runID), &Tolerance::absStep, value, kToleranceTimeStep);
}

void SignalRepository::setInitRelTolValByRun(double value, int32_t runID) {
  writeTolerance(runToleranceRecord(runID), &Tolerance::initRelTolVal, value, kToleranceTimeStep);
}

void SignalRepository::setRelStepByRun(double value, int32_t runID) {
  writeTolerance(runToleranceRecord(runID), &Tolerance::relStep, value, kToleranceTimeStep);
}

void SignalRepository::setFcnCallTolByRun(std::string value, int32_t runID) {
  writeFcnCall(runToleranceRecord(runID), value);
}

// Same order as the per-signal form: an unknown run is reported before an invalid method, and a
// failed check leaves the record unchanged.
void SignalRepository::setSyncMethodByRun(int32_t method, int32_t runID) {
  SyncOptions& options = runSyncOptionsRecord(runID);
  checkSyncMethod(method);
  writeSyncMethod(options, method);
}

void SignalRepository::setInterpMethodByRun(int32_t method, int32_t runID) {
  SyncOptions& options = runSyncOptionsRecord(runID);
  checkInterpMethod(method);
  options.InterpMethod = method;
}

void SignalRepository::setUniformTimeIntervalByRun(double value, int32_t runID) {
  runSyncOptionsRecord(runID).UniformTimeInterval = value;
}

void SignalRepository::setCustomSyncMethodByRun(std::string value, int32_t runID) {
  writeCustomSyncMethod(runSyncOptionsRecord(runID), value);
}

// ---- whole records ----------------------------------------------------------------

// The whole-record writes copy the record first and move it in, so that
// running out of memory leaves the stored record and its inherit flag alone.
void SignalRepository::setDataTolerance(const Tolerance& tolerance, int32_t dataID) {
  Tolerance copy(tolerance);
  storedRecord(dataID)->writableTolerance() = std::move(copy);
}

void SignalRepository::setDataSyncOptions(const SyncOptions& options, int32_t dataID) {
  const DataPtr& record = storedRecord(dataID);
  // The methods are checked before anything is written, so a bad record raises with the inherit
  // flag still set and the own record intact.
  checkMethods(options);
  SyncOptions copy(options);
  record->writableSyncOptions() = std::move(copy);
}

void SignalRepository::setTolerance(const vqArray* tolerance, int32_t dataID) {
  // Only the lookup matters here, so an unknown signal is reported before any error in the struct.
  // setDataTolerance then looks the record up again.
  storedRecord(dataID);
  const Tolerance record = toleranceFromStruct(tolerance);
  setDataTolerance(record, dataID);
}

void SignalRepository::setSyncOptions(const vqArray* options, int32_t dataID) {
  storedRecord(dataID);
  const SyncOptions record = syncOptionsFromStruct(options);
  setDataSyncOptions(record, dataID);
}

void SignalRepository::setRunTolerance(const Tolerance& tolerance, int32_t runID) {
  Tolerance copy(tolerance);
  runToleranceRecord(runID) = std::move(copy);
}

void SignalRepository::setRunSyncOptions(const SyncOptions& options, int32_t runID) {
  // The run is looked up before the methods are checked, so an unknown run is reported first.
  SyncOptions& stored = runSyncOptionsRecord(runID);
  checkMethods(options);
  SyncOptions copy(options);
  stored = std::move(copy);
}

void SignalRepository::setToleranceByRun(const vqArray* tolerance, int32_t runID) {
  // The run is checked first, as in setTolerance, so an unknown run is reported before struct
  // errors.
  runToleranceRecord(runID);
  const Tolerance record = toleranceFromStruct(tolerance);
  setRunTolerance(record, runID);
}

void SignalRepository::setSyncOptionsByRun(const vqArray* options, int32_t runID) {
  // The struct is parsed before the run is looked up, so for an unknown run a malformed struct
  // raises its own error first.
  const SyncOptions record = syncOptionsFromStruct(options);
  setRunSyncOptions(record, runID);
}

// Only the flag is set again; the own record is kept. A later field setter therefore edits that
// earlier own record rather than starting from the run's values.
void SignalRepository::resetTolerances(int32_t dataID) { storedRecord(dataID)->resetTolerance(); }

void SignalRepository::resetSyncOptions(int32_t dataID) {
  storedRecord(dataID)->resetSyncOptions();
}

// ---- reads ------------------------------------------------------------------------

Tolerance SignalRepository::getRunTolerance(int32_t runID) const {
  // Returns a copy, so callers such as Data::inheritedTolerance never hold a reference into the
  // map.
  const boost::unordered_map<int32_t, Tolerance>::const_iterator it = runTolerances.find(runID);
  if (it == runTolerances.end()) raiseNonExistent(labels::kRunId);
  return it->second;
}

SyncOptions SignalRepository::getRunSyncOptions(int32_t runID) const {
  const boost::unordered_map<int32_t, SyncOptions>::const_iterator it = runSyncOptions.find(runID);
  if (it == runSyncOptions.end()) raiseNonExistent(labels::kRunId);
  return it->second;
}

vqArray* SignalRepository::getTolerancesByRun(int32_t runID) const {
  // The caller owns the new struct.
  return toleranceToStruct(getRunTolerance(runID));
}

vqArray* SignalRepository::getSyncOptionsByRun(int32_t runID) const {
  return syncOptionsToStruct(getRunSyncOptions(runID));
}

vqArray* SignalRepository::getTolerances(int32_t dataID) const {
  // With the inherit flag set this is the run's record. It raises NON_EXISTENT for the run when
  // that run has no tolerance entry, even though the signal itself exists.
  return toleranceToStruct(storedRecord(dataID)->effectiveTolerance());
}

vqArray* SignalRepository::getSyncOptions(int32_t dataID) const {
  return syncOptionsToStruct(storedRecord(dataID)->effectiveSyncOptions());
}

}  // namespace zeb
