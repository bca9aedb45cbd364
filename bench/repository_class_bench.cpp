// Cost of the repository's invoke path against the engine called directly:
// "add" of 10,000 signals into one run, and "getSignal" of each of 10,000
// signals, (1) through the host session as host code calls them, (2) through
// the method object's invoke with ready argument cells, and (3) as the direct
// engine calls SignalRepository::putData and getData(...).toStruct(). Every
// benchmark reports the time of one whole pass over the 10,000 signals.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_host.h"
#include "engine/signal_record.h"
#include "engine/signal_repository.h"
#include "host/session.h"
#include "host/testing.h"
#include "host/vq.h"

namespace {

// Every benchmark in this file does one pass over this many signals per iteration, so the reported
// time is that of the whole pass.
constexpr int kSignals = 10000;
constexpr const char kRepositoryClass[] = "Corvane.zeb.SignalRepository";

// One session loads the module once, on first use, and every benchmark here shares it; it is
// heap-made and not deleted, so nothing of it runs at exit.
hostsim::Session& session() {
  static hostsim::Session* s = new hostsim::Session(ZEB_MODULE_PATH);
  return *s;
}

// One repository object serves every benchmark; the add benchmarks keep it from growing by making
// and removing a run in each iteration.
vqArray* repositoryObject() {
  static vqArray* repo = session().construct(kRepositoryClass);
  return repo;
}

// The arrays every add takes, made once outside any call.
struct AddArrays {
  // A 0x0 double array, passed for each input of "add" that the benchmarks leave empty.
  vqArray* empty = vqCreateNumericMatrix_730(0, 0, vqDOUBLE_CLASS, vqREAL);
  vqArray* values = nullptr;
  AddArrays() {
    // A timeseries object whose Time and Data are both set from the same 100x1 double array, the
    // values every added signal carries.
    values = vqCreateObject("timeseries");
    vqArray* time = vqCreateNumericMatrix_730(100, 1, vqDOUBLE_CLASS, vqREAL);
    vqSetProperty_730(values, 0, "Time", time);
    vqSetProperty_730(values, 0, "Data", time);
    vqDestroyArray(time);
  }
};

// Made on first call and then shared, so no timed loop pays for building the arrays.
AddArrays& addArrays() {
  static AddArrays* a = new AddArrays;
  return *a;
}

// Distinct sources "source0" to "source9999", one per signal; each call builds a new vector, so
// callers keep theirs outside the timed loop.
std::vector<std::string> sources() {
  std::vector<std::string> s;
  for (int i = 0; i < kSignals; ++i) s.push_back("source" + std::to_string(i));
  return s;
}

// The 17 inputs of "add" after the object.
std::vector<hostsim::Arg> addArgs(int32_t run, const std::string& source) {
  const AddArrays& a = addArrays();
  // The order is the inputs of "add": an empty array, the run, four texts with the source and the
  // values among them, the label, seven empty arrays and the root data text.
  return {a.empty, run, "root", "time", source, a.values, "model/block", "model", "label",
          a.empty, a.empty, a.empty, a.empty, a.empty, a.empty, a.empty, "rootData"};
}

// ---- add -----------------------------------------------------------------------------

void BM_AddThroughSession(benchmark::State& state) {
  hostsim::Session& s = session();
  vqArray* repo = repositoryObject();
  const std::vector<std::string> names = sources();
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration adds into a fresh run, made untimed and removed untimed at the end, so every
    // pass starts from the same repository.
    const int32_t run = s.call(repo, "createEmptyRun", {"bench", int32_t{0}}).int32(0);
    state.ResumeTiming();
    for (int i = 0; i < kSignals; ++i) benchmark::DoNotOptimize(s.call(repo, "add", addArgs(run, names[i])));
    state.PauseTiming();
    s.call(repo, "removeRun", {run});
    state.ResumeTiming();
  }
}

