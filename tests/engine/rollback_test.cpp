// The undo guards: each write is taken back when its flag is still unset as
// the guard goes, and kept when it is set; a guard only takes a named key.
#include "engine/rollback.h"

#include <gtest/gtest.h>

#include <boost/unordered_map.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using zeb::InsertionIfAbsent;
using zeb::ListAppend;
using zeb::MapAssignment;
using zeb::VectorAppend;

// Names is the map for the single-key guards; Groups maps a text key to an id list for ListAppend.
typedef boost::unordered_map<int32_t, std::string> Names;
typedef boost::unordered_map<std::string, std::vector<int32_t> > Groups;

// A guard keeps a reference to its key, so a temporary key (an rvalue, or a
// value converted to the key type on the way in) must not compile.
static_assert(std::is_constructible<MapAssignment<Names>, const bool&, Names&, int32_t&,
                                    const std::string&>::value,
              "a named key is taken");
// A plain int32_t argument is a prvalue, and a guard that keeps a reference would dangle on it, so
// the constructor must not accept it.
static_assert(!std::is_constructible<MapAssignment<Names>, const bool&, Names&, int32_t,
                                     const std::string&>::value,
              "a temporary key is refused");
static_assert(!std::is_constructible<MapAssignment<Names>, const bool&, Names&, const int32_t&&,
                                     const std::string&>::value,
              "a const temporary key is refused");
// An int16_t lvalue could bind only by converting into a temporary int32_t, so this is refused
// just like a prvalue.
static_assert(!std::is_constructible<MapAssignment<Names>, const bool&, Names&, int16_t&,
                                     const std::string&>::value,
              "a key converted to the key type is refused");
static_assert(std::is_constructible<InsertionIfAbsent<Names>, const bool&, Names&, const int32_t&,
                                    const std::string&>::value,
              "a named key is taken");
static_assert(!std::is_constructible<InsertionIfAbsent<Names>, const bool&, Names&, int32_t,
                                     const std::string&>::value,
              "a temporary key is refused");
static_assert(!std::is_constructible<InsertionIfAbsent<Names>, const bool&, Names&,
                                     const int32_t&&, const std::string&>::value,
              "a const temporary key is refused");
static_assert(std::is_constructible<ListAppend<Groups>, const bool&, Groups&, const std::string&,
                                    const int32_t&, std::vector<std::string>*>::value,
              "a named key is taken");
// The two-argument form leaves out the name-list pointer and takes the appended value by value, so
// only the key has to be named.
static_assert(std::is_constructible<ListAppend<Groups>, const bool&, Groups&, std::string&,
                                    int32_t>::value,
              "a named key is taken without a name list");
static_assert(!std::is_constructible<ListAppend<Groups>, const bool&, Groups&, std::string,
                                     const int32_t&, std::vector<std::string>*>::value,
              "a temporary key is refused");
static_assert(!std::is_constructible<ListAppend<Groups>, const bool&, Groups&, const std::string&&,
                                     const int32_t&>::value,
              "a const temporary key is refused");
// A const char* would be turned into a temporary std::string key, so it is refused.
static_assert(!std::is_constructible<ListAppend<Groups>, const bool&, Groups&, const char*,
                                     const int32_t&>::value,
              "a key converted to the key type is refused");

// Each case runs twice, once with the flag left false (the guards undo on destruction) and once
// with it set true (the writes stay).
TEST(Rollback, MapAssignmentRestoresThePreviousValueOrErasesANewKey) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "taken back");
    Names names;
    names[1] = "one";
    const int32_t existing = 1;
    const int32_t added = 2;
    {
      bool committed = false;
      // Key 1 exists and key 2 does not, so taking back must restore "one" for 1 and erase 2
      // entirely rather than leave it holding an empty value.
      const MapAssignment<Names> replace(committed, names, existing, "uno");
      const MapAssignment<Names> insert(committed, names, added, "two");
      EXPECT_EQ("uno", names[1]);
      EXPECT_EQ("two", names[2]);
      // The guards keep a reference to the flag and read it only when they are destroyed, so
      // setting it after the writes decides the outcome.
      committed = commit;
    }
    if (commit) {
      EXPECT_EQ((Names{{1, "uno"}, {2, "two"}}), names);
    } else {
      EXPECT_EQ((Names{{1, "one"}}), names);
    }
  }
}

