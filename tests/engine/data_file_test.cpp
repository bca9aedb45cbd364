// Signal values kept in the data file: switching writing on and off, writing,
// reading back, and the failures on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/data_file.h"
#include "engine/signal_repository.h"
#include "engine_fixture.h"
#include "host/session.h"
#include "host/testing.h"
#include "signal_testing.h"
#include "temp_folder.h"

using zeb::SignalRepository;
using zebtest::Raised;
using zebtest::raised;

namespace {

// path is UTF-8, as the host's texts are.
bool fileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::u8path(path), ignored);
}

// The Data property of the DataValues field of a signal's struct.
std::vector<double> exportedData(SignalRepository& repo, int32_t id) {
  hostsim::HostCallScope call("getSignal");
  vqArray* s = repo.getData(id).toStruct();
  vqArray* data = vqGetProperty_730(vqGetField_730(s, 0, "DataValues"), 0, "Data");
  std::vector<double> out = zebtest::doublesOf(data);
  return out;
}

int32_t addWithValues(SignalRepository& repo, const std::string& source, std::vector<double> data) {
  zebtest::SignalSpec spec;
  spec.dataSource = source;
  std::vector<double> time;
  for (std::size_t i = 0; i < data.size(); ++i) time.push_back(static_cast<double>(i));
  spec.values = zebtest::timeseries(time, data);
  return zebtest::add(repo, spec);
}

class DataFile : public zebtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder_ = temp_.path();
    ASSERT_FALSE(folder_.empty());
    hostsim::setTempdir(folder_ + "/");
    repo_ = SignalRepository::getInstance();
    repo_->createEmptyRun("r", 0);
  }
  std::string filePath() const { return folder_ + "/ZEB.vqd"; }

  const zebtest::TempFolder temp_{"zeb_engine_"};
  std::string folder_;
  SignalRepository* repo_ = nullptr;
};

}  // namespace

TEST_F(DataFile, SignalsWrittenWhileOnExportFromTheFileUntilItIsCreatedAnew) {
  const long before = hostsim::liveArrays();
  SignalRepository& repo = *repo_;
  repo.writeToFile();
  EXPECT_TRUE(repo.isWritingToFile());
  EXPECT_EQ(zeb::dataFilePath(), filePath());
  EXPECT_TRUE(fileExists(filePath()));

  const int32_t a = addWithValues(repo, "a", {2, 3});
  EXPECT_TRUE(repo.getData(a).isStoredInFile());
  EXPECT_FALSE(repo.getData(a).getDataValues());
  EXPECT_EQ(hostsim::liveArrays(), before);  // nothing of the values stays in memory
  EXPECT_EQ(exportedData(repo, a), std::vector<double>({2, 3}));

  // Off: new values stay in memory, older ones still read from the file.
  repo.stopWritingToFile();
  const int32_t b = addWithValues(repo, "b", {4});
  EXPECT_FALSE(repo.getData(b).isStoredInFile());
  EXPECT_TRUE(repo.getData(b).getDataValues());
  EXPECT_EQ(exportedData(repo, a), std::vector<double>({2, 3}));

  // On again: the file starts empty, so the first signal no longer exports.
  repo.writeToFile();
  const int32_t c = addWithValues(repo, "c", {5, 6, 7});
  EXPECT_EQ(raised([&] { exportedData(repo, a); }), (Raised{"NON_EXISTENT", "ID"}));
  EXPECT_EQ(exportedData(repo, b), std::vector<double>({4}));
  EXPECT_EQ(exportedData(repo, c), std::vector<double>({5, 6, 7}));

  repo.remove(b);
  EXPECT_EQ(hostsim::liveArrays(), before);
}

