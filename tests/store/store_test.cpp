// Behaviour of the keyed store: positions, key and value equality, errors,
// removal, clearing and the values it must hold without touching.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/functional/hash.hpp>
#include <gtest/gtest.h>

#include "host/testing.h"
#include "host/vq.h"
#include "store/store.h"
#include "store_testing.h"

namespace {

using storetest::hostErrorOf;
using storetest::holdsExactly;
using storetest::invariantsHold;
using storetest::kEmptyMap;
using storetest::kIndexOutOfBounds;
using storetest::kKeyNotInMap;
using storetest::same;
using storetest::Snapshot;
using storetest::text;

TEST(Store, NewStoreHasNoEntriesAndRejectsEveryRead) {
  Store<std::string, double> s;
  EXPECT_EQ(s.size(), 0);
  EXPECT_EQ(s.count, 0);
  // The empty key (zero bytes) is absent like any other key.
  EXPECT_FALSE(s.isKey(std::string()));
  EXPECT_FALSE(s.isKey(text("a")));
  EXPECT_EQ(hostErrorOf([&] { s.valueAt(0); }), kIndexOutOfBounds);
  EXPECT_EQ(hostErrorOf([&] { s.keyAt(0); }), kIndexOutOfBounds);
  // Negative positions fail with the same error as positions past the end.
  EXPECT_EQ(hostErrorOf([&] { s.keyAt(-1); }), kIndexOutOfBounds);
  EXPECT_EQ(hostErrorOf([&] { s.get(text("a")); }), kKeyNotInMap);
  EXPECT_EQ(hostErrorOf([&] { s.indexOf(text("a")); }), kKeyNotInMap);
  // Removal from an empty store: EMPTY_MAP by key, INDEX_OUT_OF_BOUNDS by position.
  EXPECT_EQ(hostErrorOf([&] { s.remove(text("a")); }), kEmptyMap);
  EXPECT_EQ(hostErrorOf([&] { s.removeAt(0); }), kIndexOutOfBounds);
  EXPECT_TRUE(invariantsHold(s));
  // Both hash maps start with at least the 11 buckets asked for.
  EXPECT_GE(s.valueByKey.bucket_count(), 11u);
  EXPECT_GE(s.indexByKey.bucket_count(), 11u);
  // Both maps use a maximum load factor of exactly 1.0.
  EXPECT_EQ(s.valueByKey.max_load_factor(), 1.0f);
  EXPECT_EQ(s.indexByKey.max_load_factor(), 1.0f);
}

TEST(Store, PutAppendsNewKeysAndUpdatesPresentKeysInPlace) {
  Store<std::int32_t, std::int16_t> s;
  s.put(30, 1);
  s.put(10, 2);
  s.put(20, 3);
  ASSERT_EQ(s.size(), 3);
  // Positions follow insertion order, not key order.
  EXPECT_EQ(s.keys, (std::vector<std::int32_t>{30, 10, 20}));
  EXPECT_EQ(s.indexOf(30), 0);
  EXPECT_EQ(s.indexOf(10), 1);
  EXPECT_EQ(s.indexOf(20), 2);
  EXPECT_EQ(s.keyAt(2), 20);

  s.put(10, 7);  // a present key keeps its position
  EXPECT_EQ(s.size(), 3);
  EXPECT_EQ(s.keys, (std::vector<std::int32_t>{30, 10, 20}));
  EXPECT_EQ(s.indexOf(10), 1);
  EXPECT_EQ(s.get(10), 7);
  EXPECT_EQ(s.valueAt(1), 7);
  // The values vector is written in place at position 1; the neighbouring values are untouched.
  EXPECT_EQ(s.values, (std::vector<std::int16_t>{1, 7, 3}));
  EXPECT_TRUE(invariantsHold(s));
}

template <class T>
class FloatingKeys : public ::testing::Test {};
using FloatingTypes = ::testing::Types<double, float>;
TYPED_TEST_SUITE(FloatingKeys, FloatingTypes);

TYPED_TEST(FloatingKeys, BothZerosAreOneKeyThatKeepsTheSignPutFirst) {
  using T = TypeParam;
  const T plus = T(0);
  const T minus = -T(0);
  // The hash the store relies on gives both zeros the same value.
  EXPECT_EQ(boost::hash<T>()(plus), boost::hash<T>()(minus));

  // Both orders are run, so the sign kept can be tied to the zero put first.
  for (const bool minusFirst : {true, false}) {
    SCOPED_TRACE(minusFirst ? "-0 put first" : "+0 put first");
    const T first = minusFirst ? minus : plus;
    const T second = minusFirst ? plus : minus;
    Store<T, std::int32_t> s;
    s.put(T(5), 0);
    s.put(first, 1);
    s.put(second, 2);  // updates the entry of the first zero
    ASSERT_EQ(s.size(), 2);
    // Both keyAt and the keys vector show the first zero's sign: signbit is true only when -0 came
    // first.
    EXPECT_EQ(std::signbit(s.keyAt(1)), minusFirst);
    EXPECT_EQ(std::signbit(s.keys[1]), minusFirst);
    EXPECT_EQ(s.get(second), 2);
    // Either zero finds the single entry at position 1.
    EXPECT_EQ(s.indexOf(plus), 1);
    EXPECT_EQ(s.indexOf(minus), 1);
    EXPECT_TRUE(invariantsHold(s));

    s.remove(second);  // removes the entry stored under the other zero
    EXPECT_EQ(s.size(), 1);
    // first and second are one key, so removing second also removes first.
    EXPECT_FALSE(s.isKey(first));
    EXPECT_TRUE(invariantsHold(s));
  }
}

TYPED_TEST(FloatingKeys, NanKeyIsNeverFoundAndInfinitiesAreTwoKeys) {
  using T = TypeParam;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  const T inf = std::numeric_limits<T>::infinity();
  Store<T, std::int32_t> s;
  // On an empty store, emptiness is reported before the key is looked at, even for NaN.
  EXPECT_EQ(hostErrorOf([&] { s.remove(nan); }), kEmptyMap);
  s.put(inf, 1);
  s.put(-inf, 2);
  s.put(T(0), 3);
  // +inf, -inf and 0 are three distinct keys.
  EXPECT_EQ(s.size(), 3);
  EXPECT_EQ(s.get(inf), 1);
  EXPECT_EQ(s.get(-inf), 2);
  EXPECT_FALSE(s.isKey(nan));
  EXPECT_EQ(hostErrorOf([&] { s.get(nan); }), kKeyNotInMap);
  EXPECT_EQ(hostErrorOf([&] { s.indexOf(nan); }), kKeyNotInMap);
  // A NaN key is absent even from a non-empty store, and the failed removal leaves all three
  // entries.
  EXPECT_EQ(hostErrorOf([&] { s.remove(nan); }), kKeyNotInMap);
  EXPECT_EQ(s.size(), 3);
  EXPECT_TRUE(invariantsHold(s));
}

TEST(Store, PuttingANanKeyIsAFaultCaughtInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the precondition is checked by assertion in debug builds only";
#else
  Store<double, double> s;
  // The death message must contain "NaN", which the debug assertion reports.
  EXPECT_DEATH(s.put(std::nan(""), 1.0), "NaN");
#endif
}

// Putting `second` over a stored `first` leaves `expected` stored, bit for bit.
template <class T>
void checkValueEquality() {
  const T nanA = std::numeric_limits<T>::quiet_NaN();
  T nanB = nanA;
  // Another quiet NaN: a different payload, so that a rewrite is visible.
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &nanB, sizeof(T));
  // This flips one bit of the first byte in memory; the ASSERT below makes sure the result is
  // still a NaN.
  bytes[0] ^= 1;
  std::memcpy(&nanB, bytes, sizeof(T));
  ASSERT_TRUE(std::isnan(nanB));

