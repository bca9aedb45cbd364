// The invoke convention of the repository methods: finding the engine behind
// the host object, the ways a method addresses a signal, the checks of its
// inputs, the output-count rules and the function an error names.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session.h"
#include "host/testing.h"
#include "repository_fixture.h"

using hostsim::Arg;
using zebtest::hostErrorOf;
using zebtest::kMapClass;
using zebtest::kRepositoryClass;

namespace {

// A repository with two runs: run 1 holds signals 1, 2 and 3, run 2 holds
// signal 4; run 3 was created and never received a signal.
class InvokeTest : public zebtest::RepositoryTest {
 protected:
  // Builds the layout the class comment describes on a fresh session: three empty runs whose IDs
  // must come back 1, 2 and 3 in creation order, then four adds. fixtureSession is pointed at this
  // test's session before anything is built through it.
  void SetUp() override {
    RepositoryTest::SetUp();
    fixtureSession = &s;
    repo = s.construct(kRepositoryClass);
    for (int32_t run : {1, 2, 3}) {
      // The int32 7 given to each run is the value getAllRunIDs later filters on: asking with 7
      // returns {1, 2, 3} and asking with 8 returns an empty row.
      EXPECT_EQ(s.call(repo, "createEmptyRun", {"run", int32_t{7}}).int32(0), run);
    }
    // Order matters: the nth add receives signal ID n, so run 1 gets signals 1, 2 and 3 and run 2
    // gets signal 4, each tagged by add() with the root data source "root of n".
    for (int32_t run : {1, 1, 1, 2}) add(run);
  }
  // The object is destroyed and the input arrays cleared before the base class's teardown runs.
  void TearDown() override {
    s.destroyObject(repo);
    arrays.clear();
    RepositoryTest::TearDown();
  }

  // added is incremented before the text is built, so the first call tags its signal "root of 1";
  // output 0 of add is the new signal's ID.
  int32_t add(int32_t run) {
    zebtest::AddInputs in(arrays, run);
    in.rootDataSrc = "root of " + std::to_string(++added);
    return s.call(repo, "add", in.args()).int32(0);
  }
  // The root data source of a signal, which names it in these tests.
  std::string rootOf(int32_t signalId) {
    // The text is copied into a std::string before release, so the returned value does not depend
    // on the result's arrays.
    hostsim::Result r = s.call(repo, "getRootDataSource", {signalId});
    const std::string text = vqArrayToStdString(r.array(0));
    r.release();
    return text;
  }
  bool visible(int32_t signalId) {
    hostsim::Result r = s.call(repo, "getVisibility", {signalId});
    // Any nonzero scalar counts as visible.
    const bool flag = vqGetScalar(r.array(0)) != 0;
    r.release();
    return flag;
  }

