/*
 * Moves signal values between the host and one data file. createDataFile makes the file empty and
 * records its path. writeSignalValues packs a timeseries object's Time and Data into a 1x1 struct
 * and stores it under the signal's variable name, and readSignalValues builds a new timeseries
 * object from that struct. Each step opens and closes the file itself, with OpenDataFile closing
 * it on every exit and TempArray holding the host temporaries. Both the write and the read open
 * dataFilePath, so they depend on the path that createDataFile records.
 */
#include "engine/data_file.h"

#include <boost/lexical_cast.hpp>

#include "engine/file_system.h"
#include "engine/host_arrays.h"
#include "engine/host_functions.h"
#include "engine/process_state.h"
#include "engine/labels.h"
#include "engine/raise.h"
#include "engine/signal_repository.h"
#include "errors/errors.h"
#include "host/vqd.h"

namespace zeb {

const char* const kDataFileName = "ZEB.vqd";

namespace {

// Closes an open data file on every path out of a scope.
class OpenDataFile {
 public:
  explicit OpenDataFile(vqdFile* file) : file_(file) {}
  ~OpenDataFile() {
    // The null check lets a failed vqdOpen be wrapped directly, with no separate branch before it.
    if (file_ != nullptr) vqdClose(file_);
  }
  OpenDataFile(const OpenDataFile&) = delete;
  OpenDataFile& operator=(const OpenDataFile&) = delete;
  vqdFile* get() const { return file_; }

 private:
  vqdFile* file_;
};

// Raised inside the write step only; the step reports every failure alike.
struct WriteFailure {};

// Any failure here leaves as WriteFailure or as whatever madeByHost throws; writeSignalValues
// turns all of them into one error.
void writeValuesOrFail(const vqArray* values, int32_t dataID) {
  if (values == nullptr) throw WriteFailure();
  TempArray time(vqGetProperty_730(values, 0, "Time"));
  TempArray data(vqGetProperty_730(values, 0, "Data"));
  if (!time || !data) throw WriteFailure();

  const std::size_t dims[2] = {1, 1};
  const char* fields[2] = {"Time", "Data"};
  // A struct the host cannot make is a failure like any other here.
  TempArray record(madeByHost(vqCreateStructArray_730(2, dims, 2, fields)));
  // release stops the temporaries from freeing time and data, which now sit in the record's
  // fields.
  vqSetFieldByNumber_730(record.get(), 0, 0, time.release());
  vqSetFieldByNumber_730(record.get(), 0, 1, data.release());

  const std::string name = signalVariableName(dataID);
  // Mode "u" updates the file that createDataFile made with "w7.3".
  OpenDataFile file(vqdOpen(dataFilePath().c_str(), "u"));
  if (file.get() == nullptr) throw WriteFailure();
  if (vqdPutVariable(file.get(), name.c_str(), record.get()) != 0) throw WriteFailure();
}

}  // namespace

// lexical_cast gives plain decimal: 42 becomes "id42" and -3 becomes "id-3".
std::string signalVariableName(int32_t dataID) {
  return "id" + boost::lexical_cast<std::string>(dataID);
}

void SignalRepository::writeToFile() {
  // The file is created before the flag is set, so a failure raised here leaves writingToFile as
  // it was.
  createDataFile();
  writingToFile = true;
}

void SignalRepository::stopWritingToFile() { writingToFile = false; }

void SignalRepository::createDataFile() {
  const std::string folder = hostTempdir();
  if (folder.empty()) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kTimeseries);
    throwFromMessageID(id);
  }
  const std::string path = folder + kDataFileName;
  // "w7.3" creates or empties the file. It is closed at once, and the path is recorded only after
  // that succeeds, so a failed create keeps the previous path.
  vqdFile* file = vqdOpen(path.c_str(), "w7.3");
  if (file == nullptr) {
    ZEB::zeb::FILE_NOT_LOCATED id;
    throwFromMessageID(id);
  }
  vqdClose(file);
  setDataFilePath(path);
}

void writeSignalValues(const vqArray* values, int32_t dataID) {
  bool failed = false;
  try {
    writeValuesOrFail(values, dataID);
  } catch (...) {
    // Whatever failed, the temporaries and the file are released by now.
    failed = true;
  }
  // The error is raised after the handler has finished, so every kind of failure ends in the same
  // INPUT_MISMATCH.
  if (failed) {
    ZEB::zeb::INPUT_MISMATCH id(labels::kTimeseries);
    throwFromMessageID(id);
  }
}

vqArray* readSignalValues(int32_t dataID) {
  OpenDataFile file(vqdOpen(dataFilePath().c_str(), "r"));
  if (file.get() == nullptr) {
    ZEB::zeb::FILE_NOT_LOCATED id;
    throwFromMessageID(id);
  }
  const std::string name = signalVariableName(dataID);
  TempArray variable(vqdGetVariable(file.get(), name.c_str()));
  if (!variable) raiseNonExistent(labels::kId);
  TempArray values(newTimeseries());
  // data and time point into variable, so variable must stay held until both properties are set;
  // it is freed on return.
  const vqArray* data = vqGetField_730(variable.get(), 0, "Data");
  const vqArray* time = vqGetField_730(variable.get(), 0, "Time");
  if (data == nullptr || time == nullptr) raiseNonExistent(labels::kId);
  vqSetProperty_730(values.get(), 0, "Data", data);
  vqSetProperty_730(values.get(), 0, "Time", time);
  return values.release();
}

void removeDataFile() {
  // kNoDataFilePath marks that no file was created; the result of removeFile is dropped.
  if (dataFilePath() != kNoDataFilePath) removeFile(dataFilePath());
}

}  // namespace zeb
