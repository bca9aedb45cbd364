// Comparison-settings records as host structs, and the method-name parsers.
#pragma once
#include <string>

#include "engine/records.h"
#include "host/vq.h"

namespace zeb {

// Both builders raise vkesh::KeshOutOfMemoryException, leaving no array
// behind, when the host cannot make an array.

// A new 1x1 host struct with the eleven tolerance fields in record order:
// toleranceType a 1x1 int32, the nine values 1x1 doubles, fcnCall a char row.
// The caller owns the struct (as a rule it becomes a method output).
vqArray* toleranceToStruct(const Tolerance& tolerance);

// A new 1x1 host struct with the five synchronisation fields in record order:
// SyncMethod and InterpMethod as their lower-case names, UniformTimeInterval a
// 1x1 double, customSyncMethod a char row, syncType a 1x1 int32.
// The caller must pass method numbers of the tables (SyncOptions invariant);
// a number outside them is written as an empty text.
vqArray* syncOptionsToStruct(const SyncOptions& options);

// Reads and checks a tolerance struct (element 0 of a struct or object array)
// into a record. Checks, first failure raised:
//   not a struct/object, or empty          INPUT_MISMATCH "struct"
//   not exactly eleven fields              NUMBER_OF_FIELDS "11"
//   one of the eleven names absent         MISSING_FIELD
//   toleranceType not a real numeric scalar, or not 0..2 after truncation
//   toward zero (NaN and huge values included)   TOL_TYPE
//   a value field not a real numeric scalar      NOT_NUMERIC <field label>
//   fcnCall not char                       INPUT_MISMATCH "Character of strings"
// The array is only read.
Tolerance toleranceFromStruct(const vqArray* array);

// Reads and checks a synchronisation-options struct into a record. Checks:
//   not a struct/object, or empty          INPUT_MISMATCH "struct"
//   not exactly five fields                NUMBER_OF_FIELDS "5"
//   one of the five names absent           MISSING_FIELD
//   SyncMethod, InterpMethod or customSyncMethod not char, UniformTimeInterval
//   not double, or syncType not numeric    MISSING_FIELD
//   syncType not 0 or 1 after truncation toward zero (NaN included)  SYNC_TYPE
//   unknown SyncMethod name                INVALID_SYNC
//   unknown InterpMethod name              INVALID_INTERP
// The array is only read.
SyncOptions syncOptionsFromStruct(const vqArray* array);

// The number of a synchronisation method name: "union" 0, "intersection" 1,
// "uniform" 2, whole and regardless of ASCII case, no trimming.
// Raises INVALID_SYNC for any other text.
int32_t parseSyncMethod(std::string name);

// The number of an interpolation method name: "zoh" 0, "linear" 1, whole and
// regardless of ASCII case, no trimming. Raises INVALID_INTERP otherwise.
int32_t parseInterpMethod(std::string name);

// The lower-case name of a method number, or null outside the table.
const char* syncMethodName(int32_t method);
const char* interpMethodName(int32_t method);

// Raise INVALID_SYNC / INVALID_INTERP unless the number is one of the table.
void checkSyncMethod(int32_t method);
void checkInterpMethod(int32_t method);

}  // namespace zeb
