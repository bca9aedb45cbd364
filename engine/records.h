// The run record and the two comparison-settings records of the signal
// repository, with the process-wide run defaults.
#pragma once
#include <cstdint>
#include <string>

namespace zeb {

// A run's record: its name, the host's version text and the host's date
// number when the record was made. Copied by value.
struct RunInfo {
  // Empty name and version, date 0. Calls no host function; used only when
  // a run id without a record is written to (the caller sets the date).
  RunInfo();

  // The record of a new or refreshed run: `name` as given, `version` the
  // text of the host function "version", `dateCreated` the number of the
  // host function "now", called in that order. Raises INPUT_MISMATCH
  // ("version" or "now") when either function fails or gives no output.
  explicit RunInfo(const std::string& runName);

  std::string name;
  std::string version;
  double dateCreated;
};

// Values of Tolerance::toleranceType: which group of fields was written last.
enum ToleranceType {
  kToleranceAbsRel = 0,    // absolute or relative
  kToleranceTimeStep = 1,  // timeStart .. relStep
  kToleranceFcnCall = 2    // fcnCall
};

// The tolerance record used when signals are compared. Copied by value.
// Default: toleranceType 0, nine zeros, empty fcnCall.
struct Tolerance {
  Tolerance();

  int32_t toleranceType;
  double absolute;
  double relative;
  double timeStart;
  double timeEnd;
  double timeStep;
  double initAbsTolVal;
  double absStep;
  double initRelTolVal;
  double relStep;
  std::string fcnCall;
};

// Built-in synchronisation methods (SyncOptions::SyncMethod).
enum SyncMethod { kSyncUnion = 0, kSyncIntersection = 1, kSyncUniform = 2, kSyncMethodCount = 3 };

// Interpolation methods (SyncOptions::InterpMethod).
enum InterpMethod { kInterpZoh = 0, kInterpLinear = 1, kInterpMethodCount = 2 };

// Values of SyncOptions::syncType: which method field was written last.
enum SyncType { kSyncTypeBuiltIn = 0, kSyncTypeCustom = 1 };

// The synchronisation-options record used when signals are compared.
// Copied by value. Default: union, zoh, interval 0.01, empty custom method,
// syncType 0. SyncMethod and InterpMethod always hold a number of their table.
struct SyncOptions {
  SyncOptions();

  int32_t SyncMethod;
  int32_t InterpMethod;
  double UniformTimeInterval;
  std::string customSyncMethod;
  int32_t syncType;
};

// The run defaults, copied into a run's settings when its first signal is
// added. Built at load; nothing changes them.
extern const Tolerance defaultRunTolerance;
extern const SyncOptions defaultRunSyncOptions;

}  // namespace zeb
