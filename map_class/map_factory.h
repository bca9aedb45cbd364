// The choice of a typed map's key and value types from the host classes of a
// key specimen and a value specimen, and the factory that builds the map.
#pragma once
#include <cstdint>

#include "host/vq.h"

class AbstractVqWrapperDataMap;

// Key types of a map; None: no map key type serves the class.
enum class MapKeyKind { None, Double, Single, Char, Int32, UInt32, Int64, UInt64 };

// Value types of a map; Any: host arrays of any kind.
enum class MapValueKind {
  Any, Logical, Char, Double, Single, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64
};

// What one host class gives as key specimen and as value specimen. The type
// names that the map reports (getKeyType, getValueType) are those of its
// native types, MapTypeName<T> (typed_map/typed_map.h).
struct MapClassTypes {
  vqClassID classId;
  MapKeyKind keyKind;
  MapValueKind valueKind;
};

// The types that a specimen of host class classId chooses. Every identifier
// has an answer: one outside the table (struct, the object classes, 0 for a
// value specimen of several elements, anything unknown) gives no key type and
// "any" values.
const MapClassTypes& mapTypesForClass(int32_t classId);

// A new empty typed map, owned by the caller, whose key type is chosen by
// keyClassId and whose value type by valueClassId.
// Raises UNSUPPORTED_KEY when no key type serves keyClassId, and
// vkesh::KeshOutOfMemoryException when the host allocator gives no memory
// for the map; nothing is left allocated then.
AbstractVqWrapperDataMap* createDataMap(int32_t keyClassId, int32_t valueClassId);

// A new empty typed map with key type K (double, float, std::string,
// int32_t, uint32_t, int64_t or uint64_t), its value type chosen by
// valueClassId. Raises
// vkesh::KeshOutOfMemoryException when the host allocator gives no memory;
// an exception from the map's constructor returns the memory and passes on.
template <typename K>
AbstractVqWrapperDataMap* createDataMapForKey(int32_t valueClassId);
