// Cost of adding signals to the repository: per signal at 1,000 and 100,000
// signals, with values in memory and in the data file; adding 10^3 to 10^6
// signals in a fresh process, time and resident memory per signal, as a new
// session pays them; and adding 1,000 signals of 10,000 samples to the data
// file against writing the same arrays to an HDF5 file with the HDF5 library
// directly. Linux only (resident memory from /proc/self/statm).
#include <benchmark/benchmark.h>
#include <hdf5.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_host.h"
#include "engine/signal_repository.h"
#include "host/testing.h"

namespace {

// A fresh folder for the data files of this run, removed with what it holds
// when the program ends.
class BenchFolder {
 public:
  BenchFolder() {
    char pattern[] = "/tmp/zeb_bench_XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) made_ = made;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!made_.empty()) std::filesystem::remove_all(made_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  // The folder with a trailing '/'; the system's temporary folder when none
  // could be made.
  std::string path() const { return made_.empty() ? std::string("/tmp/") : made_ + "/"; }

 private:
  std::string made_;
};

const std::string& benchFolder() {
  static const BenchFolder folder;
  static const std::string path = folder.path();
  return path;
}

vqArray* doubleRow(const std::vector<double>& values) {
  vqArray* a = vqCreateNumericMatrix_730(1, values.size(), vqDOUBLE_CLASS, vqREAL);
  double* data = static_cast<double*>(vqGetData(a));
  for (std::size_t i = 0; i < values.size(); ++i) data[i] = values[i];
  return a;
}

struct Samples {
  std::vector<double> time;
  std::vector<double> data;
  explicit Samples(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      time.push_back(0.001 * static_cast<double>(i));
      data.push_back(static_cast<double>(i % 97) * 0.5);
    }
  }
};

// A kept timeseries object holding the samples, as "add" hands values over.
zeb::VqArrayPtr timeseries(const Samples& s) {
  vqArray* ts = vqCreateObject("timeseries");
  vqArray* t = doubleRow(s.time);
  vqArray* d = doubleRow(s.data);
  vqSetProperty_730(ts, 0, "Time", t);
  vqSetProperty_730(ts, 0, "Data", d);
  vqDestroyArray(t);
  vqDestroyArray(d);
  vqSetArrayScope(ts, 0);
  return zeb::makeVqArrayPtr(ts);
}

// Memory freed by one fill stays with the process for the next, at any N,
// so that every timed fill works on memory already taken from the system
// (first touches of fresh pages otherwise dominate large fills).
void keepFreedMemory() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    return true;
  }();
  (void)done;
}

// A fresh repository with one run; writing to the data file as asked.
zeb::SignalRepository& freshRepository(bool toFile) {
  zeb::SignalRepository::reset();  // destroys the one before: no host object holds it
  zeb::SignalRepository& repo = *zeb::SignalRepository::getInstance();
  repo.createEmptyRun("bench", 0);
  if (toFile) repo.writeToFile();
  return repo;
}

// Adds n signals with distinct sources, spread over `blockPaths` block paths
// and `signalNames` signal names (by default 100 and 10), all with the same
// values.
void addSignals(zeb::SignalRepository& repo, int n, const zeb::VqArrayPtr& values,
                int blockPaths = 100, int signalNames = 10) {
  static const std::vector<int32_t> sampleDims{1};
  static const std::vector<int32_t> channel;
  for (int i = 0; i < n; ++i) {
    const std::string index = std::to_string(i);
    repo.putData("root", "time", "source" + index, values,
                 "model/block" + std::to_string(i % blockPaths), "model",
                 "signal" + std::to_string(i % signalNames), 1, sampleDims, 0, channel, "", 1,
                 zeb::VqArrayPtr(), 0, "");
  }
}

// Adding N signals: the time per signal (ns_per_signal) must not grow with N.
void BM_AddSignals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool toFile = state.range(1) != 0;
  hostsim::setTempdir(benchFolder());
  const Samples samples(100);
  const zeb::VqArrayPtr values = timeseries(samples);
  keepFreedMemory();
  if (!toFile) addSignals(freshRepository(false), n, values);  // warm-up, untimed
  for (auto _ : state) {
    state.PauseTiming();
    zeb::SignalRepository& repo = freshRepository(toFile);
    state.ResumeTiming();
    addSignals(repo, n, values);
  }
  freshRepository(false);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_signal"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(toFile ? "data file" : "memory");
}
BENCHMARK(BM_AddSignals)
    ->ArgNames({"signals", "file"})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// ---- adding in a fresh process ------------------------------------------------

// The option that makes this program the fresh process: it adds that many
// signals and prints the seconds taken and the growth of its resident memory.
constexpr char kFreshAddOption[] = "--fresh_add=";

long residentBytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * ::sysconf(_SC_PAGESIZE);
}

// The fresh process: n signals with distinct names and sources over 1,000
// block paths, into a repository in memory, with nothing warmed beforehand.
int freshAdd(int n) {
  const Samples samples(100);
  const zeb::VqArrayPtr values = timeseries(samples);
  zeb::SignalRepository& repo = *zeb::SignalRepository::getInstance();
  repo.createEmptyRun("bench", 0);
  const long before = residentBytes();
  const auto start = std::chrono::steady_clock::now();
  addSignals(repo, n, values, 1000, n);
  const auto end = std::chrono::steady_clock::now();
  const long after = residentBytes();
  std::printf("%.9f %ld\n", std::chrono::duration<double>(end - start).count(), after - before);
  std::fflush(stdout);
  std::_Exit(0);  // the tear-down is not what is measured
}

