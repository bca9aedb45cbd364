/*
 * Implements the steps that every repository invoke shares: finding the engine behind a host
 * object, checking input arrays, turning scalars into integers, decoding the argument forms and
 * building output arrays. An invoke first calls lookupRepository and then one form function. That
 * function tests the input count, runs the value and index checks in a fixed order, and only then
 * calls SignalRepository::getIDByRunAndIndex. Every failed check throws through throwFromMessageID
 * before that engine call.
 */
#include "repository_class/invoke.h"

#include <cmath>

#include "errors/errors.h"
#include "engine/host_arrays.h"
#include "engine/signal_repository.h"
#include "host/msgid.h"
#include "invoke/native_object.h"
#include "repository_class/class_infos.h"
#include "repository_class/labels.h"

namespace zeb {

namespace {

// Marked noreturn so that addressForm and valueFormValue may end in this call without returning a
// value.
[[noreturn]] void raiseInvalidSignature() {
  ZEB::zeb::INVALID_SIGNATURE id;
  throwFromMessageID(id);
}

// A 1-by-count row of the host class className.
vqArray* numericRow(const void* values, std::size_t count, const char* className) {
  // A count of 0 gives a 1-by-0 row.
  const std::size_t dims[2] = {1, count};
  return createNumericVqArray(2, dims, className, values, count);
}

}  // namespace

// ---- the engine behind a host object ------------------------------------------

SignalRepository& lookupRepository(const vqArray* object) {
  SignalRepository* engine =
      static_cast<SignalRepository*>(nativeObjectOf(object, kRepositoryClassName));
  // An engine forgotten by "clean" is no longer the current repository,
  // though host objects made before the reset still hold it.
  if (engine != currentRepository()) raiseInvalidObject();
  return *engine;
}

// ---- checks -----------------------------------------------------------------------

bool isIntegerClass(const vqArray* a) {
  const vqClassID cls = vqGetClassID(a);
  // The range test counts every class id from vqINT8_CLASS through vqUINT64_CLASS as integer.
  return cls >= vqINT8_CLASS && cls <= vqUINT64_CLASS;
}

void checkIntegerScalar(const vqArray* a, const char* label) {
  if (!isIntegerClass(a) || !vqIsScalar(a)) {
    ZEB::zeb::NOT_INTEGER_SCALAR id(label);
    throwFromMessageID(id);
  }
}

void checkNumericOrIntegerScalar(const vqArray* a, const char* label) {
  // An int8 scalar 3 passes here as well as a double 3.5. A 1-by-2 array fails the scalar test.
  if (!vqIsNumeric(a) || !vqIsScalar(a)) {
    ZEB::zeb::NOT_NUMERIC_SCALAR id(label);
    throwFromMessageID(id);
  }
}

void checkDoubleScalar(const vqArray* a, const char* label) {
  // Reports the same NOT_NUMERIC_SCALAR as the numeric check, so a single or int32 scalar is
  // refused with that message.
  if (vqGetClassID(a) != vqDOUBLE_CLASS || !vqIsScalar(a)) {
    ZEB::zeb::NOT_NUMERIC_SCALAR id(label);
    throwFromMessageID(id);
  }
}

void checkLogicalScalar(const vqArray* a, const char* label) {
  if (vqGetClassID(a) != vqLOGICAL_CLASS || !vqIsScalar(a)) {
    ZEB::zeb::NOT_LOGICAL_SCALAR id(label);
    throwFromMessageID(id);
  }
}

void checkText(const vqArray* a, const char* /*label*/) {
  if (vqGetClassID(a) != vqCHAR_CLASS) {
    // Only the class is tested, so an empty char array passes.
    ZEB::zeb::INPUT_MISMATCH id(labels::kStringOfCharacters);
    throwFromMessageID(id);
  }
}

void checkStruct(const vqArray* a, const char* /*label*/) {
  const vqClassID cls = vqGetClassID(a);
  if (cls != vqSTRUCT_CLASS && cls != vqOBJECT_CLASS) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kStruct);
    throwFromMessageID(id);
  }
}

// ---- conversion --------------------------------------------------------------------

int32_t truncateScalar(const vqArray* a) {
  const double value = vqGetScalar(a);
  // Casting NaN or an out-of-range double to int32 is undefined, so both cases map to INT32_MIN
  // first. For example, 3.9 gives 3, -3.9 gives -3, 2147483648.0 gives INT32_MIN, and infinity
  // gives INT32_MIN.
  if (std::isnan(value)) return INT32_MIN;
  const double truncated = std::trunc(value);
  if (truncated < -2147483648.0 || truncated > 2147483647.0) return INT32_MIN;
  return static_cast<int32_t>(truncated);
}

