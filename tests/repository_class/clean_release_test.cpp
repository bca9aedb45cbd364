// What "clean" lets go of: the forgotten engine's signals and their host
// arrays, at once or with the last host object that still holds the engine;
// and what it refuses: an object of another class.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session.h"
#include "host/testing.h"
#include "repository_fixture.h"

using zebtest::AddInputs;
using zebtest::hostErrorOf;
using zebtest::kMapClass;
using zebtest::kRepositoryClass;

namespace {

class CleanRelease : public ::testing::Test {
 protected:
  // A new repository object with run 1 and `signals` signals in it.
  vqArray* filledRepository(const AddInputs& inputs, int signals) {
    vqArray* repo = s.construct(kRepositoryClass);
    s.call(repo, "createEmptyRun", {"run", int32_t{0}});
    for (int i = 0; i < signals; ++i) s.call(repo, "add", inputs.args());
    return repo;
  }
  int32_t runCount(vqArray* repo) { return zebtest::scalarOutput(s, repo, "getRunCount"); }

  hostsim::Session s{ZEB_MODULE_PATH};
  zebtest::Arrays arrays;
};

TEST_F(CleanRelease, TheForgottenEngineLetsGoOfItsSignalsAtOnce) {
  const AddInputs inputs(arrays);
  const long before = hostsim::liveArrays();
  // Another object still holds the engine when "clean" runs on the first.
  vqArray* repo = filledRepository(inputs, 10);
  vqArray* other = s.construct(kRepositoryClass);
  EXPECT_GT(hostsim::liveArrays(), before + 10);

  s.call(repo, "clean");
  EXPECT_EQ(hostsim::liveArrays(), before + 2);  // the two object arrays
  EXPECT_EQ(hostErrorOf([&] { s.call(other, "getRunCount"); }).identifier, "ZEB:zeb:INVALID_OBJ");
  s.destroyObject(other);
  s.destroyObject(repo);
  EXPECT_EQ(hostsim::liveArrays(), before);
}

TEST_F(CleanRelease, ALongSessionOfAddsAndCleansStaysFlat) {
  const AddInputs inputs(arrays);
  // Held across every round: its engine is the first one, long forgotten.
  vqArray* stale = s.construct(kRepositoryClass);
  long afterFirstRound = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    vqArray* repo = filledRepository(inputs, 5);
    if (round % 2 == 1) {
      // Values written to the data file, then one more signal in memory.
      s.call(repo, "writeToFile");
      s.call(repo, "add", inputs.args());
      s.call(repo, "stopWritingToFile");
    }
    s.call(repo, "add", inputs.args());
    // Every engine starts over, wherever it was built.
    ASSERT_EQ(runCount(repo), 1);
    s.call(repo, "clean");
    s.destroyObject(repo);
    if (round == 0) afterFirstRound = hostsim::liveArrays();
    ASSERT_EQ(hostsim::liveArrays(), afterFirstRound);
    ASSERT_EQ(hostErrorOf([&] { s.call(stale, "getRunCount"); }).identifier, "ZEB:zeb:INVALID_OBJ");
  }
  s.destroyObject(stale);
}

TEST_F(CleanRelease, AMapObjectIsRefusedAndKept) {
  vqArray* repo = filledRepository(AddInputs(arrays), 2);
  vqArray* map = s.construct(kMapClass, {arrays.dbl(1), arrays.dbl(1)});
  s.call(map, "insert", {arrays.dbl(7), arrays.dbl(70)});

  EXPECT_EQ(hostErrorOf([&] { s.callRaw(kRepositoryClass, "clean", {map}); }).identifier,
            "ZEB:zeb:INVALID_OBJ");
  // Nothing was deleted or started over.
  EXPECT_FALSE(omGetArrayElement(map, 0)->isInvalid());
  EXPECT_EQ(s.call(map, "getCount").int32(0), 1);
  EXPECT_EQ(runCount(repo), 1);
  EXPECT_EQ(s.call(repo, "getNextRunID").int32(0), 2);
  EXPECT_EQ(s.call(repo, "add", AddInputs(arrays).args()).int32(0), 3);

  s.destroyObject(map);
  s.call(repo, "clean");
  s.destroyObject(repo);
}

TEST_F(CleanRelease, ADeletedObjectOrANonObjectStillStartsOver) {
  vqArray* repo = filledRepository(AddInputs(arrays), 1);
  vqArray* map = s.construct(kMapClass, {arrays.dbl(1), arrays.dbl(1)});
  vqArray* deletedMap = s.construct(kMapClass, {arrays.dbl(1), arrays.dbl(1)});
  omGetArrayElement(deletedMap, 0)->deleteObject(nullptr);
  vqArray* const cases[] = {deletedMap, arrays.dbl(3), arrays.empty()};
  for (vqArray* object : cases) {
    s.call(repo, "createEmptyRun", {"run", int32_t{0}});
    EXPECT_EQ(hostErrorOf([&] { s.callRaw(kRepositoryClass, "clean", {object}); }).identifier, "");
    EXPECT_EQ(hostErrorOf([&] { s.call(repo, "getRunCount"); }).identifier, "ZEB:zeb:INVALID_OBJ");
    s.destroyObject(repo);
    repo = s.construct(kRepositoryClass);
    EXPECT_EQ(s.call(repo, "getNextRunID").int32(0), 1);
  }
  // The live map was never touched.
  EXPECT_FALSE(omGetArrayElement(map, 0)->isInvalid());
  s.destroyObject(deletedMap);
  s.destroyObject(map);
  s.call(repo, "clean");
  s.destroyObject(repo);
}

}  // namespace
