// The signal methods, run methods and group methods of the repository class,
// through the host session.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session.h"
#include "host/testing.h"
#include "repository_fixture.h"

using hostsim::Arg;
using zebtest::AddInputs;
using zebtest::hostErrorOf;
using zebtest::kRepositoryClass;

namespace {

// Runs 1 ("first") and 2 ("second") with signals:
//   1: run 1, block "m/A", source "s1", model "m"
//   2: run 1, block "m/B", source "s2", model "m"
//   3: run 2, block "m/A", source "s1", model "n"   (same source as signal 1)
class MethodsTest : public zebtest::RepositoryTest {
 protected:
  // Builds three signals whose ids follow the order of the add calls (1, 2, 3), so every test can
  // name signals and runs by number.
  void SetUp() override {
    RepositoryTest::SetUp();
    fixtureSession = &s;
    repo = s.construct(kRepositoryClass);
    // The integer is the run's instance id: the tests later read 10 back for signals of run 1 and
    // 20 for signals of run 2.
    s.call(repo, "createEmptyRun", {"first", int32_t{10}});
    s.call(repo, "createEmptyRun", {"second", int32_t{20}});
    add(1, "m/A", "s1", "m");
    add(1, "m/B", "s2", "m");
    add(2, "m/A", "s1", "n");
  }
  // Undoes SetUp in reverse order: the repository object first, then the input arrays the tests
  // built, then the base fixture.
  void TearDown() override {
    s.destroyObject(repo);
    arrays.clear();
    RepositoryTest::TearDown();
  }

  // Returns the id the repository gives the new signal, read from the first output. The label is
  // derived from the data source, so "s2" gets "label of s2", which the group test later looks up.
  int32_t add(int32_t run, const char* block, const char* source, const char* model) {
    AddInputs in(arrays, run);
    in.blockSource = block;
    in.dataSource = source;
    in.modelSource = model;
    in.signalLabel = std::string("label of ") + source;
    return s.call(repo, "add", in.args()).int32(0);
  }
  // The DataID of the signal struct a call returned (0 when none).
  int32_t signalIdOf(const char* method, const std::vector<Arg>& args) {
    // Reads the DataID field of the first output and releases the result before returning, so
    // callers only ever hold a plain integer.
    hostsim::Result r = s.call(repo, method, args);
    const int32_t id = static_cast<int32_t>(zebtest::fieldScalar(r.array(0), "DataID"));
    r.release();
    return id;
  }
  std::string text(const char* method, const std::vector<Arg>& args) {
    hostsim::Result r = s.call(repo, method, args);
    const std::string t = vqArrayToStdString(r.array(0));
    r.release();
    return t;
  }
  double number(const char* method, const std::vector<Arg>& args = {}) {
    hostsim::Result r = s.call(repo, method, args);
    const double v = vqGetScalar(r.array(0));
    r.release();
    return v;
  }

