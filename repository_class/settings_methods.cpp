// The invokes of the comparison-settings methods of Corvane.zeb.SignalRepository.
// Constructors and destructors come from the registration table
// (repository_methods.cpp); this file holds only what each call does.
#include "repository_class/settings_methods.h"

#include <string>

#include "errors/errors.h"
#include "engine/settings_struct.h"
#include "engine/signal_repository.h"
#include "host/msgid.h"
#include "host/vq.h"
#include "repository_class/invoke.h"
#include "repository_class/labels.h"

namespace zeb {
namespace {

// ---- shapes shared by several methods ------------------------------------------
// Each takes the engine operation as a member pointer: the operation's value
// comes first and the signal or run id last.

// Array-address form with a double value: "setAbsoluteTolerance",
// "setRelativeTolerance". The index is checked before the value.
template <typename Setter>
void doubleArrayAddressSetter(int32_t inputCount, ArgumentSlot* inputs, const char* label,
                              Setter setter) {
  // The lookup comes before arrayAddressForm, so an invalid object raises INVALID_OBJ before the
  // index or the value is checked.
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Pairs the test that arrayAddressForm applies to the value with the label its error names.
  // checkDoubleScalar is what lets vqGetScalar below read the value as a double.
  const ValueCheck check = {checkDoubleScalar, label};
  // address.value stays a host array; vqGetScalar extracts its double only after the check has
  // passed.
  const ArrayAddress address =
      arrayAddressForm(repository, inputCount, inputs, &check, labels::kIndex);
  (repository.*setter)(vqGetScalar(address.value), address.signalId);
}

// Numeric-value form: the value (any numeric class) is checked before the
// index.
template <typename Setter>
void numericValueSetter(int32_t inputCount, ArgumentSlot* inputs, const char* label,
                        Setter setter) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // numericValueForm returns the value already as a number together with the resolved signal id.
  // The label names the value in its errors, for instance labels::kTimeStart for setTimeStart.
  const NumericValue value = numericValueForm(repository, inputCount, inputs, label);
  (repository.*setter)(value.value, value.signalId);
}

// Text-value form, the text stored as it comes.
template <typename Setter>
void textValueSetter(int32_t inputCount, ArgumentSlot* inputs, Setter setter) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // textValueForm resolves both the text and the signal id from the inputs according to
  // inputCount.
  TextValue value = textValueForm(repository, inputCount, inputs);
  (repository.*setter)(value.text, value.signalId);
}

// Text-value form whose text names a method: parsed before the index is
// checked, so that an unknown name is reported first.
template <typename Setter>
void parsedValueSetter(int32_t inputCount, ArgumentSlot* inputs,
                       int32_t (*parse)(const std::string&), Setter setter) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // parsedValueForm applies parse to the text and returns its int32 result as number, so the
  // engine only ever sees the parsed method code.
  const ParsedValue value = parsedValueForm(repository, inputCount, inputs, parse);
  (repository.*setter)(value.number, value.signalId);
}

// Address form: the operation takes only the signal id.
template <typename Operation>
void addressOperation(int32_t inputCount, ArgumentSlot* inputs, Operation operation) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // addressForm picks the signal id out of the inputs according to inputCount; the operation
  // receives nothing else.
  const int32_t signalId = addressForm(repository, inputCount, inputs);
  (repository.*operation)(signalId);
}

// Address form returning a host struct in output 0.
template <typename Getter>
void addressGetter(ArgumentSlot* outputs, int32_t inputCount, ArgumentSlot* inputs,
                   Getter getter) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  const int32_t signalId = addressForm(repository, inputCount, inputs);
  // Whatever the getter returns goes straight into output 0 through writeArray, and no output
  // count is set here.
  writeArray(outputs[0], (repository.*getter)(signalId));
}

// Run method with a "double scalar" value, taken unchanged.
template <typename Setter>
void doubleRunSetter(ArgumentSlot* inputs, Setter setter) {
  // The host order is run id then value, but the engine takes value then id:
  // setTimeStartByRun(obj, 4, 0.5) becomes setTimeStartByRun(0.5, 4). Neither input is checked
  // here.
  SignalRepository& repository = lookupRepository(inputs[0].array);
  (repository.*setter)(inputs[2].doubleValue, inputs[1].int32Value);
}

