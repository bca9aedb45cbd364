// The invokes of the constructor method, "add" and "clean".
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "engine/signal_record.h"
#include "engine/signal_repository.h"
#include "host/msgid.h"
#include "invoke/native_object.h"
#include "repository_class/class_infos.h"
#include "repository_class/invoke.h"
#include "repository_class/labels.h"
#include "repository_class/repository_methods.h"

namespace zeb {

namespace {

// An optional non-negative scalar of "add" (time dimension, parent id):
// 0 when empty; otherwise numeric and scalar (NOT_INTEGER_SCALAR with
// typeLabel), truncated, and not below 0 (NOT_POSITIVE with signLabel).
int32_t optionalCount(const vqArray* a, bool integerClassOnly, const char* typeLabel,
                      const char* signLabel) {
  if (vqIsEmpty(a)) return 0;
  if (integerClassOnly) {
    checkIntegerScalar(a, typeLabel);
  } else if (!vqIsNumeric(a) || !vqIsScalar(a)) {
    ZEB::zeb::NOT_INTEGER_SCALAR id(typeLabel);
    throwFromMessageID(id);
  }
  const int32_t value = truncateScalar(a);
  if (value < 0) {
    ZEB::zeb::NOT_POSITIVE id(signLabel);
    throwFromMessageID(id);
  }
  return value;
}

template <typename T>
int32_t saturatedElement(const void* data, std::size_t k) {
  T value;
  std::memcpy(&value, static_cast<const char*>(data) + k * sizeof(T), sizeof(T));
  if (std::is_signed<T>::value) {
    const int64_t wide = static_cast<int64_t>(value);
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(wide, INT32_MIN), INT32_MAX));
  }
  const uint64_t wide = static_cast<uint64_t>(value);
  return static_cast<int32_t>(std::min<uint64_t>(wide, INT32_MAX));
}

// An element of an integer-class array as int32, saturated to its range.
int32_t integerElement(const vqArray* a, std::size_t k) {
  const void* data = vqGetData(a);
  switch (vqGetClassID(a)) {
    case vqINT8_CLASS: return saturatedElement<int8_t>(data, k);
    case vqUINT8_CLASS: return saturatedElement<uint8_t>(data, k);
    case vqINT16_CLASS: return saturatedElement<int16_t>(data, k);
    case vqUINT16_CLASS: return saturatedElement<uint16_t>(data, k);
    case vqINT32_CLASS: return saturatedElement<int32_t>(data, k);
    case vqUINT32_CLASS: return saturatedElement<uint32_t>(data, k);
    case vqINT64_CLASS: return saturatedElement<int64_t>(data, k);
    default: return saturatedElement<uint64_t>(data, k);
  }
}

// An optional integer vector of "add" (sample dimensions, channel): empty
// gives an empty list; otherwise an integer class (NOT_INTEGER with label) and
// a scalar, row or column (shapeError with label), one entry per element.
template <typename ShapeError>
std::vector<int32_t> optionalIntegerVector(const vqArray* a, const char* label) {
  std::vector<int32_t> entries;
  if (vqIsEmpty(a)) return entries;
  if (!isIntegerClass(a)) {
    ZEB::zeb::NOT_INTEGER id(label);
    throwFromMessageID(id);
  }
  const std::size_t* dims = vqGetDimensions(a);
  if (vqGetNumberOfDimensions(a) > 2 || (dims[0] > 1 && dims[1] > 1)) {
    ShapeError id(label);
    throwFromMessageID(id);
  }
  const std::size_t count = std::max(dims[0], dims[1]);
  entries.reserve(count);
  for (std::size_t k = 0; k < count; ++k) entries.push_back(integerElement(a, k));
  return entries;
}

}  // namespace

void SignalRepositoryConstructor::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                         ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                         ArgumentSlot* /*inputs*/) {}

void SignalRepositoryPutData::invoke(void* /*context*/, int32_t* /*outputCount*/,
                                     ArgumentSlot* outputs, int32_t /*inputCount*/,
                                     ArgumentSlot* inputs) {
  std::string rootSource = textOf(inputs[3]);
  std::string timeSource = textOf(inputs[4]);
  std::string dataSource = textOf(inputs[5]);
  VqArrayPtr dataValues = keepNewArray(vqDuplicateArray(inputs[6].array));
  std::string blockSource = textOf(inputs[7]);
  std::string modelSource = textOf(inputs[8]);
  std::string signalLabel = textOf(inputs[9]);
  const int32_t timeDim =
      optionalCount(inputs[10].array, false, labels::kTimeDimension, labels::kTimeDimension);
  std::vector<int32_t> sampleDims =
      optionalIntegerVector<ZEB::zeb::NOT_VECTOR>(inputs[11].array, labels::kSampleDimensions);
  const int32_t portIndex =
      optionalCount(inputs[12].array, true, labels::kPortIndex, labels::kPortIndex);
  std::vector<int32_t> channel =
      optionalIntegerVector<ZEB::zeb::NOT_1BY2VECTOR>(inputs[13].array, labels::kChannel);
  std::string vorn = vqIsEmpty(inputs[14].array) ? std::string() : vqArrayToStdString(inputs[14].array);
  const int32_t runID = inputs[2].int32Value;
  VqArrayPtr metaData = keepNewArray(vqCreateSharedDataCopy(inputs[15].array));
  const int32_t parentID =
      optionalCount(inputs[16].array, false, labels::kParentDataId, labels::kParentId);
  std::string rootDataSrc = textOf(inputs[17]);

  SignalRepository& repository = lookupRepository(inputs[0].array);
  const int32_t dataID = repository.putData(
      std::move(rootSource), std::move(timeSource), std::move(dataSource), dataValues,
      std::move(blockSource), std::move(modelSource), std::move(signalLabel), timeDim,
      std::move(sampleDims), portIndex, std::move(channel), std::move(vorn), runID, metaData,
      parentID, std::move(rootDataSrc));
  writeInt32(outputs[0], dataID);
}

void SignalRepositoryDestructor::invoke(void* context, int32_t* /*outputCount*/,
                                        ArgumentSlot* /*outputs*/, int32_t /*inputCount*/,
                                        ArgumentSlot* inputs) {
  vkesh::KeshInterfacePtr host = omGetArrayElement(inputs[0].array, 0);
  if (host && !host->isInvalid()) {
    // Only a repository object is deleted here. An object of another class
    // (a map handed in through an "any" cell) is refused before anything
    // changes.
    if (host->getClassNameID() != vkesh::KeshNameID(kRepositoryClassName)) raiseInvalidObject();
    host->deleteObject(context);
  }
  SignalRepository::reset();
}

}  // namespace zeb
