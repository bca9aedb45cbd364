// The twelve methods of a Corvane.zeb.Map object other than its
// constructor, called as host code calls them.
#include <limits>

#include "map_fixture.h"

// Keys inserted as 30, 10, 20 take positions 1, 2 and 3; inserting 10 again replaces its value 100
// with 111, so the count stays 3 and 10 is still at position 2.
TEST_F(MapSession, EntriesAreInsertedReadCountedAndClearedInInsertionOrder) {
  vqArray* map = newMap(dbl(0), dbl(0));
  session.call(map, "insert", {dbl(30), dbl(300)});
  session.call(map, "insert", {dbl(10), dbl(100)});
  session.call(map, "insert", {dbl(20), dbl(200)});
  session.call(map, "insert", {dbl(10), dbl(111)});  // overwrite keeps the position

  EXPECT_EQ(count(map), 3);
  EXPECT_EQ(numberOutput(session.call(map, "getDataByKey", {dbl(10)})), 111);
  // Position 2 belongs to key 10, so the overwritten value 111 is read by position as well as by
  // key.
  EXPECT_EQ(numberOutput(session.call(map, "getDataByIndex", {int32_t{2}})), 111);
  EXPECT_EQ(numberOutput(session.call(map, "getKeyByIndex", {int32_t{1}})), 30);
  EXPECT_EQ(numberOutput(session.call(map, "getKeyByIndex", {int32_t{3}})), 20);
  // Positions start at 1: the first key inserted, 30, answers 1 and the last new key, 20, answers
  // 3.
  EXPECT_EQ(session.call(map, "getIndexByKey", {dbl(30)}).int32(0), 1);
  EXPECT_EQ(session.call(map, "getIndexByKey", {dbl(20)}).int32(0), 3);
  EXPECT_TRUE(session.call(map, "isKey", {dbl(20)}).logical(0));
  EXPECT_FALSE(session.call(map, "isKey", {dbl(40)}).logical(0));

  // Deleting 30 removes the entry at position 1, so the count falls from 3 to 2 and the key is
  // gone.
  session.call(map, "deleteDataByKey", {dbl(30)});
  EXPECT_EQ(count(map), 2);
  EXPECT_FALSE(session.call(map, "isKey", {dbl(30)}).logical(0));

  // After "Clear" the map still takes entries, and numbering starts again at 1 for the first new
  // key.
  session.call(map, "Clear");
  EXPECT_EQ(count(map), 0);
  session.call(map, "insert", {dbl(5), dbl(50)});
  EXPECT_EQ(session.call(map, "getIndexByKey", {dbl(5)}).int32(0), 1);
}

// With a, b, c, d at positions 1 to 4, each deletion moves the later entries down by one. Deleting
// position 1 moves b to 1. Deleting c, then at 2, moves d from 3 to 2. Deleting position 2 then
// removes d and leaves only b.
TEST_F(MapSession, PositionsMoveDownAfterDeletions) {
  vqArray* map = newMap(text("k"), dbl(0));
  for (const char* key : {"a", "b", "c", "d"}) session.call(map, "insert", {text(key), dbl(1)});

  session.call(map, "deleteDataByIndex", {int32_t{1}});  // a
  EXPECT_EQ(session.call(map, "getIndexByKey", {text("b")}).int32(0), 1);
  EXPECT_EQ(textOutput(session.call(map, "getKeyByIndex", {int32_t{1}})), "b");

  session.call(map, "deleteDataByKey", {text("c")});
  EXPECT_EQ(session.call(map, "getIndexByKey", {text("d")}).int32(0), 2);
  EXPECT_EQ(textOutput(session.call(map, "getKeyByIndex", {int32_t{2}})), "d");

  session.call(map, "deleteDataByIndex", {int32_t{2}});  // d, the last
  EXPECT_EQ(count(map), 1);
  EXPECT_EQ(textOutput(session.call(map, "getKeyByIndex", {int32_t{1}})), "b");
}