// Run method returning the run's record as a host struct in output 0.
template <typename Getter>
void runGetter(ArgumentSlot* outputs, ArgumentSlot* inputs, Getter getter) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // The run id in input 1 is passed unchanged; an unknown run is left to the engine.
  writeArray(outputs[0], (repository.*getter)(inputs[1].int32Value));
}

// These wrappers give parsedValueSetter a plain function of type int32_t(const std::string&) for
// its parse parameter.
int32_t parseSync(const std::string& name) { return parseSyncMethod(name); }
int32_t parseInterp(const std::string& name) { return parseInterpMethod(name); }

}  // namespace

// ---- per-signal methods ------------------------------------------------------------

void SignalRepositorySetAbsoluteTolerance::invoke(void*, int32_t*, ArgumentSlot*,
                                                  int32_t inputCount, ArgumentSlot* inputs) {
  // The label names the tolerance in the value's error. The index is resolved first, so a bad
  // index is the error reported even when the value is bad too.
  doubleArrayAddressSetter(inputCount, inputs, labels::kAbsoluteTolerance,
                           &SignalRepository::setAbsoluteTolerance);
}

void SignalRepositorySetRelativeTolerance::invoke(void*, int32_t*, ArgumentSlot*,
                                                  int32_t inputCount, ArgumentSlot* inputs) {
  // Same path as setAbsoluteTolerance, with its own label and engine setter.
  doubleArrayAddressSetter(inputCount, inputs, labels::kRelativeTolerance,
                           &SignalRepository::setRelativeTolerance);
}

// Input 1 must be an integer scalar whatever the count; the struct passes only
// the struct check here and is read by the engine.
void SignalRepositorySetTolerance::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                          ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // This count test guards input 1: with only the object given, the integer check below would read
  // a slot that was never passed.
  if (inputCount < 2) {
    ZEB::zeb::INVALID_SIGNATURE id;
    throwFromMessageID(id);
  }
  // For example, setTolerance(obj, 'x', s) stops here with the kIndexOrDataRunId label, before the
  // struct is looked at.
  checkIntegerScalar(inputs[1].array, labels::kIndexOrDataRunId);
  // The value must be a struct. arrayAddressForm runs this check and resolves the signal id under
  // the same label as the test above.
  const ValueCheck check = {checkStruct, labels::kStruct};
  const ArrayAddress address =
      arrayAddressForm(repository, inputCount, inputs, &check, labels::kIndexOrDataRunId);
  // The struct goes to the engine as the host array itself, not as a scalar, and its fields are
  // read there.
  repository.setTolerance(address.value, address.signalId);
}

void SignalRepositorySetFcnCallTol::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                           ArgumentSlot* inputs) {
  // Text form: the text passes unchanged to the engine's setFcnCallTol along with the signal id.
  textValueSetter(inputCount, inputs, &SignalRepository::setFcnCallTol);
}

void SignalRepositorySetSyncMethod::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                           ArgumentSlot* inputs) {
  // parseSync turns the method name into the engine's int32 code before the index is resolved.
  parsedValueSetter(inputCount, inputs, parseSync, &SignalRepository::setSyncMethod);
}

void SignalRepositorySetInterpMethod::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                             ArgumentSlot* inputs) {
  // As setSyncMethod, but with parseInterp and setInterpMethod.
  parsedValueSetter(inputCount, inputs, parseInterp, &SignalRepository::setInterpMethod);
}

// The struct is checked before the index, whose label names the run as well.
void SignalRepositorySetSyncOptions::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                            ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // valueFormValue chooses the value slot from inputCount alone, so the struct can be checked
  // before the signal id is resolved.
  const vqArray* options = valueFormValue(inputCount, inputs);
  checkStruct(options, labels::kStruct);
  const int32_t signalId =
      valueFormSignalId(repository, inputCount, inputs, labels::kIndexOrDataRunId);
  // The struct array itself goes to the engine, which reads its fields.
  repository.setSyncOptions(options, signalId);
}

void SignalRepositoryGetSyncOptions::invoke(void*, int32_t*, ArgumentSlot* outputs,
                                            int32_t inputCount, ArgumentSlot* inputs) {
  // The signal's sync options come back as a host struct and are written to output 0.
  addressGetter(outputs, inputCount, inputs, &SignalRepository::getSyncOptions);
}

