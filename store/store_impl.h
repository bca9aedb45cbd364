// Definitions of Store<K,V>. Included only by the translation units that
// instantiate the store; every other user includes store/store.h.
#pragma once
#include <cassert>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "errors/errors.h"
#include "host/msgid.h"
#include "store/store.h"

// 11 buckets asked for; the hash maps round up to a prime of their own.
template <class K, class V>
Store<K, V>::Store() : count(0), valueByKey(11), indexByKey(11), keys(), values() {
  valueByKey.max_load_factor(1.0f);
  indexByKey.max_load_factor(1.0f);
}

template <class K, class V>
void Store<K, V>::put(const K& key, const V& value) {
  if constexpr (std::is_floating_point_v<K>) {
    assert(!std::isnan(key) && "a NaN key can never be found again");
  }
  if (count >= kMaxCount && valueByKey.find(key) == valueByKey.end()) {
    throw std::length_error("Store::put: the store already holds the most entries it can");
  }
  const auto [found, inserted] = valueByKey.try_emplace(key, value);
  if (inserted) {
    // The other containers take the entry in turn; when one of them fails,
    // the ones that already took it give it back, so a failed insertion
    // leaves the store as it was. count grows only once every container
    // holds the entry.
    int taken = 0;
    try {
      indexByKey.emplace(key, count);
      taken = 1;
      keys.push_back(key);
      taken = 2;
      values.push_back(value);
    } catch (...) {
      if (taken >= 2) keys.pop_back();
      if (taken >= 1) indexByKey.erase(key);
      valueByKey.erase(found);
      throw;
    }
    ++count;
    return;
  }

  if (found->second == value) return;
  const std::int32_t position = indexByKey.find(key)->second;
  if constexpr (std::is_same_v<V, std::string>) {
    // Both copies are made before either container changes.
    std::string forMap(value);
    std::string forVector(value);
    found->second.swap(forMap);
    values[position].swap(forVector);
  } else {
    found->second = value;
    values[position] = value;
  }
}

template <class K, class V>
V Store<K, V>::get(const K& key) const {
  const auto found = valueByKey.find(key);
  if (found == valueByKey.end()) {
    ZEB::zeb::KEY_NOT_IN_MAP id;
    zeb::throwFromMessageID(id);
  }
  return found->second;
}

template <class K, class V>
std::int32_t Store<K, V>::indexOf(const K& key) const {
  if (valueByKey.find(key) == valueByKey.end()) {
    ZEB::zeb::KEY_NOT_IN_MAP id;
    zeb::throwFromMessageID(id);
  }
  return indexByKey.find(key)->second;
}

template <class K, class V>
bool Store<K, V>::isKey(const K& key) const {
  return valueByKey.find(key) != valueByKey.end();
}

template <class K, class V>
void Store<K, V>::checkPosition(const std::int32_t& position) const {
  if (position >= count || position < 0) {
    ZEB::zeb::INDEX_OUT_OF_BOUNDS id;
    zeb::throwFromMessageID(id);
  }
}

template <class K, class V>
V Store<K, V>::valueAt(const std::int32_t& position) const {
  checkPosition(position);
  return values[static_cast<std::size_t>(position)];
}

template <class K, class V>
K Store<K, V>::keyAt(const std::int32_t& position) const {
  checkPosition(position);
  return keys[static_cast<std::size_t>(position)];
}

template <class K, class V>
void Store<K, V>::remove(const K& key) {
  if (count <= 0) {
    ZEB::zeb::EMPTY_MAP id;
    zeb::throwFromMessageID(id);
  }
  const auto byValue = valueByKey.find(key);
  if (byValue == valueByKey.end()) {
    ZEB::zeb::KEY_NOT_IN_MAP id;
    zeb::throwFromMessageID(id);
  }
  const auto byIndex = indexByKey.find(key);
  const std::int32_t position = byIndex->second;

  // From here on nothing allocates or throws, and key is not read again: it
  // may be the element of keys that the erasure below overwrites.
  valueByKey.erase(byValue);
  indexByKey.erase(byIndex);
  keys.erase(keys.begin() + position);
  values.erase(values.begin() + position);
  renumberFrom(position);
  --count;
}

template <class K, class V>
void Store<K, V>::renumberFrom(std::int32_t position) noexcept {
  // Lowers by one the position of every key that stood after the removed
  // entry. A short tail is renumbered by looking its keys up; otherwise one
  // pass over indexByKey is cheaper than that many lookups.
  const std::size_t remaining = keys.size();
  const std::size_t tail = remaining - static_cast<std::size_t>(position);
  bool everyKeyFound = true;
  if constexpr (std::is_floating_point_v<K>) {
    // A NaN key (put's contract forbids it, but a release build stores it)
    // is never found by a lookup; such a tail is renumbered by the pass.
    for (std::size_t i = static_cast<std::size_t>(position); i < remaining && everyKeyFound; ++i) {
      everyKeyFound = !std::isnan(keys[i]);
    }
  }
  if (everyKeyFound && tail * kLookupCost <= remaining) {
    for (std::size_t i = static_cast<std::size_t>(position); i < remaining; ++i) {
      indexByKey.find(keys[i])->second = static_cast<std::int32_t>(i);
    }
  } else {
    for (auto& entry : indexByKey) {
      if (entry.second >= position) --entry.second;
    }
  }
}

template <class K, class V>
void Store<K, V>::removeAt(const std::int32_t& position) {
  checkPosition(position);
  remove(keys[static_cast<std::size_t>(position)]);
}

template <class K, class V>
void Store<K, V>::clear() {
  count = 0;
  valueByKey.clear();
  indexByKey.clear();
  values.clear();
  keys.clear();
}

// Compiles every pair of the type lists for one key type K.
#define ZEB_STORE_INSTANTIATE_PAIR(K, V) template class Store<K, V>;
#define ZEB_STORE_INSTANTIATE_KEY(K) ZEB_STORE_FOR_EACH_VALUE_TYPE(ZEB_STORE_INSTANTIATE_PAIR, K)
