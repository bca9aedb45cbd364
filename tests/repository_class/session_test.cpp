// One realistic session of host code with a repository: two runs of a model,
// signals kept in memory and in the data file, comparison settings, groups,
// a copied run, removal, and the end of use with "clean".
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session.h"
#include "host/testing.h"
#include "repository_fixture.h"

using zebtest::AddInputs;
using zebtest::hostErrorOf;
using zebtest::kRepositoryClass;

namespace {

using RepositorySession = zebtest::RepositoryTest;

TEST_F(RepositorySession, RunsSignalsSettingsGroupsCopiesRemovalAndClean) {
  hostsim::Session s(ZEB_MODULE_PATH);
  zebtest::Arrays arrays;
  const long arraysAtStart = hostsim::liveArrays();
  vqArray* repo = s.construct(kRepositoryClass);

  // A baseline run in memory.
  const int32_t baseline = s.call(repo, "createEmptyRun", {"baseline", int32_t{1}}).int32(0);
  std::vector<int32_t> signals;
  for (const char* block : {"plant/Gain", "plant/Integrator"}) {
    AddInputs in(arrays, baseline);
    in.blockSource = block;
    in.dataSource = std::string("baseline:") + block;
    in.signalLabel = block;
    in.sampleDims = arrays.matrix(vqINT32_CLASS, 1, 1, {1});
    in.portIndex = arrays.int32(1);
    signals.push_back(s.call(repo, "add", in.args()).int32(0));
  }
  EXPECT_EQ(signals, (std::vector<int32_t>{1, 2}));

  // A test run written to the data file.
  s.call(repo, "writeToFile");
  const int32_t test = s.call(repo, "createEmptyRun", {"test", int32_t{1}}).int32(0);
  for (const char* block : {"plant/Gain", "plant/Integrator"}) {
    AddInputs in(arrays, test);
    in.blockSource = block;
    in.dataSource = std::string("test:") + block;
    in.signalLabel = block;
    in.values = arrays.timeseries(5);
    signals.push_back(s.call(repo, "add", in.args()).int32(0));
  }
  s.call(repo, "stopWritingToFile");
  const std::string dataFile = hostsim::tempdir() + "ZEB.vqd";
  FILE* f = std::fopen(dataFile.c_str(), "rb");
  EXPECT_NE(f, nullptr) << dataFile;
  if (f != nullptr) std::fclose(f);

  // Values read back from the file.
  {
    hostsim::Result r = s.call(repo, "getSignal", {arrays.text("test:plant/Integrator")});
    EXPECT_EQ(zebtest::fieldScalar(r.array(0), "DataID"), 4);
    vqArray* data = vqGetProperty_730(vqGetField_730(r.array(0), 0, "DataValues"), 0, "Data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(vqGetNumberOfElements(data), 5u);
    EXPECT_EQ(static_cast<const double*>(vqGetData(data))[4], 40.0);
    vqDestroyArray(data);
    r.release();
  }

  // Settings: the run's tolerance, one signal's own, inherited by the others.
  s.call(repo, "setAbsoluteToleranceByRun", {test, 0.01});
  s.call(repo, "setRelativeTolerance", {arrays.int32(test), arrays.int32(2), arrays.dbl(0.05)});
  {
    hostsim::Result own = s.call(repo, "getTolerance", {int32_t{4}});
    EXPECT_EQ(zebtest::fieldScalar(own.array(0), "relative"), 0.05);
    hostsim::Result inherited = s.call(repo, "getTolerance", {int32_t{3}});
    EXPECT_EQ(zebtest::fieldScalar(inherited.array(0), "absolute"), 0.01);
    hostsim::Result flag = s.call(repo, "isToleranceInherited", {int32_t{4}});
    EXPECT_EQ(vqGetScalar(flag.array(0)), 0.0);
    own.release();
    inherited.release();
    flag.release();
  }

  // Groups: both runs by name, each block path with a signal of each run.
  EXPECT_EQ(s.call(repo, "getGroupCount", {"GRUNNAME"}).int32(0), 2);
  EXPECT_EQ(s.call(repo, "getGroupCount", {"GBLOCKPATH"}).int32(0), 2);
  EXPECT_EQ(s.call(repo, "getIDCount", {"plant/Gain", "GBLOCKPATH"}).int32(0), 2);
  EXPECT_EQ(s.call(repo, "getIDFromGroup", {int32_t{2}, "plant/Gain", "GBLOCKPATH"}).int32(0), 3);

  // A copy of the test run for another instance carries its values.
  const int32_t copy = s.call(repo, "copyRun", {test, int32_t{2}}).int32(0);
  {
    hostsim::Result r = s.call(repo, "getSignalByRunIndex", {int32_t{3}, int32_t{1}});
    EXPECT_EQ(zebtest::fieldScalar(r.array(0), "RunID"), copy);
    vqArray* data = vqGetProperty_730(vqGetField_730(r.array(0), 0, "DataValues"), 0, "Data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(vqGetNumberOfElements(data), 5u);
    vqDestroyArray(data);
    r.release();
  }

  // Removal: one signal, then every run.
  s.call(repo, "remove", {int32_t{1}});
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "getRootDataSource", {int32_t{1}}); }).label, "ID");
  s.call(repo, "deleteInstanceID", {int32_t{2}});
  s.call(repo, "removeRun", {baseline});
  s.call(repo, "removeRun", {test});
  {
    hostsim::Result count = s.call(repo, "getSignalCount");
    EXPECT_EQ(vqGetScalar(count.array(0)), 0.0);
    count.release();
  }
  arrays.clear();
  EXPECT_EQ(hostsim::liveArrays(), arraysAtStart + 1);  // only the repository object is left

  s.call(repo, "clean");
  f = std::fopen(dataFile.c_str(), "rb");
  EXPECT_EQ(f, nullptr) << dataFile;
  if (f != nullptr) std::fclose(f);
  vqArray* next = s.construct(kRepositoryClass);
  EXPECT_EQ(s.call(next, "createEmptyRun", {"next", int32_t{1}}).int32(0), 1);
  s.destroyObject(next);
  s.destroyObject(repo);
}

}  // namespace