// The host's texts are UTF-8, its temporary folder's name included: the file
// is written, read back and, on a reset (what "clean" does), deleted in a
// folder named beyond ASCII as in any other, whether or not the system's
// code page has those letters.
TEST_F(DataFile, FolderNamedBeyondAsciiHoldsTheFileUntilReset) {
  const struct {
    const char* what;
    const char* name;
  } folders[] = {
      {"ASCII", "plain"},
      {"Latin letter", "Zo\xc3\xab"},                                 // "Zoë"
      {"Greek letters", "\xce\xb4\xce\xad\xce\xbb\xcf\x84\xce\xb1"},  // "δέλτα"
  };
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder.what);
    const std::string tempdir = folder_ + "/" + folder.name + "/";
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(tempdir)));
    hostsim::setTempdir(tempdir);
    SignalRepository::reset();
    SignalRepository& repo = *SignalRepository::getInstance();
    repo.createEmptyRun("r", 0);

    repo.writeToFile();
    EXPECT_EQ(zeb::dataFilePath(), tempdir + "ZEB.vqd");
    const int32_t a = addWithValues(repo, "a", {2, 3});
    const int32_t b = addWithValues(repo, "b", {4});
    EXPECT_TRUE(repo.getData(b).isStoredInFile());
    EXPECT_EQ(exportedData(repo, a), std::vector<double>({2, 3}));
    EXPECT_EQ(exportedData(repo, b), std::vector<double>({4}));
    EXPECT_TRUE(fileExists(tempdir + "ZEB.vqd"));

    SignalRepository::reset();
    EXPECT_FALSE(fileExists(tempdir + "ZEB.vqd"));
  }
}

TEST_F(DataFile, FileNameIsJoinedToTheTemporaryFolderWithoutASeparator) {
  hostsim::setTempdir(folder_ + "/pre");
  repo_->writeToFile();
  EXPECT_EQ(zeb::dataFilePath(), folder_ + "/preZEB.vqd");
  EXPECT_TRUE(fileExists(folder_ + "/preZEB.vqd"));
}

