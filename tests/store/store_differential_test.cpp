// Random sequences of every store operation, for every key and value type
// pair, checked step by step against a plain model: a vector of entries in
// insertion order, searched linearly with K's ==.
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "store/store.h"
#include "store_testing.h"

namespace {

using storetest::hostErrorOf;
using storetest::kEmptyMap;
using storetest::kIndexOutOfBounds;
using storetest::kKeyNotInMap;
using storetest::pick;
using storetest::same;

// Keys beyond the sample list, so that stores grow past a few dozen entries.
template <class K>
K wideKey(std::mt19937& rng) {
  // n runs from 0 to 299, so this pool holds up to 300 keys on top of the samples and lets the
  // store grow well past the sample lists.
  const int n = std::uniform_int_distribution<int>(0, 299)(rng);
  if constexpr (std::is_same_v<K, std::string>) {
    const std::string name = "key " + std::to_string(n);
    // Every third number gets the tail: for example, n = 3 becomes "key 3 with a tail that makes
    // it long". text then turns the characters into 2-byte units, as the store holds them.
    return storetest::text(n % 3 == 0 ? name + " with a tail that makes it long" : name);
  } else if constexpr (std::is_floating_point_v<K>) {
    // Halving gives fractional keys: n = 7 gives 3.5. Distinct n give distinct keys, none of them
    // NaN.
    return K(n) * K(0.5);
  } else {
    // For uint8 keys the conversion wraps, so n and n + 256 give the same key. That is harmless
    // because the model compares with == too.
    return K(n);
  }
}

template <class K, class V>
struct Model {
  // Position i here corresponds to position i in the store. Removals erase from the middle so
  // later entries shift down, as the store's removals do.
  std::vector<std::pair<K, V>> entries;

  // Returns the first index whose key == key, or -1 if there is none. NaN equals nothing, so NaN
  // keys give -1. +0 and -0 are equal, so they find one entry, whose stored sign stays that of the
  // key put first.
  int find(const K& key) const {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].first == key) return static_cast<int>(i);
    }
    return -1;
  }
};

template <class K, class V>
::testing::AssertionResult agrees(const Store<K, V>& s, const Model<K, V>& m) {
  if (s.size() != static_cast<std::int32_t>(m.entries.size()) || s.keys.size() != m.entries.size() ||
      s.values.size() != m.entries.size()) {
    return ::testing::AssertionFailure()
           << "size " << s.size() << ", model " << m.entries.size();
  }
  for (std::size_t i = 0; i < m.entries.size(); ++i) {
    // same compares floating values bit for bit. The model must therefore keep the sign of the
    // first zero and the payload of the latest NaN exactly as the store does.
    if (!same<K>(s.keys[i], m.entries[i].first) || !same<V>(s.values[i], m.entries[i].second)) {
      return ::testing::AssertionFailure() << "entry " << i << " differs from the model";
    }
  }
  // Beyond agreeing with the model, the store's two hash maps must match keys and values.
  return storetest::invariantsHold(s);
}

template <class P>
class StoreAgainstModel : public ::testing::Test {};
TYPED_TEST_SUITE(StoreAgainstModel, storetest::AllPairs, storetest::PairName);