void BM_AddThroughInvoke(benchmark::State& state) {
  hostsim::Session& s = session();
  vqArray* repo = repositoryObject();
  vkesh::KeshMethodInfo* add = s.cls(kRepositoryClass).method("add")->info;
  const std::vector<std::string> names = sources();
  const AddArrays& a = addArrays();
  for (auto _ : state) {
    state.PauseTiming();
    const int32_t run = s.call(repo, "createEmptyRun", {"bench", int32_t{0}}).int32(0);
    // Slot 0 is the object and slots 1 to 17 are addArgs' inputs in the same order, so each slot's
    // index is one more than its place in addArgs.
    std::vector<ArgumentSlot> in(18);
    in[0].array = repo;
    in[1].array = a.empty;
    // The whole slot is cleared before only its 32-bit field is set.
    in[2].raw = 0;
    in[2].int32Value = run;
    // The nulls are the source (slot 5), set per signal, and the values (slot 6), an array set
    // just below.
    const char* texts[] = {"root", "time", nullptr, nullptr, "model/block", "model", "label"};
    for (int k = 3; k <= 9; ++k) {
      if (texts[k - 3] != nullptr) in[k].string = texts[k - 3];
    }
    in[6].array = a.values;
    for (int k = 10; k <= 16; ++k) in[k].array = a.empty;
    in[17].string = "rootData";
    state.ResumeTiming();
    for (int i = 0; i < kSignals; ++i) {
      // Points into names, which outlives the loop, so the text stays valid for the call.
      in[5].string = names[i].c_str();
      ArgumentSlot out;
      int32_t outputCount = 1;
      // Each invoke runs inside its own host call scope, as one host call of "add".
      hostsim::HostCallScope scope("add");
      add->invoke(nullptr, &outputCount, &out, 18, in.data());
      benchmark::DoNotOptimize(out);
    }
    state.PauseTiming();
    s.call(repo, "removeRun", {run});
    state.ResumeTiming();
  }
}

void BM_AddDirectEngine(benchmark::State& state) {
  const std::vector<std::string> names = sources();
  const AddArrays& a = addArrays();
  // The engine linked into this program, not the one inside the loaded module; its runs are apart
  // from those of repositoryObject().
  zeb::SignalRepository* engine = zeb::SignalRepository::getInstance();
  for (auto _ : state) {
    state.PauseTiming();
    int32_t run;
    {
      hostsim::HostCallScope scope("createEmptyRun");
      run = engine->createEmptyRun("bench", 0);
    }
    state.ResumeTiming();
    for (int i = 0; i < kSignals; ++i) {
      hostsim::HostCallScope scope("add");
      // The engine keeps its own persistent copy of the values, as "add" does.
      zeb::VqArrayPtr values = zeb::makeVqArrayPtr(vqDuplicateArray(a.values));
      vqSetArrayScope(values.get(), 0);
      zeb::VqArrayPtr meta = zeb::makeVqArrayPtr(vqCreateSharedDataCopy(a.empty));
      vqSetArrayScope(meta.get(), 0);
      benchmark::DoNotOptimize(engine->putData("root", "time", names[i], values, "model/block", "model",
                                               "label", 0, {}, 0, {}, "", run, meta, 0, "rootData"));
    }
    state.PauseTiming();
    {
      hostsim::HostCallScope scope("removeRun");
      engine->removeRun(run);
    }
    state.ResumeTiming();
  }
}

// ---- getSignal ---------------------------------------------------------------------------

// A run of 10,000 signals in the module's repository; returns the first id.
int32_t moduleSignals() {
  // Built once, on first call, under the name "lookup"; both getSignal benchmarks on the module
  // then read the same 10,000 signals.
  static int32_t first = [] {
    hostsim::Session& s = session();
    vqArray* repo = repositoryObject();
    const int32_t run = s.call(repo, "createEmptyRun", {"lookup", int32_t{0}}).int32(0);
    const std::vector<std::string> names = sources();
    int32_t id = 0;
    for (int i = 0; i < kSignals; ++i) {
      // Only the first id is kept: idArrays takes the others to be first + 1, first + 2 and so on.
      const int32_t added = s.call(repo, "add", addArgs(run, names[i])).int32(0);
      if (i == 0) id = added;
    }
    return id;
  }();
  return first;
}

