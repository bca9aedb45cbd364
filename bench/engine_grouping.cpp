// Cost of group queries and counts. The repository holds `total` signals in
// 1,000 model groups; the group asked for always holds 100 of them, the rest
// are spread over the other 999 groups. A query's cost should stay flat as
// `total` grows from 10,000 to 100,000 (and beyond): it must not depend on the
// signals outside the group asked for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_host.h"
#include "engine/grouping.h"
#include "engine/signal_repository.h"

namespace {

const int32_t kGroups = 1000;
const int32_t kAskedGroupSize = 100;
const char* const kAskedGroup = "model0000";

std::string groupName(int32_t g) {
  char name[16];
  std::snprintf(name, sizeof name, "model%04d", static_cast<int>(g));
  return name;
}

// A repository with `total` signals: kAskedGroupSize in the asked group, the
// others round-robin over the remaining groups. Block paths and data sources
// are distinct per signal, signal names shared by ten signals. Built once per
// size, each a repository of its own beside the process-wide one.
zeb::SignalRepository& buildRepository(int32_t total) {
  static std::map<int32_t, zeb::SignalRepository*> built;
  if (built.count(total)) return *built[total];
  zeb::SignalRepository& repo = *new zeb::SignalRepository();
  const int32_t run = repo.createEmptyRun("bench", 0);
  for (int32_t i = 0; i < total; ++i) {
    const int32_t group = i < kAskedGroupSize ? 0 : 1 + (i % (kGroups - 1));
    const std::string id = std::to_string(i);
    repo.putData("root", "time", "src" + id, zeb::VqArrayPtr(), "blk" + id, groupName(group),
                 "sig" + std::to_string(i / 10), 1, std::vector<int32_t>(), 0,
                 std::vector<int32_t>(), "vorn", run, zeb::VqArrayPtr(), 0, "rootSrc");
  }
  built[total] = &repo;
  return repo;
}

void BM_GroupSignalCount(benchmark::State& state) {
  zeb::SignalRepository& repo = buildRepository(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(repo.getSignalIdCountFromColumn(kAskedGroup, zeb::GMODEL));
  }
}

void BM_GroupSignalAt(benchmark::State& state) {
  zeb::SignalRepository& repo = buildRepository(static_cast<int32_t>(state.range(0)));
  int32_t index = 0;
  for (auto _ : state) {
    index = index % kAskedGroupSize + 1;
    benchmark::DoNotOptimize(repo.getSignalIdFromColumn(index, kAskedGroup, zeb::GMODEL));
  }
}

void BM_GroupCount(benchmark::State& state) {
  zeb::SignalRepository& repo = buildRepository(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(repo.getGroupCount(zeb::GMODEL));
}

// Repeated queries in one order: the names are sorted once, then only
// checked. Its cost follows the number of groups (1,000), not of signals.
void BM_GroupNameSameOrder(benchmark::State& state) {
  zeb::SignalRepository& repo = buildRepository(static_cast<int32_t>(state.range(0)));
  int32_t index = 0;
  for (auto _ : state) {
    index = index % kGroups + 1;
    benchmark::DoNotOptimize(repo.getGroup(index, zeb::GMODEL, zeb::ASC));
  }
}

// Alternating orders: every query sorts the 1,000 names again.
void BM_GroupNameAlternatingOrder(benchmark::State& state) {
  zeb::SignalRepository& repo = buildRepository(static_cast<int32_t>(state.range(0)));
  int32_t order = 0;
  for (auto _ : state) {
    order = 1 - order;
    benchmark::DoNotOptimize(repo.getGroup(1, zeb::GMODEL, order));
  }
}

// The whole round of a host loop over one group: count, then every id.
void BM_WalkAskedGroup(benchmark::State& state) {
  zeb::SignalRepository& repo = buildRepository(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    const int32_t n = repo.getSignalIdCountFromColumn(kAskedGroup, zeb::GMODEL);
    for (int32_t i = 1; i <= n; ++i) {
      benchmark::DoNotOptimize(repo.getSignalIdFromColumn(i, kAskedGroup, zeb::GMODEL));
    }
  }
}

#define ZEB_SIZES Arg(10000)->Arg(100000)->Arg(300000)

BENCHMARK(BM_GroupSignalCount)->ZEB_SIZES;
BENCHMARK(BM_GroupSignalAt)->ZEB_SIZES;
BENCHMARK(BM_GroupCount)->ZEB_SIZES;
BENCHMARK(BM_GroupNameSameOrder)->ZEB_SIZES;
BENCHMARK(BM_GroupNameAlternatingOrder)->ZEB_SIZES;
BENCHMARK(BM_WalkAskedGroup)->ZEB_SIZES;

}  // namespace

ZEB_BENCHMARK_MAIN()
