/*
 * Implements the Corvane.zeb.Map method objects. Their shared constructor turns a table row into a
 * host signature, and each invoke reads its inputs, finds the current map through mapOf, applies
 * its output-count rule and writes at most outputs[0]. The constructor method takes its host
 * object from outputs[0], where the object under construction sits; every other invoke takes it
 * from inputs[0]. Two helpers convert between the host's 1-based positions and the map's 0-based
 * indices.
 */
#include "map_class/map_methods.h"

#include <limits>

#include "errors/errors.h"
#include "host/msgid.h"
#include "invoke/method_base.h"
#include "invoke/outputs.h"
#include "map_class/data_map_wrapper.h"
#include "map_class/map_factory.h"
#include "typed_map/abstract_map.h"

// Example: the "getCount" row gives one input ("Corvane.zeb.Map") and one output ("int32 scalar");
// the "insert" row gives three inputs and, with a null outputs[0], no output.
DataMapMethodInfo::DataMapMethodInfo(const DataMapMethodRow& row)
    : name_(row.name), signature_(nullptr) {
  // Unused type slots are null and come last.
  std::size_t inputCount = 0;
  while (inputCount < 3 && row.inputs[inputCount] != nullptr) ++inputCount;
  const std::size_t outputCount = row.outputs[0] != nullptr ? 1 : 0;
  // None of the rows takes variable inputs or outputs, so both flags are false; createSignature
  // deletes any half-built signature if it throws.
  signature_ = zeb::createSignature(row.inputs, inputCount, row.outputs, outputCount, false, false);
}

DataMapMethodInfo::~DataMapMethodInfo() { delete signature_; }

namespace {

// The map's 0-based index for a 1-based host position. Positions below 1
// give a negative index, which the map refuses; the smallest 32-bit position
// stays where it is rather than overflowing.
int32_t indexFromPosition(int32_t position) {
  // Example: position 1 gives index 0, position 0 gives -1, and INT32_MIN stays INT32_MIN instead
  // of overflowing, so it is still negative and still refused.
  if (position == std::numeric_limits<int32_t>::min()) return position;
  return position - 1;
}

// The current map of the host object in the cell.
AbstractVqWrapperDataMap& mapOf(const ArgumentSlot& object) {
  // The lookup raises INVALID_OBJ for a bad object, and getMap never returns null, so the
  // dereference always has a map behind it.
  return *lookupDataMapWrapper(object.array)->getMap();
}

// Position for a 0-based index that the map gave back (0 <= index < count).
int32_t positionFromIndex(int32_t index) { return index + 1; }

}  // namespace

void DataMapConstructor::invoke(void*, int32_t*, ArgumentSlot* outputs, int32_t,
                                ArgumentSlot* inputs) {
  // The payload is looked up first, so an invalid object is reported before anything about the
  // specimens is checked.
  DataMapWrapper* payload = lookupDataMapWrapper(outputs[0].array);
  const vqArray* keySpecimen = inputs[0].array;
  const vqArray* valueSpecimen = inputs[1].array;
  if (vqIsEmpty(keySpecimen)) {
    ZEB::zeb::EMPTY_KEY emptyKey;
    zeb::throwFromMessageID(emptyKey);
  }
  if (!vqIsScalar(keySpecimen)) {
    ZEB::zeb::ARRAY_KEYS_NOT_ALLOWED arrayKey;
    zeb::throwFromMessageID(arrayKey);
  }
  const vqClassID keyClass = vqGetClassID(keySpecimen);
  if (vqIsEmpty(valueSpecimen)) {
    ZEB::zeb::KEY_NEEDS_VALUE needsValue;
    zeb::throwFromMessageID(needsValue);
  }
  // A value specimen that is not a scalar gives class 0, which mapTypesForClass answers with "any"
  // values, so such a map stores host arrays.
  const vqClassID valueClass = vqIsScalar(valueSpecimen) ? vqGetClassID(valueSpecimen) : 0;
  // The new map is built in full before setMap is called, so UNSUPPORTED_KEY or a lack of memory
  // leaves the old map and its entries in place. Example: an int32 key with a char value builds
  // VqWrapperDataMap<int32_t, std::string>.
  payload->setMap(createDataMap(keyClass, valueClass));
}

void DataMapPut::invoke(void*, int32_t*, ArgumentSlot*, int32_t, ArgumentSlot* inputs) {
  const vqArray* key = inputs[1].array;
  const vqArray* value = inputs[2].array;
  // No output exists, so the count and the output cells are never touched.
  mapOf(inputs[0]).insert(key, value);
}

