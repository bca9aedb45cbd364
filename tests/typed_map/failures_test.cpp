// Typed maps when the host or the ordinary allocator fails them: no array is
// released twice, none is kept after its release, none is leaked where the
// map can help it, and no partly built map remains.
//
// This file gives the test program some switches, inert unless a test sets
// them: the ordinary allocator can be made to fail (from a given point), and
// the host's two internal-form conversions can be made to misbehave. The
// program puts its own versions of three host functions in front of the
// host's, and they forward to the host's own.
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/vkesh.h"
#include "failing_new.h"
#include "host_arrays.h"
#include "import_table.h"
#include "typed_map/typed_map.h"

namespace hooks {
// After the next huMalloc, the failing allocator's countdown is set to this
// (0: nothing).
int failNewAfterHostBlock = 0;
// The next vkeshConvertArrayToInternal returns this array instead of a new one.
vqArray* internalResult = nullptr;
// After the next vkeshConvertArrayToInternal, the next ordinary allocation fails.
bool failNewAfterInternal = false;
// The nth vkeshConvertArrayToExternalInPlace from now throws a host exception
// instead of converting (0: none).
int externalThrowCountdown = 0;
// Every array the host made in the internal form.
std::vector<vqArray*> madeInternal;

// The host's own three functions.
struct HostFunctions {
  void* (*huMalloc)(std::size_t);
  vqArray* (*toInternal)(const vqArray*);
  void (*toExternal)(vqArray*);
};
const HostFunctions& host();

void* huMallocInFront(std::size_t n) {
  void* block = host().huMalloc(n);
  if (failNewAfterHostBlock > 0) {
    failingnew::failCountdown = failNewAfterHostBlock;
    failNewAfterHostBlock = 0;
  }
  return block;
}

vqArray* toInternalInFront(const vqArray* a) {
  if (internalResult != nullptr) {
    vqArray* result = internalResult;
    internalResult = nullptr;
    return result;
  }
  vqArray* result = host().toInternal(a);
  madeInternal.push_back(result);
  if (failNewAfterInternal) {
    failNewAfterInternal = false;
    failingnew::failCountdown = 1;
  }
  return result;
}

void toExternalInFront(vqArray* a) {
  if (externalThrowCountdown > 0 && --externalThrowCountdown == 0) {
    throw cvsvHostException("ZEB:zeb:HOST_FAILURE", false, "", "host failure", false, "");
  }
  host().toExternal(a);
}

void realExternal(vqArray* a) { host().toExternal(a); }

#ifdef _WIN32
// Code in this program reaches the host DLL's functions through the
// program's import table: its entries for the three are pointed at the
// versions above.
void* redirectImport(const char* name, void* inFront) {
  void* own = zebtest::redirectImport(GetModuleHandleA(nullptr), name, inFront);
  if (own == nullptr) std::abort();  // the program does not import it: the test cannot work
  return own;
}

const HostFunctions& host() {
  static const HostFunctions own = {
      reinterpret_cast<void* (*)(std::size_t)>(
          redirectImport("_Z8huMallocy", reinterpret_cast<void*>(&huMallocInFront))),
      reinterpret_cast<vqArray* (*)(const vqArray*)>(
          redirectImport("_Z27vkeshConvertArrayToInternalPK7vqArray",
                         reinterpret_cast<void*>(&toInternalInFront))),
      reinterpret_cast<void (*)(vqArray*)>(
          redirectImport("_Z34vkeshConvertArrayToExternalInPlaceP7vqArray",
                         reinterpret_cast<void*>(&toExternalInFront)))};
  return own;
}

[[maybe_unused]] const bool redirected = (host(), true);
#else
// The program's own definitions (below) come before the host library's; the
// host's own are the next ones.
const HostFunctions& host() {
  static const HostFunctions own = {
      reinterpret_cast<void* (*)(std::size_t)>(dlsym(RTLD_NEXT, "_Z8huMallocm")),
      reinterpret_cast<vqArray* (*)(const vqArray*)>(
          dlsym(RTLD_NEXT, "_Z27vkeshConvertArrayToInternalPK7vqArray")),
      reinterpret_cast<void (*)(vqArray*)>(
          dlsym(RTLD_NEXT, "_Z34vkeshConvertArrayToExternalInPlaceP7vqArray"))};
  return own;
}
#endif
}  // namespace hooks

#ifndef _WIN32
void* huMalloc(std::size_t n) { return hooks::huMallocInFront(n); }
vqArray* vkeshConvertArrayToInternal(const vqArray* a) { return hooks::toInternalInFront(a); }
void vkeshConvertArrayToExternalInPlace(vqArray* a) { hooks::toExternalInFront(a); }
#endif


