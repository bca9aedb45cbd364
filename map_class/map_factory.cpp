/*
 * Chooses a typed map's native key and value types from the host class ids of two specimens and
 * builds that map on host memory. mapTypesForClass looks up a single table in which each row holds
 * both the key choice and the value choice for one class. createDataMap switches on the key choice
 * to fix K, and createDataMapForKey<K> then switches on the value choice to fix V and calls
 * newTypedMap<K,V>. Splitting the choice across two switches yields one instantiation for each
 * pairing of key and value type.
 */
#include "map_class/map_factory.h"

#include "errors/errors.h"
#include "host/exceptions.h"
#include "host/msgid.h"
#include "store/store_types.h"
#include "typed_map/typed_map.h"

namespace {

// Host class id -> key type and value type.
const MapClassTypes kClassTypes[] = {
    {vqLOGICAL_CLASS, MapKeyKind::Double, MapValueKind::Logical},
    {vqCHAR_CLASS, MapKeyKind::Char, MapValueKind::Char},
    {vqCELL_CLASS, MapKeyKind::None, MapValueKind::Any},
    {vqDOUBLE_CLASS, MapKeyKind::Double, MapValueKind::Double},
    {vqSINGLE_CLASS, MapKeyKind::Single, MapValueKind::Single},
    {vqINT8_CLASS, MapKeyKind::Double, MapValueKind::Int8},
    {vqUINT8_CLASS, MapKeyKind::Double, MapValueKind::UInt8},
    {vqINT16_CLASS, MapKeyKind::Double, MapValueKind::Int16},
    {vqUINT16_CLASS, MapKeyKind::Double, MapValueKind::UInt16},
    {vqINT32_CLASS, MapKeyKind::Int32, MapValueKind::Int32},
    {vqUINT32_CLASS, MapKeyKind::UInt32, MapValueKind::UInt32},
    {vqINT64_CLASS, MapKeyKind::Int64, MapValueKind::Int64},
    {vqUINT64_CLASS, MapKeyKind::UInt64, MapValueKind::UInt64},
};

// Every class not in the table: struct, the two object classes,
// a value specimen of several elements (0), unknown identifiers.
const MapClassTypes kOtherClass = {vqUNKNOWN_CLASS, MapKeyKind::None, MapValueKind::Any};

// A new VqWrapperDataMap<K,V> on host memory, reporting the type names of K
// and V. The class-level allocation gives null rather than throwing, and then
// nothing is constructed.
template <typename K, typename V>
AbstractVqWrapperDataMap* newTypedMap() {
  AbstractVqWrapperDataMap* map =
      new VqWrapperDataMap<K, V>(MapTypeName<K>::value, MapTypeName<V>::value);
  if (map == nullptr) throw vkesh::KeshOutOfMemoryException();
  return map;
}

}  // namespace

// A linear scan whose result refers to a static row, so the reference stays valid for the whole
// program.
const MapClassTypes& mapTypesForClass(int32_t classId) {
  for (const MapClassTypes& row : kClassTypes) {
    if (row.classId == classId) return row;
  }
  // Example: vqCELL_CLASS is in the table and also gives None and Any, so cell keys are refused in
  // the same way as struct keys.
  return kOtherClass;
}

template <typename K>
AbstractVqWrapperDataMap* createDataMapForKey(int32_t valueClassId) {
  // Example: vqINT16_CLASS gives Int16, so the map stores int16_t values.
  switch (mapTypesForClass(valueClassId).valueKind) {
    case MapValueKind::Logical: return newTypedMap<K, bool>();
    case MapValueKind::Char: return newTypedMap<K, std::string>();
    case MapValueKind::Double: return newTypedMap<K, double>();
    case MapValueKind::Single: return newTypedMap<K, float>();
    case MapValueKind::Int8: return newTypedMap<K, std::int8_t>();
    case MapValueKind::UInt8: return newTypedMap<K, std::uint8_t>();
    case MapValueKind::Int16: return newTypedMap<K, std::int16_t>();
    case MapValueKind::UInt16: return newTypedMap<K, std::uint16_t>();
    case MapValueKind::Int32: return newTypedMap<K, std::int32_t>();
    case MapValueKind::UInt32: return newTypedMap<K, std::uint32_t>();
    case MapValueKind::Int64: return newTypedMap<K, std::int64_t>();
    case MapValueKind::UInt64: return newTypedMap<K, std::uint64_t>();
    case MapValueKind::Any: break;
  }
  // Any, reached for cells, for classes outside the table and for the class id 0, stores host
  // arrays as vqArray*.
  return newTypedMap<K, vqArray*>();
}

// The template is defined only in this file, so each key type that ZEB_STORE_FOR_EACH_KEY_TYPE
// lists is explicitly instantiated here for callers in other files to link against.
#define ZEB_MAP_FACTORY_FOR_KEY(K) \
  template AbstractVqWrapperDataMap* createDataMapForKey<K>(int32_t);
ZEB_STORE_FOR_EACH_KEY_TYPE(ZEB_MAP_FACTORY_FOR_KEY)
#undef ZEB_MAP_FACTORY_FOR_KEY

AbstractVqWrapperDataMap* createDataMap(int32_t keyClassId, int32_t valueClassId) {
  // Example: createDataMap(vqLOGICAL_CLASS, vqCHAR_CLASS) finds Double for the key and Char for
  // the value, giving VqWrapperDataMap<double, std::string>; a logical key is therefore stored as
  // a double.
  switch (mapTypesForClass(keyClassId).keyKind) {
    case MapKeyKind::Double: return createDataMapForKey<double>(valueClassId);
    case MapKeyKind::Single: return createDataMapForKey<float>(valueClassId);
    case MapKeyKind::Char: return createDataMapForKey<std::string>(valueClassId);
    case MapKeyKind::Int32: return createDataMapForKey<std::int32_t>(valueClassId);
    case MapKeyKind::UInt32: return createDataMapForKey<std::uint32_t>(valueClassId);
    case MapKeyKind::Int64: return createDataMapForKey<std::int64_t>(valueClassId);
    case MapKeyKind::UInt64: return createDataMapForKey<std::uint64_t>(valueClassId);
    case MapKeyKind::None: break;
  }
  // Reached for None, which char-free classes such as cell, struct and unknown ids produce, and
  // for any key kind the switch does not name.
  ZEB::zeb::UNSUPPORTED_KEY unsupported;
  zeb::throwFromMessageID(unsupported);
}
