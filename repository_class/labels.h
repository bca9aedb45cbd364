// The labels that the repository host class passes with its error messages,
// all in one place, next to the engine's own (engine/labels.h gives kIndex,
// the index input of the argument forms; kRunId, the run input of
// "getSignalCount"; kStruct, what the struct check expects). Several differ
// only in case or in one word; each is the exact text its method reports, so
// keep them apart on purpose (for example kTimeStart "Time Start" and
// kTimeStep "Time step", kIndex "Index" and kIndexOrDataRunId "Index or Data
// Run ID").
#pragma once

#include "engine/labels.h"

namespace zeb {
namespace labels {

// ---- addressing a signal or a run -------------------------------------------
// "getSignal" with a run and an index, and the index or run of
// "setTolerance" and "setSyncOptions".
constexpr const char kIndexOrDataRunId[] = "Index or Data Run ID";
// The position input of "getRunID" (INPUT_MISMATCH).
constexpr const char kInteger[] = "integer";

// ---- the kinds that the text and struct checks expect (INPUT_MISMATCH) -----
constexpr const char kStringOfCharacters[] = "string of characters";

// ---- "add" -------------------------------------------------------------------
constexpr const char kTimeDimension[] = "Time Dimension";
constexpr const char kSampleDimensions[] = "sample dimensions";
constexpr const char kPortIndex[] = "Port Index";
constexpr const char kChannel[] = "channel";
// The parent id has two labels: one for its type, one for its sign.
constexpr const char kParentDataId[] = "Parent data id";
constexpr const char kParentId[] = "Parent id";

// ---- per-signal attributes ---------------------------------------------------
constexpr const char kVisibility[] = "Visibility";

// ---- comparison settings -----------------------------------------------------
constexpr const char kAbsoluteTolerance[] = "Absolute tolerance";
constexpr const char kRelativeTolerance[] = "Relative tolerance";
constexpr const char kRelativeStep[] = "Relative step";
constexpr const char kAbsoluteStep[] = "Absolute step";
constexpr const char kTimeStart[] = "Time Start";
constexpr const char kTimeEnd[] = "Time End";
constexpr const char kTimeStep[] = "Time step";
constexpr const char kInitialAbsoluteTolerance[] = "Initial Absolute Tolerance";
constexpr const char kInitialRelativeTolerance[] = "Initial relative tolerance";
constexpr const char kUniformTimeInterval[] = "Uniform Time Interval";

}  // namespace labels
}  // namespace zeb
