// Helpers shared by the store tests: exact comparison of stored values, the
// store's invariants, snapshots, host-error capture and sample values.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/exceptions.h"
#include "store/store.h"

namespace storetest {

// Same value bit for bit (a stored zero keeps its sign, a NaN its payload);
// text byte for byte; host arrays by pointer.
template <class T>
bool same(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else {
    return a == b;
  }
}

// Text as the store holds it: the 2-byte character units of the characters.
inline std::string text(const std::string& chars) {
  std::string units;
  for (char c : chars) {
    units.push_back(c);
    units.push_back('\0');
  }
  return units;
}

// The identifier of the host error that f raises ("" when it raises none).
inline std::string hostErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const cvsvHostException& e) {
    return e.identifier();
  }
  return "";
}

constexpr const char* kIndexOutOfBounds = "ZEB:zeb:INDEX_OUT_OF_BOUNDS";
constexpr const char* kKeyNotInMap = "ZEB:zeb:KEY_NOT_IN_MAP";
constexpr const char* kEmptyMap = "ZEB:zeb:EMPTY_MAP";

// Checks every invariant of a store: count equals the size of each container,
// indexByKey maps keys[i] to i and valueByKey maps keys[i] to values[i].
// (With those, no two keys can be equal.)
template <class K, class V>
::testing::AssertionResult invariantsHold(const Store<K, V>& s) {
  const std::size_t n = static_cast<std::size_t>(s.count);
  if (s.count < 0 || s.keys.size() != n || s.values.size() != n || s.valueByKey.size() != n ||
      s.indexByKey.size() != n) {
    return ::testing::AssertionFailure()
           << "sizes out of step: count " << s.count << ", keys " << s.keys.size() << ", values "
           << s.values.size() << ", valueByKey " << s.valueByKey.size() << ", indexByKey "
           << s.indexByKey.size();
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto index = s.indexByKey.find(s.keys[i]);
    if (index == s.indexByKey.end() || index->second != static_cast<std::int32_t>(i)) {
      return ::testing::AssertionFailure() << "indexByKey does not map keys[" << i << "] to " << i;
    }
    const auto value = s.valueByKey.find(s.keys[i]);
    if (value == s.valueByKey.end() || !same<V>(value->second, s.values[i])) {
      return ::testing::AssertionFailure() << "valueByKey and values differ at " << i;
    }
    // The maps hold the key exactly as keys does.
    if (!same<K>(index->first, s.keys[i]) || !same<K>(value->first, s.keys[i])) {
      return ::testing::AssertionFailure() << "a map holds another form of keys[" << i << "]";
    }
  }
  return ::testing::AssertionSuccess();
}

// The contents of a store, in position order.
template <class K, class V>
struct Snapshot {
  std::int32_t count;
  std::vector<K> keys;
  std::vector<V> values;

  explicit Snapshot(const Store<K, V>& s) : count(s.count), keys(s.keys), values(s.values) {}
};

// The store holds exactly what the snapshot holds, and its invariants hold.
template <class K, class V>
::testing::AssertionResult holdsExactly(const Store<K, V>& s, const Snapshot<K, V>& expected) {
  if (s.count != expected.count || s.keys.size() != expected.keys.size() ||
      s.values.size() != expected.values.size()) {
    return ::testing::AssertionFailure() << "count " << s.count << ", expected " << expected.count;
  }
  for (std::size_t i = 0; i < expected.keys.size(); ++i) {
    if (!same<K>(s.keys[i], expected.keys[i])) {
      return ::testing::AssertionFailure() << "key at " << i << " differs";
    }
    if (!same<V>(s.values[i], expected.values[i])) {
      return ::testing::AssertionFailure() << "value at " << i << " differs";
    }
  }
  return invariantsHold(s);
}

// Sample keys and values of each type, from small domains so that random
// operations meet present keys often. Keys are never NaN; values may be.
template <class T>
struct Samples;

template <class T>
struct FloatingSamples {
  static std::vector<T> keys() {
    const T inf = std::numeric_limits<T>::infinity();
    return {T(0),    -T(0), T(1),  T(-1.5), inf, -inf, std::numeric_limits<T>::max(),
            std::numeric_limits<T>::denorm_min(), T(2), T(3), T(1e-3), T(-7)};
  }
  static std::vector<T> values() {
    std::vector<T> v = keys();
    v.push_back(std::numeric_limits<T>::quiet_NaN());
    v.push_back(-std::numeric_limits<T>::quiet_NaN());
    return v;
  }
};
template <>
struct Samples<double> : FloatingSamples<double> {};
template <>
struct Samples<float> : FloatingSamples<float> {};