// Runs this program again as the fresh process; false when it fails.
bool runFreshAdd(int n, double* seconds, long* bytes) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return false;
  self[length] = '\0';
  const std::string command = "'" + std::string(self) + "' " + kFreshAddOption + std::to_string(n);
  FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return false;
  const bool read = std::fscanf(child, "%lf %ld", seconds, bytes) == 2;
  const int status = ::pclose(child);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Adding N signals in a fresh process (distinct names, 1,000 block paths):
// the time of the adds (ns_per_signal) and the growth of resident memory
// (rss_bytes_per_signal), first touches of new memory included.
void BM_AddSignalsFreshProcess(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double totalBytes = 0;
  for (auto _ : state) {
    double seconds = 0;
    long bytes = 0;
    if (!runFreshAdd(n, &seconds, &bytes)) {
      state.SkipWithError("the fresh process failed");
      break;
    }
    state.SetIterationTime(seconds);
    totalBytes += static_cast<double>(bytes);
  }
  const double added = static_cast<double>(state.iterations()) * n;
  state.counters["ns_per_signal"] =
      benchmark::Counter(added, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["rss_bytes_per_signal"] = totalBytes / added;
}
BENCHMARK(BM_AddSignalsFreshProcess)
    ->ArgName("signals")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- the data file against HDF5 ------------------------------------------------

// One variable "id<n>" with the fields Time and Data, as the data file holds
// a signal's values (the host's 1xN, dimensions reversed).
void writeVariable(hid_t file, int n, const Samples& s) {
  const hsize_t dims[2] = {s.time.size(), 1};
  const std::string name = "id" + std::to_string(n);
  hid_t group = H5Gcreate2(file, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  const std::pair<const char*, const std::vector<double>*> fields[2] = {{"Time", &s.time},
                                                                         {"Data", &s.data}};
  for (const auto& f : fields) {
    hid_t space = H5Screate_simple(2, dims, nullptr);
    hid_t set = H5Dcreate2(group, f.first, H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT,
                           H5P_DEFAULT);
    H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, f.second->data());
    H5Dclose(set);
    H5Sclose(space);
  }
  H5Gclose(group);
}

// Writes `count` variables "id<i>" of two 1xN double datasets, Time and Data,
// with the HDF5 library: one file, open throughout.
void writeDirectly(const std::string& path, int count, const Samples& s) {
  hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
  H5Pset_libver_bounds(fapl, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
  hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl);
  for (int i = 0; i < count; ++i) {
    writeVariable(file, i + 1, s);
  }
  H5Fclose(file);
  H5Pclose(fapl);
}

// As writeDirectly, but opening and closing the file around each variable,
// as the data file is used.
void writeDirectlyReopening(const std::string& path, int count, const Samples& s) {
  hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
  H5Pset_libver_bounds(fapl, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
  H5Fclose(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl));
  for (int i = 0; i < count; ++i) {
    hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDWR, fapl);
    writeVariable(file, i + 1, s);
    H5Fclose(file);
  }
  H5Pclose(fapl);
}

// 1,000 signals of 10,000 samples into the data file (the measured time),
// against the same arrays written with the HDF5 library directly in the
// same iteration: hdf5_ms and engine_over_hdf5 with the file open throughout,
// hdf5_reopen_ms and engine_over_hdf5_reopen with the file opened and closed
// around each variable.
void BM_DataFileAgainstHdf5(benchmark::State& state) {
  const int count = 1000;
  const Samples samples(10000);
  hostsim::setTempdir(benchFolder());
  const zeb::VqArrayPtr values = timeseries(samples);
  const std::string direct = benchFolder() + "direct.h5";
  double engineSeconds = 0;
  double hdf5Seconds = 0;
  double reopenSeconds = 0;
  for (auto _ : state) {
    zeb::SignalRepository& repo = freshRepository(true);
    auto start = std::chrono::steady_clock::now();
    addSignals(repo, count, values);
    auto middle = std::chrono::steady_clock::now();
    writeDirectly(direct, count, samples);
    auto end = std::chrono::steady_clock::now();
    writeDirectlyReopening(direct, count, samples);
    auto last = std::chrono::steady_clock::now();
    const double engine = std::chrono::duration<double>(middle - start).count();
    engineSeconds += engine;
    hdf5Seconds += std::chrono::duration<double>(end - middle).count();
    reopenSeconds += std::chrono::duration<double>(last - end).count();
    state.SetIterationTime(engine);
  }
  freshRepository(false);
  std::remove(direct.c_str());
  state.counters["hdf5_ms"] = 1000.0 * hdf5Seconds / static_cast<double>(state.iterations());
  state.counters["engine_over_hdf5"] = engineSeconds / hdf5Seconds;
  state.counters["hdf5_reopen_ms"] = 1000.0 * reopenSeconds / static_cast<double>(state.iterations());
  state.counters["engine_over_hdf5_reopen"] = engineSeconds / reopenSeconds;
}
BENCHMARK(BM_DataFileAgainstHdf5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFreshAddOption, sizeof kFreshAddOption - 1) == 0) {
      hostsim::setBenchmarkMode(true);
      return freshAdd(std::atoi(argv[i] + sizeof kFreshAddOption - 1));
    }
  }
  return runBenchmarks(argc, argv);
}