  hostsim::Session s{ZEB_MODULE_PATH};
  // Owns the input arrays made by the helpers and the test cases; they stay alive until TearDown
  // clears them, so tests never free them one by one.
  zebtest::Arrays arrays;
  vqArray* repo = nullptr;
};

// Each case gives the expected DataID, or 0 with the error identifier and label the call must
// raise. For example, run 2 with index 1 yields signal 3, the only signal of run 2.
TEST_F(MethodsTest, GetSignalFindsBySignalIdSourceOrRunAndIndex) {
  struct Case {
    const char* what;
    std::vector<Arg> args;
    int32_t signal;
    std::string identifier;
    std::string label;
  };
  // Dimensions 1 by 2, giving the two-element index that must be refused as not being a scalar.
  const std::size_t pair[2] = {1, 2};
  const Case cases[] = {
      {"int32 id", {arrays.int32(2)}, 2, "", ""},
      {"int8 id", {arrays.scalar(vqINT8_CLASS, 2)}, 2, "", ""},
      {"int64 id", {arrays.scalar(vqINT64_CLASS, 2)}, 2, "", ""},
      {"source held twice: the last added", {arrays.text("s1")}, 3, "", ""},
      {"run and index", {arrays.int32(2), arrays.int32(1)}, 3, "", ""},
      {"uint16 run and index", {arrays.scalar(vqUINT16_CLASS, 1), arrays.scalar(vqUINT16_CLASS, 2)}, 2, "", ""},
      {"double id", {arrays.dbl(2)}, 0, "ZEB:zeb:INVALID_SIGNATURE", ""},
      {"empty text", {arrays.text("")}, 0, "ZEB:zeb:INVALID_SIGNATURE", ""},
      {"empty int32", {arrays.empty(vqINT32_CLASS)}, 0, "ZEB:zeb:INVALID_SIGNATURE", ""},
      {"unknown source", {arrays.text("nowhere")}, 0, "ZEB:zeb:NON_EXISTENT", "Signal source"},
      {"unknown id", {arrays.int32(9)}, 0, "ZEB:zeb:NON_EXISTENT", "ID"},
      {"double index", {arrays.int32(1), arrays.dbl(1)}, 0, "ZEB:zeb:NOT_INTEGER_SCALAR", "Index or Data Run ID"},
      {"index of two elements", {arrays.int32(1), arrays.array(vqINT32_CLASS, 2, pair, {1, 2})}, 0,
       "ZEB:zeb:NOT_INTEGER_SCALAR", "Index or Data Run ID"},
      {"double run", {arrays.dbl(1), arrays.int32(1)}, 0, "ZEB:zeb:NOT_INTEGER_SCALAR", "Index or Data Run ID"},
      {"three inputs", {arrays.int32(1), arrays.int32(1), arrays.int32(1)}, 0, "ZEB:zeb:INVALID_SIGNATURE", ""},
      {"no input", {}, 0, "ZEB:zeb:INVALID_SIGNATURE", ""},
  };
  // found is reset for each case and only set when the call returns, so a raised error leaves it
  // at 0, matching the expected signal of the failing cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t found = 0;
    std::vector<Arg> args = c.args;
    // callRaw takes the object as an explicit first input, so the repository is put in front of
    // the case's own inputs.
    args.insert(args.begin(), Arg(repo));
    // hostErrorOf yields an empty identifier and label when the lambda raises nothing, which is
    // what the passing cases expect.
    const zebtest::HostError error = hostErrorOf([&] {
      hostsim::Result r = s.callRaw(kRepositoryClass, "getSignal", args);
      found = static_cast<int32_t>(zebtest::fieldScalar(r.array(0), "DataID"));
      r.release();
    });
    EXPECT_EQ(error.identifier, c.identifier);
    EXPECT_EQ(error.label, c.label);
    EXPECT_EQ(found, c.signal);
  }
}

// Removing run 1 shifts positions: run ids stay as they are, but getSignalByRunIndex counts runs
// by their place in the list. The new signal gets id 4, after the three existing ones.
TEST_F(MethodsTest, GetSignalByRunIndexCountsRunsByPosition) {
  s.call(repo, "removeRun", {int32_t{1}});
  s.call(repo, "createEmptyRun", {"third", int32_t{10}});
  add(3, "m/C", "s4", "m");
  // Run 2 is now the first run, run 3 the second.
  EXPECT_EQ(signalIdOf("getSignalByRunIndex", {int32_t{1}, int32_t{1}}), 3);
  EXPECT_EQ(signalIdOf("getSignalByRunIndex", {int32_t{2}, int32_t{1}}), 4);
  // With two runs left, only positions 1 and 2 are valid, so both 0 and 3 are out of bounds.
  for (int32_t position : {0, 3}) {
    EXPECT_EQ(hostErrorOf([&] { s.call(repo, "getSignalByRunIndex", {position, int32_t{1}}); }).identifier,
              "ZEB:zeb:INDEX_OUT_OF_BOUNDS")
        << position;
  }
}

