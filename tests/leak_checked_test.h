// A test that fails when host arrays or host-heap blocks made during it are
// left behind.
#pragma once
#include <gtest/gtest.h>

#include "host/testing.h"

class LeakCheckedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arraysAtStart_ = hostsim::liveArrays();
    blocksAtStart_ = hostsim::liveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(hostsim::liveArrays(), arraysAtStart_ + arraysKept_) << "host arrays leaked or lost";
    EXPECT_EQ(hostsim::liveBlocks(), blocksAtStart_) << "host-heap blocks leaked";
  }

  // Declares `count` host arrays that the code under test keeps on purpose
  // beyond the test's end; the check expects them to be live.
  void expectArraysKept(long count) { arraysKept_ += count; }

 private:
  long arraysKept_ = 0;
  long arraysAtStart_ = 0;
  long blocksAtStart_ = 0;
};
