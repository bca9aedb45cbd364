// A fixture that checks a test leaves no host array and no host-heap block
// behind.
#pragma once
#include <gtest/gtest.h>

#include "host/testing.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arraysAtStart_ = hostsim::liveArrays();
    blocksAtStart_ = hostsim::liveBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(hostsim::liveArrays(), arraysAtStart_) << "host arrays leaked";
    EXPECT_EQ(hostsim::liveBlocks(), blocksAtStart_) << "host-heap blocks leaked";
  }

 private:
  long arraysAtStart_ = 0;
  long blocksAtStart_ = 0;
};