template <>
struct Samples<std::string> {
  static std::vector<std::string> keys() {
    const std::string longText = text("a text long enough to live outside the string itself");
    std::string longTextOther = longText;
    longTextOther.back() = '\1';
    return {std::string(),
            text("a"),
            text("A"),
            text("a") + std::string(1, '\0'),
            text("ab"),
            text("ba"),
            std::string("\xff\xfe", 2),
            longText,
            longTextOther,
            longText + longText};
  }
  static std::vector<std::string> values() { return keys(); }
};

template <>
struct Samples<bool> {
  static std::vector<bool> values() { return {true, false}; }
};

template <class T>
struct IntegerSamples {
  static std::vector<T> keys() {
    std::vector<T> v = {T(0), T(1), T(2), T(3), T(5), T(8), T(13), std::numeric_limits<T>::max(),
                        std::numeric_limits<T>::min(), T(std::numeric_limits<T>::max() - 1)};
    if constexpr (sizeof(T) == 8) v.push_back(T(std::uint64_t(1) << 32));
    if constexpr (std::is_signed_v<T>) v.push_back(T(-1));
    return v;
  }
  static std::vector<T> values() { return keys(); }
};
template <>
struct Samples<std::int8_t> : IntegerSamples<std::int8_t> {};
template <>
struct Samples<std::uint8_t> : IntegerSamples<std::uint8_t> {};
template <>
struct Samples<std::int16_t> : IntegerSamples<std::int16_t> {};
template <>
struct Samples<std::uint16_t> : IntegerSamples<std::uint16_t> {};
template <>
struct Samples<std::int32_t> : IntegerSamples<std::int32_t> {};
template <>
struct Samples<std::uint32_t> : IntegerSamples<std::uint32_t> {};
template <>
struct Samples<std::int64_t> : IntegerSamples<std::int64_t> {};
template <>
struct Samples<std::uint64_t> : IntegerSamples<std::uint64_t> {};

// Host-array values are never dereferenced by the store, so addresses in a
// private pool stand in for arrays here; null is one of them.
template <>
struct Samples<vqArray*> {
  static std::vector<vqArray*> values() {
    static char pool[6];
    std::vector<vqArray*> v = {nullptr};
    for (char& c : pool) v.push_back(reinterpret_cast<vqArray*>(&c));
    return v;
  }
};

template <class T>
T pick(const std::vector<T>& from, std::mt19937& rng) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// Every key and value type pair of the store, as a gtest type list.
template <class K, class V>
struct Pair {
  using Key = K;
  using Value = V;
};

template <class Tuple>
struct ToTypes;
template <class... Ts>
struct ToTypes<std::tuple<Ts...>> {
  using type = ::testing::Types<Ts...>;
};

// Names of the types in test names, as the host names them.
template <class T> const char* typeName();
template <> inline const char* typeName<double>() { return "double"; }
template <> inline const char* typeName<float>() { return "single"; }
template <> inline const char* typeName<std::string>() { return "char"; }
template <> inline const char* typeName<bool>() { return "logical"; }
template <> inline const char* typeName<std::int32_t>() { return "int32"; }
template <> inline const char* typeName<std::uint32_t>() { return "uint32"; }
template <> inline const char* typeName<std::int16_t>() { return "int16"; }
template <> inline const char* typeName<std::uint16_t>() { return "uint16"; }
template <> inline const char* typeName<std::int8_t>() { return "int8"; }
template <> inline const char* typeName<std::uint8_t>() { return "uint8"; }
template <> inline const char* typeName<std::int64_t>() { return "int64"; }
template <> inline const char* typeName<std::uint64_t>() { return "uint64"; }
template <> inline const char* typeName<vqArray*>() { return "any"; }

// Names each typed test after its pair, e.g. "char_logical".
struct PairName {
  template <class P>
  static std::string GetName(int) {
    return std::string(typeName<typename P::Key>()) + "_" + typeName<typename P::Value>();
  }
};

#define STORETEST_PAIR_ITEM(K, V) , std::tuple<storetest::Pair<K, V>>()
#define STORETEST_KEY_ITEMS(K) ZEB_STORE_FOR_EACH_VALUE_TYPE(STORETEST_PAIR_ITEM, K)
using AllPairs = ToTypes<decltype(std::tuple_cat(
    std::tuple<>() ZEB_STORE_FOR_EACH_KEY_TYPE(STORETEST_KEY_ITEMS)))>::type;
#undef STORETEST_KEY_ITEMS
#undef STORETEST_PAIR_ITEM

}  // namespace storetest