TEST_F(MethodsTest, ChildrenAndParent) {
  s.call(repo, "setParent", {int32_t{2}, int32_t{1}});
  s.call(repo, "setParent", {int32_t{3}, int32_t{1}});
  // Signal 1 now has children 2 and 3 and no parent, shown by 0 in the third output; the first
  // output is nonzero only for the signal that has children.
  hostsim::Result parent = s.call(repo, "getChildrenAndParent", {arrays.int32(1)});
  EXPECT_TRUE(vqGetScalar(parent.array(0)) != 0);
  EXPECT_EQ(zebtest::int32Elements(parent.array(1)), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(parent.int32(2), 0);
  parent.release();

  // Run 1 with index 2 names signal 2, whose parent is 1.
  hostsim::Result child = s.call(repo, "getChildrenAndParent", {arrays.int32(1), arrays.int32(2)});
  EXPECT_FALSE(vqGetScalar(child.array(0)) != 0);
  EXPECT_EQ(child.int32(2), 1);
  // No children: an empty array of the class of input 1.
  EXPECT_EQ(vqGetClassID(child.array(1)), vqINT32_CLASS);
  EXPECT_TRUE(vqIsEmpty(child.array(1)));
  child.release();
  // A double input of 3 is accepted here; the empty children array takes the double class of that
  // input.
  hostsim::Result byDouble = s.call(repo, "getChildrenAndParent", {arrays.dbl(3)});
  EXPECT_EQ(vqGetClassID(byDouble.array(1)), vqDOUBLE_CLASS);
  EXPECT_TRUE(vqIsEmpty(byDouble.array(1)));
  byDouble.release();
}

TEST_F(MethodsTest, PerSignalAttributes) {
  // Signal 3 lies in run 2, which was created with instance id 20; an id naming no signal gives -1
  // instead of an error.
  EXPECT_EQ(s.call(repo, "getInstanceID", {int32_t{3}}).int32(0), 20);
  EXPECT_EQ(s.call(repo, "getInstanceID", {int32_t{1}, int32_t{2}}).int32(0), 10);
  EXPECT_EQ(s.call(repo, "getInstanceID", {int32_t{42}}).int32(0), -1);
  EXPECT_EQ(number("getID", {int32_t{1}, int32_t{2}}), 2);
  EXPECT_EQ(number("isValidSignalID", {int32_t{1}, int32_t{2}}), 1);
  EXPECT_EQ(number("isValidSignalID", {int32_t{2}, int32_t{2}}), 0);
  // Unlike the pair (2, 2), which answers 0, a second input naming no signal at all raises an
  // error labelled ID.
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "isValidSignalID", {int32_t{1}, int32_t{42}}); }).label, "ID");
  EXPECT_EQ(number("isToleranceInherited", {int32_t{1}}), 1);
  EXPECT_EQ(number("isSyncOptionsInherited", {int32_t{1}, int32_t{1}}), 1);

  // Line colour: each component in [0, 1]; a refused colour changes nothing.
  s.call(repo, "setLineColor", {int32_t{1}, 0.0, 0.5, 1.0});
  // NaN is refused along with values outside [0, 1]. The colour read back at the end is still the
  // one set first, proving the refusals changed nothing.
  for (double bad : {1.5, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(hostErrorOf([&] { s.call(repo, "setLineColor", {int32_t{1}, 0.0, bad, 0.0}); }).identifier,
              "ZEB:zeb:INVALID_COLOR");
  }
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "setLineColor", {int32_t{42}, 0.0, 0.0, 0.0}); }).label, "ID");
  s.call(repo, "setLineStyle", {int32_t{1}, "-."});
  hostsim::Result r = s.call(repo, "getSignal", {arrays.int32(1)});
  // LineColor is read as three doubles from the first element of the returned signal struct.
  const double* rgb = static_cast<const double*>(vqGetData(vqGetField_730(r.array(0), 0, "LineColor")));
  EXPECT_EQ(std::vector<double>(rgb, rgb + 3), (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_EQ(zebtest::fieldText(r.array(0), "LineDashed"), "-.");
  r.release();
}

TEST_F(MethodsTest, RemoveBySignalIdOrRunAndIndex) {
  // Removing signal 2 leaves signal 1 as the only member of run 1, so index 1 of run 1 now finds
  // it.
  s.call(repo, "remove", {int32_t{1}, int32_t{2}});  // signal 2
  EXPECT_EQ(number("getSignalCount", {}), 2);
  EXPECT_EQ(signalIdOf("getSignal", {arrays.int32(1), arrays.int32(1)}), 1);
  s.call(repo, "remove", {int32_t{1}});
  EXPECT_EQ(number("getSignalCount", {arrays.int32(1)}), 0);
  // A second removal of signal 1 fails, with label ID, because the id no longer exists.
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "remove", {int32_t{1}}); }).label, "ID");
}

