// Running out of memory in the middle of a repository method, called through
// the host session: operator new, or the host (its allocator and the arrays
// it makes), fails at its 1st, 2nd, ... allocation of the call, until the
// call runs through. After every failure the repository answers exactly as
// before (copyRun may keep a new run with the signals copied so far, each one
// whole) and no host array of the failed call stays live. Every text the
// fixture files signals under is too long to be kept inside a std::string,
// so that copying one allocates.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failing_new.h"
#include "host/exceptions.h"
#include "host/session.h"
#include "host/testing.h"
#include "repository_class/repository_fixture.h"

using hostsim::Arg;
using hostsim::Session;
using zebtest::AddInputs;
using zebtest::kRepositoryClass;

namespace {

// The texts the fixture and the operations file signals under; every group
// the snapshot looks at.
const char* const kSources[] = {
    "recorded model/first data source",  "recorded model/second data source",
    "recorded model/third data source",  "recorded model/source in the data file",
    "recorded model/source of an object"};
const char* const kBlocks[] = {"recorded model/subsystem/block a",
                               "recorded model/subsystem/block b",
                               "recorded model/subsystem/new block"};
const char* const kLabels[] = {"label of a recorded signal", "label of an object's signal"};
const char* const kModels[] = {"recorded model with a long name", "other model with a long name"};
const char* const kRunNames[] = {"first run of the recorded model",
                                 "second run of the recorded model",
                                 "third run of the recorded model"};

// Inputs of "add" with every text on the heap.
AddInputs longInputs(zebtest::Arrays& arrays, int32_t run, const char* source, const char* block,
                     const char* label = kLabels[0], const char* model = kModels[0]) {
  AddInputs in(arrays, run);
  in.rootSource = "root source of the recorded model";
  in.timeSource = "time source of the recorded model";
  in.dataSource = source;
  in.blockSource = block;
  in.signalLabel = label;
  in.modelSource = model;
  in.rootDataSrc = "root data source of the recorded model";
  return in;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override { failingnew::alsoForLibrary(ZEB_MODULE_PATH); }

  // A repository with runs 1 (instance 0) and 2 (instance 1), signals 1..3
  // in run 1 (2 a child of 1, 3 with the source of 1) and signal 4 in run 2,
  // and run 2's tolerance changed. With the data file, writing to it is on
  // and holds signal 5, of run 2.
  vqArray* filledRepository(bool dataFile) {
    vqArray* repo = s.construct(kRepositoryClass);
    s.call(repo, "createEmptyRun", {kRunNames[0], int32_t{0}});
    s.call(repo, "createEmptyRun", {kRunNames[1], int32_t{1}});
    add(repo, 1, kSources[0], kBlocks[0], 0);
    add(repo, 1, kSources[1], kBlocks[1], 1);
    add(repo, 1, kSources[0], kBlocks[0], 0);
    add(repo, 2, kSources[2], kBlocks[1], 0);
    s.call(repo, "setAbsoluteToleranceByRun", {int32_t{2}, 0.5});
    if (dataFile) {
      s.call(repo, "writeToFile");
      add(repo, 2, kSources[3], kBlocks[0], 0);
    }
    return repo;
  }

  void add(vqArray* repo, int32_t run, const char* source, const char* block, int parent) {
    AddInputs in = longInputs(arrays, run, source, block);
    in.metaData = arrays.text("metadata of a recorded signal");
    if (parent != 0) in.parentId = arrays.int32(parent);
    s.call(repo, "add", in.args());
  }

  // Everything the repository answers about its runs, signals, groups and
  // settings, as text.
  std::string snapshot(vqArray* repo) {
    zebtest::Arrays scratch;  // destroyed before the snapshot returns
    std::ostringstream out;
    const int32_t runs = zebtest::scalarOutput(s, repo, "getRunCount");
    out << "runs " << runs << " next " << s.call(repo, "getNextRunID").int32(0) << " signals "
        << zebtest::scalarOutput(s, repo, "getSignalCount") << "\n";
    for (int32_t position = 1; position <= runs + 1; ++position) {
      out << "position " << position << ": " << answer(repo, "getRunID", {scratch.int32(position)})
          << "\n";
    }
    for (int32_t instance : {0, 1, 2}) {
      out << "instance " << instance << ": " << answer(repo, "getAllRunIDs", {instance}) << "\n";
    }
    for (int32_t run = 1; run <= 5; ++run) {
      out << "run " << run << ": " << answer(repo, "getRunName", {run}) << " "
          << answer(repo, "getDateCreated", {run}) << " "
          << answer(repo, "getToleranceByRun", {run}) << " "
          << answer(repo, "getSyncOptionsByRun", {run}) << "\n";
      for (int32_t index = 1; index <= 6; ++index) {
        out << "  " << index << ": " << answer(repo, "getID", {run, index}) << "\n";
      }
    }
    for (int32_t id = 1; id <= 12; ++id) {
      out << "signal " << id << ": " << answer(repo, "getSignal", {scratch.int32(id)}) << " "
          << answer(repo, "getChildrenAndParent", {scratch.int32(id)}) << " "
          << answer(repo, "getTolerance", {id}) << " " << answer(repo, "getSyncOptions", {id})
          << "\n";
    }
    for (const char* source : kSources) {
      out << "source " << source << ": " << answer(repo, "getSignal", {scratch.text(source)}) << "\n";
    }
    groups(out, repo, "GBLOCKPATH", kBlocks);
    groups(out, repo, "GDATASOURCE", kSources);
    groups(out, repo, "GSIGNALNAME", kLabels);
    groups(out, repo, "GMODEL", kModels);
    out << "GRUNNAME " << answer(repo, "getGroupCount", {"GRUNNAME"}) << "\n";
    return out.str();
  }

  template <std::size_t N>
  void groups(std::ostringstream& out, vqArray* repo, const char* column,
              const char* const (&names)[N]) {
    out << column << " " << answer(repo, "getGroupCount", {column}) << "\n";
    for (const char* name : names) {
      out << "  " << name << ": " << answer(repo, "getIDCount", {name, column});
      for (int32_t index = 1; index <= 6; ++index) {
        out << " " << answer(repo, "getIDFromGroup", {index, name, column});
      }
      out << "\n";
    }
  }

  // A call's outputs, or its error, as text; the outputs are released.
  std::string answer(vqArray* repo, const std::string& method, const std::vector<Arg>& args) {
    std::vector<Arg> inputs{repo};
    inputs.insert(inputs.end(), args.begin(), args.end());
    try {
      hostsim::Result r = s.callRaw(kRepositoryClass, method, inputs);
      std::string text;
      for (std::size_t i = 0; i < r.cells.size(); ++i) text += cellText(r, i);
      r.release();
      return text;
    } catch (const cvsvHostException& e) {
      return "<" + e.identifier() + " " + e.label() + ">";
    }
  }

  static std::string cellText(const hostsim::Result& r, std::size_t i) {
    if (!r.written(i)) return "[-]";
    if (!hostsim::isLiveArray(r.cells[i].array)) return "[" + std::to_string(r.int32(i)) + "]";
    return "[" + arrayText(r.array(i)) + "]";
  }

  // Class, shape and contents of an array, its fields and properties.
  static std::string arrayText(const vqArray* a) {
    std::ostringstream out;
    out << vqGetClassName(a) << " " << vqGetNumberOfElements(a) << ":";
    const vqClassID cls = vqGetClassID(a);
    if (cls == vqCHAR_CLASS) {
      out << vqArrayToStdString(a);
    } else if (cls == vqSTRUCT_CLASS) {
      for (int f = 0; f < vqGetNumberOfFields(a); ++f) {
        const vqArray* field = vqGetFieldByNumber_730(a, 0, f);
        out << " " << vqGetFieldNameByNumber(a, f) << "="
            << (field == nullptr ? "null" : arrayText(field));
      }
    } else if (cls == vqOBJECT_CLASS) {
      for (const char* property : {"Time", "Data"}) {
        vqArray* value = vqGetProperty_730(a, 0, property);
        out << " " << property << "=" << (value == nullptr ? "null" : arrayText(value));
        vqDestroyArray(value);
      }
    } else if (vqIsNumeric(a) || cls == vqLOGICAL_CLASS) {
      for (std::size_t k = 0; k < vqGetNumberOfElements(a); ++k) out << " " << element(a, k);
    }
    return out.str();
  }

  static double element(const vqArray* a, std::size_t k) {
    const void* data = vqGetData(a);
    switch (vqGetClassID(a)) {
      case vqDOUBLE_CLASS: return static_cast<const double*>(data)[k];
      case vqINT32_CLASS: return static_cast<const int32_t*>(data)[k];
      case vqLOGICAL_CLASS: return static_cast<const uint8_t*>(data)[k];
      default: return vqGetScalar(a);
    }
  }

  // Every signal that a run lists is found by its id, belongs to that run and
  // is filed once in each grouping column; no column files any other id.
  void expectEverySignalWhole(vqArray* repo) {
    zebtest::Arrays scratch;
    const int32_t signals = zebtest::scalarOutput(s, repo, "getSignalCount");
    int32_t listed = 0;
    for (int32_t run = 1; run <= 5; ++run) {
      for (int32_t index = 1;; ++index) {
        int32_t id = 0;
        if (zebtest::hostErrorOf([&] { id = zebtest::scalarOutput(s, repo, "getID", {run, index}); }).identifier != "") break;
        ++listed;
        hostsim::Result r = s.call(repo, "getSignal", {scratch.int32(id)});
        EXPECT_EQ(zebtest::fieldScalar(r.array(0), "RunID"), run) << "signal " << id;
        r.release();
      }
    }
    EXPECT_EQ(listed, signals);
    EXPECT_EQ(filed(repo, "GBLOCKPATH", kBlocks), signals);
    EXPECT_EQ(filed(repo, "GDATASOURCE", kSources), signals);
    EXPECT_EQ(filed(repo, "GSIGNALNAME", kLabels), signals);
    EXPECT_EQ(filed(repo, "GMODEL", kModels), signals);
  }

  // The number of ids a column files under the names given.
  template <std::size_t N>
  int32_t filed(vqArray* repo, const char* column, const char* const (&names)[N]) {
    int32_t total = 0;
    for (const char* name : names) {
      try {
        total += s.call(repo, "getIDCount", {name, column}).int32(0);
      } catch (const cvsvHostException&) {
        // not a group of this column
      }
    }
    return total;
  }

  Session s{ZEB_MODULE_PATH};
  zebtest::Arrays arrays;
};

// Which allocation fails.
enum class Allocator { ModuleNew, HostHeap };

void failNth(Allocator allocator, long n) {
  if (allocator == Allocator::ModuleNew) {
    failingnew::failCountdown = n;
  } else {
    hostsim::failAllocation(n);
  }
}

void failNone() {
  failingnew::failCountdown = 0;
  hostsim::failAllocation(0);
}

struct Operation {
  const char* name;
  bool dataFile;
  // May keep part of its work when memory runs out (copyRun keeps the
  // signals copied so far).
  bool mayKeepAPart;
  // Takes memory through operator new in the module, so that the first half
  // of the sweep fails it at least once. (Where the host's own allocations
  // go through the same operator new, as on Linux, every call fails at
  // first; the removals of a child or a run take none in the module.)
  bool allocates;
  // Makes host arrays (or asks the host for memory), so that the host half
  // of the sweep fails it at least once; an operation that makes none must
  // run through at the host's first failure.
  bool makesHostArrays;
  const char* method;
  // The arguments after the object, made before any allocation fails.
  std::function<std::vector<Arg>(zebtest::Arrays&)> args;
  // The host errors a failure may be reported as: the data-file writer
  // reports every failure as INPUT_MISMATCH "timeseries", and a data file
  // whose variable the host cannot read back answers NON_EXISTENT "ID".
  std::vector<std::string> reportedAs = {"ZEB:zeb:INPUT_MISMATCH"};
};

// Test names print the operation's name.
void PrintTo(const Operation& op, std::ostream* out) { *out << op.name; }

std::vector<Arg> addArgs(zebtest::Arrays& arrays) {
  // A known source taken over, new block path and model groups, a parent.
  AddInputs in = longInputs(arrays, 1, kSources[0], kBlocks[2], kLabels[0], kModels[1]);
  in.metaData = arrays.text("metadata of the new signal");
  in.parentId = arrays.int32(1);
  return in.args();
}

// A handle object as metadata: the kept copy holds a reference to the
// object, and one left behind by a failed copy shows as a leak in the
// sanitizer build.
std::vector<Arg> addObjectArgs(zebtest::Arrays& arrays) {
  AddInputs in = longInputs(arrays, 1, kSources[4], kBlocks[2], kLabels[1]);
  in.metaData = arrays.keep(vqCreateHandleObject("handle"));
  return in.args();
}

// Arguments that make no host array.
std::function<std::vector<Arg>(zebtest::Arrays&)> plain(std::vector<Arg> args) {
  return [args](zebtest::Arrays&) { return args; };
}

// A signal id as an int32 array.
std::function<std::vector<Arg>(zebtest::Arrays&)> signalArray(int32_t id) {
  return [id](zebtest::Arrays& arrays) { return std::vector<Arg>{arrays.int32(id)}; };
}

std::vector<Arg> toleranceArgs(zebtest::Arrays& arrays) {
  const char* fields[] = {"toleranceType", "absolute", "relative", "timeStart",
                          "timeEnd",       "timeStep", "initAbsTolVal", "absStep",
                          "initRelTolVal", "relStep",  "fcnCall"};
  vqArray* tolerance = arrays.keep(vqCreateStructMatrix_730(1, 1, 11, fields));
  for (int f = 0; f < 10; ++f) vqSetFieldByNumber_730(tolerance, 0, f, vqCreateDoubleScalar(f % 2));
  vqSetFieldByNumber_730(tolerance, 0, 10, vqCreateString("a function name long enough to allocate"));
  return {int32_t{2}, tolerance};
}

// name, data file, may keep a part, allocates, makes host arrays, method,
// arguments (and the host errors a failure may be reported as)
const Operation kOperations[] = {
    {"add", false, false, true, true, "add", addArgs},
    {"add with the data file", true, false, true, true, "add", addArgs},
    {"add with an object as metadata", false, false, true, true, "add", addObjectArgs},
    {"createEmptyRun", false, false, true, true, "createEmptyRun",
     plain({kRunNames[2], int32_t{2}})},
    {"copyRun", false, true, true, true, "copyRun", plain({int32_t{1}, int32_t{2}})},
    {"copyRun with the data file", true, true, true, true, "copyRun",
     plain({int32_t{1}, int32_t{2}})},
    {"remove, a signal with a child", false, false, true, false, "remove", plain({int32_t{1}})},
    {"remove, a child", false, false, false, false, "remove", plain({int32_t{2}})},
    {"removeRun", false, false, false, false, "removeRun", plain({int32_t{1}})},
    {"removeEmptyRun, the newest", false, false, false, false, "removeEmptyRun",
     plain({int32_t{2}})},
    {"setMetaData", false, false, true, true, "setMetaData",
     [](zebtest::Arrays& arrays) {
       return std::vector<Arg>{arrays.int32(1), arrays.int32(2),
                               arrays.text("metadata that replaces the old")};
     }},
    {"setParent", false, false, true, false, "setParent", plain({int32_t{4}, int32_t{3}})},
    {"setFcnCallTol", false, false, true, false, "setFcnCallTol",
     [](zebtest::Arrays& arrays) {
       return std::vector<Arg>{int32_t{2}, arrays.text("a function name long enough to allocate")};
     }},
    {"setToleranceByRun", false, false, true, false, "setToleranceByRun", toleranceArgs},
    {"updateDateCreated", false, false, true, true, "updateDateCreated", plain({int32_t{2}})},
    {"deleteInstanceID", false, false, true, false, "deleteInstanceID", plain({int32_t{0}})},
    {"getSignal, held in memory", false, false, true, true, "getSignal", signalArray(1)},
    {"getSignal, read back from the data file", true, false, true, true, "getSignal",
     signalArray(5),
     {"ZEB:zeb:INPUT_MISMATCH", "ZEB:zeb:NON_EXISTENT"}},
};

// One case per operation, so that ctest sweeps them side by side.
class EveryAllocation : public OutOfMemory, public ::testing::WithParamInterface<Operation> {};

std::string caseName(const ::testing::TestParamInfo<Operation>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      name += *c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Operations, EveryAllocation, ::testing::ValuesIn(kOperations), caseName);

TEST_P(EveryAllocation, FailingLeavesTheRepositoryAsItWas) {
  const Operation& op = GetParam();
  for (Allocator allocator : {Allocator::ModuleNew, Allocator::HostHeap}) {
    SCOPED_TRACE(std::string(op.name) +
                 (allocator == Allocator::ModuleNew ? ", operator new" : ", host allocator"));
    for (long n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
      const long arraysAtStart = hostsim::liveArrays();
      vqArray* repo = filledRepository(op.dataFile);
      const std::vector<Arg> args = op.args(arrays);
      const std::string before = snapshot(repo);
      const long arraysBefore = hostsim::liveArrays();
      bool failed = false;
      failNth(allocator, n);
      try {
        s.call(repo, op.method, args).release();
      } catch (const std::bad_alloc&) {
        failed = true;
      } catch (const vkesh::KeshOutOfMemoryException&) {
        failed = true;
      } catch (const cvsvHostException& e) {
        EXPECT_NE(std::find(op.reportedAs.begin(), op.reportedAs.end(), e.identifier()),
                  op.reportedAs.end())
            << e.identifier() << " " << e.label();
        failed = true;
      }
      failNone();
      if (failed) {
        const long arraysAfter = hostsim::liveArrays();
        const std::string after = snapshot(repo);
        if (op.mayKeepAPart && after != before) {
          // A new run with the signals copied so far.
          EXPECT_EQ(zebtest::scalarOutput(s, repo, "getRunCount"), 3);
        } else {
          EXPECT_EQ(after, before);
          EXPECT_EQ(arraysAfter, arraysBefore);
        }
        expectEverySignalWhole(repo);
      } else {
        // A failure switch that reaches nothing would pass every sweep:
        // each half must have failed a call that allocates in its reach
        // before the call ran through.
        const bool reached =
            allocator == Allocator::ModuleNew ? op.allocates : op.makesHostArrays;
        if (reached) {
          EXPECT_GT(n, 1) << "the call ran through at the first allocation";
        } else if (allocator == Allocator::HostHeap) {
          EXPECT_EQ(n, 1) << "the call asked the host for arrays or memory";
        }
      }
      s.call(repo, "clean");
      s.destroyObject(repo);
      arrays.clear();
      EXPECT_EQ(hostsim::liveArrays(), arraysAtStart);
      if (::testing::Test::HasFailure() || !failed) break;
    }
  }
}

// "clean" while another object still holds the engine: when memory runs
// out, the call either runs whole (the object deleted, the engine forgotten
// and its signals released) or changes nothing at all. After a failure the
// holder goes before the object is cleaned, so that the only "clean" that
// leaves a forgotten engine to a holder is the one under test: the engine
// allocates when it first keeps one in a process.
TEST_F(OutOfMemory, CleanRunsWholeOrChangesNothing) {
  for (Allocator allocator : {Allocator::ModuleNew, Allocator::HostHeap}) {
    SCOPED_TRACE(allocator == Allocator::ModuleNew ? "operator new" : "host allocator");
    for (long n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
      const long arraysAtStart = hostsim::liveArrays();
      vqArray* repo = filledRepository(false);
      vqArray* holder = s.construct(kRepositoryClass);
      const std::string before = snapshot(repo);
      bool failed = false;
      failNth(allocator, n);
      try {
        s.call(repo, "clean");
      } catch (const std::bad_alloc&) {
        failed = true;
      } catch (const vkesh::KeshOutOfMemoryException&) {
        failed = true;
      }
      failNone();
      if (failed) {
        EXPECT_FALSE(omGetArrayElement(repo, 0)->isInvalid());
        EXPECT_EQ(snapshot(repo), before);
        s.destroyObject(holder);
        s.call(repo, "clean");
      } else {
        EXPECT_TRUE(omGetArrayElement(repo, 0)->isInvalid());
        EXPECT_EQ(zebtest::hostErrorOf([&] { s.call(holder, "getRunCount"); }).identifier,
                  "ZEB:zeb:INVALID_OBJ");
        s.destroyObject(holder);
      }
      vqArray* fresh = s.construct(kRepositoryClass);
      EXPECT_EQ(s.call(fresh, "getNextRunID").int32(0), 1);
      EXPECT_EQ(zebtest::scalarOutput(s, fresh, "getSignalCount"), 0);
      s.call(fresh, "clean");
      s.destroyObject(fresh);
      s.destroyObject(repo);
      arrays.clear();
      EXPECT_EQ(hostsim::liveArrays(), arraysAtStart);
      if (::testing::Test::HasFailure() || !failed) break;
    }
  }
}

// Making a host object when memory runs out, in the host or in the module:
// the object and the native instance behind it go together, so a map's
// payload is never left behind without an object.
TEST_F(OutOfMemory, AnObjectThatCannotBeMadeLeavesNothingBehind) {
  // The session registers the class's methods at its first object; that
  // stays for the session.
  s.destroyObject(s.construct("Corvane.zeb.Map", {arrays.scalar(vqDOUBLE_CLASS, 1), arrays.int32(7)}));
  arrays.clear();
  for (Allocator allocator : {Allocator::ModuleNew, Allocator::HostHeap}) {
    SCOPED_TRACE(allocator == Allocator::ModuleNew ? "operator new" : "host allocator");
    for (long n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
      const std::vector<Arg> specimens{arrays.scalar(vqDOUBLE_CLASS, 1), arrays.int32(7)};
      const long blocksBefore = hostsim::liveBlocks();
      const long arraysBefore = hostsim::liveArrays();
      vqArray* map = nullptr;
      failNth(allocator, n);
      try {
        map = s.construct("Corvane.zeb.Map", specimens);
      } catch (const std::bad_alloc&) {
      } catch (const vkesh::KeshOutOfMemoryException&) {
      }
      failNone();
      if (map != nullptr) s.destroyObject(map);
      EXPECT_EQ(hostsim::liveBlocks(), blocksBefore);
      EXPECT_EQ(hostsim::liveArrays(), arraysBefore);
      arrays.clear();
      if (::testing::Test::HasFailure() || map != nullptr) break;
    }
  }
}

}  // namespace