  struct Case {
    const char* name;
    T first;
    T second;
    T expected;
  };
  // expected is what stays stored. A rewrite happens only when the values are not ==, so -0 and +0
  // keep the old sign, while NaN equals nothing and always replaces.
  const Case cases[] = {
      {"-0 over +0 is no change", T(0), -T(0), T(0)},
      {"+0 over -0 is no change", -T(0), T(0), -T(0)},
      {"NaN over NaN is a change", nanA, nanB, nanB},
      {"a number over NaN is a change", nanA, T(1), T(1)},
      {"NaN over a number is a change", T(1), nanB, nanB},
      {"an equal number is no change", T(2.5), T(2.5), T(2.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store<std::int32_t, T> s;
    // Entries at positions 0 and 2 surround the updated key, so an in-place update cannot shift
    // them.
    s.put(1, T(9));
    s.put(2, c.first);
    s.put(3, T(9));
    s.put(2, c.second);
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(s.indexOf(2), 1);
    // same compares bits, so a kept sign or a rewritten NaN payload is visible here.
    EXPECT_TRUE(same<T>(s.get(2), c.expected));
    EXPECT_TRUE(same<T>(s.valueAt(1), c.expected));
    EXPECT_TRUE(invariantsHold(s));
  }
}

TEST(Store, FloatingValuesAreReplacedOnlyWhenNumericallyDifferent) {
  checkValueEquality<double>();
  checkValueEquality<float>();
}

TEST(Store, TextKeysAndValuesCompareByEveryByte) {
  Store<std::string, std::string> s;
  // These keys differ only by case, a trailing zero byte, emptiness or one missing character, and
  // each must be a separate entry.
  const std::string keys[] = {text("key"), text("Key"), text("key") + std::string(1, '\0'),
                              std::string(), text("ke")};
  for (const std::string& k : keys) s.put(k, text("v"));
  EXPECT_EQ(s.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.indexOf(keys[i]), i);
  EXPECT_EQ(s.keyAt(3), std::string());

  // A 3-character text is held as its 6 bytes, unchanged.
  EXPECT_EQ(s.keyAt(0).size(), 6u);
  // text interleaves a zero byte after each character: "key" becomes k\0e\0y\0.
  EXPECT_EQ(s.keyAt(0), std::string("k\0e\0y\0", 6));

  s.put(text("key"), text("v") + std::string(1, '\0'));  // one more zero byte: a change
  EXPECT_EQ(s.get(text("key")), text("v") + std::string(1, '\0'));
  s.put(text("Key"), text("w"));
  EXPECT_EQ(s.valueAt(1), text("w"));
  EXPECT_EQ(s.size(), 5);
  EXPECT_TRUE(invariantsHold(s));
}

TEST(Store, TextResultsAreCopiesThatLeaveTheStoreAlone) {
  Store<std::string, std::string> s;
  s.put(text("key"), text("value"));
  std::string k = s.keyAt(0);
  std::string v = s.get(text("key"));
  std::string w = s.valueAt(0);
  // Changing the returned strings must not reach the stored key or value.
  k[0] = 'X';
  v[0] = 'X';
  w.clear();
  EXPECT_EQ(s.keyAt(0), text("key"));
  EXPECT_EQ(s.get(text("key")), text("value"));
  EXPECT_EQ(s.valueAt(0), text("value"));
  EXPECT_TRUE(invariantsHold(s));
}

// Keys that agree in their low 32 bits must still be separate entries.
TEST(Store, WideIntegerKeysDifferAboveTheLow32Bits) {
  Store<std::int64_t, bool> s;
  s.put(0, true);
  s.put(std::int64_t(1) << 32, false);
  EXPECT_EQ(s.size(), 2);
  EXPECT_TRUE(s.get(0));
  EXPECT_FALSE(s.get(std::int64_t(1) << 32));

  Store<std::uint64_t, bool> u;
  u.put(1, true);
  u.put((std::uint64_t(1) << 32) + 1, false);
  // The largest uint64 is a valid key and lands at the next position, 2.
  u.put(std::numeric_limits<std::uint64_t>::max(), true);
  EXPECT_EQ(u.size(), 3);
  EXPECT_EQ(u.indexOf(std::numeric_limits<std::uint64_t>::max()), 2);
}

TEST(Store, FailedCallsRaiseTheirErrorAndChangeNothing) {
  Store<std::string, std::string> s;
  s.put(text("a"), text("1"));
  s.put(text("b"), text("2"));
  s.put(text("c"), text("3"));
  const Snapshot<std::string, std::string> before(s);
  // The extreme int32 positions check the bounds test at both ends of the range.
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  const std::int32_t small = std::numeric_limits<std::int32_t>::min();

  struct Case {
    const char* name;
    std::function<void()> call;
    const char* error;
  };
  const Case cases[] = {
      {"get of an absent key", [&] { s.get(text("d")); }, kKeyNotInMap},
      {"indexOf of an absent key", [&] { s.indexOf(text("A")); }, kKeyNotInMap},
      {"valueAt at the count", [&] { s.valueAt(3); }, kIndexOutOfBounds},
      {"valueAt at -1", [&] { s.valueAt(-1); }, kIndexOutOfBounds},
      {"keyAt at the largest position", [&] { s.keyAt(big); }, kIndexOutOfBounds},
      {"keyAt at the smallest position", [&] { s.keyAt(small); }, kIndexOutOfBounds},
      {"remove of an absent key", [&] { s.remove(text("d")); }, kKeyNotInMap},
      {"remove of a key differing by a zero byte",
       [&] { s.remove(text("a") + std::string(1, '\0')); }, kKeyNotInMap},
      {"removeAt at the count", [&] { s.removeAt(3); }, kIndexOutOfBounds},
      {"removeAt at -1", [&] { s.removeAt(-1); }, kIndexOutOfBounds},
      {"removeAt at the smallest position", [&] { s.removeAt(small); }, kIndexOutOfBounds},
  };
  // holdsExactly compares every key and value bit for bit with the snapshot and rechecks the maps,
  // so any partial change by a failing call shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostErrorOf(c.call), c.error);
    EXPECT_TRUE(holdsExactly(s, before));
  }
  // The count is still 3 after all the failures, so a new key goes to position 3.
  s.put(text("d"), text("4"));
  EXPECT_EQ(s.indexOf(text("d")), 3);
}

TEST(Store, RemovalMovesEveryLaterEntryDownOnePosition) {
  // Removal at many positions of a store of 100 entries: the front, the back
  // and positions between, so that both short and long tails are renumbered.
  const std::int32_t n = 100;
  for (const std::int32_t position : {0, 1, 30, 50, 74, 75, 76, 90, 98, 99}) {
    SCOPED_TRACE("position " + std::to_string(position));
    for (const bool byKey : {true, false}) {
      Store<std::uint32_t, std::uint8_t> s;
      // Entry i has key 1000 + 7i and value i; for example, entry 3 is key 1021 with value 3.
      for (std::int32_t i = 0; i < n; ++i) s.put(1000u + i * 7u, std::uint8_t(i));
      if (byKey) {
        s.remove(1000u + position * 7u);
      } else {
        s.removeAt(position);
      }
      ASSERT_EQ(s.size(), n - 1);
      ASSERT_TRUE(invariantsHold(s));
      EXPECT_FALSE(s.isKey(1000u + position * 7u));
      for (std::int32_t i = 0; i < n - 1; ++i) {
        // Entries after the removed one move down by one: with position 30, entry 30 is the old
        // entry 31, key 1217.
        const std::int32_t was = i < position ? i : i + 1;
        ASSERT_EQ(s.keyAt(i), 1000u + was * 7u) << "at " << i;
        ASSERT_EQ(s.indexOf(1000u + was * 7u), i);
        ASSERT_EQ(s.valueAt(i), std::uint8_t(was));
      }
      // A new key, or the removed one put again, goes to the end.
      s.put(1000u + position * 7u, 0);
      // The store now holds 99 entries, so the re-put key lands at position 99.
      EXPECT_EQ(s.indexOf(1000u + position * 7u), n - 1);
    }
  }
}

TEST(Store, RemovingEveryEntryLeavesAStoreThatWorksLikeANewOne) {
  Store<double, std::string> s;
  s.put(1.0, text("a"));
  s.put(2.0, text("b"));
  // Emptied by key first and then by position, so both removal paths reach an empty store.
  s.remove(2.0);
  s.removeAt(0);
  EXPECT_EQ(s.size(), 0);
  EXPECT_TRUE(invariantsHold(s));
  // Once emptied again, removal by key reports EMPTY_MAP, as on a new store.
  EXPECT_EQ(hostErrorOf([&] { s.remove(1.0); }), kEmptyMap);
  s.put(2.0, text("c"));
  // Positions start again at 0 after the store has been emptied.
  EXPECT_EQ(s.indexOf(2.0), 0);
  EXPECT_EQ(s.get(2.0), text("c"));
}

TEST(Store, BoolValuesKeepTheirBitsPastOneWord) {
  Store<std::int32_t, bool> s;
  std::vector<bool> model;
  for (std::int32_t i = 0; i < 200; ++i) {
    // Values follow i % 3 == 0, so true and false are mixed across all 200 positions.
    s.put(i, i % 3 == 0);
    model.push_back(i % 3 == 0);
  }
  s.put(130, !model[130]);  // sets or clears exactly one bit
  model[130] = !model[130];
  // 63 appears twice: the second removal takes the entry that moved down from 64. The model
  // applies the same removals in the same order.
  for (const std::int32_t position : {0, 63, 63, 64, 100, 150, 190}) {
    s.removeAt(position);
    model.erase(model.begin() + position);
  }
  ASSERT_EQ(s.size(), static_cast<std::int32_t>(model.size()));
  ASSERT_TRUE(invariantsHold(s));
  for (std::int32_t i = 0; i < s.size(); ++i) {
    ASSERT_EQ(s.valueAt(i), model[i]) << "at " << i;
    // Reading by key through keyAt also checks that valueByKey agrees with the shifted values.
    ASSERT_EQ(s.get(s.keyAt(i)), model[i]) << "at " << i;
  }
}

TEST(Store, RemoveAtWithLongTextKeysRemovesExactlyThatEntry) {
  // removeAt hands remove a reference to the key inside the store, which the
  // removal itself overwrites; long keys live outside the string object, so a
  // read after the overwrite would find another key or freed memory.
  auto longKey = [](int i) {
    return text("a key long enough not to fit in the string object, number " + std::to_string(i));
  };
  // The positions cover the front, the middle and the last two entries.
  for (const std::int32_t position : {0, 5, 18, 19}) {
    SCOPED_TRACE("position " + std::to_string(position));
    Store<std::string, std::string> s;
    for (int i = 0; i < 20; ++i) s.put(longKey(i), longKey(100 + i));
    s.removeAt(position);
    ASSERT_EQ(s.size(), 19);
    ASSERT_TRUE(invariantsHold(s));
    EXPECT_FALSE(s.isKey(longKey(position)));
    for (std::int32_t i = 0; i < 19; ++i) {
      const int was = i < position ? i : i + 1;
      EXPECT_EQ(s.keyAt(i), longKey(was));
      EXPECT_EQ(s.valueAt(i), longKey(100 + was));
    }
  }
  // remove given the element of keys directly, as removeAt does.
  Store<std::string, std::int8_t> t;
  for (int i = 0; i < 4; ++i) t.put(longKey(i), std::int8_t(i));
  // t.keys[1] is a reference into the store's own keys vector.
  t.remove(t.keys[1]);
  EXPECT_EQ(t.keys, (std::vector<std::string>{longKey(0), longKey(2), longKey(3)}));
  EXPECT_TRUE(invariantsHold(t));
}

TEST(Store, ClearEmptiesTheStoreAndPositionsStartAgainAtZero) {
  Store<float, std::string> s;
  // Clearing an empty store is allowed and leaves it empty.
  s.clear();
  EXPECT_EQ(s.size(), 0);
  for (int i = 0; i < 30; ++i) s.put(float(i), text("value"));
  // These sizes are recorded after 30 puts have grown the maps and vectors.
  const std::size_t valueBuckets = s.valueByKey.bucket_count();
  const std::size_t indexBuckets = s.indexByKey.bucket_count();
  const std::size_t keyCapacity = s.keys.capacity();
  const std::size_t valueCapacity = s.values.capacity();
  s.clear();
  EXPECT_EQ(s.size(), 0);
  // The grown bucket arrays and the vectors' capacity stay for the refill.
  EXPECT_EQ(s.valueByKey.bucket_count(), valueBuckets);
  EXPECT_EQ(s.indexByKey.bucket_count(), indexBuckets);
  EXPECT_EQ(s.keys.capacity(), keyCapacity);
  EXPECT_EQ(s.values.capacity(), valueCapacity);
  EXPECT_TRUE(invariantsHold(s));
  EXPECT_FALSE(s.isKey(3.0f));
  EXPECT_EQ(hostErrorOf([&] { s.get(3.0f); }), kKeyNotInMap);
  EXPECT_EQ(hostErrorOf([&] { s.valueAt(0); }), kIndexOutOfBounds);
  s.put(29.0f, text("x"));
  // The first key after a clear lands at position 0.
  EXPECT_EQ(s.indexOf(29.0f), 0);
  EXPECT_TRUE(invariantsHold(s));
}

TEST(Store, HostArrayValuesAreHeldAsPointersAndNeverTouched) {
  // The count of live host arrays is taken before the test, so only this test's arrays are
  // counted.
  const long arraysBefore = hostsim::liveArrays();
  vqArray* a = vqCreateDoubleScalar(1.0);
  vqArray* b = vqCreateDoubleScalar(1.0);  // equal contents, another array
  vqArray* c = vqCreateDoubleScalar(2.0);
  {
    // The store is created on the heap so that its destruction by delete happens before the
    // liveness checks.
    auto* s = new Store<std::string, vqArray*>;
    s->put(text("x"), a);
    s->put(text("x"), a);  // the same pointer: no change
    EXPECT_EQ(s->get(text("x")), a);
    s->put(text("x"), b);  // another pointer replaces it in place
    EXPECT_EQ(s->valueAt(0), b);
    s->put(text("y"), c);
    s->put(text("z"), a);
    s->remove(text("x"));
    EXPECT_EQ(s->get(text("y")), c);
    s->removeAt(0);
    EXPECT_TRUE(invariantsHold(*s));
    s->put(text("w"), b);
    s->clear();
    s->put(text("v"), c);
    // Neither removal, clear nor destruction of the store destroys a held array.
    delete s;
  }
  EXPECT_TRUE(hostsim::isLiveArray(a));
  EXPECT_TRUE(hostsim::isLiveArray(b));
  EXPECT_TRUE(hostsim::isLiveArray(c));
  EXPECT_EQ(vqGetScalar(c), 2.0);
  // Exactly the three arrays made here are alive, so the store created and destroyed none.
  EXPECT_EQ(hostsim::liveArrays(), arraysBefore + 3);
  vqDestroyArray(a);
  vqDestroyArray(b);
  vqDestroyArray(c);
  EXPECT_EQ(hostsim::liveArrays(), arraysBefore);
}

TEST(Store, PutRefusesANewKeyWhenTheStoreIsFull) {
  // A store holding kMaxCount entries cannot be built in a test; the count is
  // set to the limit instead, on a store that holds one entry.
  Store<std::int32_t, std::string> s;
  s.put(1, text("one"));
  s.count = Store<std::int32_t, std::string>::kMaxCount;
  // The throw comes before anything is inserted: neither map nor vector gains the key.
  EXPECT_THROW(s.put(2, text("two")), std::length_error);
  EXPECT_FALSE(s.valueByKey.count(2));
  EXPECT_FALSE(s.indexByKey.count(2));
  EXPECT_EQ(s.keys.size(), 1u);
  EXPECT_EQ(s.values.size(), 1u);
  s.put(1, text("uno"));  // updating a present key needs no room
  EXPECT_EQ(s.values[0], text("uno"));
  // The count is restored to match the single entry, so that the invariants can be checked.
  s.count = 1;
  EXPECT_TRUE(invariantsHold(s));
  // kMaxCount is the largest int32, the widest count the int32 positions can reach.
  EXPECT_EQ(s.kMaxCount, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