// getRunID maps a position to a run id. Any integer class is accepted (uint8 2 gives run 2), but a
// whole-valued double or a 1 by 2 array is refused, and with two runs only positions 1 and 2 are
// in bounds.
TEST_F(MethodsTest, RunIdByPositionNeedsARealIntegerScalar) {
  struct Case {
    const char* what;
    vqArray* position;
    int32_t run;
    std::string identifier;
  };
  const Case cases[] = {
      {"int32 1", arrays.int32(1), 1, ""},
      {"uint8 2", arrays.scalar(vqUINT8_CLASS, 2), 2, ""},
      {"double 1", arrays.dbl(1), 0, "ZEB:zeb:INPUT_MISMATCH"},
      {"int32 pair", arrays.matrix(vqINT32_CLASS, 1, 2, {1, 2}), 0, "ZEB:zeb:INPUT_MISMATCH"},
      {"int32 0", arrays.int32(0), 0, "ZEB:zeb:INDEX_OUT_OF_BOUNDS"},
      {"int32 3", arrays.int32(3), 0, "ZEB:zeb:INDEX_OUT_OF_BOUNDS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t run = 0;
    const zebtest::HostError error = hostErrorOf([&] {
      hostsim::Result r = s.call(repo, "getRunID", {c.position});
      // The run id always comes back as int32, whatever integer class the position had.
      EXPECT_EQ(vqGetClassID(r.array(0)), vqINT32_CLASS);
      run = zebtest::int32Elements(r.array(0)).at(0);
      r.release();
    });
    EXPECT_EQ(error.identifier, c.identifier);
    if (c.identifier == "ZEB:zeb:INPUT_MISMATCH") {
      EXPECT_EQ(error.label, "integer");
    }
    EXPECT_EQ(run, c.run);
  }
}

TEST_F(MethodsTest, SignalCountOfTheRepositoryOrOfARun) {
  // Adds a third run with no signals, so counting a run that exists but is empty can be told apart
  // from counting a run id that names no run; both give 0 without an error.
  s.call(repo, "createEmptyRun", {"empty", int32_t{10}});
  struct Case {
    const char* what;
    std::vector<Arg> args;
    double count;
    std::string identifier;
  };
  const Case cases[] = {
      {"all signals", {}, 3, ""},
      {"run 1", {arrays.int32(1)}, 2, ""},
      {"run 2 as int16", {arrays.scalar(vqINT16_CLASS, 2)}, 1, ""},
      {"a run without signals", {arrays.int32(3)}, 0, ""},
      {"a run id naming no run", {arrays.int32(77)}, 0, ""},
      {"run as double", {arrays.dbl(1)}, 0, "ZEB:zeb:NOT_INTEGER"},
      {"two runs", {arrays.matrix(vqINT32_CLASS, 1, 2, {1, 2})}, 0, "ZEB:zeb:NOT_INTEGER"},
      {"two inputs", {arrays.int32(1), arrays.int32(1)}, 0, "ZEB:zeb:INVALID_SIGNATURE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double count = 0;
    std::vector<Arg> args = c.args;
    args.insert(args.begin(), Arg(repo));
    const zebtest::HostError error = hostErrorOf([&] {
      hostsim::Result r = s.callRaw(kRepositoryClass, "getSignalCount", args);
      EXPECT_EQ(vqGetClassID(r.array(0)), vqINT32_CLASS);
      count = vqGetScalar(r.array(0));
      r.release();
    });
    EXPECT_EQ(error.identifier, c.identifier);
    // Only the NOT_INTEGER errors carry the label Run ID; the signature error has its own empty
    // label.
    if (c.identifier == "ZEB:zeb:NOT_INTEGER") {
      EXPECT_EQ(error.label, "Run ID");
    }
    EXPECT_EQ(count, c.count);
  }
  // Counting an empty run gives it a signal list: it is then addressed by index.
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "getRootDataSource", {int32_t{3}, int32_t{1}}); }).label, "Index");
}

