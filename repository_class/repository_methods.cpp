// The registration table of Corvane.zeb.SignalRepository: one row per method,
// in registration order. Each row gives the method class, the host name, the
// declared inputs (the object input first, where there is one), the outputs
// and whether the inputs are variable. The constructors, destructors and the
// registration of every method class are generated from it.
#include "repository_class/repository_methods.h"

#include <initializer_list>

#include "repository_class/class_infos.h"
#include "repository_class/settings_methods.h"

namespace zeb {
namespace {

// Type names of the signatures.
constexpr const char* R = kRepositoryClassName;
// Each of these short names stands for one type-name string. ZEB_TYPE_LIST places them, in row
// order, into the signature lists. R gives the object input the repository's own class name. An
// input declared as a is not narrowed by the table, so its invoke has to test it: getRunID, whose
// row is (R, a), raises INPUT_MISMATCH unless its position is an integer-class, real scalar.
constexpr const char* a = "any";
// The invokes read inputs declared with this name straight from the slot's int32Value and do no
// class test of their own; for example, removeRun passes inputs[1].int32Value to the engine
// unchanged. In run_methods.cpp, outputs declared i are written with writeInt32, while outputs
// declared a get a full array through writeArray, as getRunCount's int32Row does.
constexpr const char* i = "int32 scalar";
// Inputs of this type are taken from the slot's doubleValue and handed on unchanged, with no range
// check on the way. setDateCreated and every call through doubleRunSetter work this way.
constexpr const char* d = "double scalar";
// textOf turns a string input into a std::string before the engine sees it; setFcnCallTolByRun
// uses checkText and vqArrayToStdString instead.
constexpr const char* s = "string";
// Passed as the variable argument of createSignature. A variable row's invoke decides from
// inputCount where its inputs are: getSignalCount accepts one or two inputs and raises
// INVALID_SIGNATURE for more, and setTolerance raises it for fewer than two before it reads input
// 1.
constexpr bool kVariable = true;
// A fixed row's invoke reads its inputs at fixed positions and ignores inputCount, as the ByRun
// setters in settings_methods.cpp do with inputs 1 and 2. Turning a row from kFixed into kVariable
// therefore also needs its invoke rewritten.
constexpr bool kFixed = false;

}  // namespace

// ROW(method class, host name, (inputs), (outputs), variable inputs)
#define ZEB_REPOSITORY_METHODS(ROW)                                                                   \
  ROW(SignalRepositoryConstructor, "SignalRepository", (), (R), kFixed)                               \
  ROW(SignalRepositoryPutData, "add", (R, a, i, s, s, s, a, s, s, s, a, a, a, a, a, a, a, s), (i), kFixed) \
  ROW(SignalRepositoryRemove, "remove", (R, i), (), kVariable)                                         \
  ROW(SignalRepositoryRemoveRun, "removeRun", (R, i), (), kFixed)                                      \
  ROW(SignalRepositoryGetData, "getSignal", (a), (a), kVariable)                                       \
  ROW(SignalRepositorySetAbsoluteTolerance, "setAbsoluteTolerance", (R, a), (), kVariable)             \
  ROW(SignalRepositorySetRelativeTolerance, "setRelativeTolerance", (R, a), (), kVariable)             \
  ROW(SignalRepositorySetAbsoluteToleranceByRun, "setAbsoluteToleranceByRun", (R, i, d), (), kFixed)   \
  ROW(SignalRepositorySetRelativeToleranceByRun, "setRelativeToleranceByRun", (R, i, d), (), kFixed)   \
  ROW(SignalRepositorySetTolerance, "setTolerance", (R, a), (), kVariable)                             \
  ROW(SignalRepositorySetToleranceByRun, "setToleranceByRun", (R, i, a), (), kFixed)                   \
  ROW(SignalRepositorySetFcnCallTol, "setFcnCallTol", (R, i, a), (), kVariable)                        \
  ROW(SignalRepositorySetFcnCallTolByRun, "setFcnCallTolByRun", (R, i, a), (), kFixed)                 \
  ROW(SignalRepositorySetSyncMethod, "setSyncMethod", (R, i, a), (), kVariable)                        \
  ROW(SignalRepositorySetInterpMethod, "setInterpMethod", (R, i, a), (), kVariable)                    \
  ROW(SignalRepositorySetSyncMethodByRun, "setSyncMethodByRun", (R, i, s), (), kFixed)                 \
  ROW(SignalRepositorySetInterpMethodByRun, "setInterpMethodByRun", (R, i, s), (), kFixed)             \
  ROW(SignalRepositorySetSyncOptions, "setSyncOptions", (R, i, a), (), kVariable)                      \
  ROW(SignalRepositorySetSyncOptionsByRun, "setSyncOptionsByRun", (R, i, a), (), kFixed)               \
  ROW(SignalRepositoryGetSyncOptions, "getSyncOptions", (R, i), (a), kVariable)                        \
  ROW(SignalRepositoryGetSyncOptionsByRun, "getSyncOptionsByRun", (R, i), (a), kFixed)                 \
  ROW(SignalRepositoryGetTolerances, "getTolerance", (R, i), (a), kVariable)                           \
  ROW(SignalRepositoryGetTolerancesByRun, "getToleranceByRun", (R, i), (a), kFixed)                    \
  ROW(SignalRepositoryResetTolerances, "resetTolerance", (R, i), (), kVariable)                        \
  ROW(SignalRepositoryResetSyncOptions, "resetSyncOptions", (R, i), (), kVariable)                     \
  ROW(SignalRepositorySetRelStep, "setRelStep", (R, i, a), (), kVariable)                              \
  ROW(SignalRepositorySetRelStepByRun, "setRelStepByRun", (R, i, d), (), kFixed)                       \
  ROW(SignalRepositorySetAbsStep, "setAbsStep", (R, i, a), (), kVariable)                              \
  ROW(SignalRepositorySetAbsStepByRun, "setAbsStepByRun", (R, i, d), (), kFixed)                       \
  ROW(SignalRepositorySetTimeStart, "setTimeStart", (R, i, a), (), kVariable)                          \
  ROW(SignalRepositorySetTimeStartByRun, "setTimeStartByRun", (R, i, d), (), kFixed)                   \
  ROW(SignalRepositorySetTimeEnd, "setTimeEnd", (R, i, a), (), kVariable)                              \
  ROW(SignalRepositorySetTimeEndByRun, "setTimeEndByRun", (R, i, d), (), kFixed)                       \
  ROW(SignalRepositorySetTimeStep, "setTimeStep", (R, i, a), (), kVariable)                            \
  ROW(SignalRepositorySetTimeStepByRun, "setTimeStepByRun", (R, i, d), (), kFixed)                     \
  ROW(SignalRepositorySetInitAbsTolVal, "setInitAbsTolVal", (R, i, a), (), kVariable)                  \
  ROW(SignalRepositorySetInitAbsTolValByRun, "setInitAbsTolValByRun", (R, i, d), (), kFixed)           \
  ROW(SignalRepositorySetInitRelTolVal, "setInitRelTolVal", (R, i, a), (), kVariable)                  \
  ROW(SignalRepositorySetInitRelTolValByRun, "setInitRelTolValByRun", (R, i, d), (), kFixed)           \
  ROW(SignalRepositoryDestructor, "clean", (R), (), kFixed)                                            \
  ROW(SignalRepositorySetCustomSyncMethodByRun, "setCustomSyncMethodByRun", (R, i, s), (), kFixed)     \
  ROW(SignalRepositorySetCustomSyncMethod, "setCustomSyncMethod", (R, i, a), (), kVariable)            \
  ROW(SignalRepositorySetUniformTimeIntervalByRun, "setUniformTimeIntervalByRun", (R, i, d), (), kFixed) \
  ROW(SignalRepositorySetUniformTimeInterval, "setUniformTimeInterval", (R, i, a), (), kVariable)      \
  ROW(SignalRepositoryGetRunID, "getRunID", (R, a), (a), kFixed)                                       \
  ROW(SignalRepositoryGetRunName, "getRunName", (R, i), (a), kFixed)                                   \
  ROW(SignalRepositorySetRunName, "setRunName", (R, i, s), (), kFixed)                                 \
  ROW(SignalRepositoryGetRunCount, "getRunCount", (R), (a), kFixed)                                    \
  ROW(SignalRepositoryGetSignalCount, "getSignalCount", (a), (a), kVariable)                           \
  ROW(SignalRepositoryGetIDByRunAndIndex, "getID", (R, i, i), (a), kFixed)                             \
  ROW(SignalRepositoryIsValidRunID, "isValidRunID", (R, i), (a), kFixed)                               \
  ROW(SignalRepositoryIsValidSignalID, "isValidSignalID", (R, i, i), (a), kFixed)                      \
  ROW(SignalRepositoryGetDateCreated, "getDateCreated", (R, i), (a), kFixed)                           \
  ROW(SignalRepositoryGetVersion, "getVersion", (R, i), (a), kFixed)                                   \
  ROW(SignalRepositorySetVisible, "setVisibility", (R, a), (), kVariable)                              \
  ROW(SignalRepositoryGetVisible, "getVisibility", (R, i), (a), kVariable)                             \
  ROW(SignalRepositoryGetDataByRunIndex, "getSignalByRunIndex", (R, i, i), (a), kFixed)                \
  ROW(SignalRepositoryIsSyncOptionsInherited, "isSyncOptionsInherited", (R, i), (a), kVariable)        \
  ROW(SignalRepositoryIsToleranceInherited, "isToleranceInherited", (R, i), (a), kVariable)            \
  ROW(SignalRepositoryGetBlkSrcByIndex, "getSignalSource", (R, i), (a), kFixed)                        \
  ROW(SignalRepositoryGetSignalIdFromColumn, "getIDFromGroup", (R, i, s, s), (i), kFixed)              \
  ROW(SignalRepositoryGetGroup, "getGroup", (R, i, s, s), (a), kFixed)                                 \
  ROW(SignalRepositoryGetGroupCount, "getGroupCount", (R, s), (i), kFixed)                             \
  ROW(SignalRepositoryGetSignalIdCountFromColumn, "getIDCount", (R, s, s), (i), kFixed)                \
  ROW(SignalRepositorySetLineColor, "setLineColor", (R, i, d, d, d), (), kFixed)                       \
  ROW(SignalRepositorySetLineStyle, "setLineStyle", (R, i, s), (), kFixed)                             \
  ROW(SignalRepositoryGetNextRunID, "getNextRunID", (R), (i), kFixed)                                  \
  ROW(SignalRepositoryCreateEmptyRun, "createEmptyRun", (R, s, i), (i), kFixed)                        \
  ROW(SignalRepositoryUpdateDateCreated, "updateDateCreated", (R, i), (), kFixed)                      \
  ROW(SignalRepositoryGetAllRunIDs, "getAllRunIDs", (R, i), (a), kFixed)                               \
  ROW(SignalRepositoryDeleteInstanceID, "deleteInstanceID", (R, i), (), kFixed)                        \
  ROW(SignalRepositoryDeepCopyRun, "copyRun", (R, i, i), (i), kFixed)                                  \
  ROW(SignalRepositoryWriteToFile, "writeToFile", (R), (), kFixed)                                     \
  ROW(SignalRepositoryStopWritingToFile, "stopWritingToFile", (R), (), kFixed)                         \
  ROW(SignalRepositorySetMetaData, "setMetaData", (R, a), (), kVariable)                               \
  ROW(SignalRepositorySetDateCreated, "setDateCreated", (R, i, d), (), kFixed)                         \
  ROW(SignalRepositoryGetChildren, "getChildrenAndParent", (R, a), (a, a, i), kVariable)               \
  ROW(SignalRepositoryGetRootDataSource, "getRootDataSource", (R, i), (a), kVariable)                  \
  ROW(SignalRepositoryGetInstanceID, "getInstanceID", (R, i), (i), kVariable)                          \
  ROW(SignalRepositorySetParent, "setParent", (R, i, i), (), kFixed)                                   \
  ROW(SignalRepositoryRemoveEmptyRun, "removeEmptyRun", (R, i), (), kFixed)

// A row stores each list in parentheses, so ZEB_TYPE_LIST inputs expands to ZEB_TYPE_LIST (R, i),
// a macro call that yields std::initializer_list<const char*>{R, i}. An empty list () yields an
// empty initializer list of size 0, which is what the constructor row's inputs and the setters'
// outputs pass to createSignature.
#define ZEB_TYPE_LIST(...) std::initializer_list<const char*>{__VA_ARGS__}

// Constructor: the host name, then the signature built from the row's lists.
// Destructor: the base deletes the signature.
#define ZEB_DEFINE_METHOD_CLASS(Class, hostName, inputs, outputs, variable)          \
  Class::Class() : ZEBKeshMethodInfo(hostName) {                                     \
    const std::initializer_list<const char*> inputTypes = ZEB_TYPE_LIST inputs;      \
    const std::initializer_list<const char*> outputTypes = ZEB_TYPE_LIST outputs;    \
    signature = createSignature(inputTypes.begin(), inputTypes.size(),               \
                                outputTypes.begin(), outputTypes.size(), variable, false); \
  }                                                                                  \
  Class::~Class() {}

// First pass over the table: it defines one constructor and one destructor per row. Every class
// named in a row must already be declared by ZEB_REPOSITORY_METHOD_CLASS in one of the two headers
// included above, or this expansion does not compile. A declared class with no row gets no
// constructor definition here.
ZEB_REPOSITORY_METHODS(ZEB_DEFINE_METHOD_CLASS)

#define ZEB_REGISTER_METHOD(Class, hostName, inputs, outputs, variable) target.addMethod(new Class());

void registerRepositoryMethods(vkesh::KeshMethodTarget& target) {
  // Second pass over the same table, so registration order is row order: the constructor row is
  // handed to target.addMethod first and removeEmptyRun last. Because one table drives both
  // passes, adding or reordering a row changes definitions and registration together, and nothing
  // else in this function has to be edited.
  ZEB_REPOSITORY_METHODS(ZEB_REGISTER_METHOD)
}

#undef ZEB_REGISTER_METHOD
#undef ZEB_DEFINE_METHOD_CLASS
#undef ZEB_TYPE_LIST
#undef ZEB_REPOSITORY_METHODS

}  // namespace zeb