namespace {

using namespace typed_map_test;

using MapPtr = std::unique_ptr<AbstractVqWrapperDataMap>;

class FailuresTest : public LeakCheckedTest {
 protected:
  void SetUp() override {
    LeakCheckedTest::SetUp();
    internalAtStart_ = hooks::madeInternal.size();
  }
  void TearDown() override {
    // Arrays that a failed release left behind are given back here, so that
    // the leak check sees only what the map itself lost.
    for (vqArray* a : leftBehind_) {
      hooks::realExternal(a);
      vqDestroyArray(a);
    }
    LeakCheckedTest::TearDown();
  }
  // The arrays made in the internal form during the test that are still live.
  std::vector<vqArray*> liveInternal() const {
    std::vector<vqArray*> live;
    for (std::size_t i = internalAtStart_; i < hooks::madeInternal.size(); ++i) {
      if (hostsim::isLiveArray(hooks::madeInternal[i])) live.push_back(hooks::madeInternal[i]);
    }
    return live;
  }
  // Gives back at the end of the test the arrays still live that the maps
  // lost track of.
  void releaseAtEnd(const std::vector<vqArray*>& arrays) {
    leftBehind_.insert(leftBehind_.end(), arrays.begin(), arrays.end());
  }

 private:
  std::vector<vqArray*> leftBehind_;
  std::size_t internalAtStart_ = 0;
};

TEST_F(FailuresTest, NoMemoryFromTheHostMakesNoMapAndRunsNoConstructor) {
  const long before = failingnew::liveBlocks;
  hostsim::failAllocation(1);
  AbstractVqWrapperDataMap* map = new VqWrapperDataMap<std::string, vqArray*>("char", "any");
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(failingnew::liveBlocks, before);  // no store was made
}

TEST_F(FailuresTest, ConstructionThatRunsOutOfMemoryLeavesNothingBehind) {
  const std::string keyName(40, 'k'), valueName(40, 'v');  // too long to be kept inline
  // One map first, so that the host's own bookkeeping is set up before counting.
  delete new VqWrapperDataMap<std::string, std::string>(keyName, valueName);
  int failures = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(testing::Message() << "allocation " << nth << " fails");
    const long blocks = hostsim::liveBlocks();
    const long ordinary = failingnew::liveBlocks;
    hooks::failNewAfterHostBlock = nth;
    AbstractVqWrapperDataMap* map = nullptr;
    try {
      map = new VqWrapperDataMap<std::string, std::string>(keyName, valueName);
    } catch (const std::bad_alloc&) {
      ++failures;
      EXPECT_EQ(hostsim::liveBlocks(), blocks);
      EXPECT_EQ(failingnew::liveBlocks, ordinary);
      continue;
    }
    failingnew::failCountdown = 0;
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->getKeyType(), keyName.c_str());
    delete map;
    EXPECT_EQ(hostsim::liveBlocks(), blocks);
    EXPECT_EQ(failingnew::liveBlocks, ordinary);
    break;
  }
  // The two names' copies and the store at least.
  EXPECT_GE(failures, 3);
}

TEST_F(FailuresTest, RunningOutOfMemoryWhileStoringANewEntryGivesItsArrayBack) {
  const std::vector<std::pair<const char*, std::function<MapPtr()>>> maps = {
      {"double keys",
       [] { return MapPtr(new VqWrapperDataMap<double, vqArray*>("double", "any")); }},
      {"char keys",
       [] { return MapPtr(new VqWrapperDataMap<std::string, vqArray*>("char", "any")); }},
  };
  for (const auto& make : maps) {
    SCOPED_TRACE(make.first);
    MapPtr map = make.second();
    const bool charKeys = std::string(make.first) == "char keys";
    Owned k1 = charKeys ? charRow(u"one") : doubleScalar(1);
    Owned k2 = charKeys ? charRow(u"two") : doubleScalar(2);
    Owned value = doubleMatrix(1, 2);
    map->insert(k1.get(), value.get());
    const long arrays = hostsim::liveArrays();
    const long externals = hostsim::externalConversions();

    hooks::failNewAfterInternal = true;
    EXPECT_THROW(map->insert(k2.get(), value.get()), std::bad_alloc);
    EXPECT_EQ(failingnew::failCountdown, 0);  // the failure was used up inside insert
    EXPECT_FALSE(hostsim::isLiveArray(hooks::madeInternal.back()));
    EXPECT_EQ(hostsim::liveArrays(), arrays);
    EXPECT_EQ(hostsim::externalConversions(), externals + 1);
    EXPECT_EQ(map->getCount(), 1);
    EXPECT_FALSE(map->isKey(k2.get()));

    map->insert(k2.get(), value.get());
    EXPECT_EQ(map->getCount(), 2);
  }
}

