// What every invoke of the repository host class shares: finding the engine
// behind the host object, the checks of host-array inputs, scalar truncation,
// the four ways a method addresses a signal and the output builders. The
// output-count rules and the writing of cells come from invoke/outputs.h.
//
// Every failure is raised at once through throwFromMessageID; nothing here
// changes the engine. Inputs are the invoke's argument cells: inputs[0] is the
// host object, the rest follow the method's signature. "int32 scalar" cells
// are read from their low four bytes only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/vkesh.h"
#include "host/vq.h"
#include "invoke/outputs.h"

namespace zeb {

class SignalRepository;

// ---- the engine behind a host object ------------------------------------------

// The engine object behind the host object array `object` (its element 0).
// Raises INVALID_OBJ when there is no host object, when it is invalid, when
// it is not a Corvane.zeb.SignalRepository, or when its engine is no longer
// the current one (the repository was cleaned after the object was made).
SignalRepository& lookupRepository(const vqArray* object);

// ---- checks -----------------------------------------------------------------------
// Each passes or raises at once. No check looks at an imaginary part.

// One of the eight integer classes (int8 .. uint64) and exactly one element;
// else NOT_INTEGER_SCALAR with `label`.
void checkIntegerScalar(const vqArray* a, const char* label);
// Numeric (floating-point or integer class) and one element; else
// NOT_NUMERIC_SCALAR with `label`.
void checkNumericOrIntegerScalar(const vqArray* a, const char* label);
// Class double and one element; else NOT_NUMERIC_SCALAR with `label`.
void checkDoubleScalar(const vqArray* a, const char* label);
// Class logical and one element; else NOT_LOGICAL_SCALAR with `label`.
void checkLogicalScalar(const vqArray* a, const char* label);
// Class char, any size; else INPUT_MISMATCH with "string of characters".
// `label` is not used (present so that it fits a ValueCheck).
void checkText(const vqArray* a, const char* label = nullptr);
// Class struct or object, any size; else INPUT_MISMATCH with "struct".
// `label` is not used.
void checkStruct(const vqArray* a, const char* label = nullptr);

// True for the eight integer classes.
bool isIntegerClass(const vqArray* a);

// ---- conversion --------------------------------------------------------------------

// The array's scalar value truncated toward zero to a signed 32-bit integer;
// -2147483648 for NaN or a value whose truncation lies outside the int32
// range. Checks nothing.
int32_t truncateScalar(const vqArray* a);

// The text of a "string" cell; an empty text for a null pointer.
std::string textOf(const ArgumentSlot& slot);

// ---- argument forms -------------------------------------------------------------------
// Each takes the repository already looked up (lookupRepository is the
// invoke's first step, unless the method says otherwise), tests the input
// count (INVALID_SIGNATURE for a count the form does not take), runs its
// checks in the form's order, and resolves a run and index to a signal id
// with SignalRepository::getIDByRunAndIndex after every check has passed.

// A value check of the array-address form: `check(value, label)`.
struct ValueCheck {
  void (*check)(const vqArray* value, const char* label);
  const char* label;
};

// Address form: declared "int32 scalar", variable. 2 inputs: input 1 is the
// signal id. 3 inputs: run input 1, index input 2. Returns the signal id.
int32_t addressForm(SignalRepository& repository, int32_t inputCount, const ArgumentSlot* inputs);

struct ArrayAddress {
  int32_t signalId;
  const vqArray* value;  // null when the method takes no value
};

// Array-address form: declared "any", variable. Input 1 is read by scalar
// truncation without a check (the signal id, or the run when an index
// follows). Without a value: 2 inputs, or 3 with the index in input 2. With a
// value (`check` not null): 3 inputs with the value in input 2, or 4 with the
// index in input 2 and the value in input 3. The index passes the
// integer-scalar check with `indexLabel` before the value passes `check`.
ArrayAddress arrayAddressForm(SignalRepository& repository, int32_t inputCount,
                              const ArgumentSlot* inputs, const ValueCheck* check,
                              const char* indexLabel);

// The two value forms (numeric-value and text-value), declared "int32 scalar",
// "any", variable, are built from two steps that the caller runs in order,
// doing its own work on the value between them:
//
// Step 1: the value input: input 2 of 3, or input 3 of 4; INVALID_SIGNATURE
// for any other count.
const vqArray* valueFormValue(int32_t inputCount, const ArgumentSlot* inputs);
// Step 2: the signal id: input 1 with 3 inputs; with 4, the index (input 2)
// passes the integer-scalar check with `indexLabel`, and the id is that of run
// input 1 at that index. The caller has run step 1 before.
int32_t valueFormSignalId(SignalRepository& repository, int32_t inputCount,
                          const ArgumentSlot* inputs, const char* indexLabel);

struct NumericValue {
  int32_t signalId;
  double value;
};
// Numeric-value form: the value passes the numeric-scalar check with `label`,
// then the index (when given) its check with "Index".
NumericValue numericValueForm(SignalRepository& repository, int32_t inputCount,
                              const ArgumentSlot* inputs, const char* label);

struct TextValue {
  int32_t signalId;
  std::string text;
};
// Text-value form: the value passes the text check and its text is taken,
// then the index (when given) passes its check with "Index".
TextValue textValueForm(SignalRepository& repository, int32_t inputCount,
                        const ArgumentSlot* inputs);

struct ParsedValue {
  int32_t signalId;
  int32_t number;
};
// Text-value form with parsing: as textValueForm, and `parse` turns the text
// into a number (raising its own errors) before the index is checked.
ParsedValue parsedValueForm(SignalRepository& repository, int32_t inputCount,
                            const ArgumentSlot* inputs, int32_t (*parse)(const std::string&));

// ---- output builders -----------------------------------------------------------------
// Each returns a new host array for an output cell, written with writeArray;
// the host takes it over. Each raises vkesh::KeshOutOfMemoryException when
// the host cannot make the array.

// A 1-by-n int32 row (1-by-0 when empty).
vqArray* int32Row(const std::vector<int32_t>& values);
// A 1-by-1 int32 array.
vqArray* int32Row(int32_t value);
// A 1-by-1 double array.
vqArray* doubleRow(double value);
// A char row of the text.
vqArray* textOutput(const std::string& text);
// A 1-by-1 logical array.
vqArray* flagOutput(bool flag);
// An empty array of the class of `like`.
vqArray* emptyOutput(const vqArray* like);

}  // namespace zeb
