// The host interpreter: the few host functions the module calls by name,
// with test controls for their results and failures.
#include "host/v_interpreter.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "host/exceptions.h"
#include "host/testing.h"
#include "internal.h"

namespace {

struct Interpreter {
  bool tempdirSet = false;
  std::string tempdir;
  std::string createdFolder;  // the default folder, removed at exit
  pid_t creator = 0;
  std::string version = "7.11.0";
  long nowCalls = 0;
  std::map<std::string, hostsim::CallFailure> failures;
};

Interpreter& interp() {
  static Interpreter* i = new Interpreter;
  return *i;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;
}

void removeCreatedFolder() {
  Interpreter& i = interp();
  if (!i.createdFolder.empty() && i.creator == getpid()) {
    nftw(i.createdFolder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
}

const std::string& defaultTempdir() {
  Interpreter& i = interp();
  if (i.createdFolder.empty()) {
    char pattern[] = "/tmp/vqhost-XXXXXX";
    if (mkdtemp(pattern) == nullptr) hostsim::detail::fail("tempdir: cannot create a folder under /tmp");
    i.createdFolder = pattern;
    i.creator = getpid();
    std::atexit(removeCreatedFolder);
  }
  static std::string withSlash;
  withSlash = i.createdFolder + "/";
  return withSlash;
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
  for (int k = 0; k < nout; ++k) outputs[k] = nullptr;

  const std::string fn(name);
  const bool known = fn == "tempdir" || fn == "version" || fn == "now" || fn == "timeseries";
  Interpreter& i = interp();
  auto failure = i.failures.find(fn);
  const hostsim::CallFailure how =
      failure != i.failures.end() ? failure->second : hostsim::CallFailure::None;
  if (!known || how == hostsim::CallFailure::Error) {
    if (trap) return 1;
    throw cvsvHostException("host:interp:callFailed", true, fn,
                            known ? "Error in host function '" + fn + "'."
                                  : "Undefined host function '" + fn + "'.",
                            false, "");
  }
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
  outputs[0] = out;
  return 0;
}

namespace hostsim {

void setTempdir(const std::string& folder) {
  interp().tempdirSet = true;
  interp().tempdir = folder;
}

std::string tempdir() { return interp().tempdirSet ? interp().tempdir : defaultTempdir(); }

void setFunctionFailure(const std::string& name, CallFailure failure) {
  interp().failures[name] = failure;
}

void setVersion(const std::string& version) { interp().version = version; }

}  // namespace hostsim
