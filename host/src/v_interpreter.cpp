// The host interpreter: the few host functions the module calls by name,
// with test controls for their results and failures.
#include "host/v_interpreter.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "host/exceptions.h"
#include "host/testing.h"
#include "internal.h"
#include "platform.h"

namespace {

// Process-wide state of the host interpreter, reached only through interp(); the hostsim setters
// write it and inCallFcnWithTrap reads it.
struct Interpreter {
  // When true, the tempdir function answers with tempdir as given, and no default folder is made.
  bool tempdirSet = false;
  std::string tempdir;
  std::string createdFolder;  // the default folder, removed at exit
  // Process id that made createdFolder; removeCreatedFolder deletes the folder only when the
  // exiting process has this id, so a process with another id running the exit handler leaves it
  // alone.
  long creator = 0;
  std::string version = "7.11.0";
  // Counts "now" calls so that each result is 1e-5 past the one before: the first gives 738000.5,
  // the second 738000.50001.
  long nowCalls = 0;
  // How calls of each named function fail; an entry stays until replaced, so it holds for every
  // later call of that name.
  std::map<std::string, hostsim::CallFailure> failures;
};

Interpreter& interp() {
  // Allocated and never deleted, so the state stays usable from exit handlers such as
  // removeCreatedFolder, whatever the order of static destruction.
  static Interpreter* i = new Interpreter;
  return *i;
}

void removeCreatedFolder() {
  Interpreter& i = interp();
  if (!i.createdFolder.empty() && i.creator == hostsim::platform::processId()) {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during exit, where it could not
    // be reported.
    std::filesystem::remove_all(std::filesystem::u8path(i.createdFolder), ignored);
  }
}

// A new folder under the system's temporary folder, named after this process
// and a counter; its path ends in the system's separator ('/' or '\\').
const std::string& defaultTempdir() {
  Interpreter& i = interp();
  // The folder is made once per process; later calls return the cached path.
  if (i.createdFolder.empty()) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) hostsim::detail::fail("tempdir: the system has no temporary folder");
    const long pid = hostsim::platform::processId();
    // create_directory gives false when the name exists, so if vqhost-4242-0 is taken the next try
    // is vqhost-4242-1; after 1000 taken names the call fails.
    for (int attempt = 0; attempt < 1000 && i.createdFolder.empty(); ++attempt) {
      const fs::path folder =
          base / ("vqhost-" + std::to_string(pid) + "-" + std::to_string(attempt));
      if (fs::create_directory(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, error);  // private, as mkdtemp makes it
        // Appending an empty element gives the path its trailing separator.
        i.createdFolder = (folder / "").u8string();
      }
    }
    if (i.createdFolder.empty()) {
      hostsim::detail::fail("tempdir: cannot create a folder under %s", base.u8string().c_str());
    }
    i.creator = pid;
    // Registered once, because this branch runs only while createdFolder is still empty.
    std::atexit(removeCreatedFolder);
  }
  return i.createdFolder;
}

}  // namespace

int inCallFcnWithTrap(int nout, vqArray** outputs, int nin, vqArray** inputs, const char* name,
                      bool trap) {
  if (name == nullptr) hostsim::detail::fail("inCallFcnWithTrap: null function name");
  if (nout < 0 || (nout > 0 && outputs == nullptr)) {
    hostsim::detail::fail("inCallFcnWithTrap(\"%s\"): bad output list", name);
  }
  if (nin < 0 || (nin > 0 && inputs == nullptr)) {
    hostsim::detail::fail("inCallFcnWithTrap(\"%s\"): bad input list", name);
  }
  for (int k = 0; k < nin; ++k) {
    if (inputs[k] != nullptr && !hostsim::isLiveArray(inputs[k])) {
      hostsim::detail::fail("inCallFcnWithTrap(\"%s\"): input %d is not a live array", name, k);
    }
  }
  // Outputs are cleared before any failure return, so a trapped failure, a NoOutput call or an
  // unknown name leaves every output null.
  for (int k = 0; k < nout; ++k) outputs[k] = nullptr;

  const std::string fn(name);
  // Only these four names are answered; any other name fails as undefined.
  const bool known = fn == "tempdir" || fn == "version" || fn == "now" || fn == "timeseries";
  Interpreter& i = interp();
  auto failure = i.failures.find(fn);
  const hostsim::CallFailure how =
      failure != i.failures.end() ? failure->second : hostsim::CallFailure::None;
  // A failed call gives no output: trapped, a non-zero status; otherwise the
  // error is thrown.
  auto callFailed = [&](const std::string& message) -> int {
    // Trapped: status 1 and no exception; the caller must check the status.
    if (trap) return 1;
    throw cvsvHostException("host:interp:callFailed", true, fn, message, false, "");
  };
  if (!known) return callFailed("Undefined host function '" + fn + "'.");
  if (how == hostsim::CallFailure::Error) return callFailed("Error in host function '" + fn + "'.");
  // Success with no output; when outputs are asked for, only outputs[0] is ever filled.
  if (how == hostsim::CallFailure::NoOutput || nout == 0) return 0;

  vqArray* out = nullptr;
  if (fn == "tempdir") {
    out = vqCreateString(i.tempdirSet ? i.tempdir.c_str() : defaultTempdir().c_str());
  } else if (fn == "version") {
    out = vqCreateString(i.version.c_str());
  } else if (fn == "now") {
    out = vqCreateDoubleScalar(738000.5 + static_cast<double>(i.nowCalls++) * 1e-5);
  } else {
    out = vqCreateObject("timeseries");
  }
  // The creators give null when memory runs out, so an allocation failure comes out as a failed
  // call.
  if (out == nullptr) return callFailed("Out of memory in host function '" + fn + "'.");
  outputs[0] = out;
  return 0;
}

namespace hostsim {

void setTempdir(const std::string& folder) {
  interp().tempdirSet = true;
  interp().tempdir = folder;
}

// Asking for the path without a setTempdir call creates the default folder as a side effect.
std::string tempdir() { return interp().tempdirSet ? interp().tempdir : defaultTempdir(); }

void setFunctionFailure(const std::string& name, CallFailure failure) {
  interp().failures[name] = failure;
}

void setVersion(const std::string& version) { interp().version = version; }

}  // namespace hostsim
