// The engine's own raise helpers, for errors that several operations raise
// alike.
#pragma once

namespace zeb {

// Raises NON_EXISTENT with `label` (one of engine/labels.h). Never returns.
[[noreturn]] void raiseNonExistent(const char* label);

}  // namespace zeb
