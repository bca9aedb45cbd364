// VqWrapperDataMap<K,V>: the typed map over a Store<K,V>, one class per key
// and value type pair (7 key types x 13 value types = 91 classes).
//
// Using a map from other code: include this header only. All 91 classes are
// compiled once, in typed_map/instances_*.cpp, and declared `extern template`
// below, so a new-expression here compiles no member of the template:
//
//   AbstractVqWrapperDataMap* map =
//       new VqWrapperDataMap<double, vqArray*>("double", "any");
//   if (map == nullptr) ...   // the host had no memory for the object
//   ...
//   delete map;               // through the abstract pointer
//
// The constructor may throw std::bad_alloc (names, store); the new-expression
// then gives the block back with huFree and nothing of the map remains.
// MapTypeName<T>::value gives the type name that goes with each native type.
#pragma once
#include <cstdint>
#include <string>

#include "host/vq.h"
#include "store/store_types.h"
#include "typed_map/abstract_map.h"

template <class K, class V>
class Store;

// The host type name of each native key or value type: what a map of that
// type reports from getKeyType or getValueType.
template <class T>
struct MapTypeName;
template <> struct MapTypeName<double> { static constexpr const char* value = "double"; };
template <> struct MapTypeName<float> { static constexpr const char* value = "single"; };
template <> struct MapTypeName<std::string> { static constexpr const char* value = "char"; };
template <> struct MapTypeName<bool> { static constexpr const char* value = "logical"; };
template <> struct MapTypeName<std::int8_t> { static constexpr const char* value = "int8"; };
template <> struct MapTypeName<std::uint8_t> { static constexpr const char* value = "uint8"; };
template <> struct MapTypeName<std::int16_t> { static constexpr const char* value = "int16"; };
template <> struct MapTypeName<std::uint16_t> { static constexpr const char* value = "uint16"; };
template <> struct MapTypeName<std::int32_t> { static constexpr const char* value = "int32"; };
template <> struct MapTypeName<std::uint32_t> { static constexpr const char* value = "uint32"; };
template <> struct MapTypeName<std::int64_t> { static constexpr const char* value = "int64"; };
template <> struct MapTypeName<std::uint64_t> { static constexpr const char* value = "uint64"; };
template <> struct MapTypeName<vqArray*> { static constexpr const char* value = "any"; };

// A typed map with native keys K (double, float, std::string, int32, uint32,
// int64, uint64) and values V (those, bool, int16, uint16, int8, uint8, and
// vqArray* for "any" host arrays). Text is the raw 2-byte character data of a
// host char array. The operations are documented on AbstractVqWrapperDataMap.
//
// For V = vqArray* the map owns a host array for each entry, made from the
// caller's array when it was inserted, and releases it exactly once, when the
// value leaves the map (replacement, deletion, clear, destruction).
template <class K, class V>
class VqWrapperDataMap : public AbstractVqWrapperDataMap {
 public:
  // An empty map reporting keyTypeName and valueTypeName as its type names
  // (not checked against K and V). Throws std::bad_alloc when memory runs out;
  // nothing of the map then remains.
  VqWrapperDataMap(std::string keyTypeName, std::string valueTypeName);
  ~VqWrapperDataMap() noexcept(false) override;

  bool isKey(const vqArray* key) const override;
  void insert(const vqArray* key, const vqArray* value) override;
  int32_t getCount() const override;
  vqArray* getDataByIndex(const int32_t& index) const override;
  vqArray* getKeyByIndex(const int32_t& index) const override;
  vqArray* getDataByKey(const vqArray* key) const override;
  int32_t getIndexByKey(const vqArray* key) const override;
  void deleteDataByKey(const vqArray* key) override;
  void deleteDataByIndex(const int32_t& index) override;
  const char* getKeyType() const override;
  const char* getValueType() const override;
  void clear() override;

  // Releases the value stored under a converted key, leaving the entry in
  // place for the caller to overwrite or remove next. Raises KEY_NOT_IN_MAP
  // when the key is absent, before anything is released.
  void releaseStoredValue(const K& key);

 private:
  Store<K, V>* store;
  const char* keyLabel;
  const char* valueLabel;
  std::string keyTypeName;
  std::string valueTypeName;
};

// Every class is compiled once, in typed_map/instances_*.cpp.
#define ZEB_TYPED_MAP_EXTERN(K, V) extern template class VqWrapperDataMap<K, V>;
#define ZEB_TYPED_MAP_EXTERN_KEY(K) ZEB_STORE_FOR_EACH_VALUE_TYPE(ZEB_TYPED_MAP_EXTERN, K)
ZEB_STORE_FOR_EACH_KEY_TYPE(ZEB_TYPED_MAP_EXTERN_KEY)
#undef ZEB_TYPED_MAP_EXTERN_KEY
#undef ZEB_TYPED_MAP_EXTERN