TYPED_TEST(StoreAgainstModel, RandomOperationSequencesMatchTheModelAndKeepTheInvariants) {
  using K = typename TypeParam::Key;
  using V = typename TypeParam::Value;
  const std::vector<K> sampleKeys = storetest::Samples<K>::keys();
  const std::vector<V> sampleValues = storetest::Samples<V>::values();

  // A fixed seed makes each run replay the same sequence, so a reported step number reproduces the
  // failure.
  std::mt19937 rng(20240601);
  auto anyKey = [&]() -> K {
    if constexpr (std::is_floating_point_v<K>) {
      // Lookups and removals meet NaN keys now and then; puts never do.
      if (rng() % 50 == 0) return std::numeric_limits<K>::quiet_NaN();
    }
    return rng() % 2 ? pick(sampleKeys, rng) : wideKey<K>(rng);
  };
  auto anyPosition = [&](std::size_t n) {
    // Positions span -2 to n + 1, so invalid positions on both sides are drawn. For n = 0, every
    // position from -2 to 1 is invalid.
    return std::uniform_int_distribution<std::int32_t>(-2, static_cast<std::int32_t>(n) + 1)(rng);
  };

  Store<K, V> store;
  Model<K, V> model;
  for (int step = 0; step < 3000; ++step) {
    // Out of 200: 90 put, 20 get, 15 indexOf, 10 isKey, 15 valueAt/keyAt, 20 remove, 28 removeAt
    // and 2 clear. Puts outweigh removals, so the store tends to grow.
    const int op = std::uniform_int_distribution<int>(0, 199)(rng);
    // n is the size before this step's operation, which is the size the positions and errors are
    // judged against.
    const std::size_t n = model.entries.size();
    std::string what;
    if (op < 90) {
      what = "put";
      K key = anyKey();
      if constexpr (std::is_floating_point_v<K>) {
        // Putting a NaN key is a precondition fault, so a drawn NaN becomes 0 for puts.
        if (std::isnan(key)) key = K(0);
      }
      const V value = pick(sampleValues, rng);
      store.put(key, value);
      const int i = model.find(key);
      if (i < 0) {
        model.entries.emplace_back(key, value);
      } else if (!(model.entries[i].second == value)) {
        model.entries[i].second = value;
      }
    } else if (op < 110) {
      what = "get";
      const K key = anyKey();
      const int i = model.find(key);
      V got{};
      const std::string error = hostErrorOf([&] { got = store.get(key); });
      if (i < 0) {
        ASSERT_EQ(error, kKeyNotInMap) << "step " << step;
      } else {
        ASSERT_EQ(error, "") << "step " << step;
        ASSERT_TRUE(same<V>(got, model.entries[i].second)) << "step " << step;
      }
    } else if (op < 125) {
      what = "indexOf";
      const K key = anyKey();
      const int i = model.find(key);
      std::int32_t got = -1;
      const std::string error = hostErrorOf([&] { got = store.indexOf(key); });
      // When the key is absent, the only acceptable result is KEY_NOT_IN_MAP; got is checked only
      // on success.
      ASSERT_EQ(error, i < 0 ? kKeyNotInMap : "") << "step " << step;
      if (i >= 0) {
        ASSERT_EQ(got, i) << "step " << step;
      }
    } else if (op < 135) {
      what = "isKey";
      const K key = anyKey();
      ASSERT_EQ(store.isKey(key), model.find(key) >= 0) << "step " << step;
    } else if (op < 150) {
      what = "valueAt and keyAt";
      const std::int32_t p = anyPosition(n);
      const bool valid = p >= 0 && static_cast<std::size_t>(p) < n;
      V value{};
      K key{};
      ASSERT_EQ(hostErrorOf([&] { value = store.valueAt(p); }), valid ? "" : kIndexOutOfBounds)
          << "step " << step;
      ASSERT_EQ(hostErrorOf([&] { key = store.keyAt(p); }), valid ? "" : kIndexOutOfBounds)
          << "step " << step;
      if (valid) {
        ASSERT_TRUE(same<V>(value, model.entries[p].second)) << "step " << step;
        ASSERT_TRUE(same<K>(key, model.entries[p].first)) << "step " << step;
      }
    } else if (op < 170) {
      what = "remove";
      // Mostly keys that are present, so that removals happen.
      const K key = (n > 0 && rng() % 3) ? model.entries[rng() % n].first : anyKey();
      const int i = model.find(key);
      // Emptiness is judged before the key: with n == 0, even a NaN key expects EMPTY_MAP.
      const std::string expected = n == 0 ? kEmptyMap : i < 0 ? kKeyNotInMap : "";
      ASSERT_EQ(hostErrorOf([&] { store.remove(key); }), expected) << "step " << step;
      // The model changes only on success, because a failed removal must leave the store as it
      // was.
      if (expected.empty()) model.entries.erase(model.entries.begin() + i);
    } else if (op < 198) {
      what = "removeAt";
      const std::int32_t p = anyPosition(n);
      const bool valid = p >= 0 && static_cast<std::size_t>(p) < n;
      ASSERT_EQ(hostErrorOf([&] { store.removeAt(p); }), valid ? "" : kIndexOutOfBounds)
          << "step " << step;
      if (valid) model.entries.erase(model.entries.begin() + p);
    } else {
      what = "clear";
      store.clear();
      model.entries.clear();
    }
    // This check runs after failed calls too, so a failing operation that disturbed any entry or
    // map is caught here.
    ASSERT_TRUE(agrees(store, model)) << "after step " << step << " (" << what << ")";
  }
}

}  // namespace
