/*
 * Turns a signal record into the host struct of its nineteen fields. Small helpers make int32
 * scalars, int32 and double rows, and arrays that share data with kept ones. Data::toStruct
 * creates the 1x1 struct and then fills each field by number in the order of kSignalStructFields.
 * Values kept in the data file are read back by signal id; those held in memory, and the metadata,
 * are shared. The struct stays under a TempArray until it is complete, so a failure part way
 * leaves no array behind.
 */
#include "engine/signal_export.h"

#include "engine/data_file.h"
#include "engine/host_arrays.h"
#include "engine/signal_record.h"
#include "errors/errors.h"

namespace zeb {

const char* const kSignalStructFields[kSignalStructFieldCount] = {
    "DataID",      "RunID",       "RootSource",  "TimeSource", "DataSource",
    "DataValues",  "BlockSource", "ModelSource", "SignalLabel", "TimeDim",
    "SampleDims",  "PortIndex",   "Channel",     "Vorn",       "LineColor",
    "LineDashed",  "MetaData",    "ParentID",    "rootDataSrc"};

namespace {

vqArray* int32Scalar(int32_t value) {
  const std::size_t dims[2] = {1, 1};
  return createNumericVqArray(2, dims, "int32", &value, 1);
}

vqArray* int32Row(const std::vector<int32_t>& values) {
  // An empty vector gives a 1x0 array.
  const std::size_t dims[2] = {1, values.size()};
  return createNumericVqArray(2, dims, "int32", values.data(), values.size());
}

vqArray* doubleRow(const std::vector<double>& values) {
  const std::size_t dims[2] = {1, values.size()};
  return createNumericVqArray(2, dims, "double", values.data(), values.size());
}

// A new array sharing the data of a kept one; null stays null.
vqArray* sharedCopy(const VqArrayPtr& kept) {
  // Sharing avoids copying the kept data. madeByHost raises when the host cannot make the copy.
  return kept ? madeByHost(vqCreateSharedDataCopy(kept.get())) : nullptr;
}

}  // namespace

vqArray* Data::toStruct() const {
  const std::size_t dims[2] = {1, 1};
  const char* names[kSignalStructFieldCount];
  // The names are copied into a local array of the element type that the host call takes.
  for (int i = 0; i < kSignalStructFieldCount; ++i) names[i] = kSignalStructFields[i];
  // Destroyed with every field made so far if reading the values fails.
  TempArray record(madeByHost(vqCreateStructArray_730(2, dims, kSignalStructFieldCount, names)));
  vqArray* s = record.get();

  vqSetFieldByNumber_730(s, 0, 0, int32Scalar(DataID));
  vqSetFieldByNumber_730(s, 0, 1, int32Scalar(RunID));
  vqSetFieldByNumber_730(s, 0, 2, createTextVqArray(RootSource));
  vqSetFieldByNumber_730(s, 0, 3, createTextVqArray(TimeSource));
  vqSetFieldByNumber_730(s, 0, 4, createTextVqArray(DataSource));
  // While the values are in the data file DataValues is null, so they are read by DataID instead.
  vqSetFieldByNumber_730(s, 0, 5, storedInFile ? readSignalValues(DataID) : sharedCopy(DataValues));
  vqSetFieldByNumber_730(s, 0, 6, createTextVqArray(BlockSource));
  vqSetFieldByNumber_730(s, 0, 7, createTextVqArray(ModelSource));
  vqSetFieldByNumber_730(s, 0, 8, createTextVqArray(SignalLabel));
  vqSetFieldByNumber_730(s, 0, 9, int32Scalar(TimeDim));
  vqSetFieldByNumber_730(s, 0, 10, int32Row(SampleDims));
  // A port index of -1 is exported as an empty int32 array rather than as a scalar.
  if (PortIndex == -1) {
    vqSetFieldByNumber_730(s, 0, 11,
                           madeByHost(vqCreateNumericMatrix_730(0, 0, vqINT32_CLASS, vqREAL)));
  } else {
    vqSetFieldByNumber_730(s, 0, 11, int32Scalar(PortIndex));
  }
  vqSetFieldByNumber_730(s, 0, 12, int32Row(Channel));
  vqSetFieldByNumber_730(s, 0, 13, createTextVqArray(Vorn));
  vqSetFieldByNumber_730(s, 0, 14, doubleRow(LineColor));
  vqSetFieldByNumber_730(s, 0, 15, createTextVqArray(LineDashed));
  vqSetFieldByNumber_730(s, 0, 16, sharedCopy(MetaData));
  vqSetFieldByNumber_730(s, 0, 17, int32Scalar(ParentID));
  vqSetFieldByNumber_730(s, 0, 18, createTextVqArray(rootDataSrc));
  return record.release();
}

}  // namespace zeb
