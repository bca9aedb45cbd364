// The output side of an invoke, shared by both host classes: the rules for
// the output count the host asks for, and the writing of output cells.
#pragma once
#include <cstdint>

#include "host/vkesh.h"
#include "host/vq.h"

namespace zeb {

// ---- output-count rules ---------------------------------------------------------
// A requested 0 becomes 1; any other count stays as it is.
void atLeastOneOutput(int32_t* outputCount);
// A requested 0 becomes 1; true when the count is then exactly 1 (the
// caller writes its output), false for any other count (the caller calls
// nothing and writes nothing).
bool exactlyOneOutput(int32_t* outputCount);
// The count becomes 1, whatever was asked.
void setOutputCountToOne(int32_t* outputCount);

// ---- output cells -----------------------------------------------------------------
// An "int32 scalar" output: the value sign-extended over the cell.
void writeInt32(ArgumentSlot& cell, int32_t value);
// A "logical scalar" output: 1 or 0 over the whole cell.
void writeLogical(ArgumentSlot& cell, bool value);
// An "any" output; the host owns the array from now on. A null array (the
// array could not be made) raises vkesh::KeshOutOfMemoryException rather
// than handing the host nothing; the cell is then left as it was.
void writeArray(ArgumentSlot& cell, vqArray* array);

}  // namespace zeb