// Two runs exist, so the next free run id is 3.
TEST_F(MethodsTest, RunLifecycle) {
  EXPECT_EQ(number("getRunCount"), 2);
  EXPECT_EQ(s.call(repo, "getNextRunID").int32(0), 3);
  EXPECT_EQ(text("getRunName", {int32_t{2}}), "second");
  s.call(repo, "setRunName", {int32_t{2}, "renamed"});
  EXPECT_EQ(text("getRunName", {int32_t{2}}), "renamed");
  EXPECT_EQ(text("getVersion", {int32_t{1}}), "7.11.0");
  s.call(repo, "setDateCreated", {int32_t{1}, 12.5});
  EXPECT_EQ(number("getDateCreated", {int32_t{1}}), 12.5);
  // updateDateCreated replaces the date with a later one, so the value rises above the 12.5 set
  // just before.
  s.call(repo, "updateDateCreated", {int32_t{1}});
  EXPECT_GT(number("getDateCreated", {int32_t{1}}), 12.5);

  // The copy gets the next id, 3, under instance 30, and keeps the source run's name and both of
  // its signals.
  const int32_t copy = s.call(repo, "copyRun", {int32_t{1}, int32_t{30}}).int32(0);
  EXPECT_EQ(copy, 3);
  EXPECT_EQ(number("getSignalCount", {arrays.int32(copy)}), 2);
  EXPECT_EQ(text("getRunName", {copy}), "first");
  hostsim::Result ids = s.call(repo, "getAllRunIDs", {int32_t{30}});
  EXPECT_EQ(zebtest::int32Elements(ids.array(0)), std::vector<int32_t>{3});
  ids.release();

  const int32_t empty = s.call(repo, "createEmptyRun", {"empty", int32_t{30}}).int32(0);
  s.call(repo, "removeEmptyRun", {empty});
  // Removing the newest empty run gives its id back, so the next id equals the one just removed.
  EXPECT_EQ(s.call(repo, "getNextRunID").int32(0), empty);  // the newest id is given back
  // Deleting instance 30 removes its run, the copy, so the copy's id is no longer valid.
  s.call(repo, "deleteInstanceID", {int32_t{30}});
  EXPECT_EQ(number("isValidRunID", {copy}), 0);
  s.call(repo, "removeRun", {int32_t{2}});
  EXPECT_EQ(number("getRunCount"), 1);
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "removeRun", {int32_t{2}}); }).label, "Run ID");
}

// Only two positions succeed although three signals exist; the three signals carry just two block
// paths, m/A and m/B.
TEST_F(MethodsTest, SignalSourceByPosition) {
  EXPECT_EQ(text("getSignalSource", {int32_t{1}}), "m/A");
  EXPECT_EQ(text("getSignalSource", {int32_t{2}}), "m/B");
  // Positions start at 1; the smallest integer must not wrap around.
  for (int32_t position : {0, -1, INT32_MIN, 3, INT32_MAX}) {
    // Each refused position raises NON_EXISTENT labelled Index, including INT32_MIN and INT32_MAX
    // at both ends of the range.
    const zebtest::HostError error = hostErrorOf([&] { s.call(repo, "getSignalSource", {position}); });
    EXPECT_EQ(error.identifier, "ZEB:zeb:NON_EXISTENT") << position;
    EXPECT_EQ(error.label, "Index") << position;
  }
}

