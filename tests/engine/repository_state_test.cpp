// The process-wide repository: first use, reset, and the state reset keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/signal_repository.h"
#include "engine_fixture.h"
#include "host/testing.h"
#include "signal_testing.h"
#include "temp_folder.h"

using zeb::SignalRepository;

namespace {

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

using RepositoryState = zebtest::EngineTest;

TEST_F(RepositoryState, FreshRepositoryIsEmptyAndKeepsValuesInMemory) {
  SignalRepository* repo = SignalRepository::getInstance();
  EXPECT_EQ(SignalRepository::getInstance(), repo);
  EXPECT_EQ(repo->getRunCount(), 0);
  EXPECT_EQ(repo->getSignalCount(), 0);
  EXPECT_FALSE(repo->isWritingToFile());
  EXPECT_EQ(SignalRepository::getNextRunID(), 1);
  EXPECT_EQ(zeb::dataFilePath(), " ");
}

TEST_F(RepositoryState, NextRunIdFollowsCreationAndGivingBackTheNewest) {
  SignalRepository& repo = *SignalRepository::getInstance();
  for (int i = 0; i < 3; ++i) repo.createEmptyRun("r", 0);
  EXPECT_EQ(SignalRepository::getNextRunID(), 4);
  repo.removeEmptyRun(3);
  EXPECT_EQ(SignalRepository::getNextRunID(), 3);
}

TEST_F(RepositoryState, ResetStartsAFreshRepositoryAndDeletesTheDataFile) {
  const zebtest::TempFolder temp("zeb_engine_");
  ASSERT_FALSE(temp.path().empty());
  const std::string folder = temp.path() + "/";
  hostsim::setTempdir(folder);

  SignalRepository* old = SignalRepository::getInstance();
  old->createEmptyRun("r", 0);
  old->createEmptyRun("r", 0);
  for (int i = 0; i < 5; ++i) {
    zebtest::SignalSpec spec;
    spec.values = zebtest::timeseries({0}, {1});
    zebtest::add(*old, spec);
  }
  old->writeToFile();
  ASSERT_TRUE(fileExists(folder + "ZEB.vqd"));
  const long arraysHeld = hostsim::liveArrays();

  // No host object holds the forgotten repository: it goes, and with it the
  // values of its five signals (a timeseries of three arrays each).
  SignalRepository::reset();
  EXPECT_EQ(hostsim::liveArrays(), arraysHeld - 5 * 3);
  EXPECT_FALSE(fileExists(folder + "ZEB.vqd"));
  EXPECT_EQ(zeb::dataFilePath(), folder + "ZEB.vqd");  // the path is kept

  SignalRepository* fresh = SignalRepository::getInstance();
  EXPECT_EQ(fresh->getRunCount(), 0);
  EXPECT_EQ(fresh->getSignalCount(), 0);
  EXPECT_FALSE(fresh->isWritingToFile());
  EXPECT_EQ(fresh->createEmptyRun("again", 0), 1);
  const int32_t id = zebtest::add(*fresh, 1, "s");
  EXPECT_EQ(id, 1);
  // The colour cycle goes on from the sixth record: palette entry 5.
  EXPECT_EQ(fresh->getData(id).getLineColor(), std::vector<double>({0, 0, 1}));

  // A second reset finds no file and otherwise does the same.
  SignalRepository::reset();
  EXPECT_EQ(SignalRepository::getInstance()->getSignalCount(), 0);
  EXPECT_EQ(SignalRepository::getNextRunID(), 1);
}

TEST_F(RepositoryState, ResetWithoutADataFileRemovesNoFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names cannot end in a space, so no file can be named like the "
                  "path placeholder \" \"";
#endif
  const zebtest::TempFolder temp("zeb_engine_");
  ASSERT_FALSE(temp.path().empty());
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  // A file named like the path placeholder, in the working folder.
  std::ofstream(" ") << "keep";
  SignalRepository::getInstance();
  SignalRepository::reset();
  EXPECT_TRUE(fileExists(" "));
  std::filesystem::current_path(workingFolder);
}