// With two entries, 0, negative positions, 3 (one past the count) and both int32 extremes are
// refused by each of the three methods that take a position.
TEST_F(MapSession, PositionsOutsideOneToCountAreOutOfBounds) {
  vqArray* map = newMap(dbl(0), dbl(0));
  session.call(map, "insert", {dbl(1), dbl(10)});
  session.call(map, "insert", {dbl(2), dbl(20)});
  const int32_t positions[] = {0, -1, 3, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max()};
  for (const char* method : {"getDataByIndex", "getKeyByIndex", "deleteDataByIndex"}) {
    for (int32_t position : positions) {
      SCOPED_TRACE(std::string(method) + " " + std::to_string(position));
      // The error carries the name of the method that was called.
      cvsvHostException e = hostError([&] { session.call(map, method, {position}); });
      EXPECT_EQ(e.identifier(), "ZEB:zeb:INDEX_OUT_OF_BOUNDS");
      EXPECT_EQ(e.functionName(), method);
    }
  }
  // None of the refused deleteDataByIndex calls removed an entry.
  EXPECT_EQ(count(map), 2);
}

// Every error that a map operation raises reaches the host unchanged, tagged
// with the name of the method that ran, and the map stays as it was.
TEST_F(MapSession, MapErrorsPassThroughWithTheRunningMethodsName) {
  // One entry, key 1 to value 10, which every failing case below must leave as it was.
  vqArray* map = newMap(dbl(0), dbl(0));
  session.call(map, "insert", {dbl(1), dbl(10)});
  // Each case gives the method and its arguments, the identifier of the error it must raise, and
  // the label that error must carry.
  struct Case {
    const char* method;
    std::vector<hostsim::Arg> args;
    const char* identifier;
    const char* label;  // null: none
  };
  // Type mismatches come from a text key or value, a NaN key, a 1x2 row key and a cell key, and
  // all of them are labelled. The absent key 2 gives KEY_NOT_IN_MAP with no label. Positions 2
  // (with one entry), 0 and -1 give INDEX_OUT_OF_BOUNDS with no label.
  const Case cases[] = {
      {"insert", {text("x"), dbl(1)}, "ZEB:zeb:TYPE_MISMATCH", "key"},
      {"insert", {dbl(2), text("x")}, "ZEB:zeb:TYPE_MISMATCH", "value"},
      {"insert", {dbl(std::numeric_limits<double>::quiet_NaN()), dbl(1)}, "ZEB:zeb:TYPE_MISMATCH",
       "key"},
      {"getDataByKey", {dbl(2)}, "ZEB:zeb:KEY_NOT_IN_MAP", nullptr},
      {"getDataByKey", {row(2)}, "ZEB:zeb:TYPE_MISMATCH", "key"},
      {"getDataByIndex", {int32_t{2}}, "ZEB:zeb:INDEX_OUT_OF_BOUNDS", nullptr},
      {"deleteDataByKey", {dbl(2)}, "ZEB:zeb:KEY_NOT_IN_MAP", nullptr},
      {"deleteDataByKey", {text("x")}, "ZEB:zeb:TYPE_MISMATCH", "key"},
      {"deleteDataByIndex", {int32_t{0}}, "ZEB:zeb:INDEX_OUT_OF_BOUNDS", nullptr},
      {"isKey", {text("x")}, "ZEB:zeb:TYPE_MISMATCH", "key"},
      {"getKeyByIndex", {int32_t{-1}}, "ZEB:zeb:INDEX_OUT_OF_BOUNDS", nullptr},
      {"getIndexByKey", {dbl(2)}, "ZEB:zeb:KEY_NOT_IN_MAP", nullptr},
      {"getIndexByKey", {own(vqCreateCellMatrix_730(1, 1))}, "ZEB:zeb:TYPE_MISMATCH", "key"},
  };
  // After every refused call the count is still 1 and key 1 still reads 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.identifier);
    cvsvHostException e = hostError([&] { session.call(map, c.method, c.args); });
    EXPECT_EQ(e.identifier(), c.identifier);
    EXPECT_EQ(e.hasLabel(), c.label != nullptr);
    if (c.label != nullptr) {
      EXPECT_EQ(e.label(), c.label);
    }
    // ASSERT ends the whole test at the first error without a function name, before functionName()
    // is read.
    ASSERT_TRUE(e.hasFunctionName());
    EXPECT_EQ(e.functionName(), c.method);
    EXPECT_EQ(count(map), 1);
    EXPECT_EQ(numberOutput(session.call(map, "getDataByKey", {dbl(1)})), 10);
  }
}

