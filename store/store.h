// Store<K,V>: an insertion-ordered keyed store.
//
// A store maps keys of type K to values of type V and keeps its entries in
// the order in which their keys were first put. It finds, each in constant
// average time, the value of a key, the 0-based position of a key, and the key
// and the value at a position. Positions are always 0 to size() - 1: removing
// an entry moves every later entry down by one.
//
// Keys and values are held by value. Text (std::string) is held as an
// independent copy of its bytes, which the store never interprets. A vqArray*
// value is a plain pointer: the store never dereferences, copies, retains or
// releases the host array behind it; keeping it alive and releasing it is the
// owner's duty.
//
// Key equality is K's ==: for double and float keys -0.0 and +0.0 are one key
// (the zero put first keeps its sign), and a NaN key is never found. Value
// equality, used by put to skip a write that would change nothing, is V's ==:
// NaN never equals anything, -0.0 equals +0.0, text compares by content,
// vqArray* by pointer identity.
//
// Errors: misuse is reported through zeb::throwFromMessageID with
// ZEB::zeb::INDEX_OUT_OF_BOUNDS, ZEB::zeb::KEY_NOT_IN_MAP or
// ZEB::zeb::EMPTY_MAP (each without argument). Every operation is all or
// nothing: when it raises, whether a host error, std::bad_alloc or
// std::length_error, the store is left exactly as it was.
//
// A store is used from one thread at a time and is never copied. It is
// instantiated for every pair of the type lists in store/store_types.h; the
// instantiations are compiled once, in the store library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>

#include "host/vq.h"
#include "store/store_types.h"

template <class K, class V>
class Store {
 public:
  // The most entries a store holds (positions are signed 32-bit numbers).
  static constexpr std::int32_t kMaxCount = 2147483647;

  // Builds an empty store: count 0, both hash maps asked for 11 buckets with
  // a maximum load factor of 1.0, both vectors empty. Each hash map makes its
  // bucket array now, with the least of its prime bucket counts that is at
  // least 11 (13), and grows through larger primes. Throws std::bad_alloc
  // when memory runs out, having freed what it had built.
  Store();
  ~Store() = default;

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Puts value under key. An absent key becomes a new entry at position
  // size(). A present key keeps its position and its stored form (the sign of
  // a stored zero key included); its value is replaced unless it equals value
  // under V's ==, in which case nothing changes.
  // The caller must ensure that a double or float key is not NaN (checked by
  // assertion in debug builds). A release build stores such a key as a new
  // entry that no lookup finds; removing other entries still works.
  // Throws std::length_error, changing nothing, when a new key would make the
  // store hold more than kMaxCount entries; std::bad_alloc when memory runs
  // out, changing nothing.
  void put(const K& key, const V& value);

  // Returns a copy of the value stored under key.
  // Raises KEY_NOT_IN_MAP when key is absent.
  V get(const K& key) const;

  // Returns the 0-based position of key.
  // Raises KEY_NOT_IN_MAP when key is absent.
  std::int32_t indexOf(const K& key) const;

  // Returns whether key is present. Never raises.
  bool isKey(const K& key) const;

  // Returns a copy of the value at position (for bool values, its bit).
  // Raises INDEX_OUT_OF_BOUNDS unless 0 <= position < size().
  V valueAt(const std::int32_t& position) const;

  // Returns a copy of the key at position.
  // Raises INDEX_OUT_OF_BOUNDS unless 0 <= position < size().
  K keyAt(const std::int32_t& position) const;

  // Returns the number of entries. Never raises.
  std::int32_t size() const { return count; }

  // Removes the entry of key; every later entry moves down one position.
  // key may refer to an element of `keys` (as removeAt passes it).
  // Raises EMPTY_MAP when the store is empty (whatever the key), else
  // KEY_NOT_IN_MAP when key is absent. Never allocates.
  void remove(const K& key);

  // Removes the entry at position; every later entry moves down one position.
  // Raises INDEX_OUT_OF_BOUNDS unless 0 <= position < size() (an empty store
  // therefore answers INDEX_OUT_OF_BOUNDS, never EMPTY_MAP).
  void removeAt(const std::int32_t& position);

  // Removes every entry; the next new key takes position 0. Keeps the bucket
  // arrays and the vectors' capacity. Never raises.
  void clear();

  // The fields are readable by the store's owner (the typed map reads `count`
  // and looks keys up in `valueByKey`); only the operations above change them.
  // Between calls: count equals the size of each container; keys holds no two
  // equal keys; indexByKey maps keys[i] to i and valueByKey maps keys[i] to
  // values[i] for every position i; a key is held exactly as first put.

  // Number of entries.
  std::int32_t count;
  // Key to value.
  boost::unordered_map<K, V, boost::hash<K>> valueByKey;
  // Key to 0-based position.
  boost::unordered_map<K, std::int32_t, boost::hash<K>> indexByKey;
  // The keys, in position order.
  std::vector<K> keys;
  // The values, in position order (a packed bit vector when V is bool).
  std::vector<V> values;

 private:
  // Raises INDEX_OUT_OF_BOUNDS unless 0 <= position < count.
  void checkPosition(const std::int32_t& position) const;
  // After the entry at position has left every container, gives each later
  // key its new position in indexByKey.
  void renumberFrom(std::int32_t position) noexcept;

  // How many entries of indexByKey one pass visits for the price of one
  // lookup, roughly; decides how renumberFrom works.
  static constexpr std::size_t kLookupCost = 4;
};

// Every instantiation is compiled once, in the store library.
#define ZEB_STORE_EXTERN_PAIR(K, V) extern template class Store<K, V>;
#define ZEB_STORE_EXTERN_KEY(K) ZEB_STORE_FOR_EACH_VALUE_TYPE(ZEB_STORE_EXTERN_PAIR, K)
ZEB_STORE_FOR_EACH_KEY_TYPE(ZEB_STORE_EXTERN_KEY)
#undef ZEB_STORE_EXTERN_KEY
#undef ZEB_STORE_EXTERN_PAIR

