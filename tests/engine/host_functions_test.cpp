// Host functions called by name: their results, and a clear error when one
// gives no output or fails.
#include <gtest/gtest.h>

#include <functional>

#include "engine/host_functions.h"
#include "engine_fixture.h"
#include "host/testing.h"
#include "signal_testing.h"

using zebtest::Raised;
using zebtest::raised;

using HostFunctions = zebtest::EngineTest;

// Each host function's value is set through hostsim and read back through its zeb wrapper. The
// live-array count taken first must match at the end, so every array the calls create, including
// the timeseries destroyed here, is released.
TEST_F(HostFunctions, ResultsAreReadAsTextNumberOrObject) {
  const long before = hostsim::liveArrays();
  hostsim::setTempdir("/some/folder");
  hostsim::setVersion("9.1");
  EXPECT_EQ(zeb::hostTempdir(), "/some/folder");
  EXPECT_EQ(zeb::hostVersion(), "9.1");
  const double first = zeb::hostNow();
  // The clock is only expected to grow between two calls, so hostNow is read twice instead of
  // being compared with a fixed value.
  EXPECT_GT(zeb::hostNow(), first);
  vqArray* ts = zeb::newTimeseries();
  EXPECT_EQ(vqGetClassID(ts), vqOBJECT_CLASS);
  EXPECT_STREQ(vqGetClassName(ts), "timeseries");
  vqDestroyArray(ts);
  EXPECT_EQ(hostsim::liveArrays(), before);
}

TEST_F(HostFunctions, FunctionWithoutOutputRaisesAClearError) {
  struct Case {
    const char* function;
    std::function<void()> call;
    Raised error;
  };
  const Case cases[] = {
      {"tempdir", [] { zeb::hostTempdir(); }, {"FILE_NOT_LOCATED", ""}},
      {"version", [] { zeb::hostVersion(); }, {"INPUT_MISMATCH", "version"}},
      {"now", [] { zeb::hostNow(); }, {"INPUT_MISMATCH", "now"}},
      {"timeseries", [] { vqDestroyArray(zeb::newTimeseries()); }, {"INPUT_MISMATCH", "timeseries"}},
  };
  // Every case runs under both failure kinds, and each kind must give the same error.
  for (hostsim::CallFailure failure : {hostsim::CallFailure::NoOutput, hostsim::CallFailure::Error}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.function);
      const long before = hostsim::liveArrays();
      hostsim::setFunctionFailure(c.function, failure);
      // With the failure set, callHostFunction must hand back null, and the wrapper must turn that
      // into the case's error. Resetting the failure to None must let the same call raise nothing,
      // with no array left behind.
      EXPECT_EQ(zeb::callHostFunction(c.function), nullptr);
      EXPECT_EQ(raised(c.call), c.error);
      hostsim::setFunctionFailure(c.function, hostsim::CallFailure::None);
      EXPECT_EQ(raised(c.call), Raised{});
      EXPECT_EQ(hostsim::liveArrays(), before);
    }
  }
}
