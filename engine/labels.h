// The labels that the engine passes with its error messages, all in one
// place. Several differ only in case; each is the exact text its operation
// reports, so keep them apart on purpose (kGroupName "Group name" for a
// signal of a group, kGroupNameCount "group name" for a group's count).
#pragma once

namespace zeb {
namespace labels {

// ---- NON_EXISTENT ------------------------------------------------------------
constexpr const char kRunId[] = "Run ID";
constexpr const char kId[] = "ID";
constexpr const char kIndex[] = "Index";
constexpr const char kSignalSource[] = "Signal source";
constexpr const char kColumnName[] = "Column name";
constexpr const char kGroupName[] = "Group name";
constexpr const char kGroupNameCount[] = "group name";

// ---- INPUT_MISMATCH: the kind of input expected --------------------------------
constexpr const char kTimeseries[] = "timeseries";
constexpr const char kStruct[] = "struct";
constexpr const char kCharacterOfStrings[] = "Character of strings";
constexpr const char kVersion[] = "version";
constexpr const char kNow[] = "now";

}  // namespace labels
}  // namespace zeb