void DataMapGetDataByID::invoke(void*, int32_t* outputCount, ArgumentSlot* outputs, int32_t,
                                ArgumentSlot* inputs) {
  const vqArray* key = inputs[1].array;
  // The map is found before the count is checked, so an invalid object raises INVALID_OBJ even for
  // a count that gets no answer.
  AbstractVqWrapperDataMap& map = mapOf(inputs[0]);
  // For a count other than 1 the map is never asked, so even a missing key raises nothing.
  if (!zeb::exactlyOneOutput(outputCount)) return;
  zeb::writeArray(outputs[0], map.getDataByKey(key));
}

void DataMapGetDataByIndex::invoke(void*, int32_t* outputCount, ArgumentSlot* outputs, int32_t,
                                   ArgumentSlot* inputs) {
  const int32_t index = indexFromPosition(inputs[1].int32Value);
  AbstractVqWrapperDataMap& map = mapOf(inputs[0]);
  if (!zeb::exactlyOneOutput(outputCount)) return;
  zeb::writeArray(outputs[0], map.getDataByIndex(index));
}

void DataMapDeleteDataByID::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                   ArgumentSlot* inputs) {
  const vqArray* key = inputs[1].array;
  mapOf(inputs[0]).deleteDataByKey(key);
}

void DataMapDeleteDataByIndex::invoke(void*, int32_t*, ArgumentSlot*, int32_t,
                                      ArgumentSlot* inputs) {
  const int32_t index = indexFromPosition(inputs[1].int32Value);
  mapOf(inputs[0]).deleteDataByIndex(index);
}

void DataMapGetCount::invoke(void*, int32_t* outputCount, ArgumentSlot* outputs, int32_t,
                             ArgumentSlot* inputs) {
  AbstractVqWrapperDataMap& map = mapOf(inputs[0]);
  // A count above 1 is left as it is, yet only outputs[0] is written.
  zeb::atLeastOneOutput(outputCount);
  zeb::writeInt32(outputs[0], map.getCount());
}

void DataMapIsKey::invoke(void*, int32_t* outputCount, ArgumentSlot* outputs, int32_t,
                          ArgumentSlot* inputs) {
  const vqArray* key = inputs[1].array;
  AbstractVqWrapperDataMap& map = mapOf(inputs[0]);
  zeb::atLeastOneOutput(outputCount);
  zeb::writeLogical(outputs[0], map.isKey(key));
}

void DataMapGetIDByIndex::invoke(void*, int32_t* outputCount, ArgumentSlot* outputs, int32_t,
                                 ArgumentSlot* inputs) {
  const int32_t index = indexFromPosition(inputs[1].int32Value);
  AbstractVqWrapperDataMap& map = mapOf(inputs[0]);
  zeb::atLeastOneOutput(outputCount);
  zeb::writeArray(outputs[0], map.getKeyByIndex(index));
}

void DataMapGetIndexByID::invoke(void*, int32_t* outputCount, ArgumentSlot* outputs, int32_t,
                                 ArgumentSlot* inputs) {
  const vqArray* key = inputs[1].array;
  AbstractVqWrapperDataMap& map = mapOf(inputs[0]);
  zeb::atLeastOneOutput(outputCount);
  // The 0-based index the map returns becomes a position by adding 1, so the first entry reports
  // 1.
  zeb::writeInt32(outputs[0], positionFromIndex(map.getIndexByKey(key)));
}

void DataMapGetKeyType::invoke(void*, int32_t* outputCount, ArgumentSlot* outputs, int32_t,
                               ArgumentSlot* inputs) {
  AbstractVqWrapperDataMap& map = mapOf(inputs[0]);
  zeb::atLeastOneOutput(outputCount);
  // The type name becomes a new host string; writeArray raises vkesh::KeshOutOfMemoryException
  // when that string could not be made.
  zeb::writeArray(outputs[0], vqCreateString(map.getKeyType()));
}

void DataMapGetValueType::invoke(void*, int32_t* outputCount, ArgumentSlot* outputs, int32_t,
                                 ArgumentSlot* inputs) {
  AbstractVqWrapperDataMap& map = mapOf(inputs[0]);
  zeb::atLeastOneOutput(outputCount);
  zeb::writeArray(outputs[0], vqCreateString(map.getValueType()));
}

void DataMapClear::invoke(void*, int32_t*, ArgumentSlot*, int32_t, ArgumentSlot* inputs) {
  // The map stays in the payload and keeps its key and value types; only its entries are removed.
  mapOf(inputs[0]).clear();
}
