// The cost of a typed map over its bare store: insert and getDataByKey with
// host arrays as keys and values, against Store::put and Store::get with
// native keys, for double keys and char keys (double values).
//
// Insert: 1024 new keys into an empty map, then clear. getDataByKey: one read
// of a present key among 1024, the result array destroyed by the caller.
// The typed map's benchmarks run twice: with the stand-in host strict, as
// the tests run it (benchmark_host:0), and in its benchmark mode
// (benchmark_host:1), which leaves the module's own cost.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_host.h"
#include "store/store.h"
#include "typed_map/conversions.h"
#include "typed_map/typed_map.h"

namespace {

constexpr int kKeys = 1024;

std::u16string keyText(int i) {
  std::u16string text = u"signal_";
  for (char c : std::to_string(i)) text.push_back(static_cast<char16_t>(c));
  return text;
}

vqArray* charRow(const std::u16string& text) {
  const std::size_t dims[2] = {1, text.size()};
  vqArray* a = vqCreateCharArray_730(2, dims);
  std::copy(text.begin(), text.end(), reinterpret_cast<char16_t*>(vqGetChars(a)));
  return a;
}

// Key arrays for the typed map and the same keys in native form for the store.
template <class K>
struct Keys {
  std::vector<vqArray*> arrays;
  std::vector<K> native;
  Keys() {
    for (int i = 0; i < kKeys; ++i) {
      if constexpr (std::is_same<K, double>::value) {
        arrays.push_back(vqCreateDoubleScalar(i * 1.5));
      } else {
        arrays.push_back(charRow(keyText(i)));
      }
      native.push_back(zeb::fromVqArray<K>("key", arrays.back()));
    }
  }
  ~Keys() {
    for (vqArray* a : arrays) vqDestroyArray(a);
  }
};

template <class K>
void StoreInsert(benchmark::State& state) {
  Keys<K> keys;
  Store<K, double> store;
  for (auto _ : state) {
    for (int i = 0; i < kKeys; ++i) store.put(keys.native[i], 2.0);
    store.clear();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K>
void MapInsert(benchmark::State& state) {
  const HostModeScope mode(state, state.range(0) != 0);
  Keys<K> keys;
  vqArray* value = vqCreateDoubleScalar(2.0);
  std::unique_ptr<AbstractVqWrapperDataMap> map(
      new VqWrapperDataMap<K, double>(MapTypeName<K>::value, "double"));
  for (auto _ : state) {
    for (int i = 0; i < kKeys; ++i) map->insert(keys.arrays[i], value);
    map->clear();
  }
  vqDestroyArray(value);
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K>
void StoreGet(benchmark::State& state) {
  Keys<K> keys;
  Store<K, double> store;
  for (int i = 0; i < kKeys; ++i) store.put(keys.native[i], i);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.get(keys.native[i]));
    i = (i + 1) % kKeys;
  }
  state.SetItemsProcessed(state.iterations());
}

template <class K>
void MapGetDataByKey(benchmark::State& state) {
  const HostModeScope mode(state, state.range(0) != 0);
  Keys<K> keys;
  vqArray* value = vqCreateDoubleScalar(2.0);
  std::unique_ptr<AbstractVqWrapperDataMap> map(
      new VqWrapperDataMap<K, double>(MapTypeName<K>::value, "double"));
  for (int i = 0; i < kKeys; ++i) map->insert(keys.arrays[i], value);
  int i = 0;
  for (auto _ : state) {
    vqArray* out = map->getDataByKey(keys.arrays[i]);
    benchmark::DoNotOptimize(out);
    vqDestroyArray(out);
    i = (i + 1) % kKeys;
  }
  vqDestroyArray(value);
  state.SetItemsProcessed(state.iterations());
}

// For reference: what the host takes to make and destroy one result array.
void HostScalarCreateDestroy(benchmark::State& state) {
  const HostModeScope mode(state, state.range(0) != 0);
  for (auto _ : state) {
    vqArray* out = vqCreateDoubleScalar(2.0);
    benchmark::DoNotOptimize(out);
    vqDestroyArray(out);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(HostScalarCreateDestroy)->Apply(bothHostModes);
BENCHMARK_TEMPLATE(StoreInsert, double);
BENCHMARK_TEMPLATE(MapInsert, double)->Apply(bothHostModes);
BENCHMARK_TEMPLATE(StoreInsert, std::string);
BENCHMARK_TEMPLATE(MapInsert, std::string)->Apply(bothHostModes);
BENCHMARK_TEMPLATE(StoreGet, double);
BENCHMARK_TEMPLATE(MapGetDataByKey, double)->Apply(bothHostModes);
BENCHMARK_TEMPLATE(StoreGet, std::string);
BENCHMARK_TEMPLATE(MapGetDataByKey, std::string)->Apply(bothHostModes);

}  // namespace

ZEB_BENCHMARK_MAIN()
