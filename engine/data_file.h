// The data file: where signal values go while writing to file is on. One
// file, "ZEB.vqd" in the host's temporary folder (dataFilePath), holding one
// 1x1 struct variable per signal written, named "id" followed by the signal
// id in decimal, with the fields Time and Data in that order. The file is
// opened and closed within each step; no handle stays open between calls.
#pragma once
#include <cstdint>
#include <string>

#include "host/vq.h"

namespace zeb {

// The name of the data file, joined to the host's temporary folder with no
// separator added.
extern const char* const kDataFileName;

// The variable name of a signal: "id" followed by the decimal id.
std::string signalVariableName(int32_t dataID);

// Writes the Time and Data properties of a timeseries object to the data
// file under the signal's variable name. Any failure (no such property, the
// file cannot be opened for update, the write fails) is raised as
// INPUT_MISMATCH "timeseries"; the file is closed and no host array is left
// behind.
void writeSignalValues(const vqArray* values, int32_t dataID);

// A new timeseries object (a temporary of the running host call, owned by
// the caller) holding the Data and Time stored for the signal. Raises
// FILE_NOT_LOCATED when the file cannot be opened for reading, NON_EXISTENT
// "ID" when it holds no variable for the signal or the variable lacks Data or
// Time, INPUT_MISMATCH "timeseries" when the host makes no timeseries object.
// The file is closed and no host array is left behind on every path.
vqArray* readSignalValues(int32_t dataID);

// Deletes the data file when one was created in this process (dataFilePath
// no longer holds its placeholder). A failure is ignored; the path is kept.
void removeDataFile();

}  // namespace zeb