TEST_F(FailuresTest, RetainingTheArrayAlreadyStoredKeepsItAlive) {
  MapPtr map(new VqWrapperDataMap<double, vqArray*>("double", "any"));
  Owned key = doubleScalar(1), value = doubleMatrix(3, 1);
  map->insert(key.get(), value.get());
  vqArray* stored = hooks::madeInternal.back();
  const long externals = hostsim::externalConversions();

  hooks::internalResult = stored;  // the host hands back the array already held
  map->insert(key.get(), value.get());
  EXPECT_TRUE(hostsim::isLiveArray(stored));
  EXPECT_EQ(hostsim::externalConversions(), externals);
  EXPECT_EQ(map->getCount(), 1);
  Owned out(map->getDataByKey(key.get()));
  EXPECT_EQ(vqGetM(out.get()), 3u);

  map.reset();
  EXPECT_FALSE(hostsim::isLiveArray(stored));
  EXPECT_EQ(hostsim::externalConversions(), externals + 1);
}

TEST_F(FailuresTest, AHostErrorWhileClearingPassesOnAndStillEmptiesTheMap) {
  MapPtr map(new VqWrapperDataMap<double, vqArray*>("double", "any"));
  Owned value = doubleMatrix(1, 1);
  for (double k : {1.0, 2.0, 3.0}) {
    Owned key = doubleScalar(k);
    map->insert(key.get(), value.get());
  }
  hooks::externalThrowCountdown = 2;
  EXPECT_THROW(map->clear(), cvsvHostException);
  EXPECT_EQ(map->getCount(), 0);
  const std::vector<vqArray*> lost = liveInternal();
  EXPECT_EQ(lost.size(), 2u);  // the failed one and the one never reached
  releaseAtEnd(lost);

  // Nothing released is held any more: deleting the map releases nothing.
  const long externals = hostsim::externalConversions();
  map.reset();
  EXPECT_EQ(hostsim::externalConversions(), externals);
}

TEST_F(FailuresTest, AHostErrorWhileDestroyingPassesOnAndStillFreesTheMap) {
  const long blocks = hostsim::liveBlocks();
  AbstractVqWrapperDataMap* map = new VqWrapperDataMap<std::string, vqArray*>("char", "any");
  Owned value = doubleMatrix(1, 1);
  for (const char16_t* k : {u"a", u"b", u"c"}) {
    Owned key = charRow(k);
    map->insert(key.get(), value.get());
  }
  hooks::externalThrowCountdown = 2;
  EXPECT_THROW(delete map, cvsvHostException);
  EXPECT_EQ(hostsim::liveBlocks(), blocks);
  // That the store went too, the leak check of the sanitizer build shows.
  const std::vector<vqArray*> lost = liveInternal();
  EXPECT_EQ(lost.size(), 2u);
  releaseAtEnd(lost);
}

TEST_F(FailuresTest, AHostErrorWhileOneValueIsReleasedStillTakesItOutOfTheMap) {
  struct Row {
    const char* what;
    std::function<void(AbstractVqWrapperDataMap&, const vqArray* key, const vqArray* value)> call;
    int32_t countAfter;
  };
  const Row rows[] = {
      {"insert over a present key",
       [](AbstractVqWrapperDataMap& m, const vqArray* k, const vqArray* v) { m.insert(k, v); }, 2},
      {"deleteDataByKey",
       [](AbstractVqWrapperDataMap& m, const vqArray* k, const vqArray*) { m.deleteDataByKey(k); },
       1},
      {"deleteDataByIndex",
       [](AbstractVqWrapperDataMap& m, const vqArray*, const vqArray*) { m.deleteDataByIndex(0); },
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MapPtr map(new VqWrapperDataMap<double, vqArray*>("double", "any"));
    Owned k1 = doubleScalar(1), k2 = doubleScalar(2);
    Owned first = doubleMatrix(1, 1), second = doubleMatrix(1, 5);
    map->insert(k1.get(), first.get());
    vqArray* firstHeld = hooks::madeInternal.back();
    map->insert(k2.get(), first.get());

    hooks::externalThrowCountdown = 1;
    EXPECT_THROW(row.call(*map, k1.get(), second.get()), cvsvHostException);
    EXPECT_EQ(map->getCount(), row.countAfter);
    if (row.countAfter == 2) {
      Owned out(map->getDataByKey(k1.get()));
      EXPECT_EQ(vqGetN(out.get()), 5u);  // the new value took the old one's place
    } else {
      EXPECT_FALSE(map->isKey(k1.get()));
    }
    ASSERT_TRUE(hostsim::isLiveArray(firstHeld));
    releaseAtEnd({firstHeld});
    map.reset();  // releases what is still held, once
  }
}

}  // namespace
