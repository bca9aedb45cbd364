// Calling the host's functions by name ("tempdir", "version", "now",
// "timeseries"): one output, no inputs, errors trapped by the host.
#pragma once
#include <string>

#include "host/vq.h"

namespace zeb {

// Calls the host function `name` with no inputs and one output. Returns the
// output, which the caller must destroy or hand on (a temporary of the
// running host call), or null when the function failed or gave no output.
// Raises nothing.
vqArray* callHostFunction(const char* name);

// The text of the host's temporary folder ("tempdir"), as given: possibly
// empty, possibly without a trailing separator. Raises FILE_NOT_LOCATED when
// the function gives no output.
std::string hostTempdir();

// The host's version text ("version"). Raises INPUT_MISMATCH "version" when
// the function gives no output.
std::string hostVersion();

// The host's current date and time as a number ("now"). Raises
// INPUT_MISMATCH "now" when the function gives no output.
double hostNow();

// A new, empty timeseries object ("timeseries"), owned by the caller (a
// temporary of the running host call). Raises INPUT_MISMATCH "timeseries"
// when the function gives no output.
vqArray* newTimeseries();

}  // namespace zeb