// Writing is switched on only once the file exists; a refused call leaves the
// switch and the path alone, so later signals keep their values in memory.
TEST_F(DataFile, WriteToFileThatCannotCreateTheFileLeavesWritingOff) {
  struct Case {
    const char* what;
    void (*prepare)(const std::string& folder);
    Raised error;
  };
  const Case cases[] = {
      {"empty tempdir", [](const std::string&) { hostsim::setTempdir(""); },
       {"INPUT_MISMATCH", "timeseries"}},
      {"tempdir gives no output",
       [](const std::string&) { hostsim::setFunctionFailure("tempdir", hostsim::CallFailure::NoOutput); },
       {"FILE_NOT_LOCATED", ""}},
      {"tempdir fails",
       [](const std::string&) { hostsim::setFunctionFailure("tempdir", hostsim::CallFailure::Error); },
       {"FILE_NOT_LOCATED", ""}},
      {"folder does not exist",
       [](const std::string& folder) { hostsim::setTempdir(folder + "/missing/"); },
       {"FILE_NOT_LOCATED", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::setFunctionFailure("tempdir", hostsim::CallFailure::None);
    hostsim::setTempdir(folder_ + "/");
    c.prepare(folder_);
    EXPECT_EQ(raised([&] { repo_->writeToFile(); }), c.error);
    EXPECT_FALSE(repo_->isWritingToFile());
    EXPECT_EQ(zeb::dataFilePath(), zeb::kNoDataFilePath);
    const int32_t id = addWithValues(*repo_, "s", {1});
    EXPECT_FALSE(repo_->getData(id).isStoredInFile());
    EXPECT_EQ(exportedData(*repo_, id), std::vector<double>({1}));
  }
}

TEST_F(DataFile, RefusedSecondSwitchOnKeepsWritingToTheFirstFile) {
  repo_->writeToFile();
  hostsim::setTempdir("");
  EXPECT_EQ(raised([&] { repo_->writeToFile(); }), (Raised{"INPUT_MISMATCH", "timeseries"}));
  EXPECT_TRUE(repo_->isWritingToFile());
  EXPECT_EQ(zeb::dataFilePath(), filePath());
  const int32_t id = addWithValues(*repo_, "s", {8, 9});
  EXPECT_TRUE(repo_->getData(id).isStoredInFile());
  EXPECT_EQ(exportedData(*repo_, id), std::vector<double>({8, 9}));
}

TEST_F(DataFile, ValuesThatCannotBeWrittenFailTheAddAndUseUpItsId) {
  struct Case {
    const char* what;
    zeb::VqArrayPtr (*values)();
  };
  const Case cases[] = {
      {"a double array", [] { return zebtest::kept(zebtest::doubleRow({1, 2})); }},
      {"no array", [] { return zeb::VqArrayPtr(); }},
      {"a timeseries without Data",
       [] {
         vqArray* ts = vqCreateObject("timeseries");
         vqArray* t = zebtest::doubleRow({0});
         vqSetProperty_730(ts, 0, "Time", t);
         vqDestroyArray(t);
         return zebtest::kept(ts);
       }},
  };
  repo_->writeToFile();
  int32_t lastID = addWithValues(*repo_, "first", {0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long before = hostsim::liveArrays();
    {
      zebtest::SignalSpec spec;
      spec.values = c.values();
      EXPECT_EQ(raised([&] { zebtest::add(*repo_, spec); }), (Raised{"INPUT_MISMATCH", "timeseries"}));
    }
    EXPECT_EQ(hostsim::liveArrays(), before);
    EXPECT_EQ(repo_->getSignalCount(), 1);
    // The failed add used up an id; the file still takes new signals.
    const int32_t next = addWithValues(*repo_, "next", {1});
    EXPECT_EQ(next, lastID + 2);
    repo_->remove(next);
    lastID = next;
  }
}

TEST_F(DataFile, FailedReadBackLeavesNoArrayBehind) {
  struct Case {
    const char* what;
    void (*prepare)(SignalRepository&, const std::string& file);
    Raised error;
  };
  const Case cases[] = {
      {"file created anew", [](SignalRepository& r, const std::string&) { r.writeToFile(); },
       {"NON_EXISTENT", "ID"}},
      {"file deleted", [](SignalRepository&, const std::string& f) { std::remove(f.c_str()); },
       {"FILE_NOT_LOCATED", ""}},
      {"no timeseries object",
       [](SignalRepository&, const std::string&) {
         hostsim::setFunctionFailure("timeseries", hostsim::CallFailure::NoOutput);
       },
       {"INPUT_MISMATCH", "timeseries"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::setFunctionFailure("timeseries", hostsim::CallFailure::None);
    repo_->writeToFile();
    const int32_t id = addWithValues(*repo_, "s", {1, 2});
    c.prepare(*repo_, filePath());
    // Outside a host call nothing cleans up after the engine.
    const long before = hostsim::liveArrays();
    EXPECT_EQ(raised([&] { vqDestroyArray(repo_->getData(id).toStruct()); }), c.error);
    EXPECT_EQ(hostsim::liveArrays(), before);
  }
}

TEST_F(DataFile, CloneOfASignalKeptInTheFileCarriesItsValues) {
  repo_->writeToFile();
  const int32_t id = addWithValues(*repo_, "s", {3, 1, 4});

  // Cloned into memory.
  std::unique_ptr<zeb::Data> inMemory(repo_->getData(id).clone(false));
  ASSERT_TRUE(inMemory->getDataValues());
  vqArray* data = vqGetProperty_730(inMemory->getDataValues().get(), 0, "Data");
  EXPECT_EQ(zebtest::doublesOf(data), std::vector<double>({3, 1, 4}));
  vqDestroyArray(data);

  // Cloned into the file, through a run copy.
  const int32_t copyRun = repo_->deepCopyRun(1, 0);
  const int32_t copy = repo_->getIDByRunAndIndex(copyRun, 1);
  EXPECT_TRUE(repo_->getData(copy).isStoredInFile());
  EXPECT_EQ(exportedData(*repo_, copy), std::vector<double>({3, 1, 4}));

  // Copied after writing stopped: the copy keeps the values in memory.
  repo_->stopWritingToFile();
  const int32_t second = repo_->getIDByRunAndIndex(repo_->deepCopyRun(1, 0), 1);
  EXPECT_FALSE(repo_->getData(second).isStoredInFile());
  EXPECT_EQ(exportedData(*repo_, second), std::vector<double>({3, 1, 4}));
}

using DataFileNames = zebtest::EngineTest;

TEST_F(DataFileNames, VariableIsIdFollowedByTheDecimalId) {
  EXPECT_EQ(zeb::signalVariableName(1), "id1");
  EXPECT_EQ(zeb::signalVariableName(120), "id120");
  EXPECT_EQ(zeb::signalVariableName(2147483647), "id2147483647");
}
