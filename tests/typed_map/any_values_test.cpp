// The life of host arrays held as values of "any" maps: each is made when it
// is inserted and released exactly once, by its kind, when it leaves the map.
// The stand-in host stops the process on a double release or a use after
// release, so a passing test has released nothing twice.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session.h"
#include "host_arrays.h"
#include "typed_map/typed_map.h"

namespace {

using namespace typed_map_test;

using MapPtr = std::unique_ptr<AbstractVqWrapperDataMap>;

MapPtr makeAnyMap() { return MapPtr(new VqWrapperDataMap<double, vqArray*>("double", "any")); }

// Host counters relative to the start of a test.
class AnyValuesTest : public LeakCheckedTest {
 protected:
  void SetUp() override {
    LeakCheckedTest::SetUp();
    arrays0_ = hostsim::liveArrays();
    internal0_ = hostsim::internalConversions();
    external0_ = hostsim::externalConversions();
  }
  long arrays() const { return hostsim::liveArrays() - arrays0_; }
  long internals() const { return hostsim::internalConversions() - internal0_; }
  long externals() const { return hostsim::externalConversions() - external0_; }

 private:
  long arrays0_ = 0, internal0_ = 0, external0_ = 0;
};

TEST_F(AnyValuesTest, EveryKindOfArrayIsAcceptedAndReadBackAsASharedCopy) {
  MapPtr map = makeAnyMap();
  std::vector<Owned> values;
  values.push_back(doubleMatrix(0, 0));
  values.push_back(structScalar());
  values.push_back(cellScalar());
  values.push_back(charArray(2, 2, u"abcd"));
  values.push_back(doubleMatrix(3, 1));
  values.push_back(Owned(vqCreateObject("timeseries")));
  values.push_back(handleObject("handle"));
  values.push_back(logicalScalar(false));
  for (std::size_t i = 0; i < values.size(); ++i) {
    Owned key = doubleScalar(static_cast<double>(i));
    map->insert(key.get(), values[i].get());
  }
  ASSERT_EQ(map->getCount(), static_cast<int32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    Owned byIndex(map->getDataByIndex(static_cast<int32_t>(i)));
    Owned key = doubleScalar(static_cast<double>(i));
    Owned byKey(map->getDataByKey(key.get()));
    for (const Owned* out : {&byIndex, &byKey}) {
      ASSERT_NE(out->get(), nullptr);
      EXPECT_NE(out->get(), values[i].get());
      EXPECT_EQ(vqGetClassID(out->get()), vqGetClassID(values[i].get()));
      EXPECT_EQ(vqGetNumberOfElements(out->get()), vqGetNumberOfElements(values[i].get()));
    }
    EXPECT_NE(byIndex.get(), byKey.get());
  }
  Owned chars(map->getDataByIndex(3));
  EXPECT_EQ(vqGetM(chars.get()), 2u);
  EXPECT_EQ(charsOf(chars.get()), u"abcd");
}

TEST_F(AnyValuesTest, EachValueIsReleasedOnceByItsKindWhenItLeavesTheMap) {
  MapPtr map = makeAnyMap();
  Owned k1 = doubleScalar(1), k2 = doubleScalar(2), k3 = doubleScalar(3), k4 = doubleScalar(4);
  Owned matrix = doubleMatrix(2, 2), handle = handleObject("handle");
  Owned other = handleObject("handle2"), cell = cellScalar();

  map->insert(k1.get(), matrix.get());  // kept in the internal form
  EXPECT_EQ(internals(), 1);
  map->insert(k2.get(), handle.get());  // kept as a shared copy
  EXPECT_EQ(internals(), 1);
  map->insert(k3.get(), other.get());
  map->insert(k4.get(), cell.get());
  EXPECT_EQ(internals(), 3);
  EXPECT_EQ(arrays(), 8 + 4);  // the test's own arrays, and one kept array per entry

  // Replacement releases the old array, converted back, and keeps the new.
  map->insert(k1.get(), cell.get());
  EXPECT_EQ(internals(), 4);
  EXPECT_EQ(externals(), 1);
  EXPECT_EQ(arrays(), 8 + 4);
  EXPECT_EQ(map->getIndexByKey(k1.get()), 0);

  // A handle leaves without the conversion back.
  map->deleteDataByKey(k2.get());
  EXPECT_EQ(externals(), 1);
  EXPECT_EQ(arrays(), 8 + 3);

  map->deleteDataByIndex(1);  // k3, a class object that is no handle
  EXPECT_EQ(externals(), 2);
  EXPECT_EQ(arrays(), 8 + 2);

  map->clear();
  EXPECT_EQ(externals(), 4);
  EXPECT_EQ(arrays(), 8);

  map->insert(k2.get(), handle.get());
  map->insert(k3.get(), matrix.get());
  map->insert(k4.get(), other.get());
  EXPECT_EQ(arrays(), 8 + 3);
  map.reset();
  EXPECT_EQ(externals(), 6);
  EXPECT_EQ(arrays(), 8);
  EXPECT_EQ(internals(), 6);
}

TEST_F(AnyValuesTest, InsertingTheSameArrayTwiceUnderOneKeyKeepsTheSecondRetention) {
  MapPtr map = makeAnyMap();
  Owned key = doubleScalar(1), value = doubleMatrix(1, 3);
  map->insert(key.get(), value.get());
  map->insert(key.get(), value.get());
  EXPECT_EQ(map->getCount(), 1);
  EXPECT_EQ(internals(), 2);
  EXPECT_EQ(externals(), 1);
  EXPECT_EQ(arrays(), 2 + 1);
  Owned out(map->getDataByKey(key.get()));
  EXPECT_EQ(vqGetN(out.get()), 3u);
}

TEST_F(AnyValuesTest, RefusedCallsRetainAndReleaseNothing) {
  MapPtr map = makeAnyMap();
  Owned key = doubleScalar(1), value = doubleMatrix(1, 1);
  map->insert(key.get(), value.get());

  Owned nanKey = doubleScalar(NAN), charKey = charRow(u"k"), absent = doubleScalar(2);
  expectHostError([&] { map->insert(nanKey.get(), value.get()); }, "TYPE_MISMATCH", "key");
  expectHostError([&] { map->insert(charKey.get(), value.get()); }, "TYPE_MISMATCH", "key");
  expectHostError([&] { map->deleteDataByKey(absent.get()); }, "KEY_NOT_IN_MAP");
  expectHostError([&] { map->deleteDataByKey(nanKey.get()); }, "TYPE_MISMATCH", "key");
  expectHostError([&] { map->deleteDataByIndex(1); }, "INDEX_OUT_OF_BOUNDS");
  expectHostError([&] { map->deleteDataByIndex(-1); }, "INDEX_OUT_OF_BOUNDS");
  EXPECT_EQ(internals(), 1);
  EXPECT_EQ(externals(), 0);
  EXPECT_EQ(map->getCount(), 1);
  EXPECT_EQ(arrays(), 5 + 1);
}

TEST_F(AnyValuesTest, ReadCopiesBelongToTheCallerAndOutliveTheEntry) {
  MapPtr map = makeAnyMap();
  Owned key = doubleScalar(1), value = doubleMatrix(2, 1);
  map->insert(key.get(), value.get());

  vqArray* first = map->getDataByKey(key.get());
  vqDestroyArray(first);
  Owned second(map->getDataByKey(key.get()));
  EXPECT_EQ(vqGetM(second.get()), 2u);

  map->deleteDataByKey(key.get());
  EXPECT_TRUE(hostsim::isLiveArray(second.get()));
  EXPECT_EQ(vqGetM(second.get()), 2u);
}

TEST_F(AnyValuesTest, StoredArraysOutliveTheHostCallThatInsertedThem) {
  MapPtr map = makeAnyMap();
  {
    hostsim::HostCallScope call("insert");
    // Temporaries of the call: the host destroys them when it returns.
    vqArray* key = vqCreateDoubleScalar(1);
    vqArray* value = vqCreateNumericMatrix_730(1, 4, vqDOUBLE_CLASS, vqREAL);
    vqArray* handle = vqCreateHandleObject("handle");
    vqArray* key2 = vqCreateDoubleScalar(2);
    map->insert(key, value);
    map->insert(key2, handle);
  }
  Owned key = doubleScalar(1), key2 = doubleScalar(2);
  Owned out(map->getDataByKey(key.get())), handleOut(map->getDataByKey(key2.get()));
  EXPECT_EQ(vqGetN(out.get()), 4u);
  EXPECT_EQ(vqGetClassID(handleOut.get()), vqKESH_OBJECT_CLASS);
}

TEST_F(AnyValuesTest, DestructionReleasesOnlyTheValuesStillHeld) {
  MapPtr map(new VqWrapperDataMap<std::string, vqArray*>("char", "any"));
  Owned a = charRow(u"a"), b = charRow(u"b"), c = charRow(u"c");
  Owned value = doubleMatrix(1, 1), handle = handleObject("handle");
  map->insert(a.get(), value.get());
  map->insert(b.get(), handle.get());
  map->insert(c.get(), value.get());
  map->insert(a.get(), handle.get());  // releases the first value of a
  map->deleteDataByKey(c.get());
  EXPECT_EQ(externals(), 2);
  map.reset();  // a (handle) and b (handle): no conversion back
  EXPECT_EQ(externals(), 2);
  EXPECT_EQ(arrays(), 5);
}

}  // namespace
