// Grouping columns: keywords, group counts and names, sorting by unsigned
// bytes, and the signals of a group.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/grouping.h"
#include "engine/signal_repository.h"
#include "engine_fixture.h"
#include "signal_testing.h"

using zeb::SignalRepository;
using zebtest::Raised;
using zebtest::raised;

namespace {

// Raised by getGroup and getSignalIdFromColumn for an index outside 1 to the count, in every
// column; its second part is empty.
const Raised kOutOfBounds{"INDEX_OUT_OF_BOUNDS", ""};
// Raised both for a column keyword that parseColumn does not know and for a column number a
// repository call does not take.
const Raised kNoColumn{"NON_EXISTENT", "Column name"};

// Every test starts with a fresh repository holding one run named "run", and each signal added by
// addNamed goes into that run.
class Grouping : public zebtest::EngineTest {
 protected:
  // Calling this again in the middle of a test, as the per-column test does, gives a fresh
  // repository and a fresh run.
  void SetUp() override {
    EngineTest::SetUp();
    SignalRepository::reset();
    repo = SignalRepository::getInstance();
    // The returned run id is what addNamed puts into every spec.
    run = repo->createEmptyRun("run", 0);
  }

  // Adds a signal whose four grouping texts are all `name`, or only the one
  // of `column` when a column is given (the others fixed).
  int32_t addNamed(const std::string& name, int column = -1) {
    zebtest::SignalSpec s;
    s.run = run;
    // With a column given, only that column's text takes name. For example, addNamed("x",
    // zeb::GMODEL) gives block "block", source "source", label "label" and model "x".
    s.blockSource = column < 0 || column == zeb::GBLOCKPATH ? name : "block";
    s.dataSource = column < 0 || column == zeb::GDATASOURCE ? name : "source";
    s.signalLabel = column < 0 || column == zeb::GSIGNALNAME ? name : "label";
    s.modelSource = column < 0 || column == zeb::GMODEL ? name : "model";
    return zebtest::add(*repo, s);
  }

  // Every group name of a column through getGroup, in the given order.
  std::vector<std::string> groups(int32_t column, int32_t order) {
    std::vector<std::string> names;
    const int32_t count = repo->getGroupCount(column);
    // getGroup counts from 1, so the loop runs from 1 up to the count inclusive.
    for (int32_t i = 1; i <= count; ++i) names.push_back(repo->getGroup(i, column, order));
    return names;
  }

  // The block-path name list in its present order, without sorting it.
  std::vector<std::string> blockPathsAsStored() {
    std::vector<std::string> names;
    // getBlkSrcByIndex counts from 0 and does not sort, so this shows the stored order that an
    // earlier getGroup left behind.
    for (int32_t i = 0; i < repo->getGroupCount(zeb::GBLOCKPATH); ++i) {
      names.push_back(repo->getBlkSrcByIndex(i));
    }
    return names;
  }

