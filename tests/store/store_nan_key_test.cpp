// A NaN key in a store of double or float keys. put forbids it (an assertion
// in debug builds), but a release build stores it as an entry that no lookup
// finds. Removing other entries around it must still work.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "store/store.h"
#include "store_testing.h"

namespace {

using storetest::hostErrorOf;
using storetest::kKeyNotInMap;

// Appends an entry under a NaN key, exactly as put does in a release build.
template <class T>
void appendNanKey(Store<T, std::int32_t>& s, std::int32_t value) {
  const T nan = std::numeric_limits<T>::quiet_NaN();
  s.valueByKey.emplace(nan, value);
  s.indexByKey.emplace(nan, s.count);
  s.keys.push_back(nan);
  s.values.push_back(value);
  ++s.count;
}

// The positions indexByKey gives the NaN entries, in ascending order.
template <class T>
std::vector<std::int32_t> nanPositions(const Store<T, std::int32_t>& s) {
  std::vector<std::int32_t> positions;
  for (const auto& entry : s.indexByKey) {
    if (std::isnan(entry.first)) positions.push_back(entry.second);
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

template <class T>
class NanKey : public ::testing::Test {};
using FloatingTypes = ::testing::Types<double, float>;
TYPED_TEST_SUITE(NanKey, FloatingTypes);

TYPED_TEST(NanKey, RemovingEarlierEntriesRenumbersTheNanEntry) {
  using T = TypeParam;
  // The entry removed is the first (a long tail, renumbered in one pass) or
  // the last before the NaN key (a short tail, renumbered by lookups); by key
  // and by position.
  for (int before : {2, 20}) {
    for (int removed : {0, before - 1}) {
      for (bool byPosition : {false, true}) {
        SCOPED_TRACE(::testing::Message() << before << " entries before the NaN key, entry "
                                          << removed << " removed by "
                                          << (byPosition ? "position" : "key"));
        Store<T, std::int32_t> s;
        for (int i = 0; i < before; ++i) s.put(T(i), i);
        appendNanKey(s, 100);
        s.put(T(1000), 1000);

        if (byPosition) {
          s.removeAt(removed);
        } else {
          s.remove(T(removed));
        }
        ASSERT_EQ(s.size(), before + 1);
        EXPECT_EQ(nanPositions(s), std::vector<std::int32_t>{before - 1});
        EXPECT_TRUE(std::isnan(s.keyAt(before - 1)));
        EXPECT_EQ(s.valueAt(before - 1), 100);
        EXPECT_EQ(s.indexOf(T(1000)), before);
        EXPECT_FALSE(s.isKey(std::numeric_limits<T>::quiet_NaN()));
      }
    }
  }
}

TYPED_TEST(NanKey, TheNanEntryIsNeverFoundButLeavesWithClear) {
  using T = TypeParam;
  Store<T, std::int32_t> s;
  s.put(T(1), 1);
  appendNanKey(s, 2);
  appendNanKey(s, 3);
  EXPECT_EQ(hostErrorOf([&] { s.removeAt(1); }), kKeyNotInMap);
  EXPECT_EQ(s.size(), 3);
  s.remove(T(1));
  EXPECT_EQ(nanPositions(s), (std::vector<std::int32_t>{0, 1}));
  s.clear();
  EXPECT_EQ(s.size(), 0);
  EXPECT_TRUE(s.indexByKey.empty());
}

}  // namespace
