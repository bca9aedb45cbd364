// Run and comparison-settings records.
#include "engine/records.h"

#include "engine/host_functions.h"

namespace zeb {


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

// Only the date needs a value; name and version start as empty strings.
RunInfo::RunInfo() : dateCreated(0.0) {}

// Members are set in declaration order: the name is copied, then "version" is called, then "now".
// When either call raises, no record is made.
RunInfo::RunInfo(const std::string& runName)
    : name(runName), version(hostVersion()), dateCreated(hostNow()) {}

}  // namespace zeb