void SignalRepositoryGetTolerances::invoke(void*, int32_t*, ArgumentSlot* outputs,
                                           int32_t inputCount, ArgumentSlot* inputs) {
  // Same path, for the tolerance record.
  addressGetter(outputs, inputCount, inputs, &SignalRepository::getTolerances);
}

void SignalRepositoryResetTolerances::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                             ArgumentSlot* inputs) {
  // Address form with no value: only the signal id reaches resetTolerances.
  addressOperation(inputCount, inputs, &SignalRepository::resetTolerances);
}

void SignalRepositoryResetSyncOptions::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                              ArgumentSlot* inputs) {
  addressOperation(inputCount, inputs, &SignalRepository::resetSyncOptions);
}

void SignalRepositorySetRelStep::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                        ArgumentSlot* inputs) {
  // Numeric form: the value is checked before the index, and labels::kRelativeStep names it in any
  // value error.
  numericValueSetter(inputCount, inputs, labels::kRelativeStep, &SignalRepository::setRelStep);
}

void SignalRepositorySetAbsStep::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                        ArgumentSlot* inputs) {
  // This and the numeric setters below differ only in their label and engine member, and all share
  // numericValueSetter's check order.
  numericValueSetter(inputCount, inputs, labels::kAbsoluteStep, &SignalRepository::setAbsStep);
}

void SignalRepositorySetTimeStart::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                          ArgumentSlot* inputs) {
  numericValueSetter(inputCount, inputs, labels::kTimeStart, &SignalRepository::setTimeStart);
}

void SignalRepositorySetTimeEnd::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                        ArgumentSlot* inputs) {
  numericValueSetter(inputCount, inputs, labels::kTimeEnd, &SignalRepository::setTimeEnd);
}

void SignalRepositorySetTimeStep::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                         ArgumentSlot* inputs) {
  numericValueSetter(inputCount, inputs, labels::kTimeStep, &SignalRepository::setTimeStep);
}

void SignalRepositorySetInitAbsTolVal::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                              ArgumentSlot* inputs) {
  numericValueSetter(inputCount, inputs, labels::kInitialAbsoluteTolerance,
                     &SignalRepository::setInitAbsTolVal);
}

void SignalRepositorySetInitRelTolVal::invoke(void*, int32_t*, ArgumentSlot*, int32_t inputCount,
                                              ArgumentSlot* inputs) {
  numericValueSetter(inputCount, inputs, labels::kInitialRelativeTolerance,
                     &SignalRepository::setInitRelTolVal);
}

void SignalRepositorySetCustomSyncMethod::invoke(void*, int32_t*, ArgumentSlot*,
                                                 int32_t inputCount, ArgumentSlot* inputs) {
  // The custom sync method text goes through the text form unparsed, unlike setSyncMethod, whose
  // name is parsed into a code.
  textValueSetter(inputCount, inputs, &SignalRepository::setCustomSyncMethod);
}

void SignalRepositorySetUniformTimeInterval::invoke(void*, int32_t*, ArgumentSlot*,
                                                    int32_t inputCount, ArgumentSlot* inputs) {
  numericValueSetter(inputCount, inputs, labels::kUniformTimeInterval,
                     &SignalRepository::setUniformTimeInterval);
}

// ---- run methods -------------------------------------------------------------------
// Input 1 is the run id, input 2 the value; the signatures are fixed, so the
// input count is not tested.

void SignalRepositorySetAbsoluteToleranceByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                       ArgumentSlot* inputs) {
  // There is no value check for run tolerances; a negative double reaches the engine as it is.
  doubleRunSetter(inputs, &SignalRepository::setAbsoluteToleranceByRun);
}

void SignalRepositorySetRelativeToleranceByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                       ArgumentSlot* inputs) {
  doubleRunSetter(inputs, &SignalRepository::setRelativeToleranceByRun);
}

void SignalRepositorySetToleranceByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                               ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Only the struct is checked here; the run id goes on unchecked, and the engine decides whether
  // it names a run.
  checkStruct(inputs[2].array, labels::kStruct);
  repository.setToleranceByRun(inputs[2].array, inputs[1].int32Value);
}

