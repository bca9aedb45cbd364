// Cost of the Corvane.zeb.Map invoke path against the bare keyed store:
// "insert" and "getDataByKey" on maps of 100,000 entries, called through the
// host session as host code calls them, next to Store<K,V>::put and
// Store<K,V>::get on the same keys and values. Each benchmark reports the
// time of one whole pass over the 100,000 entries. The host-class benchmarks
// run twice: with the stand-in host strict, as the tests run it
// (benchmark_host:0), and in its benchmark mode (benchmark_host:1).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_host.h"
#include "host/session.h"
#include "host/testing.h"
#include "host/vq.h"
#include "store/store.h"

namespace {

constexpr int kEntries = 100000;
constexpr const char kMapClass[] = "Corvane.zeb.Map";

hostsim::Session& session() {
  static hostsim::Session* s = new hostsim::Session(ZEB_MODULE_PATH);
  return *s;
}

std::string keyText(int i) { return "k" + std::to_string(i); }

// The raw 2-byte character units of a text, as a char map keeps its keys.
std::string rawChars(const std::string& text) {
  std::string raw;
  for (char c : text) {
    raw.push_back(c);
    raw.push_back('\0');
  }
  return raw;
}

// Key and value arrays for one kind of map, made once outside any call.
struct Arguments {
  std::vector<vqArray*> keys;
  std::vector<vqArray*> values;
  vqArray* keySpecimen = nullptr;
  vqArray* valueSpecimen = nullptr;
};

Arguments& doubleArguments() {
  static Arguments* a = [] {
    Arguments* args = new Arguments;
    for (int i = 0; i < kEntries; ++i) {
      args->keys.push_back(vqCreateDoubleScalar(i));
      args->values.push_back(vqCreateDoubleScalar(i * 0.5));
    }
    args->keySpecimen = vqCreateDoubleScalar(0);
    args->valueSpecimen = vqCreateDoubleScalar(0);
    return args;
  }();
  return *a;
}

Arguments& charAnyArguments() {
  static Arguments* a = [] {
    Arguments* args = new Arguments;
    for (int i = 0; i < kEntries; ++i) {
      args->keys.push_back(vqCreateString(keyText(i).c_str()));
      args->values.push_back(vqCreateDoubleScalar(i));
    }
    args->keySpecimen = vqCreateString("k");
    args->valueSpecimen = vqCreateNumericMatrix_730(1, 2, vqDOUBLE_CLASS, vqREAL);
    return args;
  }();
  return *a;
}

vqArray* filledMap(const Arguments& args) {
  vqArray* map = session().construct(kMapClass, {args.keySpecimen, args.valueSpecimen});
  for (int i = 0; i < kEntries; ++i) session().call(map, "insert", {args.keys[i], args.values[i]});
  return map;
}

void sessionInsert(benchmark::State& state, Arguments& args) {
  const HostModeScope mode(state, state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    vqArray* map = session().construct(kMapClass, {args.keySpecimen, args.valueSpecimen});
    state.ResumeTiming();
    for (int i = 0; i < kEntries; ++i) session().call(map, "insert", {args.keys[i], args.values[i]});
    state.PauseTiming();
    session().destroyObject(map);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void sessionGetDataByKey(benchmark::State& state, Arguments& args) {
  const HostModeScope mode(state, state.range(0) != 0);
  vqArray* map = filledMap(args);
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) {
      hostsim::Result r = session().call(map, "getDataByKey", {args.keys[i]});
      r.release();
    }
  }
  session().destroyObject(map);
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_Session_Insert_DoubleDouble(benchmark::State& state) {
  sessionInsert(state, doubleArguments());
}
void BM_Session_GetDataByKey_DoubleDouble(benchmark::State& state) {
  sessionGetDataByKey(state, doubleArguments());
}
void BM_Session_Insert_CharAny(benchmark::State& state) {
  sessionInsert(state, charAnyArguments());
}
void BM_Session_GetDataByKey_CharAny(benchmark::State& state) {
  sessionGetDataByKey(state, charAnyArguments());
}

void BM_Store_Insert_DoubleDouble(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* store = new Store<double, double>;
    state.ResumeTiming();
    for (int i = 0; i < kEntries; ++i) store->put(double(i), i * 0.5);
    state.PauseTiming();
    benchmark::DoNotOptimize(store->count);
    delete store;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_Store_GetDataByKey_DoubleDouble(benchmark::State& state) {
  Store<double, double> store;
  for (int i = 0; i < kEntries; ++i) store.put(double(i), i * 0.5);
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) benchmark::DoNotOptimize(store.get(double(i)));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// The bare store gets keys already in their stored form, as a char map's
// keys are after conversion, and host array pointers as values.
std::vector<std::string>& rawKeys() {
  static std::vector<std::string>* keys = [] {
    auto* k = new std::vector<std::string>;
    for (int i = 0; i < kEntries; ++i) k->push_back(rawChars(keyText(i)));
    return k;
  }();
  return *keys;
}

void BM_Store_Insert_CharAny(benchmark::State& state) {
  const std::vector<std::string>& keys = rawKeys();
  const Arguments& args = charAnyArguments();
  for (auto _ : state) {
    state.PauseTiming();
    auto* store = new Store<std::string, vqArray*>;
    state.ResumeTiming();
    for (int i = 0; i < kEntries; ++i) store->put(keys[i], args.values[i]);
    state.PauseTiming();
    benchmark::DoNotOptimize(store->count);
    delete store;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_Store_GetDataByKey_CharAny(benchmark::State& state) {
  const std::vector<std::string>& keys = rawKeys();
  const Arguments& args = charAnyArguments();
  Store<std::string, vqArray*> store;
  for (int i = 0; i < kEntries; ++i) store.put(keys[i], args.values[i]);
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) benchmark::DoNotOptimize(store.get(keys[i]));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

}  // namespace

BENCHMARK(BM_Store_Insert_DoubleDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Session_Insert_DoubleDouble)->Apply(bothHostModes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store_GetDataByKey_DoubleDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Session_GetDataByKey_DoubleDouble)->Apply(bothHostModes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store_Insert_CharAny)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Session_Insert_CharAny)->Apply(bothHostModes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store_GetDataByKey_CharAny)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Session_GetDataByKey_CharAny)->Apply(bothHostModes)->Unit(benchmark::kMillisecond);

ZEB_BENCHMARK_MAIN()