std::string textOf(const ArgumentSlot& slot) {
  return slot.string != nullptr ? std::string(slot.string) : std::string();
}

// ---- argument forms -------------------------------------------------------------------

int32_t addressForm(SignalRepository& repository, int32_t inputCount, const ArgumentSlot* inputs) {
  // Both cells are taken as already-typed int32 values; nothing is checked here.
  if (inputCount == 2) return inputs[1].int32Value;
  if (inputCount == 3) return repository.getIDByRunAndIndex(inputs[1].int32Value, inputs[2].int32Value);
  raiseInvalidSignature();
}

ArrayAddress arrayAddressForm(SignalRepository& repository, int32_t inputCount,
                              const ArgumentSlot* inputs, const ValueCheck* check,
                              const char* indexLabel) {
  // A check adds one input for the value. Without it the accepted counts are 2 and 3; with it they
  // are 3 and 4, where the higher count means an index is given.
  const int32_t withValue = check != nullptr ? 1 : 0;
  const bool indexed = inputCount == 3 + withValue;
  if (inputCount != 2 + withValue && !indexed) raiseInvalidSignature();
  // Read before any check and without a class test, so a NaN cell becomes INT32_MIN and is passed
  // on as the id or run.
  const int32_t first = truncateScalar(inputs[1].array);
  int32_t index = 0;
  if (indexed) {
    checkIntegerScalar(inputs[2].array, indexLabel);
    index = truncateScalar(inputs[2].array);
  }
  const vqArray* value = nullptr;
  if (check != nullptr) {
    // The value is always the last input: input 2 of 3, or input 3 of 4.
    value = inputs[inputCount - 1].array;
    check->check(value, check->label);
  }
  // The run and index are resolved only after every check has passed, so a bad value is reported
  // first.
  const int32_t signalId = indexed ? repository.getIDByRunAndIndex(first, index) : first;
  return ArrayAddress{signalId, value};
}

const vqArray* valueFormValue(int32_t inputCount, const ArgumentSlot* inputs) {
  if (inputCount == 3) return inputs[2].array;
  if (inputCount == 4) return inputs[3].array;
  raiseInvalidSignature();
}

int32_t valueFormSignalId(SignalRepository& repository, int32_t inputCount,
                          const ArgumentSlot* inputs, const char* indexLabel) {
  if (inputCount == 3) return inputs[1].int32Value;
  if (inputCount != 4) raiseInvalidSignature();
  checkIntegerScalar(inputs[2].array, indexLabel);
  return repository.getIDByRunAndIndex(inputs[1].int32Value, truncateScalar(inputs[2].array));
}

NumericValue numericValueForm(SignalRepository& repository, int32_t inputCount,
                              const ArgumentSlot* inputs, const char* label) {
  const vqArray* value = valueFormValue(inputCount, inputs);
  // The value is checked before valueFormSignalId checks the index, so when both are wrong the
  // value's error is raised.
  checkNumericOrIntegerScalar(value, label);
  const double number = vqGetScalar(value);
  return NumericValue{valueFormSignalId(repository, inputCount, inputs, labels::kIndex), number};
}

TextValue textValueForm(SignalRepository& repository, int32_t inputCount,
                        const ArgumentSlot* inputs) {
  const vqArray* value = valueFormValue(inputCount, inputs);
  checkText(value);
  std::string text = vqArrayToStdString(value);
  const int32_t signalId = valueFormSignalId(repository, inputCount, inputs, labels::kIndex);
  return TextValue{signalId, std::move(text)};
}

ParsedValue parsedValueForm(SignalRepository& repository, int32_t inputCount,
                            const ArgumentSlot* inputs, int32_t (*parse)(const std::string&)) {
  const vqArray* value = valueFormValue(inputCount, inputs);
  checkText(value);
  // Parsing runs before the index check, so a parse error is raised ahead of a bad index.
  const int32_t number = parse(vqArrayToStdString(value));
  return ParsedValue{valueFormSignalId(repository, inputCount, inputs, labels::kIndex), number};
}

// ---- output builders -----------------------------------------------------------------

vqArray* int32Row(const std::vector<int32_t>& values) {
  // An empty vector gives a 1-by-0 int32 row.
  return numericRow(values.data(), values.size(), "int32");
}

vqArray* int32Row(int32_t value) { return numericRow(&value, 1, "int32"); }

vqArray* doubleRow(double value) { return numericRow(&value, 1, "double"); }

vqArray* textOutput(const std::string& text) { return createTextVqArray(text); }

vqArray* flagOutput(bool flag) { return madeByHost(vqCreateLogicalScalar(flag)); }

vqArray* emptyOutput(const vqArray* like) { return madeByHost(vqCreateEmptyCopy(like)); }

}  // namespace zeb
