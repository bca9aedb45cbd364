// The host session's own checks: argument cells, results, and loading and
// walking the real module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "host/session.h"
#include "host/v_dispatcher.h"
#include "host_fixture.h"

namespace {

// Adds nothing to HostTest. The alias below gives the death tests a suite name ending in
// DeathTest, which gtest runs before the other suites.
class SessionTest : public HostTest {};
using SessionDeathTest = SessionTest;

// Builds a Result holding one output cell with the given raw 64 bits, so the readers of Result can
// be checked without calling into a module.
hostsim::Result resultWith(uint64_t raw) {
  hostsim::Result r;
  ArgumentSlot cell;
  cell.raw = raw;
  r.cells.push_back(cell);
  return r;
}

TEST_F(SessionTest, ResultReadsWrittenCells) {
  EXPECT_FALSE(resultWith(hostsim::kUnwritten).written(0));
  // The int32 reader needs all 64 bits sign-extended. For example, -1 is all ones, 0x7FFFFFFF has
  // a zero high half, and INT32_MIN (0x80000000) has a high half of all ones.
  EXPECT_EQ(resultWith(0xFFFFFFFFFFFFFFFFULL).int32(0), -1);
  EXPECT_EQ(resultWith(0x7FFFFFFFULL).int32(0), INT32_MAX);
  EXPECT_EQ(resultWith(0xFFFFFFFF80000000ULL).int32(0), INT32_MIN);
  EXPECT_TRUE(resultWith(1).logical(0));
  EXPECT_FALSE(resultWith(0).logical(0));
}

TEST_F(SessionDeathTest, ResultRefusesCellsNotWrittenInFull) {
  // -1 written into the low four bytes only.
  EXPECT_DEATH(resultWith(0x00000000FFFFFFFFULL).int32(0), "not sign-extended");
  // Here the low four bytes hold 1, but the high half is neither all zeros nor all ones, so the
  // reader refuses it.
  EXPECT_DEATH(resultWith(0xA5A5A5A500000001ULL).int32(0), "not sign-extended");
  // true written as one byte over junk.
  EXPECT_DEATH(resultWith(0xA5A5A5A5A5A5A501ULL).logical(0), "not 0 or 1");
  // A cell still holding kUnwritten was never filled by the call, so reading it as an array dies.
  EXPECT_DEATH(resultWith(hostsim::kUnwritten).array(0), "not written");
  // Only cell 0 exists, so asking for cell 1 dies instead of reading past the end.
  EXPECT_DEATH(resultWith(0).int32(1), "no output cell");
}

// release must skip a, which the caller has already destroyed, and destroy only b. Afterwards
// owned is emptied, so a second release finds nothing to destroy.
TEST_F(SessionTest, ReleaseDestroysOwnedOutputsStillLive) {
  hostsim::Result r;
  vqArray* a = vqCreateDoubleScalar(1);
  vqArray* b = vqCreateDoubleScalar(2);
  r.owned = {a, b};
  vqDestroyArray(a);  // the caller destroyed one itself
  r.release();
  EXPECT_FALSE(hostsim::isLiveArray(b));
  EXPECT_TRUE(r.owned.empty());
}

TEST_F(SessionTest, LoadFailureIsAnException) {
  // A module that cannot be loaded makes the constructor throw, so no half-built Session exists.
  EXPECT_THROW(hostsim::Session("/nonexistent/libnothing.so"), std::runtime_error);
}

// The module, which the build places where the session looks for it by
// default (this program depends on it in the build).
bool moduleBuilt() { return access(hostsim::Session::defaultModulePath().c_str(), R_OK) == 0; }

TEST_F(SessionTest, WalksTheModuleRegistrationAndCallsThroughCells) {
  ASSERT_TRUE(moduleBuilt()) << "no module at " << hostsim::Session::defaultModulePath();
  hostsim::Session s(hostsim::Session::defaultModulePath());
  // The registration lists the two packages in this order: the parent first, then the nested one.
  ASSERT_EQ(s.packages().size(), 2u);
  EXPECT_EQ(s.packages()[0].fullName, "Corvane");
  EXPECT_EQ(s.packages()[1].fullName, "Corvane.zeb");
  const hostsim::ClassRecord& map = s.cls("Corvane.zeb.Map");
  const hostsim::MethodRecord* count = map.method("getCount");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->inputs, std::vector<std::string>{"Corvane.zeb.Map"});
  EXPECT_EQ(count->outputs, std::vector<std::string>{"int32 scalar"});
  // Looking up a class name the module never registered throws out_of_range rather than returning
  // a record.
  EXPECT_THROW(s.cls("Corvane.zeb.Nothing"), std::out_of_range);
  const std::vector<std::string> names = hostsim::registeredNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Corvane.zeb.Map.insert"), names.end());

  vqArray* key = vqCreateString("k");
  vqArray* value = vqCreateDoubleScalar(0);
  vqArray* m = s.construct("Corvane.zeb.Map", {key, value});
  ASSERT_EQ(vqGetClassID(m), vqKESH_OBJECT_CLASS);
  EXPECT_STREQ(vqGetClassName(m), "Corvane.zeb.Map");
  s.call(m, "insert", {key, value});
  // The value comes back as an array that the Result owns. It stays live after the call returns
  // until release is called.
  hostsim::Result r = s.call(m, "getDataByIndex", {int32_t(1)});
  ASSERT_EQ(r.owned.size(), 1u);
  EXPECT_TRUE(hostsim::isLiveArray(r.array(0)));  // kept past the call's end
  r.release();
  try {
    // Index 5 is past the single inserted entry, so the module raises a host exception that
    // carries the method's name.
    s.call(m, "getDataByIndex", {int32_t(5)});
    FAIL() << "no exception";
  } catch (const cvsvHostException& e) {
    EXPECT_TRUE(e.hasFunctionName());
    EXPECT_EQ(e.functionName(), "getDataByIndex");
  }
  // Even after the call ended with an exception, no function scope is left current.
  EXPECT_EQ(Vdispatcher::pDMain->GetCurrentlyExecutingFunctionScope(), nullptr);
  s.destroyObject(m);
  vqDestroyArray(key);
  vqDestroyArray(value);
}

// The method declares an int32 scalar, so passing the double 1.0 aborts the process with the
// quoted message.
TEST_F(SessionDeathTest, ArgumentOfTheWrongKindAbortsTheTest) {
  ASSERT_TRUE(moduleBuilt()) << "no module at " << hostsim::Session::defaultModulePath();
  EXPECT_DEATH(
      {
        hostsim::Session s(hostsim::Session::defaultModulePath());
        vqArray* k = vqCreateString("k");
        vqArray* m = s.construct("Corvane.zeb.Map", {k, k});
        s.call(m, "getDataByIndex", {1.0});
      },
      "declared \"int32 scalar\" but a double argument was given");
}

}  // namespace