  SignalRepository* repo = nullptr;
  int32_t run = 0;
};

using GroupingKeywords = zebtest::EngineTest;

// Column keywords map to GRUNNAME 0 through GMODEL 4. A keyword must match whole, ignoring only
// ASCII case: a padded keyword, a prefix, a longer word or a digit is refused.
TEST_F(GroupingKeywords, ColumnsAndOrdersAreReadWholeRegardlessOfAsciiCase) {
  const std::vector<std::pair<const char*, int32_t> > columns = {
      {"GRUNNAME", 0},    {"gblockpath", 1}, {"GDataSource", 2}, {"gsignalNAME", 3},
      {"GMODEL", 4},      {"gmodel", 4},     {"gModel", 4}};
  for (const auto& c : columns) EXPECT_EQ(c.second, zeb::parseColumn(c.first)) << c.first;
  for (const char* bad : {"", "GMODEL ", " GMODEL", "MODEL", "GRUN", "GMODELS", "4"}) {
    EXPECT_EQ(kNoColumn, raised([&] { zeb::parseColumn(bad); })) << "'" << bad << "'";
  }
  const std::vector<std::pair<const char*, int32_t> > orders = {
      {"ASC", 0}, {"asc", 0}, {"Asc", 0}, {"DESC", 1}, {"desc", 1}, {"dEsC", 1}};
  for (const auto& o : orders) EXPECT_EQ(o.second, zeb::parseOrder(o.first)) << o.first;
  for (const char* bad : {"", "ASCENDING", "des", " ASC", "0"}) {
    EXPECT_EQ((Raised{"INVALID_ORDER", ""}), raised([&] { zeb::parseOrder(bad); })) << bad;
  }
}

TEST_F(Grouping, EmptyRepositoryHasNoGroupsInAnyColumn) {
  // Removing the fixture's only run leaves every column empty. getBlkSrcByIndex refuses with its
  // own "Index" label, not the out-of-bounds one.
  repo->removeRun(run);
  for (int32_t column = 0; column <= 4; ++column) {
    EXPECT_EQ(0, repo->getGroupCount(column)) << column;
    EXPECT_EQ(kOutOfBounds, raised([&] { repo->getGroup(1, column, zeb::ASC); })) << column;
  }
  EXPECT_EQ((Raised{"NON_EXISTENT", "Index"}), raised([&] { repo->getBlkSrcByIndex(0); }));
}

TEST_F(Grouping, ColumnNumbersOutsideTheirRangeAreRefused) {
  addNamed("x");
  // Every call fails on the column even when its other arguments are bad too, so the column is
  // checked first. The id calls refuse column 0 as well.
  const std::vector<std::pair<const char*, std::function<void()> > > calls = {
      {"count 5", [&] { repo->getGroupCount(5); }},
      {"count -1", [&] { repo->getGroupCount(-1); }},
      {"group 5", [&] { repo->getGroup(1, 5, zeb::ASC); }},
      {"group -1, bad index too", [&] { repo->getGroup(0, -1, zeb::ASC); }},
      {"id count of column 0", [&] { repo->getSignalIdCountFromColumn("run", 0); }},
      {"id count of column 5", [&] { repo->getSignalIdCountFromColumn("x", 5); }},
      {"id of column 0", [&] { repo->getSignalIdFromColumn(1, "run", 0); }},
      {"id: column before group and index", [&] { repo->getSignalIdFromColumn(9, "?", 7); }},
  };
  for (const auto& c : calls) EXPECT_EQ(kNoColumn, raised(c.second)) << c.first;
}

TEST_F(Grouping, RunColumnListsRunNamesInCreationOrderWhateverTheOrderAsked) {
  const int32_t b = repo->createEmptyRun("b", 0);
  repo->createEmptyRun("a", 1);
  repo->createEmptyRun("run", 0);
  repo->setDateCreated(50, 1.0);  // a run with no creation position
  addNamed("x");
  // The run column keeps the runs' creation order and keeps duplicate names, so the fixture's
  // "run" appears both first and last.
  const std::vector<std::string> expected = {"run", "b", "a", "run"};
  EXPECT_EQ(expected, groups(zeb::GRUNNAME, zeb::ASC));
  EXPECT_EQ(expected, groups(zeb::GRUNNAME, zeb::DESC));
  EXPECT_EQ(expected, groups(zeb::GRUNNAME, 7));
  repo->removeRun(b);
  EXPECT_EQ((std::vector<std::string>{"run", "a", "run"}), groups(zeb::GRUNNAME, zeb::ASC));
  // Once b is removed, three groups remain, so both 4 and 0 fall outside 1..3.
  EXPECT_EQ(kOutOfBounds, raised([&] { repo->getGroup(4, zeb::GRUNNAME, zeb::ASC); }));
  EXPECT_EQ(kOutOfBounds, raised([&] { repo->getGroup(0, zeb::GRUNNAME, zeb::ASC); }));
}

TEST_F(Grouping, NamesSortByUnsignedBytesWithPrefixesFirst) {
  // 0xC3 0xA9 is a non-ASCII letter: its bytes sort after every ASCII byte.
  for (const char* name : {"apple", "\xC3\xA9t\xC3\xA9", "Zebra", "app", "Apple", "a", "_x"}) {
    addNamed(name);
  }
  // The bytes compare unsigned: 'A' 0x41 and 'Z' 0x5A sort before '_' 0x5F, which sorts before 'a'
  // 0x61. A prefix such as "app" comes before "apple".
  const std::vector<std::string> ascending = {"Apple", "Zebra", "_x",   "a",
                                              "app",   "apple", "\xC3\xA9t\xC3\xA9"};
  const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
  for (int32_t column = zeb::GBLOCKPATH; column <= zeb::GMODEL; ++column) {
    EXPECT_EQ(ascending, groups(column, zeb::ASC)) << column;
    EXPECT_EQ(descending, groups(column, zeb::DESC)) << column;
    // Only order 0 sorts ascending; 1, 5 or any other value sorts descending.
    EXPECT_EQ(descending, groups(column, 5)) << "any order but 0 is descending, " << column;
  }
}

// getGroup sorts the stored name list in place, and a new name is appended unsorted. Trace: m,z,a,
// then a DESC call gives z,m,a. Adding b gives z,m,a,b, and an ASC call gives a,b,m,z.
TEST_F(Grouping, SortedOrderStaysAndNewNamesAreAppendedUnsorted) {
  for (const char* name : {"m", "z", "a"}) addNamed(name);
  EXPECT_EQ((std::vector<std::string>{"m", "z", "a"}), blockPathsAsStored());
  EXPECT_EQ("z", repo->getGroup(1, zeb::GBLOCKPATH, zeb::DESC));
  EXPECT_EQ((std::vector<std::string>{"z", "m", "a"}), blockPathsAsStored());
  addNamed("b");
  EXPECT_EQ((std::vector<std::string>{"z", "m", "a", "b"}), blockPathsAsStored());
  EXPECT_EQ("a", repo->getGroup(1, zeb::GBLOCKPATH, zeb::ASC));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "m", "z"}), blockPathsAsStored());
}

