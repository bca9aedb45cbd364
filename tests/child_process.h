// Running this test program again as a child process: the one place where
// the platforms differ in how a process is started and waited for.
#pragma once
#include <string>
#include <vector>

namespace zebtest {

// Starts this very program again with `args` (after the program name),
// sharing this process's standard output and error, and waits for it.
// Returns its exit status (0 for success), or -1 when it could not be
// started or did not end normally (a signal, an abort).
int runThisProgram(const std::vector<std::string>& args);

}  // namespace zebtest
