// Creating Corvane.zeb.Map objects: the constructor method "Map", the key
// and value types its specimens choose, its errors, replacing a map, and the
// host objects that are not maps.

#include "map_fixture.h"

namespace {

// Reads the map's key type as text. It releases the Result before returning so that the output
// array does not outlive the helper.
std::string keyTypeOf(hostsim::Session& s, vqArray* map) {
  hostsim::Result r = s.call(map, "getKeyType");
  std::string t = vqArrayToStdString(r.array(0));
  r.release();
  return t;
}

std::string valueTypeOf(hostsim::Session& s, vqArray* map) {
  hostsim::Result r = s.call(map, "getValueType");
  std::string t = vqArrayToStdString(r.array(0));
  r.release();
  return t;
}

}  // namespace

// Each case creates a map from a key specimen and a value specimen, then checks the chosen types
// and that the map starts empty. Keys of int8, uint8, int16, uint16, logical and complex double
// become "double", while int32 and wider integers keep their class. Values keep their class except
// text longer than one character, vectors, cells, structs and objects, which all give "any".
TEST_F(MapSession, SpecimenClassesChooseKeyAndValueTypes) {
  struct Case {
    const char* what;
    vqArray* keySpecimen;
    vqArray* valueSpecimen;
    const char* keyType;
    const char* valueType;
  };
  const Case cases[] = {
      {"double, double", dbl(1), dbl(2), "double", "double"},
      {"logical key", logical(true), dbl(0), "double", "double"},
      {"single character key", text("k"), dbl(0), "char", "double"},
      {"single", scalar(vqSINGLE_CLASS, 1), scalar(vqSINGLE_CLASS, 1), "single", "single"},
      {"int8", scalar(vqINT8_CLASS, 1), scalar(vqINT8_CLASS, 1), "double", "int8"},
      {"uint8", scalar(vqUINT8_CLASS, 1), scalar(vqUINT8_CLASS, 1), "double", "uint8"},
      {"int16", scalar(vqINT16_CLASS, 1), scalar(vqINT16_CLASS, 1), "double", "int16"},
      {"uint16", scalar(vqUINT16_CLASS, 1), scalar(vqUINT16_CLASS, 1), "double", "uint16"},
      {"int32", scalar(vqINT32_CLASS, 1), scalar(vqINT32_CLASS, 1), "int32", "int32"},
      {"uint32", scalar(vqUINT32_CLASS, 1), scalar(vqUINT32_CLASS, 1), "uint32", "uint32"},
      {"int64", scalar(vqINT64_CLASS, 1), scalar(vqINT64_CLASS, 1), "int64", "int64"},
      {"uint64", scalar(vqUINT64_CLASS, 1), scalar(vqUINT64_CLASS, 1), "uint64", "uint64"},
      {"logical value", dbl(1), logical(false), "double", "logical"},
      {"single character value", dbl(1), text("v"), "double", "char"},
      {"longer text value", dbl(1), text("value"), "double", "any"},
      {"numeric vector value", dbl(1), row(3), "double", "any"},
      {"cell value", dbl(1), own(vqCreateCellMatrix_730(1, 1)), "double", "any"},
      {"struct value", dbl(1), own(vqCreateStructMatrix_730(1, 1, 0, nullptr)), "double", "any"},
      {"handle object value", dbl(1), own(vqCreateHandleObject("handle")), "double", "any"},
      {"timeseries value", dbl(1), own(vqCreateObject("timeseries")), "double", "any"},
      {"complex double key", own(vqCreateNumericMatrix_730(1, 1, vqDOUBLE_CLASS, vqCOMPLEX)),
       dbl(0), "double", "double"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's description, since all cases share the same expectations.
    SCOPED_TRACE(c.what);
    vqArray* map = newMap(c.keySpecimen, c.valueSpecimen);
    EXPECT_EQ(keyTypeOf(session, map), c.keyType);
    EXPECT_EQ(valueTypeOf(session, map), c.valueType);
    EXPECT_EQ(count(map), 0);
  }
}

// The cases fix the order of the checks: empty key, then key that is an array, then empty value,
// then unsupported key. So an empty key with an empty value reports EMPTY_KEY, a vector key with
// an empty value reports ARRAY_KEYS_NOT_ALLOWED, and a cell key with an empty value reports
// KEY_NEEDS_VALUE.
TEST_F(MapSession, RefusedSpecimensRaiseInTheOrderKeyThenValue) {
  struct Case {
    const char* what;
    vqArray* keySpecimen;
    vqArray* valueSpecimen;
    const char* identifier;
  };
  const Case cases[] = {
      {"empty key and empty value", empty(vqDOUBLE_CLASS), empty(vqDOUBLE_CLASS), "ZEB:zeb:EMPTY_KEY"},
      {"empty text key", emptyText(), dbl(1), "ZEB:zeb:EMPTY_KEY"},
      {"text of two characters", text("ab"), dbl(1), "ZEB:zeb:ARRAY_KEYS_NOT_ALLOWED"},
      {"vector key, empty value", row(3), empty(vqDOUBLE_CLASS), "ZEB:zeb:ARRAY_KEYS_NOT_ALLOWED"},
      {"empty value", dbl(1), empty(vqDOUBLE_CLASS), "ZEB:zeb:KEY_NEEDS_VALUE"},
      {"empty value, unsupported key", own(vqCreateCellMatrix_730(1, 1)), emptyText(),
       "ZEB:zeb:KEY_NEEDS_VALUE"},
      {"cell key", own(vqCreateCellMatrix_730(1, 1)), dbl(1), "ZEB:zeb:UNSUPPORTED_KEY"},
      {"struct key", own(vqCreateStructMatrix_730(1, 1, 0, nullptr)), dbl(1),
       "ZEB:zeb:UNSUPPORTED_KEY"},
      {"handle object key", own(vqCreateHandleObject("handle")), dbl(1), "ZEB:zeb:UNSUPPORTED_KEY"},
      {"timeseries key", own(vqCreateObject("timeseries")), dbl(1), "ZEB:zeb:UNSUPPORTED_KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every refusal is raised from the "Map" method and carries no label.
    cvsvHostException e = hostError([&] { newMap(c.keySpecimen, c.valueSpecimen); });
    EXPECT_EQ(e.identifier(), c.identifier);
    EXPECT_FALSE(e.hasLabel());
    EXPECT_TRUE(e.hasFunctionName());
    EXPECT_EQ(e.functionName(), "Map");
  }
}

TEST_F(MapSession, RefusedSecondMapKeepsTheOldMapAndItsEntries) {
  // A row-vector value specimen makes the value type "any", which the checks below expect to
  // survive each refusal.
  vqArray* map = newMap(dbl(0), row(2));
  vqArray* two = dbl(2);
  session.call(map, "insert", {dbl(1), row(4)});
  session.call(map, "insert", {two, text("two")});

  struct Case {
    const char* what;
    vqArray* keySpecimen;
    vqArray* valueSpecimen;
  };
  const Case cases[] = {
      {"empty key", empty(vqINT32_CLASS), dbl(1)},
      {"vector key", row(2), dbl(1)},
      {"empty value", dbl(1), empty(vqDOUBLE_CLASS)},
      {"unsupported key", own(vqCreateCellMatrix_730(1, 1)), dbl(1)},
  };
  // Taken after the two inserts. If a refused call released the stored arrays, this count would
  // drop.
  const long arrays = hostsim::liveArrays();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Calls "Map" on the existing object, which replaces its map when the specimens are accepted.
    hostError([&] { session.callRaw(kMapClass, "Map", {c.keySpecimen, c.valueSpecimen}, -1, map); });
    EXPECT_EQ(hostsim::liveArrays(), arrays) << "the stored arrays were released";
    EXPECT_EQ(count(map), 2);
    EXPECT_EQ(keyTypeOf(session, map), "double");
    EXPECT_EQ(valueTypeOf(session, map), "any");
    // Key 2 still finds its value, so the refused call did not touch the entries.
    EXPECT_EQ(textOutput(session.call(map, "getDataByKey", {two})), "two");
  }
}

TEST_F(MapSession, SecondMapReplacesTheMapAndReleasesItsArrays) {
  vqArray* map = newMap(dbl(0), row(2));
  vqArray* key1 = dbl(1);
  vqArray* key2 = dbl(2);
  vqArray* value1 = row(4);
  vqArray* value2 = own(vqCreateHandleObject("handle"));
  vqArray* charKey = text("a");
  vqArray* intValue = scalar(vqINT32_CLASS, 5);
  const long before = hostsim::liveArrays();
  session.call(map, "insert", {key1, value1});
  session.call(map, "insert", {key2, value2});
  // Each insert leaves one more live array in the host, two in total.
  EXPECT_EQ(hostsim::liveArrays(), before + 2);

  session.callRaw(kMapClass, "Map", {charKey, intValue}, -1, map);
  // The replacement map released both stored arrays, so the live count is back to its value before
  // the inserts.
  EXPECT_EQ(hostsim::liveArrays(), before);
  EXPECT_EQ(count(map), 0);
  EXPECT_EQ(keyTypeOf(session, map), "char");
  EXPECT_EQ(valueTypeOf(session, map), "int32");
  // After the replacement, the module's two conversion counters must agree.
  EXPECT_EQ(hostsim::internalConversions(), hostsim::externalConversions());
}

TEST_F(MapSession, ObjectThatIsNotALiveMapRaisesInvalidObject) {
  vqArray* deletedMap = newMap(dbl(0), dbl(0));
  // Deletes the map behind the object, leaving an array that no longer refers to a live map.
  omGetArrayElement(deletedMap, 0)->deleteObject(nullptr);
  // The repository's process-wide engine outlives its object; the module stays
  // loaded after the session so that it remains reachable, as in a host that
  // keeps the module.
  ASSERT_TRUE(hostsim::isLibraryLoaded(ZEB_MODULE_PATH));
  // An object from another class of the module, which the map methods must also refuse.
  vqArray* repository = session.construct("Corvane.zeb.SignalRepository");
  struct Case {
    const char* what;
    vqArray* object;
  };
  const Case cases[] = {
      {"double array", dbl(3)},
      {"empty double array", empty(vqDOUBLE_CLASS)},
      {"handle object", own(vqCreateHandleObject("handle"))},
      {"deleted map", deletedMap},
      {"repository object", repository},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These three methods take only the object, so each is called with nothing else.
    for (const char* method : {"getCount", "Clear", "getKeyType"}) {
      cvsvHostException e = hostError([&] { session.callRaw(kMapClass, method, {c.object}); });
      EXPECT_EQ(e.identifier(), "ZEB:zeb:INVALID_OBJ") << method;
      EXPECT_EQ(e.functionName(), method);
    }
    cvsvHostException e = hostError([&] { session.callRaw(kMapClass, "insert", {c.object, dbl(1), dbl(2)}); });
    EXPECT_EQ(e.identifier(), "ZEB:zeb:INVALID_OBJ");
    e = hostError([&] { session.callRaw(kMapClass, "getDataByIndex", {c.object, int32_t{1}}); });
    EXPECT_EQ(e.identifier(), "ZEB:zeb:INVALID_OBJ");
    // Re-running "Map" on something that is not a live map is refused as well, rather than
    // creating a map there.
    e = hostError([&] { session.callRaw(kMapClass, "Map", {dbl(1), dbl(1)}, -1, c.object); });
    EXPECT_EQ(e.identifier(), "ZEB:zeb:INVALID_OBJ");
  }
  // The repository is destroyed last, after every case has used it.
  session.destroyObject(repository);
}

// Whichever host allocation fails while a map object is created (the
// payload, its default map, the map the specimens choose), the host sees
// the lack of memory and nothing is left allocated.
TEST_F(MapSession, HostOutOfMemoryWhileCreatingAMapRaisesAndLeaksNothing) {
  vqArray* key = dbl(1);
  vqArray* value = row(2);
  // Host-heap blocks before any attempt; every refused attempt must bring the count back here.
  const long blocks = hostsim::liveBlocks();
  bool created = false;
  int refusals = 0;
  // Arms a failure at allocation nth, raising nth on each try until creation succeeds. The bound
  // of 100 stops the loop if it never does.
  for (long nth = 1; !created && nth < 100; ++nth) {
    SCOPED_TRACE(nth);
    hostsim::failAllocation(nth);
    try {
      newMap(key, value);
      created = true;
    } catch (const vkesh::KeshOutOfMemoryException&) {
      ++refusals;
      EXPECT_EQ(hostsim::liveBlocks(), blocks);
    }
    // Disarms the failure so that nothing outside the attempt fails.
    hostsim::failAllocation(0);
  }
  EXPECT_TRUE(created);
  // At least three attempts must have been refused: one for the payload, one for the default map
  // and one for the chosen map.
  EXPECT_GE(refusals, 3) << "payload, default map and chosen map each failed once";
}

// A new map that cannot be allocated leaves the object's map and entries.
TEST_F(MapSession, HostOutOfMemoryInSecondMapKeepsTheOldMap) {
  // The value type "any" and the two entries are what each refused replacement must leave behind.
  vqArray* map = newMap(dbl(0), row(2));
  session.call(map, "insert", {dbl(1), row(3)});
  session.call(map, "insert", {dbl(2), text("two")});
  vqArray* charKey = text("k");
  vqArray* charValue = text("v");
  bool replaced = false;
  int refusals = 0;
  for (long nth = 1; !replaced && nth < 100; ++nth) {
    SCOPED_TRACE(nth);
    hostsim::failAllocation(nth);
    try {
      session.callRaw(kMapClass, "Map", {charKey, charValue}, -1, map);
      replaced = true;
    } catch (const vkesh::KeshOutOfMemoryException&) {
      ++refusals;
      // Disarms before the checks, since the checking calls allocate too and would otherwise fail
      // themselves.
      hostsim::failAllocation(0);
      EXPECT_EQ(count(map), 2);
      EXPECT_EQ(valueTypeOf(session, map), "any");
      EXPECT_EQ(textOutput(session.call(map, "getDataByIndex", {int32_t{2}})), "two");
    }
    hostsim::failAllocation(0);
  }
  ASSERT_TRUE(replaced);
  EXPECT_GE(refusals, 1);
  // Once a replacement succeeds, the map is empty and both types come from the char specimens.
  EXPECT_EQ(count(map), 0);
  EXPECT_EQ(keyTypeOf(session, map), "char");
  EXPECT_EQ(valueTypeOf(session, map), "char");
}
