// The stand-in host as the benchmark programs use it: in its benchmark mode
// (see host/testing.h), so that what they time is the module and not the
// stand-in's strictness; a benchmark that compares the two sets the mode
// itself for its own run.
#pragma once
#include <benchmark/benchmark.h>

#include "host/testing.h"

// Puts the stand-in host in the mode a benchmark asks for while it runs
// (strict as in the tests, or benchmark mode) and labels its result; the
// program's benchmark mode comes back afterwards.
class HostModeScope {
 public:
  HostModeScope(benchmark::State& state, bool benchmarkMode) {
    hostsim::setBenchmarkMode(benchmarkMode);
    state.SetLabel(benchmarkMode ? "benchmark host" : "strict host");
  }
  ~HostModeScope() { hostsim::setBenchmarkMode(true); }
  HostModeScope(const HostModeScope&) = delete;
  HostModeScope& operator=(const HostModeScope&) = delete;
};

// Adds a benchmark's two runs: strict host (0) and benchmark host (1).
inline void bothHostModes(benchmark::internal::Benchmark* b) {
  b->ArgName("benchmark_host")->Arg(0)->Arg(1);
}

// Runs the benchmarks a program registered, with the host in benchmark mode
// from the start; what main returns.
inline int runBenchmarks(int argc, char** argv) {
  hostsim::setBenchmarkMode(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// main of a benchmark program that needs nothing else.
#define ZEB_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
