/*
 * Applies the output-count rules through the caller's pointer and fills output cells through the
 * cell's members; exactlyOneOutput builds on atLeastOneOutput, so both share the rule that 0
 * becomes 1.
 */
#include "invoke/outputs.h"

#include "errors/errors.h"

namespace zeb {

void atLeastOneOutput(int32_t* outputCount) {
  if (*outputCount == 0) *outputCount = 1;
}

// Example: 0 becomes 1 and gives true; 3 stays 3 and gives false.
bool exactlyOneOutput(int32_t* outputCount) {
  atLeastOneOutput(outputCount);
  return *outputCount == 1;
}

void setOutputCountToOne(int32_t* outputCount) { *outputCount = 1; }

void writeInt32(ArgumentSlot& cell, int32_t value) { cell.int64Value = value; }

void writeLogical(ArgumentSlot& cell, bool value) { cell.raw = value ? 1 : 0; }

void writeArray(ArgumentSlot& cell, vqArray* array) {
  cell.array = madeByHost(array);
}

}  // namespace zeb
