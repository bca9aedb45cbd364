// The process-wide repository: first use, reset, and the state reset keeps.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/signal_repository.h"
#include "host/testing.h"
#include "signal_testing.h"

using zeb::SignalRepository;

namespace {

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(RepositoryState, FreshRepositoryIsEmptyAndKeepsValuesInMemory) {
  SignalRepository* repo = SignalRepository::getInstance();
  EXPECT_EQ(SignalRepository::getInstance(), repo);
  EXPECT_EQ(repo->getRunCount(), 0);
  EXPECT_EQ(repo->getSignalCount(), 0);
  EXPECT_FALSE(repo->isWritingToFile());
  EXPECT_EQ(SignalRepository::getNextRunID(), 1);
  EXPECT_EQ(zeb::dataFilePath(), " ");
}

TEST(RepositoryState, NextRunIdFollowsCreationAndGivingBackTheNewest) {
  SignalRepository& repo = *SignalRepository::getInstance();
  for (int i = 0; i < 3; ++i) repo.createEmptyRun("r", 0);
  EXPECT_EQ(SignalRepository::getNextRunID(), 4);
  repo.removeEmptyRun(3);
  EXPECT_EQ(SignalRepository::getNextRunID(), 3);
}

TEST(RepositoryState, ResetStartsAFreshRepositoryAndDeletesTheDataFile) {
  char pattern[] = "/tmp/zeb_engine_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/";
  hostsim::setTempdir(folder);

  SignalRepository* old = SignalRepository::getInstance();
  old->createEmptyRun("r", 0);
  old->createEmptyRun("r", 0);
  for (int i = 0; i < 5; ++i) zebtest::add(*old, 1, "s");
  old->writeToFile();
  ASSERT_TRUE(fileExists(folder + "ZEB.vqd"));

  SignalRepository::reset();
  EXPECT_FALSE(fileExists(folder + "ZEB.vqd"));
  EXPECT_EQ(zeb::dataFilePath(), folder + "ZEB.vqd");  // the path is kept

  SignalRepository* fresh = SignalRepository::getInstance();
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->getRunCount(), 0);
  EXPECT_EQ(fresh->getSignalCount(), 0);
  EXPECT_FALSE(fresh->isWritingToFile());
  EXPECT_EQ(fresh->createEmptyRun("again", 0), 1);
  const int32_t id = zebtest::add(*fresh, 1, "s");
  EXPECT_EQ(id, 1);
  // The colour cycle goes on from the sixth record: palette entry 5.
  EXPECT_EQ(fresh->getData(id).getLineColor(), std::vector<double>({0, 0, 1}));

  // The forgotten repository still serves whoever holds it.
  EXPECT_EQ(old->getSignalCount(), 5);

  // A second reset finds no file and otherwise does the same.
  SignalRepository::reset();
  EXPECT_EQ(SignalRepository::getInstance()->getSignalCount(), 0);
  EXPECT_EQ(SignalRepository::getNextRunID(), 1);
}

TEST(RepositoryState, ResetWithoutADataFileRemovesNoFile) {
  char pattern[] = "/tmp/zeb_engine_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  ASSERT_EQ(::chdir(pattern), 0);
  // A file named like the path placeholder, in the working folder.
  std::ofstream(" ") << "keep";
  SignalRepository::getInstance();
  SignalRepository::reset();
  EXPECT_TRUE(fileExists(" "));
}