// On an empty map, position 1 is above the count 0, so deletion by position fails as out of
// bounds, while deletion by key fails as an absent key.
TEST_F(MapSession, EmptyMapRefusesDeletionsAsAbsentKeyAndOutOfBounds) {
  vqArray* map = newMap(dbl(0), dbl(0));
  EXPECT_EQ(hostError([&] { session.call(map, "deleteDataByKey", {dbl(1)}); }).identifier(),
            "ZEB:zeb:KEY_NOT_IN_MAP");
  EXPECT_EQ(hostError([&] { session.call(map, "deleteDataByIndex", {int32_t{1}}); }).identifier(),
            "ZEB:zeb:INDEX_OUT_OF_BOUNDS");
}

// The output-count rules: methods without output leave the count alone;
// "at least one" turns 0 into 1 and always answers; "exactly one" turns 0
// into 1 and, for any other count but 1, returns without asking the map.
// The host session never asks for more outputs than a method declares, so
// larger counts are handed to the method object's invoke directly, inside a
// host call as the host makes it.
TEST_F(MapSession, RequestedOutputCountsFollowEachMethodsRule) {
  // The key and value arrays are made once and shared by all cases; the map starts with key 1 to
  // value 10.
  vqArray* map = newMap(dbl(0), dbl(0));
  session.call(map, "insert", {dbl(1), dbl(10)});
  vqArray* present = dbl(1);
  vqArray* absent = dbl(99);
  vqArray* newKey = dbl(2);
  vqArray* newValue = dbl(20);
  // requested is the output count the caller asks for, countAfter is the count the method must
  // leave, and written says whether the first output cell was filled.
  struct Case {
    const char* method;
    std::vector<hostsim::Arg> args;  // after the object
    int32_t requested;
    int32_t countAfter;
    bool written;
  };
  // The cases run in order and share one map. The insert of key 2 must come before the
  // deleteDataByKey of key 2, or that deletion would raise KEY_NOT_IN_MAP. The deleteDataByIndex
  // of position 1 removes key 1, and "Clear" comes last. For example, getDataByKey asked for 2
  // outputs keeps 2 and writes nothing, even for the absent key 99.
  const Case cases[] = {
      {"getDataByKey", {present}, 0, 1, true},
      {"getDataByKey", {present}, 1, 1, true},
      {"getDataByKey", {absent}, 2, 2, false},  // the map is not consulted
      {"getDataByIndex", {int32_t{1}}, 0, 1, true},
      {"getDataByIndex", {int32_t{7}}, 2, 2, false},
      {"getCount", {}, 0, 1, true},
      {"getCount", {}, 2, 2, true},
      {"isKey", {present}, 0, 1, true},
      {"isKey", {present}, 3, 3, true},
      {"getKeyByIndex", {int32_t{1}}, 0, 1, true},
      {"getKeyByIndex", {int32_t{1}}, 2, 2, true},
      {"getIndexByKey", {present}, 0, 1, true},
      {"getIndexByKey", {present}, 2, 2, true},
      {"getKeyType", {}, 0, 1, true},
      {"getKeyType", {}, 2, 2, true},
      {"getValueType", {}, 0, 1, true},
      {"getValueType", {}, 5, 5, true},
      {"insert", {newKey, newValue}, 0, 0, false},
      {"insert", {newKey, newValue}, 3, 3, false},
      {"deleteDataByKey", {newKey}, 2, 2, false},
      {"deleteDataByIndex", {int32_t{1}}, 0, 0, false},
      {"Clear", {}, 4, 4, false},
  };
  // Each method record lists the declared outputs, and their number decides which of the two paths
  // a case takes.
  const hostsim::ClassRecord& cls = session.cls(kMapClass);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " asked for " + std::to_string(c.requested));
    const hostsim::MethodRecord& m = *cls.method(c.method);
    // Counts up to the declared number go through the session as an ordinary host call.
    // getDataByKey declares one output, so requests of 0 and 1 go this way, while 2 is invoked
    // directly.
    if (static_cast<std::size_t>(c.requested) <= m.outputs.size()) {
      std::vector<hostsim::Arg> inputs = {map};
      inputs.insert(inputs.end(), c.args.begin(), c.args.end());
      hostsim::Result r = session.callRaw(kMapClass, c.method, inputs, c.requested);
      EXPECT_EQ(r.outputCount, c.countAfter);
      // written(0) needs a first cell, so the check is skipped when the result holds none.
      if (!r.cells.empty()) {
        EXPECT_EQ(r.written(0), c.written);
      }
      r.release();
      continue;
    }
    // Slot 0 holds the object. Each argument slot gets either int32Value or array, by the
    // argument's kind.
    std::vector<ArgumentSlot> inputs(1 + c.args.size());
    inputs[0].array = map;
    for (std::size_t k = 0; k < c.args.size(); ++k) {
      // Only int32Value is written over this pattern, so its upper bits stay set, and a method
      // reading more of the slot than the int32 would see a different number.
      inputs[k + 1].raw = 0x5A5A5A5A00000000ULL;  // junk above an int32
      if (c.args[k].kind == hostsim::Arg::Int32) {
        inputs[k + 1].int32Value = c.args[k].i;
      } else {
        inputs[k + 1].array = c.args[k].array;
      }
    }
    // Every output cell starts as kUnwritten, so the checks after the call can tell which cells
    // the method wrote.
    std::vector<ArgumentSlot> outputs(static_cast<std::size_t>(c.requested));
    for (ArgumentSlot& cell : outputs) cell.raw = hostsim::kUnwritten;
    // The method receives this count by address and may change it; for example, "at least one"
    // turns 0 into 1.
    int32_t outputCount = c.requested;
    {
      hostsim::HostCallScope call(c.method);  // an array output dies with the call
      m.info->invoke(nullptr, &outputCount, outputs.data(), static_cast<int32_t>(inputs.size()),
                     inputs.data());
    }
    EXPECT_EQ(outputCount, c.countAfter);
    // At most the first cell may be written; every cell past it must still hold kUnwritten.
    EXPECT_EQ(outputs[0].raw != hostsim::kUnwritten, c.written);
    for (std::size_t i = 1; i < outputs.size(); ++i) EXPECT_EQ(outputs[i].raw, hostsim::kUnwritten);
  }
  // "Clear" was reached only through the direct invoke with 4 outputs requested, so the empty map
  // shows that this path still runs the method.
  EXPECT_EQ(count(map), 0);  // "Clear" ran
}

