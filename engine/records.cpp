// Run and comparison-settings records.
#include "engine/records.h"

#include "host/v_interpreter.h"
#include "host/vq.h"

namespace zeb {

namespace {

// Calls a host function without inputs and hands its single output to `read`;
// a call that fails or gives no output leaves `result` as it is.
template <typename T, typename Read>
void callHostFunction(const char* name, T& result, Read read) {
    vqArray* output[1] = {nullptr};
    vqArray* input[1] = {nullptr};
    const int status = inCallFcnWithTrap(1, output, 0, input, name, true);
    if (status == 0 && output[0] != nullptr) result = read(output[0]);
    vqDestroyArray(output[0]);
    vqDestroyArray(input[0]);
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
    callHostFunction("version", version, [](const vqArray* a) { return vqArrayToStdString(a); });
    callHostFunction("now", dateCreated, [](const vqArray* a) { return vqGetScalar(a); });
}

}  // namespace zeb
