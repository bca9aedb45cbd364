// Member definitions of VqWrapperDataMap<K,V>. Included only by the files
// that compile the 91 classes (typed_map/instances_*.cpp); everyone else
// includes typed_map/typed_map.h.
#pragma once
#include <new>
#include <type_traits>

#include "errors/errors.h"
#include "host/msgid.h"
#include "store/store.h"
#include "typed_map/conversions.h"
#include "typed_map/typed_map.h"

namespace zeb {
namespace typed_map_detail {

// Whether the map owns a host array for each entry.
template <class V>
constexpr bool kHoldsHostArrays = std::is_same<V, vqArray*>::value;

// The key rule of K: NaN is refused for double and float keys only.
template <class K>
K keyFromHost(const char* label, const vqArray* key) {
  if constexpr (std::is_same<K, double>::value || std::is_same<K, float>::value) {
    return keyFromVqArray<K>(label, key);
  } else {
    return fromVqArray<K>(label, key);
  }
}

// Releases a held value: a host array goes back to the host; every other
// value type holds nothing outside the store.
template <class V>
void releaseHeld(V& value) {
  if constexpr (kHoldsHostArrays<V>) releaseValue(value);
}

// Empties the store when it goes out of scope, however the scope is left.
template <class K, class V>
class ClearOnExit {
 public:
  explicit ClearOnExit(Store<K, V>* store) : store_(store) {}
  ~ClearOnExit() { store_->clear(); }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

 private:
  Store<K, V>* store_;
};

// Deletes the store when it goes out of scope, however the scope is left.
template <class K, class V>
class DeleteOnExit {
 public:
  explicit DeleteOnExit(Store<K, V>* store) : store_(store) {}
  ~DeleteOnExit() { delete store_; }
  DeleteOnExit(const DeleteOnExit&) = delete;
  DeleteOnExit& operator=(const DeleteOnExit&) = delete;

 private:
  Store<K, V>* store_;
};

// Releases every value held at positions 0 to count - 1, in that order.
template <class K, class V>
void releaseAllHeld(const Store<K, V>& store) {
  if constexpr (kHoldsHostArrays<V>) {
    const std::int32_t n = store.count;
    for (std::int32_t i = 0; i < n; ++i) {
      V value = store.valueAt(i);
      releaseHeld(value);
    }
  }
}

}  // namespace typed_map_detail
}  // namespace zeb

template <class K, class V>
VqWrapperDataMap<K, V>::VqWrapperDataMap(std::string kn, std::string vn)
    : store(nullptr), keyLabel("key"), valueLabel("value"), keyTypeName(kn), valueTypeName(vn) {
  store = new Store<K, V>();
}

template <class K, class V>
VqWrapperDataMap<K, V>::~VqWrapperDataMap() noexcept(false) {
  // Should a release throw, the values not yet released leak, the store goes
  // all the same, and nothing is ever released twice.
  zeb::typed_map_detail::DeleteOnExit<K, V> deleteStore(store);
  zeb::typed_map_detail::releaseAllHeld(*store);
}

template <class K, class V>
bool VqWrapperDataMap<K, V>::isKey(const vqArray* key) const {
  const K k = zeb::typed_map_detail::keyFromHost<K>(keyLabel, key);
  return store->isKey(k);
}

template <class K, class V>
void VqWrapperDataMap<K, V>::insert(const vqArray* key, const vqArray* value) {
  const K k = zeb::typed_map_detail::keyFromHost<K>(keyLabel, key);
  if constexpr (zeb::typed_map_detail::kHoldsHostArrays<V>) {
    if (value == nullptr) zeb::throwTypeMismatch(valueLabel);
    vqArray* retained = zeb::madeByHost(zeb::retainValue(value));
    if (!store->isKey(k)) {
      // A new entry: should the store fail to take it, the retained array is
      // given back before the failure passes on.
      try {
        store->put(k, retained);
      } catch (...) {
        zeb::releaseValue(retained);
        throw;
      }
      return;
    }
    vqArray* held = store->get(k);
    if (held != retained) {
      // The old array leaves the entry even when its release fails, so that
      // it can never be released a second time.
      try {
        zeb::releaseValue(held);
      } catch (...) {
        store->put(k, retained);
        throw;
      }
    }
    store->put(k, retained);
  } else {
    const V v = zeb::fromVqArray<V>(valueLabel, value);
    store->put(k, v);
  }
}

template <class K, class V>
int32_t VqWrapperDataMap<K, V>::getCount() const {
  return store->size();
}

template <class K, class V>
vqArray* VqWrapperDataMap<K, V>::getDataByIndex(const int32_t& index) const {
  return zeb::toVqArray<V>(store->valueAt(index));
}

template <class K, class V>
vqArray* VqWrapperDataMap<K, V>::getKeyByIndex(const int32_t& index) const {
  return zeb::toVqArray<K>(store->keyAt(index));
}

template <class K, class V>
vqArray* VqWrapperDataMap<K, V>::getDataByKey(const vqArray* key) const {
  const K k = zeb::typed_map_detail::keyFromHost<K>(keyLabel, key);
  return zeb::toVqArray<V>(store->get(k));
}

template <class K, class V>
int32_t VqWrapperDataMap<K, V>::getIndexByKey(const vqArray* key) const {
  const K k = zeb::typed_map_detail::keyFromHost<K>(keyLabel, key);
  return store->indexOf(k);
}

template <class K, class V>
void VqWrapperDataMap<K, V>::releaseStoredValue(const K& key) {
  if constexpr (zeb::typed_map_detail::kHoldsHostArrays<V>) {
    V value = store->get(key);
    zeb::typed_map_detail::releaseHeld(value);
  } else {
    // Nothing to release; only the presence test remains.
    store->indexOf(key);
  }
}

template <class K, class V>
void VqWrapperDataMap<K, V>::deleteDataByKey(const vqArray* key) {
  const K k = zeb::typed_map_detail::keyFromHost<K>(keyLabel, key);
  try {
    releaseStoredValue(k);
  } catch (...) {
    // A release that failed still takes the entry out of the map, so that
    // its array can never be released a second time.
    if (store->isKey(k)) store->remove(k);
    throw;
  }
  store->remove(k);
}

template <class K, class V>
void VqWrapperDataMap<K, V>::deleteDataByIndex(const int32_t& index) {
  if constexpr (zeb::typed_map_detail::kHoldsHostArrays<V>) {
    V value = store->valueAt(index);
    try {
      zeb::typed_map_detail::releaseHeld(value);
    } catch (...) {
      store->removeAt(index);
      throw;
    }
  }
  store->removeAt(index);
}

template <class K, class V>
const char* VqWrapperDataMap<K, V>::getKeyType() const {
  return keyTypeName.c_str();
}

template <class K, class V>
const char* VqWrapperDataMap<K, V>::getValueType() const {
  return valueTypeName.c_str();
}

template <class K, class V>
void VqWrapperDataMap<K, V>::clear() {
  // Should a release throw, the store is emptied all the same: the values
  // not yet released leak, and nothing is ever released twice.
  zeb::typed_map_detail::ClearOnExit<K, V> clearStore(store);
  zeb::typed_map_detail::releaseAllHeld(*store);
}