// The key specimen is an int16 scalar, yet the key type comes back as the text "double"; a text
// value specimen gives the value type "any".
TEST_F(MapSession, TypeNamesComeBackAsText) {
  vqArray* map = newMap(scalar(vqINT16_CLASS, 1), text("several"));
  hostsim::Result keyType = session.call(map, "getKeyType");
  // The class is checked first, so a non-char output fails here rather than being read as text.
  EXPECT_EQ(vqGetClassID(keyType.array(0)), vqCHAR_CLASS);
  EXPECT_EQ(vqArrayToStdString(keyType.array(0)), "double");
  keyType.release();
  EXPECT_EQ(textOutput(session.call(map, "getValueType")), "any");
}

// Host arrays stored in an "any" map are released exactly once, whichever
// way they leave it: overwrite, deletion by key or position, "Clear", a
// second "Map" and the object's destruction.
TEST_F(MapSession, StoredArraysAreReleasedExactlyOnce) {
  // A 1x2 row as value specimen makes an "any" map. Keys 1 to 6 get a row, a text, a handle
  // object, an empty struct, a 2x1 cell and a double.
  vqArray* map = newMap(dbl(0), row(2));
  vqArray* keys[6];
  for (int i = 0; i < 6; ++i) keys[i] = dbl(i + 1);
  vqArray* values[] = {row(3), text("text"), own(vqCreateHandleObject("handle")),
                       own(vqCreateStructMatrix_730(1, 1, 0, nullptr)), own(vqCreateCellMatrix_730(2, 1)),
                       dbl(6)};
  // All inputs already exist when args is taken, so each later difference counts only arrays the
  // map itself keeps.
  const long args = hostsim::liveArrays();
  auto fill = [&] {
    for (int i = 0; i < 6; ++i) session.call(map, "insert", {keys[i], values[i]});
  };

  // Each of the six entries keeps one array of its own.
  fill();
  EXPECT_EQ(hostsim::liveArrays(), args + 6);
  // The replaced array is released and the new one is kept, so the total stays at six.
  session.call(map, "insert", {keys[0], values[5]});  // overwrite
  EXPECT_EQ(hostsim::liveArrays(), args + 6);
  session.call(map, "deleteDataByKey", {keys[1]});
  // Key 2 goes by key, and key 1, still at position 1, goes by position, leaving 6 - 2 = 4.
  session.call(map, "deleteDataByIndex", {int32_t{1}});
  EXPECT_EQ(hostsim::liveArrays(), args + 4);
  // The returned value is one more live array until the result is released.
  hostsim::Result copy = session.call(map, "getDataByKey", {keys[2]});
  EXPECT_EQ(hostsim::liveArrays(), args + 5);
  copy.release();
  // "Clear" releases the remaining four, bringing the count back to args.
  session.call(map, "Clear");
  EXPECT_EQ(hostsim::liveArrays(), args);

  fill();
  // A second "Map" on the existing object (the last argument) with new specimens releases the six
  // stored arrays. The two new specimens are owned by the fixture.
  session.callRaw(kMapClass, "Map", {dbl(1), row(2)}, -1, map);
  EXPECT_EQ(hostsim::liveArrays(), args + 2) << "the two specimens only";

  // Six stored arrays plus the two specimens from the second "Map" give args + 8.
  fill();
  EXPECT_EQ(hostsim::liveArrays(), args + 8);
  // The -1 is the object's own array, which args counted because newMap ran before args was taken.
  destroyMap(map);
  EXPECT_EQ(hostsim::liveArrays(), args - 1 + 2) << "the object's array gone, the two specimens left";
  EXPECT_EQ(hostsim::internalConversions(), hostsim::externalConversions());
}

