// Running out of memory in the middle of a store operation: every operation
// is all or nothing. The global allocation functions of this test program are
// replaced with counting ones that can fail the nth allocation from now.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "failing_new.h"
#include "store/store.h"
#include "store_testing.h"

namespace {

using failingnew::allocations;
using failingnew::failCountdown;
using failingnew::liveBlocks;

}  // namespace

namespace {

using storetest::holdsExactly;
using storetest::Snapshot;

template <class T>
T sample(int i) {
  if constexpr (std::is_same_v<T, std::string>) {
    // Long enough that every copy allocates.
    return storetest::text("an entry long enough to need memory of its own " + std::to_string(i));
  } else if constexpr (std::is_same_v<T, vqArray*>) {
    static char pool[64];
    return reinterpret_cast<vqArray*>(&pool[i % 64]);
  } else if constexpr (std::is_same_v<T, bool>) {
    return i % 2 == 0;
  } else {
    return T(i);
  }
}

// Fails the 1st, 2nd, ... allocation of `operation` on a store filled with
// `entries` entries, until the operation runs through. After each failure the
// store must hold exactly what it held before, must not have leaked, and must
// still run the operation to the right end. Returns the number of
// allocations that the operation makes.
template <class K, class V>
long failEachAllocation(int entries, const std::function<void(Store<K, V>&)>& operation) {
  auto fill = [&](Store<K, V>& s) {
    for (int i = 0; i < entries; ++i) s.put(sample<K>(i), sample<V>(i));
  };
  Store<K, V> reference;
  fill(reference);
  operation(reference);
  const Snapshot<K, V> after(reference);

  for (long n = 1;; ++n) {
    const long blocksBefore = liveBlocks;
    bool failed = false;
    {
      Store<K, V> s;
      fill(s);
      const Snapshot<K, V> before(s);
      const long allocationsBefore = allocations;
      failCountdown = n;
      try {
        operation(s);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      failCountdown = 0;
      if (!failed) {
        EXPECT_TRUE(holdsExactly(s, after));
        return allocations - allocationsBefore;
      }
      EXPECT_TRUE(holdsExactly(s, before)) << "allocation " << n << " failed";
      operation(s);
      EXPECT_TRUE(holdsExactly(s, after)) << "run again after allocation " << n << " failed";
    }
    EXPECT_EQ(liveBlocks, blocksBefore) << "leak after allocation " << n << " failed";
    if (::testing::Test::HasFailure()) return -1;
  }
}

template <class P>
class StoreOutOfMemory : public ::testing::Test {};
using Pairs = ::testing::Types<storetest::Pair<std::string, std::string>,
                               storetest::Pair<std::string, double>,
                               storetest::Pair<double, bool>,
                               storetest::Pair<float, std::string>,
                               storetest::Pair<std::int64_t, vqArray*>>;
TYPED_TEST_SUITE(StoreOutOfMemory, Pairs, storetest::PairName);

TYPED_TEST(StoreOutOfMemory, FailedInsertionLeavesTheStoreAsItWas) {
  using K = typename TypeParam::Key;
  using V = typename TypeParam::Value;
  // From empty to past the first growths of the vectors and hash maps.
  for (int entries = 0; entries <= 40; ++entries) {
    SCOPED_TRACE("store of " + std::to_string(entries) + " entries");
    const K key = sample<K>(1000);
    const V value = sample<V>(1001);
    const long made =
        failEachAllocation<K, V>(entries, [&](Store<K, V>& s) { s.put(key, value); });
    ASSERT_GT(made, 0);
  }
}

TYPED_TEST(StoreOutOfMemory, FailedUpdateLeavesBothCopiesOfTheValueAsTheyWere) {
  using K = typename TypeParam::Key;
  using V = typename TypeParam::Value;
  for (int entries : {1, 5}) {
    SCOPED_TRACE("store of " + std::to_string(entries) + " entries");
    const K key = sample<K>(entries - 1);
    const V value = sample<V>(entries);
    const long made =
        failEachAllocation<K, V>(entries, [&](Store<K, V>& s) { s.put(key, value); });
    if constexpr (std::is_same_v<V, std::string>) {
      EXPECT_GT(made, 0);
    } else {
      EXPECT_EQ(made, 0);
    }
  }
}

TYPED_TEST(StoreOutOfMemory, RemovalNeverAllocates) {
  using K = typename TypeParam::Key;
  using V = typename TypeParam::Value;
  using Operation = std::function<void(Store<K, V>&)>;
  for (int position : {0, 7, 19}) {
    SCOPED_TRACE("position " + std::to_string(position));
    const K key = sample<K>(position);
    const Operation byKey = [&](Store<K, V>& s) { s.remove(key); };
    const Operation byPosition = [&](Store<K, V>& s) { s.removeAt(position); };
    EXPECT_EQ((failEachAllocation<K, V>(20, byKey)), 0);
    EXPECT_EQ((failEachAllocation<K, V>(20, byPosition)), 0);
  }
  const Operation clear = [](Store<K, V>& s) { s.clear(); };
  EXPECT_EQ((failEachAllocation<K, V>(20, clear)), 0);
}

TEST(StoreOutOfMemory, FailedConstructionLeavesNothingAllocated) {
  for (long n = 1;; ++n) {
    const long blocksBefore = liveBlocks;
    Store<std::string, std::string>* s = nullptr;
    failCountdown = n;
    try {
      s = new Store<std::string, std::string>;
    } catch (const std::bad_alloc&) {
    }
    failCountdown = 0;
    if (s != nullptr) {
      EXPECT_EQ(s->size(), 0);
      delete s;
      EXPECT_EQ(liveBlocks, blocksBefore);
      break;
    }
    ASSERT_EQ(liveBlocks, blocksBefore) << "leak after allocation " << n << " failed";
  }
}

}  // namespace
