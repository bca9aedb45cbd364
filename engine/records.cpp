// Run and comparison-settings records.
#include "engine/records.h"

#include "engine/host_functions.h"
#include "host/vq.h"

namespace zeb {

namespace {

// Hands the output of a host function without inputs to `read`; a call that
// fails or gives no output leaves `result` as it is.
template <typename T, typename Read>
void readHostFunction(const char* name, T& result, Read read) {
  vqArray* output = callHostFunction(name);
  if (output == nullptr) return;
  result = read(output);
  vqDestroyArray(output);
}

}  // namespace

const Tolerance defaultRunTolerance;
const SyncOptions defaultRunSyncOptions;

Tolerance::Tolerance()
    : toleranceType(kToleranceAbsRel),
      absolute(0.0),
      relative(0.0),
      timeStart(0.0),
      timeEnd(0.0),
      timeStep(0.0),
      initAbsTolVal(0.0),
      absStep(0.0),
      initRelTolVal(0.0),
      relStep(0.0) {}

SyncOptions::SyncOptions()
    : SyncMethod(kSyncUnion),
      InterpMethod(kInterpZoh),
      UniformTimeInterval(0.01),
      syncType(kSyncTypeBuiltIn) {}

RunInfo::RunInfo() : dateCreated(0.0) {}

RunInfo::RunInfo(const std::string& runName) : name(runName), dateCreated(0.0) {
  readHostFunction("version", version, [](const vqArray* a) { return vqArrayToStdString(a); });
  readHostFunction("now", dateCreated, [](const vqArray* a) { return vqGetScalar(a); });
}

}  // namespace zeb
