// The fixture of every engine test: each test starts from the engine's
// process-wide state as at the start of the process, and leaves behind
// neither host arrays (the repositories it made are destroyed first), nor
// the data file, nor another temporary folder or failing host function for
// the host.
#pragma once
#include <string>

#include "engine/process_state.h"
#include "host/testing.h"
#include "leak_checked_test.h"

namespace zebtest {

class EngineTest : public LeakCheckedTest {
 protected:
  void SetUp() override {
    zeb::resetProcessStateForTesting();
    tempdirAtStart_ = hostsim::tempdir();
    LeakCheckedTest::SetUp();
  }
  void TearDown() override {
    zeb::resetProcessStateForTesting();
    hostsim::setTempdir(tempdirAtStart_);
    for (const char* function : {"tempdir", "version", "now", "timeseries"}) {
      hostsim::setFunctionFailure(function, hostsim::CallFailure::None);
    }
    LeakCheckedTest::TearDown();
  }

 private:
  std::string tempdirAtStart_;
};

}  // namespace zebtest
