#include "child_process.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace zebtest {

#ifdef _WIN32

namespace {

// One argument as the C runtime of the child will read it back: quoted, with
// backslashes before a quote doubled and the quote itself escaped.
std::string quoted(const std::string& arg) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

}  // namespace

int runThisProgram(const std::vector<std::string>& args) {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return -1;
  std::vector<std::string> quotedArgs;
  quotedArgs.push_back(quoted(self));
  for (const std::string& arg : args) quotedArgs.push_back(quoted(arg));
  std::vector<const char*> argv;
  for (const std::string& arg : quotedArgs) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const intptr_t status = _spawnv(_P_WAIT, self, argv.data());
  return status < 0 ? -1 : static_cast<int>(status);
}

#else

int runThisProgram(const std::vector<std::string>& args) {
  const char* self = "/proc/self/exe";
  std::vector<std::string> owned;
  owned.push_back(self);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : owned) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  // Whatever this process has buffered goes out before the child writes.
  std::fflush(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace zebtest