std::vector<vqArray*>& idArrays(int32_t first) {
  // The vector is built on the first call only, so first counts only then; moduleSignals is its
  // one source of ids.
  static std::vector<vqArray*>* ids = [first] {
    auto* v = new std::vector<vqArray*>;
    for (int i = 0; i < kSignals; ++i) {
      // Each id goes in as a 1x1 int32 array, made here and kept, so the timed loop makes no
      // arrays.
      vqArray* a = vqCreateNumericMatrix_730(1, 1, vqINT32_CLASS, vqREAL);
      *static_cast<int32_t*>(vqGetData(a)) = first + i;
      v->push_back(a);
    }
    return v;
  }();
  return *ids;
}

void BM_GetSignalThroughSession(benchmark::State& state) {
  hostsim::Session& s = session();
  vqArray* repo = repositoryObject();
  const std::vector<vqArray*>& ids = idArrays(moduleSignals());
  for (auto _ : state) {
    for (int i = 0; i < kSignals; ++i) {
      // Each result is released before the next call, so the 10,000 results of a pass do not pile
      // up.
      hostsim::Result r = s.call(repo, "getSignal", {ids[i]});
      r.release();
    }
  }
}

void BM_GetSignalThroughInvoke(benchmark::State& state) {
  hostsim::Session& s = session();
  vqArray* repo = repositoryObject();
  vkesh::KeshMethodInfo* get = s.cls(kRepositoryClass).method("getSignal")->info;
  const std::vector<vqArray*>& ids = idArrays(moduleSignals());
  // Slot 0 holds the object throughout; only slot 1, the id, changes from call to call.
  ArgumentSlot in[2];
  in[0].array = repo;
  for (auto _ : state) {
    for (int i = 0; i < kSignals; ++i) {
      in[1].array = ids[i];
      ArgumentSlot out;
      int32_t outputCount = 1;
      hostsim::HostCallScope scope("getSignal");
      get->invoke(nullptr, &outputCount, &out, 2, in);
      // The output array is destroyed after every call, as the session would do with a released
      // result.
      vqDestroyArray(out.array);
    }
  }
}

// A run of 10,000 signals in the engine linked into this program, added as
// "add" adds them, one host call each; returns the first id.
int32_t engineSignals() {
  // Adds into the linked engine (see engineSignals' caller), not the module's repository, so
  // direct lookups read signals of their own, built once.
  static int32_t first = [] {
    zeb::SignalRepository* engine = zeb::SignalRepository::getInstance();
    int32_t run;
    {
      hostsim::HostCallScope scope("createEmptyRun");
      run = engine->createEmptyRun("lookup", 0);
    }
    const std::vector<std::string> names = sources();
    const AddArrays& a = addArrays();
    int32_t id = 0;
    for (int i = 0; i < kSignals; ++i) {
      hostsim::HostCallScope scope("add");
      zeb::VqArrayPtr values = zeb::makeVqArrayPtr(vqDuplicateArray(a.values));
      vqSetArrayScope(values.get(), 0);
      zeb::VqArrayPtr meta = zeb::makeVqArrayPtr(vqCreateSharedDataCopy(a.empty));
      vqSetArrayScope(meta.get(), 0);
      const int32_t added = engine->putData("root", "time", names[i], values, "model/block", "model",
                                            "label", 0, {}, 0, {}, "", run, meta, 0, "rootData");
      if (i == 0) id = added;
    }
    return id;
  }();
  return first;
}

void BM_GetSignalDirectEngine(benchmark::State& state) {
  const int32_t first = engineSignals();
  zeb::SignalRepository* engine = zeb::SignalRepository::getInstance();
  for (auto _ : state) {
    for (int i = 0; i < kSignals; ++i) {
      hostsim::HostCallScope scope("getSignal");
      // toStruct builds the struct that getSignal hands back; destroying it each time keeps the
      // pass comparable with the other two paths.
      vqDestroyArray(engine->getData(first + i).toStruct());
    }
  }
}

}  // namespace

// Milliseconds, since each iteration is a pass over 10,000 signals.
BENCHMARK(BM_AddThroughSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddThroughInvoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddDirectEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSignalThroughSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSignalThroughInvoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSignalDirectEngine)->Unit(benchmark::kMillisecond);

// Runs the benchmarks with the host in benchmark mode from the start; none here sets another mode.
ZEB_BENCHMARK_MAIN()
