// The main of a test program whose code under test keeps process-wide state
// that no test can reset from outside (the module, once loaded, keeps its
// line-style counter and data-file path for the life of the process).
//
// Run whole, or with a filter that selects several tests, the program runs
// each selected test in a child process of its own (this program again, with
// --gtest_filter naming that one test) and reports every test that failed.
// With a filter that selects one test (as ctest runs it), or when only
// listing tests, it runs in this process as any test program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

// Whether `name` matches the wildcard pattern (`*` any run, `?` any one
// character), as in a --gtest_filter pattern.
bool matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    return matches(pattern + 1, name) || (*name != '\0' && matches(pattern, name + 1));
  }
  if (*name == '\0') return false;
  return (*pattern == '?' || *pattern == *name) && matches(pattern + 1, name + 1);
}

// Whether `name` matches one of the ':'-separated patterns of `patterns`.
bool matchesAny(const std::string& patterns, const std::string& name) {
  std::string::size_type start = 0;
  while (true) {
    const std::string::size_type end = patterns.find(':', start);
    const std::string one =
        patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (matches(one.c_str(), name.c_str())) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// Whether the filter ("positive patterns[-negative patterns]") selects `name`.
bool selects(const std::string& filter, const std::string& name) {
  const std::string::size_type dash = filter.find('-');
  std::string positive = filter.substr(0, dash);
  if (positive.empty()) positive = "*";
  if (!matchesAny(positive, name)) return false;
  return dash == std::string::npos || !matchesAny(filter.substr(dash + 1), name);
}

// The full names ("Suite.Name") of the tests that the filter selects;
// disabled tests only when asked for.
std::vector<std::string> selectedTests() {
  const std::string filter = ::testing::GTEST_FLAG(filter);
  const bool disabledToo = ::testing::GTEST_FLAG(also_run_disabled_tests);
  std::vector<std::string> names;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(j);
      const std::string name = std::string(suite.name()) + "." + test.name();
      const bool disabled = std::string(suite.name()).rfind("DISABLED_", 0) == 0 ||
                            std::string(test.name()).rfind("DISABLED_", 0) == 0;
      if ((disabledToo || !disabled) && selects(filter, name)) names.push_back(name);
    }
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const std::vector<std::string> tests = selectedTests();
  if (tests.size() <= 1) return RUN_ALL_TESTS();

  std::vector<std::string> failed;
  for (const std::string& test : tests) {
    const int status = zebtest::runThisProgram({"--gtest_filter=" + test});
    if (status != 0) failed.push_back(test);
  }
  std::printf("[==========] %zu tests ran, each in a process of its own.\n", tests.size());
  std::printf("[  PASSED  ] %zu tests.\n", tests.size() - failed.size());
  if (failed.empty()) return 0;
  std::printf("[  FAILED  ] %zu tests, listed below:\n", failed.size());
  for (const std::string& test : failed) std::printf("[  FAILED  ] %s\n", test.c_str());
  return 1;
}