TEST_F(MethodsTest, GroupsParseColumnAndOrderNames) {
  // Column names match regardless of case. Each column has two groups here: two run names, two
  // block paths (m/A, m/B) and two models (m, n).
  EXPECT_EQ(s.call(repo, "getGroupCount", {"GRUNNAME"}).int32(0), 2);
  EXPECT_EQ(s.call(repo, "getGroupCount", {"gblockpath"}).int32(0), 2);
  EXPECT_EQ(s.call(repo, "getGroupCount", {"GModel"}).int32(0), 2);
  // Descending order puts model n first and ascending puts m first; the order word is matched
  // regardless of case too.
  EXPECT_EQ(text("getGroup", {int32_t{1}, "gmodel", "desc"}), "n");
  EXPECT_EQ(text("getGroup", {int32_t{1}, "GMODEL", "ASC"}), "m");
  // Block path m/A holds signals 1 and 3, so the group has two ids and its second is 3.
  EXPECT_EQ(s.call(repo, "getIDCount", {"m/A", "GBLOCKPATH"}).int32(0), 2);
  EXPECT_EQ(s.call(repo, "getIDFromGroup", {int32_t{2}, "m/A", "GBLOCKPATH"}).int32(0), 3);
  EXPECT_EQ(s.call(repo, "getIDFromGroup", {int32_t{1}, "label of s2", "GSIGNALNAME"}).int32(0), 2);

  struct Case {
    const char* what;
    const char* method;
    std::vector<Arg> args;
    std::string identifier;
    std::string label;
  };
  // When both the order and the column are bad, the order error wins, so the order is checked
  // first. GRUNNAME works for counting groups but not for the id lookups, and trailing spaces in a
  // column name are not ignored.
  const Case cases[] = {
      {"bad order and column: the order first", "getGroup", {int32_t{1}, "GNONE", "UP"},
       "ZEB:zeb:INVALID_ORDER", ""},
      {"bad column", "getGroup", {int32_t{1}, "GNONE", "ASC"}, "ZEB:zeb:NON_EXISTENT", "Column name"},
      {"column with a space", "getGroupCount", {"GMODEL "}, "ZEB:zeb:NON_EXISTENT", "Column name"},
      {"runs hold no signal ids", "getIDCount", {"first", "GRUNNAME"}, "ZEB:zeb:NON_EXISTENT", "Column name"},
      {"runs hold no signal ids", "getIDFromGroup", {int32_t{1}, "first", "GRUNNAME"}, "ZEB:zeb:NON_EXISTENT",
       "Column name"},
      {"unknown group", "getIDFromGroup", {int32_t{1}, "m/Z", "GBLOCKPATH"}, "ZEB:zeb:NON_EXISTENT", "Group name"},
      {"index past the group", "getIDFromGroup", {int32_t{3}, "m/A", "GBLOCKPATH"}, "ZEB:zeb:INDEX_OUT_OF_BOUNDS", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result is released inside the lambda, so successful calls would not leave arrays behind.
    const zebtest::HostError error = hostErrorOf([&] { s.call(repo, c.method, c.args).release(); });
    EXPECT_EQ(error.identifier, c.identifier);
    EXPECT_EQ(error.label, c.label);
  }
}

TEST_F(MethodsTest, MetaDataIsSharedNotTakenOver) {
  vqArray* meta = arrays.text("notes");
  s.call(repo, "setMetaData", {arrays.int32(1), arrays.int32(2), meta});  // signal 2
  // The caller may free its array right after the call: the signal keeps its own copy, read back
  // as "notes" below.
  vqDestroyArray(meta);  // the caller lets go of its array; the signal keeps its copy
  hostsim::Result r = s.call(repo, "getSignal", {arrays.int32(2)});
  EXPECT_EQ(zebtest::fieldText(r.array(0), "MetaData"), "notes");
  r.release();
  // A refused call makes no copy that outlives it.
  const std::vector<Arg> pastTheRun = {arrays.int32(1), arrays.int32(9), arrays.text("x")};
  // The refused call's inputs are made before the count is taken, so any change in live arrays can
  // only come from the call itself; index 9 lies past run 1's two signals.
  const long before = hostsim::liveArrays();
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "setMetaData", pastTheRun); }).label, "Index");
  EXPECT_EQ(hostsim::liveArrays(), before);
}

}  // namespace