  hostsim::Session s{ZEB_MODULE_PATH};
  zebtest::Arrays arrays;
  vqArray* repo = nullptr;
  int added = 0;
};

// One input is a signal ID; two are a run ID and a 1-based index inside that run, so run 1 index 3
// is signal 3 and run 2 index 1 is signal 4. Index 0 and index 4 in the three-signal run 1 fail
// labelled Index, the empty run 3 fails labelled Run ID, ID 9 fails labelled ID, and three inputs
// fail the signature check with no label.
TEST_F(InvokeTest, AddressFormTakesASignalIdOrARunAndIndex) {
  struct Case {
    std::vector<Arg> args;
    std::string root;        // the signal found, or ""
    std::string identifier;  // the error, or ""
    std::string label;
  };
  const Case cases[] = {
      {{int32_t{2}}, "root of 2", "", ""},
      {{int32_t{1}, int32_t{3}}, "root of 3", "", ""},
      {{int32_t{2}, int32_t{1}}, "root of 4", "", ""},
      {{int32_t{1}, int32_t{4}}, "", "ZEB:zeb:NON_EXISTENT", "Index"},
      {{int32_t{1}, int32_t{0}}, "", "ZEB:zeb:NON_EXISTENT", "Index"},
      {{int32_t{3}, int32_t{1}}, "", "ZEB:zeb:NON_EXISTENT", "Run ID"},
      {{int32_t{9}}, "", "ZEB:zeb:NON_EXISTENT", "ID"},
      {{int32_t{1}, int32_t{1}, int32_t{1}}, "", "ZEB:zeb:INVALID_SIGNATURE", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.args.size() << " inputs, expecting " << c.root
                                      << c.identifier);
    // found stays empty when the call throws, so every error case also checks that no signal was
    // read.
    std::string found;
    const zebtest::HostError error = hostErrorOf([&] {
      hostsim::Result r = s.call(repo, "getRootDataSource", c.args);
      found = vqArrayToStdString(r.array(0));
      r.release();
    });
    EXPECT_EQ(error.identifier, c.identifier);
    EXPECT_EQ(error.label, c.label);
    EXPECT_EQ(found, c.root);
  }
}

// With array inputs, a double ID is truncated (3.9 gives signal 3), an ID array uses its first
// element ({1, 9} gives signal 1), and the index may be a scalar of any integer class. The index
// is checked before the value, so a double index with a double value still fails labelled Index;
// only after that must the value be one logical element.
TEST_F(InvokeTest, ArrayAddressFormWithAValueChecksTheIndexThenTheValue) {
  const std::size_t pair[2] = {1, 2};
  struct Case {
    const char* what;
    std::vector<Arg> args;
    int32_t madeVisible;  // the signal made visible, or 0
    std::string identifier;
    std::string label;
  };
  const Case cases[] = {
      {"int32 id", {arrays.int32(2), arrays.logical(true)}, 2, "", ""},
      {"double id truncated", {arrays.dbl(3.9), arrays.logical(true)}, 3, "", ""},
      {"id of any size", {arrays.matrix(vqDOUBLE_CLASS, 1, 2, {1, 9}), arrays.logical(true)}, 1, "", ""},
      {"run and int32 index", {arrays.int32(1), arrays.int32(2), arrays.logical(true)}, 2, "", ""},
      {"int8 index", {arrays.int32(1), arrays.scalar(vqINT8_CLASS, 2), arrays.logical(true)}, 2, "", ""},
      {"uint32 index", {arrays.int32(1), arrays.scalar(vqUINT32_CLASS, 2), arrays.logical(true)}, 2, "", ""},
      {"int64 index", {arrays.int32(1), arrays.scalar(vqINT64_CLASS, 2), arrays.logical(true)}, 2, "", ""},
      {"double index", {arrays.int32(1), arrays.dbl(2), arrays.logical(true)}, 0,
       "ZEB:zeb:NOT_INTEGER_SCALAR", "Index"},
      {"index of two elements", {arrays.int32(1), arrays.array(vqINT32_CLASS, 2, pair, {1, 2}), arrays.logical(true)}, 0,
       "ZEB:zeb:NOT_INTEGER_SCALAR", "Index"},
      {"bad index and bad value", {arrays.int32(1), arrays.dbl(2), arrays.dbl(1)}, 0,
       "ZEB:zeb:NOT_INTEGER_SCALAR", "Index"},
      {"double value", {arrays.int32(2), arrays.dbl(1)}, 0, "ZEB:zeb:NOT_LOGICAL_SCALAR", "Visibility"},
      {"two logical values", {arrays.int32(2), arrays.matrix(vqLOGICAL_CLASS, 1, 2, {1, 1})}, 0,
       "ZEB:zeb:NOT_LOGICAL_SCALAR", "Visibility"},
      {"value missing", {arrays.int32(2)}, 0, "ZEB:zeb:INVALID_SIGNATURE", ""},
      {"an extra input", {arrays.int32(1), arrays.int32(1), arrays.logical(true), arrays.logical(true)}, 0,
       "ZEB:zeb:INVALID_SIGNATURE", ""},
      {"index past the run", {arrays.int32(1), arrays.int32(4), arrays.logical(true)}, 0,
       "ZEB:zeb:NON_EXISTENT", "Index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every signal is hidden again before each case, so madeVisible pins down exactly which signal
    // changed, and a failing case must leave all four hidden, meaning its error is raised before
    // any signal is touched.
    for (int32_t id = 1; id <= 4; ++id) s.call(repo, "setVisibility", {arrays.int32(id), arrays.logical(false)});
    const zebtest::HostError error = hostErrorOf([&] { s.call(repo, "setVisibility", c.args); });
    EXPECT_EQ(error.identifier, c.identifier);
    EXPECT_EQ(error.label, c.label);
    for (int32_t id = 1; id <= 4; ++id) EXPECT_EQ(visible(id), id == c.madeVisible) << "signal " << id;
  }
}

// Without a value the same address forms hold for getChildrenAndParent: 3.9 truncates to signal 3,
// and run 1 with a uint8 index 3 also reaches signal 3; a double index, a third input or ID 99
// fail.
TEST_F(InvokeTest, ArrayAddressFormWithoutAValue) {
  struct Case {
    std::vector<Arg> args;
    std::string identifier;
    std::string label;
  };
  const Case cases[] = {
      {{arrays.dbl(3.9)}, "", ""},
      {{arrays.int32(1), arrays.scalar(vqUINT8_CLASS, 3)}, "", ""},
      {{arrays.int32(1), arrays.dbl(3)}, "ZEB:zeb:NOT_INTEGER_SCALAR", "Index"},
      {{arrays.int32(1), arrays.int32(3), arrays.int32(3)}, "ZEB:zeb:INVALID_SIGNATURE", ""},
      {{arrays.int32(99)}, "ZEB:zeb:NON_EXISTENT", "ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.args.size() << " inputs " << c.identifier);
    // The output checks inside the lambda run only when the call returns, so they apply to the two
    // successful cases.
    const zebtest::HostError error = hostErrorOf([&] {
      hostsim::Result r = s.call(repo, "getChildrenAndParent", c.args);
      EXPECT_TRUE(vqGetScalar(r.array(0)) != 0);  // signal 3 has no parent
      EXPECT_EQ(r.int32(2), 0);
      r.release();
    });
    EXPECT_EQ(error.identifier, c.identifier);
    EXPECT_EQ(error.label, c.label);
  }
}

TEST_F(InvokeTest, ScalarTruncationOfIdsInAnyCells) {
  // Truncation toward zero; NaN and values outside int32 name no signal.
  struct Case {
    double id;
    std::string identifier;
  };
  // Worked through: 2.7 becomes 2 and 1.0 becomes 1, both existing signals, while -2.7 becomes -2,
  // which names none.
  const Case cases[] = {{2.7, ""}, {1.0, ""}, {-2.7, "ZEB:zeb:NON_EXISTENT"},
                        {std::nan(""), "ZEB:zeb:NON_EXISTENT"}, {3e9, "ZEB:zeb:NON_EXISTENT"},
                        {-3e9, "ZEB:zeb:NON_EXISTENT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const zebtest::HostError error =
        hostErrorOf([&] { s.call(repo, "setMetaData", {arrays.dbl(c.id), arrays.text("m")}); });
    EXPECT_EQ(error.identifier, c.identifier);
  }
  // Signal 2 holds the metadata, showing 2.7 was truncated to 2 rather than rounded to 3.
  hostsim::Result r = s.call(repo, "getSignal", {arrays.int32(2)});
  EXPECT_EQ(zebtest::fieldText(r.array(0), "MetaData"), "m");
  r.release();
}

// Every case pairs the deleted object with inputs that would fail their own checks, such as a
// wrong input count or a double index and value, yet each call reports INVALID_OBJ with no label,
// so the object lookup comes first.
TEST_F(InvokeTest, TheObjectIsLookedUpBeforeAnyOtherCheck) {
  vqArray* gone = s.construct(kRepositoryClass);
  omGetArrayElement(gone, 0)->deleteObject(nullptr);
  struct Case {
    const char* method;
    std::vector<Arg> args;
  };
  const Case cases[] = {
      {"remove", {gone, int32_t{1}, int32_t{2}, int32_t{3}}},  // and a wrong count
      {"setVisibility", {gone, arrays.int32(1), arrays.dbl(2), arrays.dbl(1)}},
      {"getSignal", {gone, arrays.dbl(1)}},
      {"getSignalCount", {gone, arrays.dbl(1), arrays.dbl(1)}},
      {"getRunID", {gone, arrays.dbl(1)}},
      {"getGroup", {gone, int32_t{1}, "no column", "no order"}},
      {"getSignalSource", {gone, int32_t{0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const zebtest::HostError error = hostErrorOf([&] { s.callRaw(kRepositoryClass, c.method, c.args); });
    EXPECT_EQ(error.identifier, "ZEB:zeb:INVALID_OBJ");
    EXPECT_FALSE(error.hasLabel);
  }
  s.destroyObject(gone);
}

TEST_F(InvokeTest, AnObjectOfAnotherClassIsNotARepository) {
  // "getSignal" declares its object input "any", so a map object reaches it.
  vqArray* map = s.construct(kMapClass, {arrays.text("k"), arrays.dbl(1)});
  // getSignalCount is declared the same way, and both methods refuse the map rather than reading a
  // repository out of it.
  for (const char* method : {"getSignal", "getSignalCount"}) {
    SCOPED_TRACE(method);
    const zebtest::HostError error =
        hostErrorOf([&] { s.callRaw(kRepositoryClass, method, {map, arrays.int32(1)}); });
    EXPECT_EQ(error.identifier, "ZEB:zeb:INVALID_OBJ");
  }
  // A plain array holds no object at all.
  const zebtest::HostError error =
      hostErrorOf([&] { s.callRaw(kRepositoryClass, "getSignal", {arrays.int32(1), arrays.int32(1)}); });
  EXPECT_EQ(error.identifier, "ZEB:zeb:INVALID_OBJ");
  s.destroyObject(map);
}

// asked is the output count handed in and left is what the call leaves there: the first group
// raises a request for zero outputs to one, while getRunName, getID and getInstanceID keep zero
// and getChildrenAndParent keeps the one it was asked for.
TEST_F(InvokeTest, OutputCountRules) {
  struct Case {
    const char* method;
    std::vector<Arg> args;
    int32_t asked;
    int32_t left;
  };
  const Case cases[] = {
      {"getSignal", {repo, arrays.int32(1)}, 0, 1},
      {"getSignal", {repo, arrays.int32(1)}, 1, 1},
      {"getSignalCount", {repo}, 0, 1},
      {"getSignalCount", {repo}, 1, 1},
      {"getRunCount", {repo}, 0, 1},
      {"isValidRunID", {repo, int32_t{1}}, 0, 1},
      {"isValidSignalID", {repo, int32_t{1}, int32_t{1}}, 0, 1},
      {"getSignalSource", {repo, int32_t{1}}, 0, 1},
      // Every other method leaves the count alone.
      {"getRunName", {repo, int32_t{1}}, 0, 0},
      {"getChildrenAndParent", {repo, arrays.int32(1)}, 1, 1},
      {"getID", {repo, int32_t{1}, int32_t{1}}, 0, 0},
      {"getInstanceID", {repo, int32_t{1}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.method << " asked for " << c.asked);
    hostsim::Result r = s.callRaw(kRepositoryClass, c.method, c.args, c.asked);
    EXPECT_EQ(r.outputCount, c.left);
    // Every declared output is written whatever the count asked for.
    for (std::size_t k = 0; k < r.cells.size(); ++k) EXPECT_TRUE(r.written(k)) << "output " << k;
    r.release();
  }
}

TEST_F(InvokeTest, ErrorsNameTheRunningHostFunctionOrNone) {
  // Called through the session, the error records the name of the running host function, remove.
  const zebtest::HostError error = hostErrorOf([&] { s.call(repo, "remove", {int32_t{99}}); });
  EXPECT_EQ(error.identifier, "ZEB:zeb:NON_EXISTENT");
  EXPECT_TRUE(error.hasFunctionName);
  EXPECT_EQ(error.functionName, "remove");

  // The same invoke reached while no host function runs: no name.
  vkesh::KeshMethodInfo* remove = s.cls(kRepositoryClass).method("remove")->info;
  // The convention is driven by hand: slot 0 holds the object array and slot 1 the int32 ID 99,
  // which names no signal, with the slot's raw field set to zero before the ID is written.
  ArgumentSlot inputs[2];
  inputs[0].array = repo;
  inputs[1].raw = 0;
  inputs[1].int32Value = 99;
  int32_t outputCount = 0;
  const zebtest::HostError unnamed =
      hostErrorOf([&] { remove->invoke(nullptr, &outputCount, nullptr, 2, inputs); });
  EXPECT_EQ(unnamed.identifier, "ZEB:zeb:NON_EXISTENT");
  EXPECT_FALSE(unnamed.hasFunctionName);
}

// Output builders keep their class even when empty: filtering by 8 matches no run and still gives
// an int32 row of 1 by 0, while the date is a double scalar and the validity flag a logical.
TEST_F(InvokeTest, OutputBuildersGiveRowsOfTheirClass) {
  hostsim::Result all = s.call(repo, "getAllRunIDs", {int32_t{7}});
  EXPECT_EQ(vqGetClassID(all.array(0)), vqINT32_CLASS);
  EXPECT_EQ(zebtest::int32Elements(all.array(0)), (std::vector<int32_t>{1, 2, 3}));
  hostsim::Result none = s.call(repo, "getAllRunIDs", {int32_t{8}});
  EXPECT_EQ(vqGetClassID(none.array(0)), vqINT32_CLASS);
  EXPECT_EQ(vqGetM(none.array(0)), 1u);
  EXPECT_EQ(vqGetN(none.array(0)), 0u);
  hostsim::Result date = s.call(repo, "getDateCreated", {int32_t{1}});
  EXPECT_EQ(vqGetClassID(date.array(0)), vqDOUBLE_CLASS);
  EXPECT_TRUE(vqIsScalar(date.array(0)));
  hostsim::Result flag = s.call(repo, "isValidRunID", {int32_t{1}});
  EXPECT_EQ(vqGetClassID(flag.array(0)), vqLOGICAL_CLASS);
  hostsim::Result missing = s.call(repo, "getInstanceID", {int32_t{99}});
  EXPECT_EQ(missing.int32(0), -1);  // sign-extended over the cell
  for (hostsim::Result* r : {&all, &none, &date, &flag}) r->release();
}

}  // namespace
