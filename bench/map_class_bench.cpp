// Cost of the Corvane.zeb.Map methods against the bare keyed store:
// "insert" and "getDataByKey" on maps of 100,000 entries, next to
// Store<K,V>::put and Store<K,V>::get on the same keys and values. The host
// class is called through the host session as host code calls it (Session)
// and straight through the method object's invoke with ready argument cells
// (Invoke), each with the stand-in host strict, as the tests run it
// (benchmark_host:0), and in its benchmark mode (benchmark_host:1). Each
// benchmark reports the time of one whole pass over the 100,000 entries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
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

// Inserts every entry into a new map in each iteration; insert(map, key,
// value) is one host call of "insert".
template <class Insert>
void MapInsert(benchmark::State& state, Arguments& args, Insert insert) {
  const HostModeScope mode(state, state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    vqArray* map = session().construct(kMapClass, {args.keySpecimen, args.valueSpecimen});
    state.ResumeTiming();
    for (int i = 0; i < kEntries; ++i) insert(map, args.keys[i], args.values[i]);
    state.PauseTiming();
    session().destroyObject(map);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// Reads every entry of a filled map in each iteration; get(map, key) is one
// host call of "getDataByKey", its result destroyed.
template <class Get>
void MapGetDataByKey(benchmark::State& state, Arguments& args, Get get) {
  const HostModeScope mode(state, state.range(0) != 0);
  vqArray* map = filledMap(args);
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) get(map, args.keys[i]);
  }
  session().destroyObject(map);
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// Through the host session, as host code calls the methods.
void sessionInsert(vqArray* map, vqArray* key, vqArray* value) {
  session().call(map, "insert", {key, value});
}
void sessionGet(vqArray* map, vqArray* key) {
  session().call(map, "getDataByKey", {key}).release();
}

// Through the method object's invoke with argument cells made ready: the
// module's own cost, without the session's checks and bookkeeping.
vkesh::KeshMethodInfo* methodInfo(const char* name) {
  return session().cls(kMapClass).method(name)->info;
}
// One host call of `method` (named `name`) with array inputs; an output that
// is not kept dies with the call, as a temporary.
void invoke(vkesh::KeshMethodInfo* method, const char* name, int32_t outputCount,
            std::initializer_list<vqArray*> inputs) {
  ArgumentSlot in[3];
  int32_t inputCount = 0;
  for (vqArray* a : inputs) in[inputCount++].array = a;
  ArgumentSlot out;
  hostsim::HostCallScope scope(name);
  method->invoke(nullptr, &outputCount, &out, inputCount, in);
}
void invokeInsert(vqArray* map, vqArray* key, vqArray* value) {
  static vkesh::KeshMethodInfo* const insert = methodInfo("insert");
  invoke(insert, "insert", 0, {map, key, value});
}
void invokeGet(vqArray* map, vqArray* key) {
  static vkesh::KeshMethodInfo* const get = methodInfo("getDataByKey");
  invoke(get, "getDataByKey", 1, {map, key});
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

// Host-class benchmarks read <method>/<path>_<key and value>/benchmark_host:<mode>.
#define ZEB_MAP_BENCHMARK(method, path, kinds, arguments, call) \
  BENCHMARK_CAPTURE(method, path##_##kinds, arguments(), call)  \
      ->Apply(bothHostModes)                                     \
      ->Unit(benchmark::kMillisecond)

BENCHMARK(BM_Store_Insert_DoubleDouble)->Unit(benchmark::kMillisecond);
ZEB_MAP_BENCHMARK(MapInsert, Session, DoubleDouble, doubleArguments, sessionInsert);
ZEB_MAP_BENCHMARK(MapInsert, Invoke, DoubleDouble, doubleArguments, invokeInsert);
BENCHMARK(BM_Store_GetDataByKey_DoubleDouble)->Unit(benchmark::kMillisecond);
ZEB_MAP_BENCHMARK(MapGetDataByKey, Session, DoubleDouble, doubleArguments, sessionGet);
ZEB_MAP_BENCHMARK(MapGetDataByKey, Invoke, DoubleDouble, doubleArguments, invokeGet);
BENCHMARK(BM_Store_Insert_CharAny)->Unit(benchmark::kMillisecond);
ZEB_MAP_BENCHMARK(MapInsert, Session, CharAny, charAnyArguments, sessionInsert);
ZEB_MAP_BENCHMARK(MapInsert, Invoke, CharAny, charAnyArguments, invokeInsert);
BENCHMARK(BM_Store_GetDataByKey_CharAny)->Unit(benchmark::kMillisecond);
ZEB_MAP_BENCHMARK(MapGetDataByKey, Session, CharAny, charAnyArguments, sessionGet);
ZEB_MAP_BENCHMARK(MapGetDataByKey, Invoke, CharAny, charAnyArguments, invokeGet);

ZEB_BENCHMARK_MAIN()