// When the host cannot make an array the map would hand back or keep, the
// call raises the out-of-memory error rather than handing the host a null,
// leaves the map as it was and leaves no array behind.
TEST_F(MapSession, AnArrayTheHostCannotMakeRaisesOutOfMemoryAndChangesNothing) {
  // Three maps, each with one entry: double to double, text to text, and double to any array.
  vqArray* numbers = newMap(dbl(0), dbl(0));
  vqArray* texts = newMap(text("k"), text("v"));
  vqArray* arrays = newMap(dbl(0), row(2));
  session.call(numbers, "insert", {dbl(1), dbl(10)});
  session.call(texts, "insert", {text("one"), text("a value long enough to allocate")});
  session.call(arrays, "insert", {dbl(1), row(3)});
  const struct {
    vqArray* map;
    const char* method;
    std::vector<hostsim::Arg> args;
  } calls[] = {
      {numbers, "getDataByKey", {dbl(1)}},
      {numbers, "getDataByIndex", {int32_t{1}}},
      {numbers, "getKeyByIndex", {int32_t{1}}},
      {numbers, "getKeyType", {}},
      {numbers, "getValueType", {}},
      {texts, "getDataByKey", {text("one")}},
      {texts, "getKeyByIndex", {int32_t{1}}},
      {arrays, "getDataByIndex", {int32_t{1}}},
      {arrays, "insert", {dbl(2), row(4)}},  // a new entry
      {arrays, "insert", {dbl(1), row(5)}},  // a replaced value
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.method);
    const int32_t entries = count(c.map);
    const long arraysBefore = hostsim::liveArrays();
    // Only the first host allocation from here on fails. Failure is switched off before the
    // checks, which allocate themselves.
    hostsim::failAllocation(1);
    EXPECT_THROW(session.call(c.map, c.method, c.args), vkesh::KeshOutOfMemoryException);
    hostsim::failAllocation(0);
    // A refused insert neither adds the new key 2 nor replaces the value of key 1.
    EXPECT_EQ(hostsim::liveArrays(), arraysBefore);
    EXPECT_EQ(count(c.map), entries);
  }
  EXPECT_EQ(numberOutput(session.call(numbers, "getDataByKey", {dbl(1)})), 10);
  EXPECT_EQ(textOutput(session.call(texts, "getDataByKey", {text("one")})),
            "a value long enough to allocate");
  // Key 1 still holds its 3-element row, although an insert tried to replace it with row(5).
  hostsim::Result kept = session.call(arrays, "getDataByKey", {dbl(1)});
  EXPECT_EQ(vqGetNumberOfElements(kept.array(0)), 3u);
  kept.release();
}