TEST(Rollback, InsertionIfAbsentLeavesAPresentKeyAlone) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "taken back");
    Names names;
    names[1] = "one";
    const int32_t present = 1;
    const int32_t absent = 2;
    {
      bool committed = false;
      // Key 1 is present, so this guard writes nothing and must not erase key 1 when taken back;
      // the map still holds "one", not "uno".
      const InsertionIfAbsent<Names> kept(committed, names, present, "uno");
      const InsertionIfAbsent<Names> inserted(committed, names, absent, "two");
      EXPECT_EQ((Names{{1, "one"}, {2, "two"}}), names);
      committed = commit;
    }
    if (commit) {
      EXPECT_EQ((Names{{1, "one"}, {2, "two"}}), names);
    } else {
      EXPECT_EQ((Names{{1, "one"}}), names);
    }
  }
}

TEST(Rollback, VectorAppendRemovesWhatItAppended) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "taken back");
    std::vector<int32_t> ids{5};
    {
      bool committed = false;
      // 7 is appended after the 5 already there, and taking it back must leave only {5}.
      const VectorAppend<int32_t> append(committed, ids, 7);
      EXPECT_EQ((std::vector<int32_t>{5, 7}), ids);
      committed = commit;
    }
    EXPECT_EQ(commit ? (std::vector<int32_t>{5, 7}) : (std::vector<int32_t>{5}), ids);
  }
}

TEST(Rollback, ListAppendTakesBackTheValueAndANewKeyWithItsName) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "taken back");
    Groups groups;
    groups["a"] = {1};
    std::vector<std::string> names{"a"};
    const std::string existing = "a";
    const std::string created = "b";
    {
      bool committed = false;
      // Appending to the existing "a" only adds 2. Appending to "b" creates the key and also
      // pushes "b" onto names, so taking it back must drop 3, remove "b" from groups and remove
      // "b" from names.
      const ListAppend<Groups> toExisting(committed, groups, existing, 2, &names);
      const ListAppend<Groups> toNew(committed, groups, created, 3, &names);
      EXPECT_EQ((Groups{{"a", {1, 2}}, {"b", {3}}}), groups);
      EXPECT_EQ((std::vector<std::string>{"a", "b"}), names);
      committed = commit;
    }
    if (commit) {
      EXPECT_EQ((Groups{{"a", {1, 2}}, {"b", {3}}}), groups);
      EXPECT_EQ((std::vector<std::string>{"a", "b"}), names);
    } else {
      EXPECT_EQ((Groups{{"a", {1}}}), groups);
      EXPECT_EQ((std::vector<std::string>{"a"}), names);
    }
  }
}

// As an operation uses them: a failure after some guards are built takes
// every write back, the later ones first (both guards touch the same key).
TEST(Rollback, AFailurePartWayTakesEveryWriteBack) {
  // Trace: first saves "one" and writes "first"; second saves "first" and writes "second".
  // Destruction runs in reverse, so second restores "first" and then first restores "one".
  Names names;
  names[1] = "one";
  std::vector<int32_t> ids{1};
  const int32_t id = 1;
  bool committed = false;
  try {
    const MapAssignment<Names> first(committed, names, id, "first");
    const MapAssignment<Names> second(committed, names, id, "second");
    const VectorAppend<int32_t> append(committed, ids, id);
    // The throw unwinds the scope with the flag still false, so every guard's destructor takes its
    // write back.
    throw std::runtime_error("out of memory");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(committed);
  EXPECT_EQ((Names{{1, "one"}}), names);
  EXPECT_EQ((std::vector<int32_t>{1}), ids);
}

}  // namespace
