// The operations of typed maps: keys, positions, errors and reads.
#include "typed_map/typed_map.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_arrays.h"

namespace {

using namespace typed_map_test;

// Used in three roles below: as a key that a double map refuses, as a key that integer maps turn
// into 0, and as a value that a double map stores.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using MapPtr = std::unique_ptr<AbstractVqWrapperDataMap>;

// Takes the type names from MapTypeName, so the maps report names such as "int32" and "char", as
// checked at the end of the clear test. It hands back only the abstract interface, so every test
// goes through the virtual operations.
template <class K, class V>
MapPtr makeMap() {
  return MapPtr(new VqWrapperDataMap<K, V>(MapTypeName<K>::value, MapTypeName<V>::value));
}

// The value under key, read through getDataByKey as a double.
double valueOf(const AbstractVqWrapperDataMap& map, const vqArray* key) {
  // Each read returns a new array that the caller must destroy; Owned does that when the helper
  // returns. vqGetScalar reads the element as a double, which is enough for the numeric value
  // types used here.
  Owned out(map.getDataByKey(key));
  return vqGetScalar(out.get());
}

// Used only on maps with numeric keys, since the key comes back as a number that vqGetScalar can
// read.
double keyAt(const AbstractVqWrapperDataMap& map, int32_t index) {
  Owned out(map.getKeyByIndex(index));
  return vqGetScalar(out.get());
}

using TypedMapTest = LeakCheckedTest;

// Keys 1, 2 and 3 get values 10, 20 and 30. Inserting key 2 again with 25 keeps three entries and
// leaves key 2 at position 1 with the new value, and the order of the others is unchanged.
TEST_F(TypedMapTest, InsertAppendsNewKeysAndReplacesPresentOnesInPlace) {
  MapPtr map = makeMap<double, double>();
  EXPECT_EQ(map->getCount(), 0);
  for (double k : {1.0, 2.0, 3.0}) {
    Owned key = doubleScalar(k), value = doubleScalar(k * 10);
    map->insert(key.get(), value.get());
  }
  EXPECT_EQ(map->getCount(), 3);

  Owned two = doubleScalar(2), twentyFive = doubleScalar(25);
  map->insert(two.get(), twentyFive.get());
  EXPECT_EQ(map->getCount(), 3);
  EXPECT_EQ(map->getIndexByKey(two.get()), 1);
  EXPECT_EQ(valueOf(*map, two.get()), 25);
  EXPECT_EQ(keyAt(*map, 0), 1);
  EXPECT_EQ(keyAt(*map, 1), 2);
  EXPECT_EQ(keyAt(*map, 2), 3);
  Owned last(map->getDataByIndex(2));
  EXPECT_EQ(vqGetScalar(last.get()), 30);
}

// Removing position 1 from keys 1, 2, 3 leaves 1, 3, so key 3 moves from position 2 to 1. Removing
// key 1 then moves 3 to position 0, and key 1 inserted again goes last, at position 1.
TEST_F(TypedMapTest, RemovalMovesLaterEntriesDownAndReinsertedKeysGoLast) {
  MapPtr map = makeMap<double, double>();
  Owned k1 = doubleScalar(1), k2 = doubleScalar(2), k3 = doubleScalar(3), v = doubleScalar(0);
  for (const Owned* k : {&k1, &k2, &k3}) map->insert(k->get(), v.get());

  map->deleteDataByIndex(1);
  EXPECT_EQ(map->getCount(), 2);
  EXPECT_EQ(keyAt(*map, 1), 3);
  EXPECT_EQ(map->getIndexByKey(k3.get()), 1);
  EXPECT_FALSE(map->isKey(k2.get()));

  map->deleteDataByKey(k1.get());
  EXPECT_EQ(map->getCount(), 1);
  EXPECT_EQ(map->getIndexByKey(k3.get()), 0);

  map->insert(k1.get(), v.get());
  EXPECT_EQ(map->getIndexByKey(k1.get()), 1);

  // Removing the last entry leaves the others where they were.
  map->deleteDataByIndex(1);
  // Removing the last position moves nothing, so key 3 stays at 0. Once the map is empty, the next
  // insert goes to position 0.
  EXPECT_EQ(map->getIndexByKey(k3.get()), 0);
  map->deleteDataByIndex(0);
  EXPECT_EQ(map->getCount(), 0);
  map->insert(k2.get(), v.get());
  EXPECT_EQ(map->getIndexByKey(k2.get()), 0);
}

// Each operation that takes a position is tried on an empty map and then on a map of three
// entries. The positions tried are one past each end and both int32 extremes, and after every
// failure the count and the order must be unchanged.
TEST_F(TypedMapTest, PositionsOutsideTheEntriesAreOutOfBoundsAndChangeNothing) {
  MapPtr map = makeMap<double, double>();
  const std::vector<std::pair<const char*, std::function<void(int32_t)>>> operations = {
      {"getDataByIndex", [&](int32_t i) { Owned(map->getDataByIndex(i)); }},
      {"getKeyByIndex", [&](int32_t i) { Owned(map->getKeyByIndex(i)); }},
      {"deleteDataByIndex", [&](int32_t i) { map->deleteDataByIndex(i); }},
  };
  for (const auto& op : operations) {
    SCOPED_TRACE(op.first);
    // With no entries, even position 0 is out of bounds.
    expectHostError([&] { op.second(0); }, "INDEX_OUT_OF_BOUNDS");
  }

  Owned v = doubleScalar(0);
  for (double k : {1.0, 2.0, 3.0}) {
    Owned key = doubleScalar(k);
    map->insert(key.get(), v.get());
  }
  for (const auto& op : operations) {
    for (int32_t index : {-1, 3, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()}) {
      SCOPED_TRACE(testing::Message() << op.first << " at " << index);
      expectHostError([&] { op.second(index); }, "INDEX_OUT_OF_BOUNDS");
      // This also holds for deleteDataByIndex: a refused position removes nothing.
      EXPECT_EQ(map->getCount(), 3);
    }
  }
  // The last key is still 3, so no failed call reordered the entries.
  EXPECT_EQ(keyAt(*map, 2), 3);
}

// For a missing key, isKey answers false, but getDataByKey, getIndexByKey and deleteDataByKey
// raise KEY_NOT_IN_MAP. They raise it both on an empty map and when another key is present, and a
// failed delete leaves the other entry and its value alone.
TEST_F(TypedMapTest, AbsentKeysAreNotInMapExceptForIsKey) {
  MapPtr map = makeMap<double, double>();
  Owned key = doubleScalar(1);
  EXPECT_FALSE(map->isKey(key.get()));
  expectHostError([&] { Owned(map->getDataByKey(key.get())); }, "KEY_NOT_IN_MAP");
  expectHostError([&] { map->getIndexByKey(key.get()); }, "KEY_NOT_IN_MAP");
  expectHostError([&] { map->deleteDataByKey(key.get()); }, "KEY_NOT_IN_MAP");
  EXPECT_EQ(map->getCount(), 0);

  Owned other = doubleScalar(2), v = doubleScalar(5);
  map->insert(other.get(), v.get());
  EXPECT_FALSE(map->isKey(key.get()));
  expectHostError([&] { map->deleteDataByKey(key.get()); }, "KEY_NOT_IN_MAP");
  EXPECT_EQ(map->getCount(), 1);
  EXPECT_EQ(valueOf(*map, other.get()), 5);
}

// The map is empty throughout, so a lookup alone would give KEY_NOT_IN_MAP. Getting TYPE_MISMATCH
// labelled "key" shows that the key is checked before any lookup, and that isKey checks it too. A
// complex scalar is refused even when its imaginary part is 0, and so are empty and 1x2 arrays.
TEST_F(TypedMapTest, RefusedKeysRaiseTypeMismatchBeforeTheStoreIsConsulted) {
  MapPtr map = makeMap<double, double>();
  const std::vector<std::pair<const char*, std::function<Owned()>>> badKeys = {
      {"NaN", [] { return doubleScalar(kNaN); }},
      {"char", [] { return charRow(u"a"); }},
      {"empty", [] { return doubleMatrix(0, 0); }},
      {"1x2", [] { return doubleMatrix(1, 2); }},
      {"complex", [] { return complexScalar(1, 0); }},
      {"cell", [] { return cellScalar(); }},
      {"struct", [] { return structScalar(); }},
  };
  Owned value = doubleScalar(1);
  const std::vector<std::pair<const char*, std::function<void(const vqArray*)>>> operations = {
      {"isKey", [&](const vqArray* k) { map->isKey(k); }},
      {"insert", [&](const vqArray* k) { map->insert(k, value.get()); }},
      {"getDataByKey", [&](const vqArray* k) { Owned(map->getDataByKey(k)); }},
      {"getIndexByKey", [&](const vqArray* k) { map->getIndexByKey(k); }},
      {"deleteDataByKey", [&](const vqArray* k) { map->deleteDataByKey(k); }},
  };
  for (const auto& bad : badKeys) {
    Owned key = bad.second();
    for (const auto& op : operations) {
      SCOPED_TRACE(testing::Message() << op.first << " with " << bad.first);
      // The label names which argument was refused. Insert uses "value" for the other argument, as
      // the next test shows.
      expectHostError([&] { op.second(key.get()); }, "TYPE_MISMATCH", "key");
      EXPECT_EQ(map->getCount(), 0);
    }
  }
  // A text map refuses numbers and logicals as keys.
  MapPtr text = makeMap<std::string, double>();
  // Numbers and logicals are refused as keys of a map keyed by text. The logical is tried through
  // insert, so the key check there comes before the value is looked at.
  Owned number = doubleScalar(1), logical = logicalScalar(true);
  expectHostError([&] { text->isKey(number.get()); }, "TYPE_MISMATCH", "key");
  expectHostError([&] { text->insert(logical.get(), value.get()); }, "TYPE_MISMATCH", "key");
}

// When both arguments are bad, the key is reported. A bad value raises TYPE_MISMATCH labelled
// "value" whether the key is present or new. The present key keeps its value 5, and no entry is
// added for the new key, so the count stays 1.
TEST_F(TypedMapTest, ABadKeyIsReportedBeforeABadValueAndABadValueChangesNothing) {
  MapPtr map = makeMap<double, std::int32_t>();
  Owned key = doubleScalar(1), five = doubleScalar(5);
  map->insert(key.get(), five.get());

  Owned badKey = charRow(u"k"), badValue = charRow(u"v");
  expectHostError([&] { map->insert(badKey.get(), badValue.get()); }, "TYPE_MISMATCH", "key");
  expectHostError([&] { map->insert(key.get(), badValue.get()); }, "TYPE_MISMATCH", "value");
  Owned newKey = doubleScalar(2);
  expectHostError([&] { map->insert(newKey.get(), badValue.get()); }, "TYPE_MISMATCH", "value");
  EXPECT_EQ(map->getCount(), 1);
  EXPECT_EQ(valueOf(*map, key.get()), 5);

  MapPtr text = makeMap<std::string, std::string>();
  Owned textKey = charRow(u"k"), number = doubleScalar(1);
  // The key is reported even though the value is a number too, which a text-valued map would also
  // refuse.
  expectHostError([&] { text->insert(number.get(), number.get()); }, "TYPE_MISMATCH", "key");
  expectHostError([&] { text->insert(textKey.get(), number.get()); }, "TYPE_MISMATCH", "value");
  EXPECT_EQ(text->getCount(), 0);
}

// Inserts `first` into a new map of the given key type, then reports whether
// `probe` names the same entry. Inserting `probe` must then keep one entry.
template <class K>
bool sameKey(const vqArray* first, const vqArray* probe) {
  // Each call makes its own map, so rows cannot affect each other.
  MapPtr map = makeMap<K, double>();
  Owned one = doubleScalar(1), two = doubleScalar(2);
  map->insert(first, one.get());
  // isKey is asked before probe is inserted, so the answer depends only on first's entry. The
  // insert then checks that answer: if probe names the same entry, the count stays 1 and the value
  // under first becomes 2; otherwise the count becomes 2.
  const bool same = map->isKey(probe);
  map->insert(probe, two.get());
  EXPECT_EQ(map->getCount(), same ? 1 : 2);
  if (same) {
    EXPECT_EQ(valueOf(*map, first), 2);
  }
  return same;
}

// One case: two factories for the arrays to compare and whether the map should treat them as one
// key.
struct KeyPairRow {
  const char* what;
  std::function<Owned()> first, probe;
  bool same;
};

// Each row makes new arrays that are destroyed at the end of its iteration. sameKeyOfMap is an
// instance of sameKey for the key type being tested.
void runKeyPairs(const std::vector<KeyPairRow>& rows,
                 const std::function<bool(const vqArray*, const vqArray*)>& sameKeyOfMap) {
  for (const KeyPairRow& row : rows) {
    SCOPED_TRACE(row.what);
    Owned first = row.first(), probe = row.probe();
    EXPECT_EQ(sameKeyOfMap(first.get(), probe.get()), row.same);
  }
}

// Keys compare as numbers, whatever their class: int8 5 equals 5, logical true equals 1, and 0
// equals -0 in both orders. Two infinities are equal, but 0.1 and 0.1000000000001 are different
// doubles and stay two keys.
TEST_F(TypedMapTest, DoubleKeysAreEqualAsNumbers) {
  runKeyPairs(
      {
          {"0 and -0", [] { return doubleScalar(0.0); }, [] { return doubleScalar(-0.0); }, true},
          {"-0 and 0", [] { return doubleScalar(-0.0); }, [] { return doubleScalar(0.0); }, true},
          {"int8 5 and 5", [] { return scalarOf<std::int8_t>(vqINT8_CLASS, 5); },
           [] { return doubleScalar(5); }, true},
          {"logical true and 1", [] { return logicalScalar(true); },
           [] { return doubleScalar(1); }, true},
          {"inf and inf", [] { return doubleScalar(INFINITY); },
           [] { return doubleScalar(INFINITY); }, true},
          {"0.1 and 0.1000000000001", [] { return doubleScalar(0.1); },
           [] { return doubleScalar(0.1000000000001); }, false},
      },
      sameKey<double>);
}

// Keys are narrowed to single before comparing. 16777217 is 2^24+1, which single's 24-bit
// significand cannot hold, so it rounds to 2^24, also when it comes from int32. 1e39 and 2e39 both
// overflow to infinity, and -1e-50 underflows to a zero that equals 0. The largest single is
// finite, so it differs from 1e39.
TEST_F(TypedMapTest, SingleKeysAreEqualAfterNarrowing) {
  runKeyPairs(
      {
          {"0 and -0", [] { return doubleScalar(0.0); }, [] { return doubleScalar(-0.0); }, true},
          {"single 0.1 and double 0.1", [] { return singleScalar(0.1f); },
           [] { return doubleScalar(0.1); }, true},
          {"0.1 and 0.1000000000001", [] { return doubleScalar(0.1); },
           [] { return doubleScalar(0.1000000000001); }, true},
          {"2^24 and 2^24+1", [] { return doubleScalar(16777216.0); },
           [] { return doubleScalar(16777217.0); }, true},
          {"int32 2^24+1 and 2^24", [] { return scalarOf<std::int32_t>(vqINT32_CLASS, 16777217); },
           [] { return doubleScalar(16777216.0); }, true},
          {"1e39 and 2e39", [] { return doubleScalar(1e39); }, [] { return doubleScalar(2e39); },
           true},
          {"-1e-50 and 0", [] { return doubleScalar(-1e-50); }, [] { return doubleScalar(0); },
           true},
          {"largest single and inf", [] { return singleScalar(std::numeric_limits<float>::max()); },
           [] { return doubleScalar(1e39); }, false},
          {"0.1 and the next single", [] { return doubleScalar(0.1); },
           [] { return singleScalar(std::nextafter(0.1f, 1.0f)); }, false},
      },
      sameKey<float>);
}

// Whichever zero is inserted first keeps its sign. The second insert only replaces the value, for
// double and single maps alike.
TEST_F(TypedMapTest, ZeroKeysKeepTheSignTheyWereFirstInsertedWith) {
  for (double first : {0.0, -0.0}) {
    MapPtr doubles = makeMap<double, double>();
    MapPtr singles = makeMap<float, double>();
    Owned a = doubleScalar(first), b = doubleScalar(-first), v = doubleScalar(1);
    for (AbstractVqWrapperDataMap* map : {doubles.get(), singles.get()}) {
      map->insert(a.get(), v.get());
      map->insert(b.get(), v.get());
      EXPECT_EQ(map->getCount(), 1);
      EXPECT_EQ(std::signbit(keyAt(*map, 0)), std::signbit(first));
    }
  }
}

// For int32, 2.5 becomes 3, -2.5 becomes -3 and 2.4 becomes 2, so 2.5 and 2 differ. NaN becomes 0,
// and 1e10 saturates to 2147483647.
TEST_F(TypedMapTest, IntegerKeysAreEqualAfterRoundingAndSaturation) {
  runKeyPairs(
      {
          {"2.5 and 3", [] { return doubleScalar(2.5); }, [] { return doubleScalar(3); }, true},
          {"2.4 and 2", [] { return doubleScalar(2.4); }, [] { return doubleScalar(2); }, true},
          {"-2.5 and -3", [] { return doubleScalar(-2.5); }, [] { return doubleScalar(-3); }, true},
          {"NaN and 0", [] { return doubleScalar(kNaN); }, [] { return doubleScalar(0); }, true},
          {"1e10 and int32 max", [] { return doubleScalar(1e10); },
           [] { return doubleScalar(2147483647); }, true},
          {"logical true and 1", [] { return logicalScalar(true); },
           [] { return doubleScalar(1); }, true},
          {"2.5 and 2", [] { return doubleScalar(2.5); }, [] { return doubleScalar(2); }, false},
      },
      sameKey<std::int32_t>);
  // For uint32, negative values and NaN become 0, and 4294967296 saturates to 4294967295.
  runKeyPairs(
      {
          {"-7 and 0", [] { return doubleScalar(-7); }, [] { return doubleScalar(0); }, true},
          {"NaN and 0", [] { return doubleScalar(kNaN); }, [] { return doubleScalar(0); }, true},
          {"4294967296 and max", [] { return doubleScalar(4294967296.0); },
           [] { return doubleScalar(4294967295.0); }, true},
      },
      sameKey<std::uint32_t>);
  // int64 2^53+1 differs from double 2^53, so int64 keys are not passed through double, which
  // would round them together. uint64 max and 1e19 both lie above int64 max and saturate to it.
  runKeyPairs(
      {
          {"int64 2^53+1 and double 2^53", [] { return int64Scalar((1LL << 53) + 1); },
           [] { return doubleScalar(9007199254740992.0); }, false},
          {"uint64 max and int64 max", [] { return uint64Scalar(UINT64_MAX); },
           [] { return int64Scalar(INT64_MAX); }, true},
          {"1e19 and int64 max", [] { return doubleScalar(1e19); },
           [] { return int64Scalar(INT64_MAX); }, true},
          {"-2.5 and -3", [] { return doubleScalar(-2.5); }, [] { return int64Scalar(-3); }, true},
      },
      sameKey<std::int64_t>);
  // uint64 max and max-1 stay apart, although both would round to 2^64 as doubles. The same
  // negative value from int64 and double gives one key.
  runKeyPairs(
      {
          {"int64 -1 and double -1", [] { return int64Scalar(-1); },
           [] { return doubleScalar(-1); }, true},
          {"1e20 and uint64 max", [] { return doubleScalar(1e20); },
           [] { return uint64Scalar(UINT64_MAX); }, true},
          {"uint64 max and max-1", [] { return uint64Scalar(UINT64_MAX); },
           [] { return uint64Scalar(UINT64_MAX - 1); }, false},
      },
      sameKey<std::uint64_t>);
}

// Only the characters in column-major order count, not the shape. A 2x2 array with columns "ab"
// and "cd" holds "acbd", so it equals that row. Both empty shapes are the same key, while case, a
// trailing blank and a character 0 make different keys: "a" followed by character 0 is two
// characters long, and "a" is one.
TEST_F(TypedMapTest, CharKeysCompareTheirCharactersInColumnOrderWhateverTheShape) {
  runKeyPairs(
      {
          {"row and column", [] { return charRow(u"abc"); }, [] { return charArray(3, 1, u"abc"); },
           true},
          {"2x2 and its column-order row", [] { return charArray(2, 2, u"acbd"); },
           [] { return charRow(u"acbd"); }, true},
          {"0x0 and 1x0", [] { return charArray(0, 0, u""); }, [] { return charArray(1, 0, u""); },
           true},
          {"letter case", [] { return charRow(u"ab"); }, [] { return charRow(u"AB"); }, false},
          {"trailing blank", [] { return charRow(u"ab"); }, [] { return charRow(u"ab "); }, false},
          {"character 0", [] { return charRow(std::u16string(u"a\0", 2)); },
           [] { return charRow(u"a"); }, false},
          {"empty and blank", [] { return charArray(0, 0, u""); }, [] { return charRow(u" "); },
           false},
      },
      sameKey<std::string>);
}

// A 2x3 key holding "adbecf" in column order comes back as a 1x6 row with those characters, and so
// does its value. An empty 0x0 value comes back as 1x0. Characters outside ASCII keep their UTF-16
// units.
TEST_F(TypedMapTest, TextComesBackAsOneRow) {
  MapPtr map = makeMap<std::string, std::string>();
  Owned squareKey = charArray(2, 3, u"adbecf"), squareValue = charArray(2, 3, u"ADBECF");
  map->insert(squareKey.get(), squareValue.get());
  Owned emptyKey = charArray(0, 0, u""), emptyValue = charArray(0, 0, u"");
  map->insert(emptyKey.get(), emptyValue.get());

  // Position 0 holds the square key because it was inserted first.
  Owned key(map->getKeyByIndex(0)), value(map->getDataByKey(squareKey.get()));
  for (const Owned* out : {&key, &value}) {
    EXPECT_EQ(vqGetClassID(out->get()), vqCHAR_CLASS);
    EXPECT_EQ(vqGetM(out->get()), 1u);
    EXPECT_EQ(vqGetN(out->get()), 6u);
  }
  EXPECT_EQ(charsOf(key.get()), u"adbecf");
  EXPECT_EQ(charsOf(value.get()), u"ADBECF");

  Owned emptyOut(map->getDataByIndex(1));
  EXPECT_EQ(vqGetClassID(emptyOut.get()), vqCHAR_CLASS);
  EXPECT_EQ(vqGetM(emptyOut.get()), 1u);
  EXPECT_EQ(vqGetN(emptyOut.get()), 0u);

  const std::u16string wide = u"\u4e2d\u00e9";
  Owned wideKey = charRow(wide), wideValue = charRow(wide);
  map->insert(wideKey.get(), wideValue.get());
  Owned wideOut(map->getDataByKey(wideKey.get()));
  EXPECT_EQ(charsOf(wideOut.get()), wide);
}

// The extremes INT64_MIN and UINT64_MAX come back exact, in their own classes. A bool value map
// turns 7 into logical 1. A double value map stores NaN, which it refuses as a key. A single map
// narrows the double 0.1 to the single 0.1f, both as key and as value.
TEST_F(TypedMapTest, ValuesComeBackExactlyInTheirOwnClass) {
  Owned key = doubleScalar(1);

  MapPtr int64s = makeMap<std::uint64_t, std::int64_t>();
  Owned minimum = int64Scalar(INT64_MIN), bigKey = uint64Scalar(UINT64_MAX);
  int64s->insert(bigKey.get(), minimum.get());
  Owned int64Out(int64s->getDataByKey(bigKey.get())), uint64KeyOut(int64s->getKeyByIndex(0));
  EXPECT_EQ(vqGetClassID(int64Out.get()), vqINT64_CLASS);
  EXPECT_EQ(elementOf<std::int64_t>(int64Out.get()), INT64_MIN);
  EXPECT_EQ(vqGetClassID(uint64KeyOut.get()), vqUINT64_CLASS);
  EXPECT_EQ(elementOf<std::uint64_t>(uint64KeyOut.get()), UINT64_MAX);

  MapPtr logicals = makeMap<double, bool>();
  Owned yes = doubleScalar(7);
  logicals->insert(key.get(), yes.get());
  Owned logicalOut(logicals->getDataByIndex(0));
  EXPECT_EQ(vqGetClassID(logicalOut.get()), vqLOGICAL_CLASS);
  EXPECT_EQ(elementOf<std::uint8_t>(logicalOut.get()), 1);

  MapPtr doubles = makeMap<double, double>();
  Owned nan = doubleScalar(kNaN);
  doubles->insert(key.get(), nan.get());
  EXPECT_TRUE(std::isnan(valueOf(*doubles, key.get())));

  MapPtr singles = makeMap<float, float>();
  Owned tenth = doubleScalar(0.1);
  singles->insert(tenth.get(), tenth.get());
  Owned singleKey(singles->getKeyByIndex(0)), singleValue(singles->getDataByKey(tenth.get()));
  for (const Owned* out : {&singleKey, &singleValue}) {
    EXPECT_EQ(vqGetClassID(out->get()), vqSINGLE_CLASS);
    EXPECT_EQ(elementOf<float>(out->get()), 0.1f);
  }
}

// The two reads give distinct arrays, and neither is the inserted array, so each can be destroyed
// on its own. The count is unchanged afterwards.
TEST_F(TypedMapTest, ReadsReturnANewArrayEachTimeAndChangeNothing) {
  MapPtr map = makeMap<double, double>();
  Owned key = doubleScalar(1), value = doubleScalar(2);
  map->insert(key.get(), value.get());
  Owned first(map->getDataByKey(key.get())), second(map->getDataByKey(key.get()));
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(first.get(), value.get());
  EXPECT_EQ(vqGetScalar(first.get()), 2);
  EXPECT_EQ(vqGetScalar(second.get()), 2);
  EXPECT_EQ(map->getCount(), 1);
}

// After clear, position 0 is out of bounds and the removed keys are gone. A new insert starts
// again at position 0, and the type names are kept. Clearing an already empty map twice raises
// nothing.
TEST_F(TypedMapTest, ClearEmptiesTheMapAndKeepsItsTypes) {
  MapPtr map = makeMap<std::int32_t, std::string>();
  Owned value = charRow(u"v");
  for (double k : {5.0, 6.0, 7.0}) {
    Owned key = doubleScalar(k);
    map->insert(key.get(), value.get());
  }
  map->clear();
  EXPECT_EQ(map->getCount(), 0);
  expectHostError([&] { Owned(map->getDataByIndex(0)); }, "INDEX_OUT_OF_BOUNDS");
  Owned seven = doubleScalar(7);
  EXPECT_FALSE(map->isKey(seven.get()));
  map->insert(seven.get(), value.get());
  EXPECT_EQ(map->getIndexByKey(seven.get()), 0);
  EXPECT_STREQ(map->getKeyType(), "int32");
  EXPECT_STREQ(map->getValueType(), "char");
  map->clear();
  map->clear();
  EXPECT_EQ(map->getCount(), 0);
}

// Any names passed in are reported as given, and they are not checked against the template types.
// An entry inserted into one map does not appear in another map of the same types.
TEST_F(TypedMapTest, MapsReportTheNamesTheyWereGivenAndShareNothing) {
  MapPtr a(new VqWrapperDataMap<double, double>("some key name", "some value name"));
  MapPtr b = makeMap<double, double>();
  EXPECT_STREQ(a->getKeyType(), "some key name");
  EXPECT_STREQ(a->getValueType(), "some value name");
  EXPECT_STREQ(b->getKeyType(), "double");
  Owned key = doubleScalar(1);
  a->insert(key.get(), key.get());
  EXPECT_EQ(a->getCount(), 1);
  EXPECT_EQ(b->getCount(), 0);
  EXPECT_FALSE(b->isKey(key.get()));
}

}  // namespace
