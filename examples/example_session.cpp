// Loads the module into the stand-in host as the host would, prints what it
// registers, and runs a short session with a signal repository: runs of a
// model, signals kept in memory and in the data file, comparison settings,
// groups, a copied run, removal and the end of use.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/exceptions.h"
#include "host/session.h"
#include "host/testing.h"
#include "host/vq.h"
#include "map_session.h"

namespace {

// The class name passed to s.construct for every repository made in this session.
const char kRepository[] = "Corvane.zeb.SignalRepository";

// Host arrays made by the session's "host code", released at the end.
std::vector<vqArray*> made;
// Every array passed through keep is recorded in made, so main can destroy it at the end if it is
// still live then.
vqArray* keep(vqArray* a) {
  made.push_back(a);
  return a;
}
// A 0-by-0 double matrix, passed as filler for many of the add inputs.
vqArray* empty() { return keep(vqCreateNumericMatrix_730(0, 0, vqDOUBLE_CLASS, vqREAL)); }
vqArray* int32Scalar(int32_t v) {
  // v is written straight into the data of a 1-by-1 int32 matrix.
  vqArray* a = keep(vqCreateNumericMatrix_730(1, 1, vqINT32_CLASS, vqREAL));
  *static_cast<int32_t*>(vqGetData(a)) = v;
  return a;
}
// A timeseries of n samples of a sine-like ramp scaled by gain.
vqArray* timeseries(std::size_t n, double gain) {
  // Time runs 0, 0.1, and so on, and data is gain times the sample number. For n = 50 and gain
  // 1.01, the last time is 4.9 and the last value 49.49. Only ts goes into made; time and data are
  // destroyed as soon as they are set as properties.
  vqArray* ts = keep(vqCreateObject("timeseries"));
  vqArray* time = vqCreateNumericMatrix_730(n, 1, vqDOUBLE_CLASS, vqREAL);
  vqArray* data = vqCreateNumericMatrix_730(n, 1, vqDOUBLE_CLASS, vqREAL);
  for (std::size_t k = 0; k < n; ++k) {
    static_cast<double*>(vqGetData(time))[k] = 0.1 * static_cast<double>(k);
    static_cast<double*>(vqGetData(data))[k] = gain * static_cast<double>(k);
  }
  vqSetProperty_730(ts, 0, "Time", time);
  vqSetProperty_730(ts, 0, "Data", data);
  vqDestroyArray(time);
  vqDestroyArray(data);
  return ts;
}

// Takes the result by value and releases it after reading the first output, so a call can be
// passed straight in.
std::string textOf(hostsim::Result r) {
  const std::string t = vqArrayToStdString(r.array(0));
  r.release();
  return t;
}
double numberOf(hostsim::Result r) {
  const double v = vqGetScalar(r.array(0));
  r.release();
  return v;
}

// Adds one signal of a model block to a run; returns its id.
int32_t addSignal(hostsim::Session& s, vqArray* repo, int32_t run, const std::string& block,
                  const std::string& runName, double gain) {
  // For runName baseline and block plant/Gain, the source is baseline:plant/Gain and the signal
  // label is Gain. A block with no slash makes rfind give npos, npos + 1 wraps to 0, and the whole
  // block becomes the label.
  const std::string source = runName + ":" + block;
  return s.call(repo, "add",
                {empty(), run, "model", "time", source, timeseries(50, gain), block, "model",
                 block.substr(block.rfind('/') + 1), empty(), empty(), int32Scalar(1), empty(),
                 empty(), empty(), empty(), source})
      .int32(0);
}

void printSignal(hostsim::Session& s, vqArray* repo, int32_t id) {
  hostsim::Result r = s.call(repo, "getSignal", {int32Scalar(id)});
  const vqArray* signal = r.array(0);
  // The samples come from the Data property of the signal's DataValues field. That property array
  // is destroyed separately at the end, before the result is released.
  vqArray* data = vqGetProperty_730(vqGetField_730(signal, 0, "DataValues"), 0, "Data");
  // A missing property gives n = 0 and a printed last value of 0.
  const std::size_t n = data ? vqGetNumberOfElements(data) : 0;
  const double last = n ? static_cast<const double*>(vqGetData(data))[n - 1] : 0.0;
  const double* rgb = static_cast<const double*>(vqGetData(vqGetField_730(signal, 0, "LineColor")));
  std::printf("  signal %d  run %g  %-28s block %-20s %zu samples, last %g, colour [%.2f %.2f %.2f] '%s'\n",
              id, vqGetScalar(vqGetField_730(signal, 0, "RunID")),
              vqArrayToStdString(vqGetField_730(signal, 0, "DataSource")).c_str(),
              vqArrayToStdString(vqGetField_730(signal, 0, "BlockSource")).c_str(), n, last, rgb[0],
              rgb[1], rgb[2], vqArrayToStdString(vqGetField_730(signal, 0, "LineDashed")).c_str());
  vqDestroyArray(data);
  r.release();
}

void printRegistration(const hostsim::Session& s) {
  std::printf("Packages:");
  for (const hostsim::PackageRecord& p : s.packages()) std::printf(" %s", p.fullName.c_str());
  std::printf("\nClasses:\n");
  for (const hostsim::ClassRecord& c : s.classes()) {
    std::size_t variable = 0;
    for (const hostsim::MethodRecord& m : c.methods) variable += m.variableInputs ? 1 : 0;
    std::printf("  %-30s %3zu methods (%zu with variable inputs)  \"%s\"\n", c.fullName.c_str(),
                c.methods.size(), variable, c.info->getDescription());
  }
  // symbol gives the address of an exported const char* variable, so one dereference yields the
  // text.
  const char* version = *static_cast<const char* const*>(s.symbol("zebvkesh_version"));
  const char* date = *static_cast<const char* const*>(s.symbol("zebvkesh_build_date"));
  std::printf("Module version %s, built %s\n\n", version, date);
}

void runRepositorySession(hostsim::Session& s) {
  vqArray* repo = s.construct(kRepository);
  std::printf("Repository session\n");

  const int32_t baseline = s.call(repo, "createEmptyRun", {"baseline", int32_t{1}}).int32(0);
  for (const char* block : {"plant/Gain", "plant/Integrator", "controller/PID"}) {
    addSignal(s, repo, baseline, block, "baseline", 1.0);
  }
  // Only the test run's signals are added between writeToFile and stopWritingToFile, so only they
  // carry the data-file flag.
  s.call(repo, "writeToFile");
  const int32_t test = s.call(repo, "createEmptyRun", {"test", int32_t{1}}).int32(0);
  for (const char* block : {"plant/Gain", "plant/Integrator", "controller/PID"}) {
    addSignal(s, repo, test, block, "test", 1.01);
  }
  s.call(repo, "stopWritingToFile");
  std::printf("Run %d \"%s\" (version %s) and run %d \"%s\": %g runs, %g signals\n", baseline,
              textOf(s.call(repo, "getRunName", {baseline})).c_str(),
              textOf(s.call(repo, "getVersion", {baseline})).c_str(), test,
              textOf(s.call(repo, "getRunName", {test})).c_str(), numberOf(s.call(repo, "getRunCount")),
              numberOf(s.call(repo, "getSignalCount")));
  std::printf("Signals of run %d are kept in the data file %sZEB.vqd\n", test, hostsim::tempdir().c_str());
  // Relies on the six signals above having ids 1 to 6 in the order they were added: baseline gets
  // 1 to 3 and test gets 4 to 6.
  for (int32_t id = 1; id <= 6; ++id) printSignal(s, repo, id);

  s.call(repo, "setAbsoluteToleranceByRun", {test, 0.02});
  s.call(repo, "setRelativeTolerance", {int32Scalar(test), int32Scalar(2), keep(vqCreateDoubleScalar(0.05))});
  s.call(repo, "setSyncMethod", {int32_t{5}, keep(vqCreateString("intersection"))});
  // Only the test run's signals are printed: each one's tolerance, its sync options, and whether
  // its tolerance comes from the run.
  for (int32_t id = 4; id <= 6; ++id) {
    hostsim::Result tol = s.call(repo, "getTolerance", {id});
    hostsim::Result sync = s.call(repo, "getSyncOptions", {id});
    std::printf("  signal %d compares with absolute %g, relative %g, sync \"%s\"/\"%s\"%s\n", id,
                vqGetScalar(vqGetField_730(tol.array(0), 0, "absolute")),
                vqGetScalar(vqGetField_730(tol.array(0), 0, "relative")),
                vqArrayToStdString(vqGetField_730(sync.array(0), 0, "SyncMethod")).c_str(),
                vqArrayToStdString(vqGetField_730(sync.array(0), 0, "InterpMethod")).c_str(),
                numberOf(s.call(repo, "isToleranceInherited", {id})) != 0 ? " (the run's tolerance)" : "");
    tol.release();
    sync.release();
  }

  const int32_t blocks = s.call(repo, "getGroupCount", {"GBLOCKPATH"}).int32(0);
  std::printf("Groups by block path (%d):\n", blocks);
  // Group positions and the ids within a group are both counted from 1.
  for (int32_t g = 1; g <= blocks; ++g) {
    const std::string name = textOf(s.call(repo, "getGroup", {g, "GBLOCKPATH", "ASC"}));
    const int32_t n = s.call(repo, "getIDCount", {name, "GBLOCKPATH"}).int32(0);
    std::printf("  %-20s signals", name.c_str());
    for (int32_t k = 1; k <= n; ++k) {
      std::printf(" %d", s.call(repo, "getIDFromGroup", {k, name, "GBLOCKPATH"}).int32(0));
    }
    std::printf("\n");
  }

  // The second input is the instance of the copy; the copy's new run id is the first output.
  const int32_t copy = s.call(repo, "copyRun", {test, int32_t{2}}).int32(0);
  std::printf("Run %d copied to run %d for instance 2 (%g signals)\n", test, copy,
              numberOf(s.call(repo, "getSignalCount", {int32Scalar(copy)})));
  // Removes by run and 1-based position, not by signal id.
  s.call(repo, "remove", {baseline, int32_t{3}});
  std::printf("Removed the third signal of run %d: %g signals left in it\n", baseline,
              numberOf(s.call(repo, "getSignalCount", {int32Scalar(baseline)})));
  s.call(repo, "removeRun", {copy});
  std::printf("Removed run %d: %g runs left\n", copy, numberOf(s.call(repo, "getRunCount")));

  try {
    // Signal 99 was never added, so getSignal raises; an exception of any other kind is not caught
    // here and reaches main's handler.
    s.call(repo, "getSignal", {int32Scalar(99)});
  } catch (const cvsvHostException& e) {
    std::printf("Asking for signal 99: %s (in \"%s\")\n", e.message().c_str(), e.functionName().c_str());
  }

  s.call(repo, "clean");
  // After clean, the data file is probed with fopen to show whether it was removed, and it is
  // closed if it opened.
  FILE* file = std::fopen((hostsim::tempdir() + "ZEB.vqd").c_str(), "rb");
  std::printf("After \"clean\": the data file is %s; ", file != nullptr ? "still there" : "deleted");
  if (file != nullptr) std::fclose(file);
  // A repository made after clean shows which run id the numbering starts from.
  vqArray* fresh = s.construct(kRepository);
  std::printf("a new repository starts at run %d\n\n", s.call(fresh, "getNextRunID").int32(0));
  s.destroyObject(fresh);
  s.destroyObject(repo);
}

}  // namespace

int main() {
  try {
    hostsim::Session session(ZEB_MODULE_PATH);
    printRegistration(session);
    runRepositorySession(session);
    runMapSession(session);
    // Some arrays in made may already have been destroyed during the session, so isLiveArray is
    // checked to avoid destroying one twice.
    for (vqArray* a : made) {
      if (hostsim::isLiveArray(a)) vqDestroyArray(a);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "example session failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
