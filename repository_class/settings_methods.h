// The comparison-settings methods of the host class
// Corvane.zeb.SignalRepository: reading, writing and resetting the tolerance
// record and the synchronisation-options record of a signal or of a run.
//
// Per-signal methods address a signal by its id, or by a run id and a 1-based
// index into that run; they have variable inputs and raise INVALID_SIGNATURE
// for an input count they do not take. Run methods (names ending in "ByRun")
// take a run id and at most one value; the engine refuses a run that has no
// settings of its own yet (NON_EXISTENT "Run ID").
//
// Every invoke looks up the engine behind the host object first (INVALID_OBJ),
// except "setFcnCallTolByRun", "setSyncMethodByRun" and
// "setInterpMethodByRun", which check or parse their text first. The engine is
// called only after every check has passed, so a refused call changes nothing.
// The getters write output 0 only; no method here touches the output count.
#pragma once
#include "repository_class/method_class.h"

namespace zeb {

// "setAbsoluteTolerance" (signal id | run, index; double value).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetAbsoluteTolerance)
// "setRelativeTolerance" (signal id | run, index; double value).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetRelativeTolerance)
// "setAbsoluteToleranceByRun" (run id, double).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetAbsoluteToleranceByRun)
// "setRelativeToleranceByRun" (run id, double).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetRelativeToleranceByRun)
// "setTolerance" (integer signal id | run, index; tolerance struct).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetTolerance)
// "setToleranceByRun" (run id, tolerance struct).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetToleranceByRun)
// "setFcnCallTol" (signal id | run, index; text).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetFcnCallTol)
// "setFcnCallTolByRun" (run id, text); the text is checked before the lookup.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetFcnCallTolByRun)
// "setSyncMethod" (signal id | run, index; method name).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetSyncMethod)
// "setInterpMethod" (signal id | run, index; method name).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetInterpMethod)
// "setSyncMethodByRun" (run id, method name); parsed before the lookup.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetSyncMethodByRun)
// "setInterpMethodByRun" (run id, method name); parsed before the lookup.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetInterpMethodByRun)
// "setSyncOptions" (signal id | run, index; synchronisation-options struct).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetSyncOptions)
// "setSyncOptionsByRun" (run id, synchronisation-options struct).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetSyncOptionsByRun)
// "getSyncOptions" (signal id | run, index): the effective record as a struct.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetSyncOptions)
// "getSyncOptionsByRun" (run id): the run's record as a struct.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetSyncOptionsByRun)
// "getTolerance" (signal id | run, index): the effective record as a struct.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetTolerances)
// "getToleranceByRun" (run id): the run's record as a struct.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryGetTolerancesByRun)
// "resetTolerance" (signal id | run, index): the signal inherits again.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryResetTolerances)
// "resetSyncOptions" (signal id | run, index): the signal inherits again.
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositoryResetSyncOptions)
// "setRelStep" and "setRelStepByRun".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetRelStep)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetRelStepByRun)
// "setAbsStep" and "setAbsStepByRun".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetAbsStep)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetAbsStepByRun)
// "setTimeStart" and "setTimeStartByRun".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetTimeStart)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetTimeStartByRun)
// "setTimeEnd" and "setTimeEndByRun".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetTimeEnd)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetTimeEndByRun)
// "setTimeStep" and "setTimeStepByRun".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetTimeStep)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetTimeStepByRun)
// "setInitAbsTolVal" and "setInitAbsTolValByRun".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetInitAbsTolVal)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetInitAbsTolValByRun)
// "setInitRelTolVal" and "setInitRelTolValByRun".
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetInitRelTolVal)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetInitRelTolValByRun)
// "setCustomSyncMethodByRun" (run id, text) and "setCustomSyncMethod"
// (signal id | run, index; text).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetCustomSyncMethodByRun)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetCustomSyncMethod)
// "setUniformTimeIntervalByRun" (run id, double) and "setUniformTimeInterval"
// (signal id | run, index; numeric value).
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetUniformTimeIntervalByRun)
ZEB_REPOSITORY_METHOD_CLASS(SignalRepositorySetUniformTimeInterval)

}  // namespace zeb