// An out-of-range index is refused before any sorting, so the stored order m,z,a survives even the
// extreme int32 values.
TEST_F(Grouping, OutOfRangeRequestLeavesTheStoredOrderAlone) {
  for (const char* name : {"m", "z", "a"}) addNamed(name);
  for (int32_t index : {0, -1, 4, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(kOutOfBounds, raised([&] { repo->getGroup(index, zeb::GBLOCKPATH, zeb::ASC); }))
        << index;
  }
  EXPECT_EQ((std::vector<std::string>{"m", "z", "a"}), blockPathsAsStored());
  // With three names, getBlkSrcByIndex accepts only 0 to 2.
  for (int32_t index : {-1, 3}) {
    EXPECT_EQ((Raised{"NON_EXISTENT", "Index"}), raised([&] { repo->getBlkSrcByIndex(index); }))
        << index;
  }
}

// Only the tested column varies; every other column holds one fixed text, so it has exactly one
// group.
TEST_F(Grouping, EachTextColumnFilesSignalsByItsOwnAttribute) {
  for (int32_t column = zeb::GBLOCKPATH; column <= zeb::GMODEL; ++column) {
    SetUp();  // a fresh repository for each column
    const int32_t first = addNamed("shared", column);
    const int32_t second = addNamed("shared", column);
    const int32_t other = addNamed("other", column);
    EXPECT_EQ(2, repo->getGroupCount(column)) << column;
    EXPECT_EQ(2, repo->getSignalIdCountFromColumn("shared", column)) << column;
    EXPECT_EQ(first, repo->getSignalIdFromColumn(1, "shared", column)) << column;
    EXPECT_EQ(second, repo->getSignalIdFromColumn(2, "shared", column)) << column;
    EXPECT_EQ(other, repo->getSignalIdFromColumn(1, "other", column)) << column;
    for (int32_t elsewhere = zeb::GBLOCKPATH; elsewhere <= zeb::GMODEL; ++elsewhere) {
      if (elsewhere != column) {
        EXPECT_EQ(1, repo->getGroupCount(elsewhere)) << column;
      }
    }
  }
}

// Removing b closes the gap, so c moves to position 2. Emptying the group keeps its name as a
// group with a count of 0.
TEST_F(Grouping, GroupSignalsCloseUpOnRemovalAndAnEmptiedGroupStays) {
  const int32_t a = addNamed("g");
  const int32_t b = addNamed("g");
  const int32_t c = addNamed("g");
  repo->remove(b);
  EXPECT_EQ(2, repo->getSignalIdCountFromColumn("g", zeb::GMODEL));
  EXPECT_EQ(c, repo->getSignalIdFromColumn(2, "g", zeb::GMODEL));
  repo->remove(a);
  repo->remove(c);
  EXPECT_EQ(1, repo->getGroupCount(zeb::GMODEL));
  EXPECT_EQ(0, repo->getSignalIdCountFromColumn("g", zeb::GMODEL));
  EXPECT_EQ(kOutOfBounds, raised([&] { repo->getSignalIdFromColumn(1, "g", zeb::GMODEL); }));
  EXPECT_EQ("g", repo->getGroup(1, zeb::GMODEL, zeb::ASC));
}

// Group names match exactly: a different case or a trailing space is unknown. The two calls use
// labels that differ only in capitalisation.
TEST_F(Grouping, UnknownGroupNamesAreRefusedWithTheirOwnLabels) {
  const int32_t id = addNamed("Path");
  for (int32_t column = zeb::GBLOCKPATH; column <= zeb::GMODEL; ++column) {
    for (const char* unknown : {"path", "PATH", "Path ", ""}) {
      EXPECT_EQ((Raised{"NON_EXISTENT", "group name"}),
                raised([&] { repo->getSignalIdCountFromColumn(unknown, column); }))
          << column << " '" << unknown << "'";
      // The group is checked before the index.
      EXPECT_EQ((Raised{"NON_EXISTENT", "Group name"}),
                raised([&] { repo->getSignalIdFromColumn(0, unknown, column); }))
          << column << " '" << unknown << "'";
    }
    EXPECT_EQ(id, repo->getSignalIdFromColumn(1, "Path", column));
    // The group holds one signal, so 1 is the only valid index.
    for (int32_t index : {0, 2, -1}) {
      EXPECT_EQ(kOutOfBounds, raised([&] { repo->getSignalIdFromColumn(index, "Path", column); }))
          << column << " " << index;
    }
  }
  // Looking up unknown names created no groups.
  EXPECT_EQ(1, repo->getGroupCount(zeb::GMODEL));
}

}  // namespace
