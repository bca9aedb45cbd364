#include "map_class/map_factory.h"

#include <utility>

#include "errors/errors.h"
#include "host/exceptions.h"
#include "host/msgid.h"
#include "store/store_types.h"
#include "typed_map/typed_map.h"

namespace {

// Host class id -> key type, value type and the names the map reports.
const MapClassTypes kClassTypes[] = {
    {vqLOGICAL_CLASS, MapKeyKind::Double, "double", MapValueKind::Logical, "logical"},
    {vqCHAR_CLASS, MapKeyKind::Char, "char", MapValueKind::Char, "char"},
    {vqCELL_CLASS, MapKeyKind::None, nullptr, MapValueKind::Any, "any"},
    {vqDOUBLE_CLASS, MapKeyKind::Double, "double", MapValueKind::Double, "double"},
    {vqSINGLE_CLASS, MapKeyKind::Single, "single", MapValueKind::Single, "single"},
    {vqINT8_CLASS, MapKeyKind::Double, "double", MapValueKind::Int8, "int8"},
    {vqUINT8_CLASS, MapKeyKind::Double, "double", MapValueKind::UInt8, "uint8"},
    {vqINT16_CLASS, MapKeyKind::Double, "double", MapValueKind::Int16, "int16"},
    {vqUINT16_CLASS, MapKeyKind::Double, "double", MapValueKind::UInt16, "uint16"},
    {vqINT32_CLASS, MapKeyKind::Int32, "int32", MapValueKind::Int32, "int32"},
    {vqUINT32_CLASS, MapKeyKind::UInt32, "uint32", MapValueKind::UInt32, "uint32"},
    {vqINT64_CLASS, MapKeyKind::Int64, "int64", MapValueKind::Int64, "int64"},
    {vqUINT64_CLASS, MapKeyKind::UInt64, "uint64", MapValueKind::UInt64, "uint64"},
};

// Every class not in the table: struct, the two object classes,
// a value specimen of several elements (0), unknown identifiers.
const MapClassTypes kOtherClass = {vqUNKNOWN_CLASS, MapKeyKind::None, nullptr,
                                   MapValueKind::Any, "any"};

// A new VqWrapperDataMap<K,V> on host memory. The class-level allocation
// gives null rather than throwing, and then nothing is constructed.
template <typename K, typename V>
AbstractVqWrapperDataMap* newTypedMap(std::string keyTypeName, const char* valueTypeName) {
  AbstractVqWrapperDataMap* map =
      new VqWrapperDataMap<K, V>(std::move(keyTypeName), std::string(valueTypeName));
  if (map == nullptr) throw vkesh::KeshOutOfMemoryException();
  return map;
}

}  // namespace

const MapClassTypes& mapTypesForClass(int32_t classId) {
  for (const MapClassTypes& row : kClassTypes) {
    if (row.classId == classId) return row;
  }
  return kOtherClass;
}

template <typename K>
AbstractVqWrapperDataMap* createDataMapForKey(int32_t valueClassId, std::string keyTypeName) {
  const MapClassTypes& types = mapTypesForClass(valueClassId);
  std::string name = std::move(keyTypeName);
  const char* valueName = types.valueTypeName;
  switch (types.valueKind) {
    case MapValueKind::Logical: return newTypedMap<K, bool>(std::move(name), valueName);
    case MapValueKind::Char: return newTypedMap<K, std::string>(std::move(name), valueName);
    case MapValueKind::Double: return newTypedMap<K, double>(std::move(name), valueName);
    case MapValueKind::Single: return newTypedMap<K, float>(std::move(name), valueName);
    case MapValueKind::Int8: return newTypedMap<K, std::int8_t>(std::move(name), valueName);
    case MapValueKind::UInt8: return newTypedMap<K, std::uint8_t>(std::move(name), valueName);
    case MapValueKind::Int16: return newTypedMap<K, std::int16_t>(std::move(name), valueName);
    case MapValueKind::UInt16: return newTypedMap<K, std::uint16_t>(std::move(name), valueName);
    case MapValueKind::Int32: return newTypedMap<K, std::int32_t>(std::move(name), valueName);
    case MapValueKind::UInt32: return newTypedMap<K, std::uint32_t>(std::move(name), valueName);
    case MapValueKind::Int64: return newTypedMap<K, std::int64_t>(std::move(name), valueName);
    case MapValueKind::UInt64: return newTypedMap<K, std::uint64_t>(std::move(name), valueName);
    case MapValueKind::Any: break;
  }
  return newTypedMap<K, vqArray*>(std::move(name), valueName);
}

#define ZEB_MAP_FACTORY_FOR_KEY(K) \
  template AbstractVqWrapperDataMap* createDataMapForKey<K>(int32_t, std::string);
ZEB_STORE_FOR_EACH_KEY_TYPE(ZEB_MAP_FACTORY_FOR_KEY)
#undef ZEB_MAP_FACTORY_FOR_KEY

AbstractVqWrapperDataMap* createDataMap(int32_t keyClassId, int32_t valueClassId) {
  const MapClassTypes& types = mapTypesForClass(keyClassId);
  const char* keyName = types.keyTypeName;
  switch (types.keyKind) {
    case MapKeyKind::Double: return createDataMapForKey<double>(valueClassId, keyName);
    case MapKeyKind::Single: return createDataMapForKey<float>(valueClassId, keyName);
    case MapKeyKind::Char: return createDataMapForKey<std::string>(valueClassId, keyName);
    case MapKeyKind::Int32: return createDataMapForKey<std::int32_t>(valueClassId, keyName);
    case MapKeyKind::UInt32: return createDataMapForKey<std::uint32_t>(valueClassId, keyName);
    case MapKeyKind::Int64: return createDataMapForKey<std::int64_t>(valueClassId, keyName);
    case MapKeyKind::UInt64: return createDataMapForKey<std::uint64_t>(valueClassId, keyName);
    case MapKeyKind::None: break;
  }
  ZEB::zeb::UNSUPPORTED_KEY unsupported;
  zeb::throwFromMessageID(unsupported);
}
