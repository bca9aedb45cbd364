// Every one of the 91 key and value type pairs, built, used and deleted
// through the abstract interface, as the map host class uses them.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "host_arrays.h"
#include "leak_checked_test.h"
#include "store/store_types.h"
#include "typed_map/typed_map.h"

namespace {

using namespace typed_map_test;

// A sample host array for each native type, holding 3 (true, 'ab'), and the
// host class that a map gives back for it.
template <class T>
struct Sample;
// Each expansion gives one numeric type a make() that builds a 1x1 array of class CLS holding 3
// cast to T, and a cls that names the class a map hands back for that type, so expectSample can
// check it against 3.0.
#define ZEB_NUMERIC_SAMPLE(T, CLS)                                    \
  template <>                                                         \
  struct Sample<T> {                                                  \
    static Owned make() { return scalarOf<T>(CLS, static_cast<T>(3)); } \
    static constexpr vqClassID cls = CLS;                             \
  };
ZEB_NUMERIC_SAMPLE(double, vqDOUBLE_CLASS)
ZEB_NUMERIC_SAMPLE(float, vqSINGLE_CLASS)
ZEB_NUMERIC_SAMPLE(std::int8_t, vqINT8_CLASS)
ZEB_NUMERIC_SAMPLE(std::uint8_t, vqUINT8_CLASS)
ZEB_NUMERIC_SAMPLE(std::int16_t, vqINT16_CLASS)
ZEB_NUMERIC_SAMPLE(std::uint16_t, vqUINT16_CLASS)
ZEB_NUMERIC_SAMPLE(std::int32_t, vqINT32_CLASS)
ZEB_NUMERIC_SAMPLE(std::uint32_t, vqUINT32_CLASS)
ZEB_NUMERIC_SAMPLE(std::int64_t, vqINT64_CLASS)
ZEB_NUMERIC_SAMPLE(std::uint64_t, vqUINT64_CLASS)
#undef ZEB_NUMERIC_SAMPLE
template <>
struct Sample<bool> {
  // The logical sample comes back through vqGetScalar as 1.0, which is the branch expectSample
  // takes for vqLOGICAL_CLASS.
  static Owned make() { return logicalScalar(true); }
  static constexpr vqClassID cls = vqLOGICAL_CLASS;
};
template <>
struct Sample<std::string> {
  // The sample is a 2x1 column of two characters, while expectSample expects M to be 1, so each
  // read checks that text comes back as a single row.
  static Owned make() { return charArray(2, 1, u"ab"); }
  static constexpr vqClassID cls = vqCHAR_CLASS;
};
template <>
struct Sample<vqArray*> {
  // cls is vqDOUBLE_CLASS, the same as for Sample<double>, so only the type test in expectSample
  // tells a stored matrix apart from a numeric scalar.
  static Owned make() { return doubleMatrix(2, 3); }
  static constexpr vqClassID cls = vqDOUBLE_CLASS;
};

// Checks that out holds the sample of T.
template <class T>
void expectSample(const vqArray* out) {
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(vqGetClassID(out), Sample<T>::cls);
  // Branch order matters: char and logical are picked by class, and the vqArray* branch must come
  // before the numeric fallback because its class also matches double. The branches test constants
  // at run time, so every branch compiles for every T.
  if (Sample<T>::cls == vqCHAR_CLASS) {
    EXPECT_EQ(vqGetM(out), 1u);
    EXPECT_EQ(charsOf(out), u"ab");
  } else if (Sample<T>::cls == vqLOGICAL_CLASS) {
    EXPECT_EQ(vqGetScalar(out), 1.0);
  } else if (std::is_same<T, vqArray*>::value) {
    EXPECT_EQ(vqGetM(out), 2u);
    EXPECT_EQ(vqGetN(out), 3u);
  } else {
    EXPECT_EQ(vqGetScalar(out), 3.0);
  }
}

template <class K, class V>
void usePair() {
  SCOPED_TRACE(testing::Message() << MapTypeName<K>::value << " -> " << MapTypeName<V>::value);
  // Both host counters are taken before the map exists so the end of the function can check that
  // the map released every array and block it made.
  const long arraysBefore = hostsim::liveArrays();
  const long blocksBefore = hostsim::liveBlocks();
  {
    AbstractVqWrapperDataMap* map =
        new VqWrapperDataMap<K, V>(MapTypeName<K>::value, MapTypeName<V>::value);
    ASSERT_NE(map, nullptr);
    // Building the map is expected to add exactly one live block, and deleting it must take that
    // block away again.
    EXPECT_EQ(hostsim::liveBlocks(), blocksBefore + 1);
    EXPECT_STREQ(map->getKeyType(), MapTypeName<K>::value);
    EXPECT_STREQ(map->getValueType(), MapTypeName<V>::value);
    EXPECT_EQ(map->getCount(), 0);

    // The test keeps ownership of key and value, and insert only reads them, so the same two
    // arrays can be inserted again after each removal below.
    Owned key = Sample<K>::make(), value = Sample<V>::make();
    EXPECT_FALSE(map->isKey(key.get()));
    map->insert(key.get(), value.get());
    EXPECT_EQ(map->getCount(), 1);
    EXPECT_TRUE(map->isKey(key.get()));
    EXPECT_EQ(map->getIndexByKey(key.get()), 0);
    {
      Owned byKey(map->getDataByKey(key.get()));
      Owned byIndex(map->getDataByIndex(0));
      Owned keyOut(map->getKeyByIndex(0));
      expectSample<V>(byKey.get());
      expectSample<V>(byIndex.get());
      expectSample<K>(keyOut.get());
    }
    // Inserting an existing key replaces its entry rather than adding one, so the count stays at
    // 1.
    map->insert(key.get(), value.get());
    EXPECT_EQ(map->getCount(), 1);
    map->deleteDataByKey(key.get());
    EXPECT_EQ(map->getCount(), 0);
    // Each removal path (by key, by index, and clear) is run on a freshly inserted entry, so each
    // one is seen emptying the map by itself.
    map->insert(key.get(), value.get());
    map->deleteDataByIndex(0);
    EXPECT_EQ(map->getCount(), 0);
    map->insert(key.get(), value.get());
    map->clear();
    EXPECT_EQ(map->getCount(), 0);
    // One entry is left in the map so that deleting through the base pointer must release it.
    map->insert(key.get(), value.get());
    delete map;
  }
  // After the map is gone, live arrays and blocks must be back at their counts from before it was
  // built.
  EXPECT_EQ(hostsim::liveArrays(), arraysBefore);
  EXPECT_EQ(hostsim::liveBlocks(), blocksBefore);
}

using AllPairsTest = LeakCheckedTest;

// The key list macro expands ZEB_USE_KEY once per key type, and each of those expands ZEB_USE_PAIR
// once per value type. The final count, 7 * 13 = 91, confirms that the nested expansion reached
// usePair for every pair.
TEST_F(AllPairsTest, EveryPairIsBuiltUsedAndDeletedThroughTheAbstractInterface) {
  int pairs = 0;
#define ZEB_USE_PAIR(K, V) \
  usePair<K, V>();         \
  ++pairs;
#define ZEB_USE_KEY(K) ZEB_STORE_FOR_EACH_VALUE_TYPE(ZEB_USE_PAIR, K)
  ZEB_STORE_FOR_EACH_KEY_TYPE(ZEB_USE_KEY)
#undef ZEB_USE_KEY
#undef ZEB_USE_PAIR
  EXPECT_EQ(pairs, 7 * 13);
}

}  // namespace