// The text is checked and taken before the engine is looked up.
void SignalRepositorySetFcnCallTolByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                ArgumentSlot* inputs) {
  // Because the text is checked before the lookup, a numeric input 2 on an object without an
  // engine raises the text error, not INVALID_OBJ.
  checkText(inputs[2].array, labels::kStringOfCharacters);
  std::string text = vqArrayToStdString(inputs[2].array);
  SignalRepository& repository = lookupRepository(inputs[0].array);
  repository.setFcnCallTolByRun(text, inputs[1].int32Value);
}

// The name is parsed before the engine is looked up.
void SignalRepositorySetSyncMethodByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                ArgumentSlot* inputs) {
  // Whatever parseSyncMethod raises for an unknown name comes ahead of INVALID_OBJ.
  const int32_t method = parseSyncMethod(textOf(inputs[2]));
  SignalRepository& repository = lookupRepository(inputs[0].array);
  repository.setSyncMethodByRun(method, inputs[1].int32Value);
}

// The name is parsed before the engine is looked up.
void SignalRepositorySetInterpMethodByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                  ArgumentSlot* inputs) {
  const int32_t method = parseInterpMethod(textOf(inputs[2]));
  SignalRepository& repository = lookupRepository(inputs[0].array);
  repository.setInterpMethodByRun(method, inputs[1].int32Value);
}

// No check here: the engine reads the struct, and reports a malformed one
// before an unknown run.
void SignalRepositorySetSyncOptionsByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                 ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Both inputs pass straight through: the struct is input 2 and the run id is input 1.
  repository.setSyncOptionsByRun(inputs[2].array, inputs[1].int32Value);
}

void SignalRepositoryGetSyncOptionsByRun::invoke(void*, int32_t*, ArgumentSlot* outputs, int32_t,
                                                 ArgumentSlot* inputs) {
  // The run's sync options record is written to output 0 as a host struct.
  runGetter(outputs, inputs, &SignalRepository::getSyncOptionsByRun);
}

void SignalRepositoryGetTolerancesByRun::invoke(void*, int32_t*, ArgumentSlot* outputs, int32_t,
                                                ArgumentSlot* inputs) {
  runGetter(outputs, inputs, &SignalRepository::getTolerancesByRun);
}

void SignalRepositorySetRelStepByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                             ArgumentSlot* inputs) {
  // The run's relative step is forwarded as value first, then run id.
  doubleRunSetter(inputs, &SignalRepository::setRelStepByRun);
}

void SignalRepositorySetAbsStepByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                             ArgumentSlot* inputs) {
  doubleRunSetter(inputs, &SignalRepository::setAbsStepByRun);
}

void SignalRepositorySetTimeStartByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                               ArgumentSlot* inputs) {
  doubleRunSetter(inputs, &SignalRepository::setTimeStartByRun);
}

void SignalRepositorySetTimeEndByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                             ArgumentSlot* inputs) {
  doubleRunSetter(inputs, &SignalRepository::setTimeEndByRun);
}

void SignalRepositorySetTimeStepByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                              ArgumentSlot* inputs) {
  doubleRunSetter(inputs, &SignalRepository::setTimeStepByRun);
}

void SignalRepositorySetInitAbsTolValByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                   ArgumentSlot* inputs) {
  doubleRunSetter(inputs, &SignalRepository::setInitAbsTolValByRun);
}

void SignalRepositorySetInitRelTolValByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                   ArgumentSlot* inputs) {
  doubleRunSetter(inputs, &SignalRepository::setInitRelTolValByRun);
}

void SignalRepositorySetCustomSyncMethodByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                      ArgumentSlot* inputs) {
  SignalRepository& repository = lookupRepository(inputs[0].array);
  // Unlike setFcnCallTolByRun, the text is not checked with checkText, and the engine is looked up
  // before textOf reads input 2.
  repository.setCustomSyncMethodByRun(textOf(inputs[2]), inputs[1].int32Value);
}

void SignalRepositorySetUniformTimeIntervalByRun::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                                         ArgumentSlot* inputs) {
  // The uniform time interval per run is forwarded with the same value-then-id swap.
  doubleRunSetter(inputs, &SignalRepository::setUniformTimeIntervalByRun);
}

}  // namespace zeb
