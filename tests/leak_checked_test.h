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
    EXPECT_EQ(hostsim::liveArrays(), arraysAtStart_) << "host arrays leaked or lost";
    EXPECT_EQ(hostsim::liveBlocks(), blocksAtStart_) << "host-heap blocks leaked";
  }

 private:
  long arraysAtStart_ = 0;
  long blocksAtStart_ = 0;
};
