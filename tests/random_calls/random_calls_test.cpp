// Random calls to every method of both classes, as a careless host-language
// program would make them: random objects in the object slot (live, deleted,
// of the other class, not objects at all), random arrays of every class and
// shape in the "any" slots, random numbers and texts in the typed slots.
// A call may raise a host error; anything else (a crash, a sanitizer report,
// running out of memory, another exception, a broken host rule, host arrays
// left once every object is gone and the repository cleaned) fails.
//
// Each round of calls runs from its own seed, printed before the round
// starts. Replay one round with ZEB_RANDOM_SEED=<seed> (add
// ZEB_RANDOM_VERBOSE=1 to print every call) and the test's gtest filter.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/exceptions.h"
#include "host/session.h"
#include "host/testing.h"
#include "repository_class/repository_fixture.h"

using hostsim::Arg;
using zebtest::kMapClass;
using zebtest::kRepositoryClass;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// About a minute in all under the sanitizers, over the four cases.
constexpr int kRounds = 800;
#else
constexpr int kRounds = 100;
#endif
constexpr int kCallsPerRound = 150;

// A small generator with the same sequence on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 2654435761u + 1) {}
  uint64_t next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  uint64_t state_;
};

const double kDoubles[] = {0,
                           1,
                           2,
                           3,
                           -1,
                           2.7,
                           -0.5,
                           0.5,
                           -0.0,
                           1e300,
                           -2147483648.0,
                           2147483648.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
const int32_t kInt32s[] = {0, 1, 1, 2, 2, 3, 4, 5, -1, INT32_MIN, INT32_MAX, 100};
const char* const kTexts[] = {"",       "src",        "model/block", "GBLOCKPATH", "GDATASOURCE",
                              "GRUNNAME", "GSIGNALNAME", "GMODEL",     "ASC",        "DESC",
                              "union",  "zoh",        "linear",      "uniform",    "a b c",
                              "signal", "data",       "1",           "-3"};
const vqClassID kNumericClasses[] = {vqDOUBLE_CLASS, vqSINGLE_CLASS, vqINT8_CLASS,  vqUINT8_CLASS,
                                     vqINT16_CLASS,  vqUINT16_CLASS, vqINT32_CLASS, vqUINT32_CLASS,
                                     vqINT64_CLASS,  vqUINT64_CLASS, vqLOGICAL_CLASS};

class RandomCalls : public ::testing::TestWithParam<int> {
 protected:
  // One round: objects come and go and methods are called at random; at the
  // end every object goes, the repository is cleaned, and no host array
  // made during the round may be left.
  void runRound(uint64_t seed) {
    std::printf("round seed %" PRIu64 "\n", seed);
    std::fflush(stdout);
    Random rng(seed);
    const long arraysAtStart = hostsim::liveArrays();
    const long blocksAtStart = hostsim::liveBlocks();
    objects_.clear();
    current_.clear();
    {
      zebtest::Arrays arrays;
      for (int i = 0; i < 2; ++i) newRepository();
      for (int i = 0; i < 2; ++i) newMap(rng, arrays);
      for (int call = 0; call < kCallsPerRound && !::testing::Test::HasFatalFailure(); ++call) {
        step(rng, arrays, seed);
      }
      for (vqArray* object : objects_) s.destroyObject(object);
      objects_.clear();
      current_.clear();
      // Whatever engine is current goes too.
      vqArray* last = s.construct(kRepositoryClass);
      s.call(last, "clean");
      s.destroyObject(last);
    }
    EXPECT_EQ(hostsim::liveArrays(), arraysAtStart) << "host arrays left; " << replay(seed);
    EXPECT_EQ(hostsim::liveBlocks(), blocksAtStart) << "host-heap blocks left; " << replay(seed);
  }

  static std::string replay(uint64_t seed) {
    return "replay with ZEB_RANDOM_SEED=" + std::to_string(seed) + " and --gtest_filter=" +
           ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
           std::string(".") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  void step(Random& rng, zebtest::Arrays& arrays, uint64_t seed) {
    const std::size_t what = rng.below(100);
    if (what < 3) {
      newRepository();
    } else if (what < 6) {
      newMap(rng, arrays);
    } else if (what < 9) {
      // A host object deleted; its array stays around, invalid.
      vqArray* object = objects_[rng.below(objects_.size())];
      if (verbose()) std::printf("  delete object %p\n", static_cast<void*>(object));
      omGetArrayElement(object, 0)->deleteObject(nullptr);
    } else if (what < 15) {
      // A run with a signal in it, so that later calls find something.
      vqArray* repo = currentRepository();
      guarded("createEmptyRun and add", [&] {
        const int32_t run = s.call(repo, "createEmptyRun", {rng.pick(kTexts), rng.pick(kInt32s)}).int32(0);
        zebtest::AddInputs add(arrays, run);
        add.dataSource = rng.pick(kTexts);
        add.blockSource = rng.pick(kTexts);
        s.call(repo, "add", add.args());
      });
    } else {
      callMethod(rng, arrays, seed);
    }
  }

  void newRepository() {
    if (verbose()) std::printf("  new repository\n");
    objects_.push_back(s.construct(kRepositoryClass));
    current_.push_back(objects_.back());
  }

  // A repository object made since the last "clean" (and not deleted).
  vqArray* currentRepository() {
    for (vqArray* object : current_) {
      if (!omGetArrayElement(object, 0)->isInvalid()) return object;
    }
    newRepository();
    return current_.back();
  }

  void newMap(Random& rng, zebtest::Arrays& arrays) {
    if (verbose()) std::printf("  new map\n");
    guarded("construct Map", [&] {
      objects_.push_back(s.construct(kMapClass, {randomArray(rng, arrays), randomArray(rng, arrays)}));
    });
  }

  // A live object of the class, made when there is none.
  vqArray* liveObject(Random& rng, zebtest::Arrays& arrays, const std::string& className) {
    if (className == kRepositoryClass) return currentRepository();
    std::vector<vqArray*> live;
    for (vqArray* object : objects_) {
      vkesh::KeshInterfacePtr p = omGetArrayElement(object, 0);
      if (!p->isInvalid() && p->getClassNameID() == vkesh::KeshNameID(className.c_str())) {
        live.push_back(object);
      }
    }
    if (!live.empty()) return live[rng.below(live.size())];
    newMap(rng, arrays);
    return objects_.back();
  }

  void callMethod(Random& rng, zebtest::Arrays& arrays, uint64_t seed) {
    const hostsim::ClassRecord& cls = s.cls(rng.chance(60) ? kRepositoryClass : kMapClass);
    const hostsim::MethodRecord* method = nullptr;
    while (method == nullptr) {
      const hostsim::MethodRecord& m = cls.methods[rng.below(cls.methods.size())];
      // A constructor method runs only inside construct, with the object
      // under construction in its output cell.
      const bool constructor = m.name == "SignalRepository" || m.name == "Map";
      if (!constructor) method = &m;
    }
    std::vector<Arg> inputs;
    std::size_t count = method->inputs.size();
    if (method->variableInputs) count += rng.below(3);
    const bool plainAdd = method->name == "add" && rng.chance(40);
    for (std::size_t k = 0; k < count; ++k) {
      const std::string& type = k < method->inputs.size() ? method->inputs[k] : method->inputs.back();
      if (k == 0) {
        inputs.push_back(rng.chance(75) ? liveObject(rng, arrays, cls.fullName) : objectArg(rng, arrays));
      } else if (type == "int32 scalar") {
        inputs.emplace_back(rng.chance(80) ? rng.pick(kInt32s) : static_cast<int32_t>(rng.next()));
      } else if (type == "double scalar") {
        inputs.emplace_back(rng.pick(kDoubles));
      } else if (type == "string") {
        inputs.emplace_back(rng.pick(kTexts));
      } else {
        inputs.emplace_back(randomArray(rng, arrays));
      }
    }
    if (plainAdd) {
      // Now and then a signal that can go in, so that later calls meet one.
      zebtest::AddInputs add(arrays, rng.pick(kInt32s));
      std::vector<Arg> args = add.args();
      args.insert(args.begin(), inputs[0]);
      inputs = args;
    }
    const int32_t nargout = static_cast<int32_t>(rng.below(method->outputs.size() + 1));
    if (verbose()) {
      std::printf("  %s with %zu inputs\n", method->name.c_str(), inputs.size());
      std::fflush(stdout);
    }
    guarded(method->name, [&] {
      hostsim::Result r = s.callRaw(cls.fullName, method->name, inputs, nargout);
      r.release();
    });
    if (method->name == "clean") current_.clear();
    if (::testing::Test::HasFailure()) ADD_FAILURE() << replay(seed);
  }

  // Runs a call; host errors are answers, anything else a failure. Nothing
  // here makes memory run out, so an out-of-memory error is a fault too: an
  // array or block asked for that should not have been, or a null taken for
  // one that could not be made.
  template <class F>
  void guarded(const std::string& what, F call) {
    try {
      call();
      if (verbose()) std::printf("    answered\n");
    } catch (const cvsvHostException& e) {
      if (verbose()) std::printf("    raised %s %s\n", e.identifier().c_str(), e.label().c_str());
    } catch (const std::exception& e) {
      FAIL() << what << " threw " << e.what();
    } catch (...) {
      FAIL() << what << " threw something that is not a std::exception";
    }
  }

  // Mostly one of the objects (live, deleted, of either class); sometimes an
  // array that is no object.
  vqArray* objectArg(Random& rng, zebtest::Arrays& arrays) {
    if (rng.chance(90)) return objects_[rng.below(objects_.size())];
    return randomArray(rng, arrays);
  }

  vqArray* randomArray(Random& rng, zebtest::Arrays& arrays) {
    switch (rng.below(16)) {
      case 0: return arrays.dbl(rng.pick(kDoubles));
      case 1: return arrays.int32(rng.pick(kInt32s));
      case 2: {
        const double extremes[] = {0, 1, 3, -1, 1e30, -1e30};
        return arrays.scalar(rng.pick(kNumericClasses), rng.pick(extremes));
      }
      case 3: return arrays.text(rng.pick(kTexts));
      case 4: return arrays.empty(rng.pick(kNumericClasses));
      case 5: return arrays.matrix(rng.pick(kNumericClasses), 1, 0, {});
      case 6: {
        const std::size_t n = 1 + rng.below(5);
        std::vector<double> values;
        for (std::size_t i = 0; i < n; ++i) values.push_back(static_cast<double>(rng.below(6)));
        const bool row = rng.chance(50);
        return arrays.matrix(rng.chance(50) ? vqINT32_CLASS : vqDOUBLE_CLASS, row ? 1 : n,
                             row ? n : 1, values);
      }
      case 7: return arrays.matrix(vqINT32_CLASS, 2, 2, {1, 2, 3, 4});
      case 8: {
        const std::size_t cube[3] = {1, 1, 3};
        return arrays.array(vqINT32_CLASS, 3, cube, {1, 2, 3});
      }
      case 9: return arrays.complexDouble(1, rng.chance(50) ? 0 : 2);
      case 10: return arrays.structure();
      case 11: return settingsStruct(rng, arrays);
      case 12: {
        vqArray* c = arrays.cell();
        if (rng.chance(50)) vqSetCell_730(c, 0, vqCreateDoubleScalar(1));
        return c;
      }
      case 13: return arrays.timeseries(rng.below(4));
      case 14: return arrays.keep(vqCreateHandleObject(rng.chance(50) ? "handle" : "dynamicprops"));
      default: return objects_[rng.below(objects_.size())];
    }
  }

  // A tolerance or synchronisation struct, its fields random.
  vqArray* settingsStruct(Random& rng, zebtest::Arrays& arrays) {
    static const char* tolerance[] = {"toleranceType", "absolute", "relative",
                                            "timeStart",     "timeEnd",  "timeStep",
                                            "initAbsTolVal", "absStep",  "initRelTolVal",
                                            "relStep",       "fcnCall"};
    static const char* sync[] = {"SyncMethod", "InterpMethod", "UniformTimeInterval",
                                       "customSyncMethod", "syncType"};
    const bool isTolerance = rng.chance(50);
    const char** names = isTolerance ? tolerance : sync;
    const int count = isTolerance ? 11 : 5;
    vqArray* record = arrays.keep(vqCreateStructMatrix_730(1, rng.chance(90) ? 1 : 3, count, names));
    for (int f = 0; f < count; ++f) {
      vqArray* value = nullptr;
      switch (rng.below(3)) {
        case 0: value = vqCreateDoubleScalar(rng.pick(kDoubles)); break;
        case 1: value = vqCreateString(rng.pick(kTexts)); break;
        default: break;  // left empty
      }
      if (value != nullptr) vqSetFieldByNumber_730(record, 0, f, value);
    }
    return record;
  }

  static bool verbose() {
    const char* v = std::getenv("ZEB_RANDOM_VERBOSE");
    return v != nullptr && *v != '\0' && *v != '0';
  }

  hostsim::Session s{ZEB_MODULE_PATH};
  // Every object array of the round, and the repository objects made since
  // the last "clean".
  std::vector<vqArray*> objects_;
  std::vector<vqArray*> current_;
};

TEST_P(RandomCalls, EveryCallAnswersOrRaisesAHostError) {
  if (const char* seed = std::getenv("ZEB_RANDOM_SEED")) {
    runRound(std::strtoull(seed, nullptr, 10));
    return;
  }
  for (int round = 0; round < kRounds && !::testing::Test::HasFailure(); ++round) {
    runRound(static_cast<uint64_t>(GetParam()) * 1000000u + static_cast<uint64_t>(round));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCalls, ::testing::Range(1, 5));

}  // namespace
