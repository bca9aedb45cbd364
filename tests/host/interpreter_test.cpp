// The host functions the module calls by name, and their test controls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "host/exceptions.h"
#include "host/testing.h"
#include "host/v_interpreter.h"
#include "host_fixture.h"

namespace {

class InterpreterTest : public HostTest {};

// Calls name with no input and one output; returns the status.
int call1(const char* name, vqArray** out, bool trap = true) {
  // The trap flag is passed straight through: with it set, a failed call shows up as a nonzero
  // status; with it cleared, the test at the bottom expects the same failure to throw
  // cvsvHostException. The zero and nullptr mean the call gets no inputs.
  return inCallFcnWithTrap(1, out, 0, nullptr, name, trap);
}

TEST_F(InterpreterTest, TempdirDefaultsToAFreshFolderWithATrailingSeparator) {
  vqArray* out = nullptr;
  ASSERT_EQ(call1("tempdir", &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(vqGetClassID(out), vqCHAR_CLASS);
  EXPECT_EQ(vqGetM(out), 1u);
  const std::string dir = vqArrayToStdString(out);
  ASSERT_FALSE(dir.empty());
  // On POSIX systems preferred_separator is '/', so the check holds on every platform without an
  // #ifdef.
  EXPECT_EQ(dir.back(), static_cast<char>(std::filesystem::path::preferred_separator));  // '\\' on Windows
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The test control reports the same string the host function returned, so tests can find the
  // folder without calling the host.
  EXPECT_EQ(hostsim::tempdir(), dir);
  vqDestroyArray(out);
}

// Each setter's value comes back unchanged, including an empty value and a path without a trailing
// separator. Setting a value therefore switches off both the fresh folder and the added separator.
TEST_F(InterpreterTest, TempdirAndVersionAreSettable) {
  const struct {
    const char* function;
    void (*set)(const std::string&);
    const char* value;
  } cases[] = {{"tempdir", hostsim::setTempdir, ""},
               {"tempdir", hostsim::setTempdir, "/tmp/no-trailing-separator"},
               {"version", hostsim::setVersion, "9.1.0"}};
  vqArray* out = nullptr;
  ASSERT_EQ(call1("version", &out), 0);
  // This is the version reported before any setVersion in this test.
  EXPECT_EQ(vqArrayToStdString(out), "7.11.0");
  vqDestroyArray(out);
  for (const auto& c : cases) {
    c.set(c.value);
    ASSERT_EQ(call1(c.function, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(vqGetClassID(out), vqCHAR_CLASS);
    EXPECT_EQ(vqArrayToStdString(out), c.value);
    vqDestroyArray(out);
  }
}

TEST_F(InterpreterTest, NowIncreasesFromCallToCall) {
  double last = 0;
  // Since last starts at 0, the first pass only checks the lower bound; every later pass needs a
  // value strictly greater than the one before.
  for (int i = 0; i < 5; ++i) {
    vqArray* out = nullptr;
    ASSERT_EQ(call1("now", &out), 0);
    ASSERT_EQ(vqGetClassID(out), vqDOUBLE_CLASS);
    const double now = vqGetScalar(out);
    EXPECT_GT(now, last);
    EXPECT_GT(now, 700000.0);  // a date number
    last = now;
    vqDestroyArray(out);
  }
}

TEST_F(InterpreterTest, TimeseriesIsANewEmptyObject) {
  vqArray* out = nullptr;
  ASSERT_EQ(call1("timeseries", &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(vqGetClassID(out), vqOBJECT_CLASS);
  EXPECT_STREQ(vqGetClassName(out), "timeseries");
  // A fresh object has no Time or Data property yet, so both lookups return null rather than an
  // empty array.
  EXPECT_EQ(vqGetProperty_730(out, 0, "Time"), nullptr);
  EXPECT_EQ(vqGetProperty_730(out, 0, "Data"), nullptr);
  vqDestroyArray(out);
}

TEST_F(InterpreterTest, OutputsAreTemporariesOfTheRunningCall) {
  vqArray* out = nullptr;
  hostsim::beginCall();
  ASSERT_EQ(call1("version", &out), 0);
  hostsim::endCall();
  // The output was never kept, so endCall destroyed it. The test must not destroy it again,
  // because a second destroy aborts.
  EXPECT_FALSE(hostsim::isLiveArray(out));
}

TEST_F(InterpreterTest, FailuresAndUnknownFunctions) {
  // out starts as a live array so the test can see that a failing call writes null over it. mine
  // keeps the address so the array can still be freed at the end.
  vqArray* out = vqCreateDoubleScalar(1);  // overwritten with null, not destroyed
  vqArray* mine = out;

  // NoOutput reports success (status 0) but hands back no array.
  hostsim::setFunctionFailure("tempdir", hostsim::CallFailure::NoOutput);
  EXPECT_EQ(call1("tempdir", &out), 0);
  EXPECT_EQ(out, nullptr);

  // Error gives a nonzero status and a null output. When the trap is off, it throws instead, with
  // the identifier checked below.
  hostsim::setFunctionFailure("now", hostsim::CallFailure::Error);
  EXPECT_NE(call1("now", &out), 0);
  EXPECT_EQ(out, nullptr);
  try {
    call1("now", &out, false);
    FAIL() << "no exception";
  } catch (const cvsvHostException& e) {
    EXPECT_EQ(e.identifier(), "host:interp:callFailed");
  }

  // An unknown name fails just like an injected Error, whether or not the trap is set.
  EXPECT_NE(call1("noSuchFunction", &out), 0);
  EXPECT_THROW(call1("noSuchFunction", &out, false), cvsvHostException);

  // None removes the injected failure, so "now" works again and returns a new array to free.
  hostsim::setFunctionFailure("now", hostsim::CallFailure::None);
  EXPECT_EQ(call1("now", &out), 0);
  EXPECT_NE(out, nullptr);
  vqDestroyArray(out);
  vqDestroyArray(mine);
}

}  // namespace
