// The stand-in's strictness: the registry of live arrays, per-call
// temporaries and the internal form of the class-object system.
#include <gtest/gtest.h>

#include <vector>

#include "host/testing.h"
#include "host/vkesh.h"
#include "host/vq.h"
#include "host_fixture.h"

namespace {

class LifetimeTest : public HostTest {};
using LifetimeDeathTest = LifetimeTest;

TEST_F(LifetimeDeathTest, BrokenLifetimeRulesAbortWithAMessage) {
  EXPECT_DEATH(
      {
        vqArray* a = vqCreateDoubleScalar(1);
        vqDestroyArray(a);
        vqDestroyArray(a);
      },
      "vqDestroyArray: .*not a live host array");
  EXPECT_DEATH(
      {
        vqArray* a = vqCreateDoubleScalar(1);
        vqDestroyArray(a);
        vqGetScalar(a);
      },
      "vqGetScalar: .*not a live host array");
  EXPECT_DEATH(
      {
        const char* f[] = {"a"};
        vqArray* s = vqCreateStructMatrix_730(1, 1, 1, f);
        vqArray* v = vqCreateDoubleScalar(1);
        vqSetFieldByNumber_730(s, 0, 0, v);
        vqDestroyArray(v);
      },
      "owned by a struct");
  EXPECT_DEATH(
      {
        const char* f[] = {"a"};
        vqArray* s = vqCreateStructMatrix_730(1, 1, 1, f);
        vqArray* t = vqCreateStructMatrix_730(1, 1, 1, f);
        vqArray* v = vqCreateDoubleScalar(1);
        vqSetFieldByNumber_730(s, 0, 0, v);
        vqSetFieldByNumber_730(t, 0, 0, v);
      },
      "already owned");
  EXPECT_DEATH(
      {
        vqArray* a = vqCreateDoubleScalar(1);
        vqArray* internal = vkeshConvertArrayToInternal(a);
        vqDestroyArray(internal);
      },
      "internal form");
  EXPECT_DEATH(
      {
        vqArray* a = vqCreateDoubleScalar(1);
        vkeshConvertArrayToExternalInPlace(a);
      },
      "not in the internal form");
  EXPECT_DEATH(vqGetClassID(nullptr), "null array");
  EXPECT_DEATH(vqCreateNumericMatrix_730(1, 1, vqUNKNOWN_CLASS, vqREAL), "not a numeric");
}

TEST_F(LifetimeDeathTest, AnOutputKeptButNeverMadePersistentDiesWithTheCall) {
  // An array handed out and still used by its owner after the call ends,
  // though it was not made persistent: the first use after the call aborts.
  EXPECT_DEATH(
      {
        hostsim::beginCall();
        vqArray* kept = vqCreateDoubleScalar(1);  // meant to be kept across calls
        hostsim::endCall();
        vqGetScalar(kept);
      },
      "vqGetScalar: .*not a live host array");
}

TEST_F(LifetimeTest, TemporariesDieAtTheEndOfTheirCallUnlessKeptPersistentOrOwned) {
  const char* f[] = {"v"};
  hostsim::beginCall();
  vqArray* temp = vqCreateDoubleScalar(1);
  vqArray* persistent = vqCreateDoubleScalar(2);
  vqSetArrayScope(persistent, 0);
  vqArray* output = vqCreateDoubleScalar(3);
  hostsim::keepArray(output);
  vqArray* owner = vqCreateStructMatrix_730(1, 1, 1, f);
  vqSetArrayScope(owner, 0);
  vqArray* field = vqCreateDoubleScalar(4);
  vqSetFieldByNumber_730(owner, 0, 0, field);
  vqArray* destroyedEarly = vqCreateDoubleScalar(5);
  vqDestroyArray(destroyedEarly);
  hostsim::endCall();

  EXPECT_FALSE(hostsim::isLiveArray(temp));
  EXPECT_TRUE(hostsim::isLiveArray(persistent));
  EXPECT_TRUE(hostsim::isLiveArray(output));
  EXPECT_TRUE(hostsim::isLiveArray(owner));
  EXPECT_EQ(vqGetField_730(owner, 0, "v"), field);
  EXPECT_EQ(vqGetScalar(field), 4.0);
  // Outside any call an output belongs to its receiver until destroyed.
  hostsim::beginCall();
  hostsim::endCall();
  EXPECT_TRUE(hostsim::isLiveArray(output));
  for (vqArray* a : {persistent, output, owner}) vqDestroyArray(a);
}

TEST_F(LifetimeTest, AnOutputOfANestedCallIsATemporaryOfTheEnclosingCall) {
  hostsim::beginCall();
  hostsim::beginCall();
  vqArray* inner = vqCreateDoubleScalar(1);
  hostsim::keepArray(inner);
  hostsim::endCall();
  EXPECT_TRUE(hostsim::isLiveArray(inner));
  hostsim::endCall();
  EXPECT_FALSE(hostsim::isLiveArray(inner));
}

TEST_F(LifetimeTest, ArraysMadeOutsideACallArePersistent) {
  vqArray* a = vqCreateDoubleScalar(1);
  hostsim::beginCall();
  hostsim::endCall();
  EXPECT_TRUE(hostsim::isLiveArray(a));
  vqDestroyArray(a);
}

TEST_F(LifetimeTest, SharedCopyNotOnArrayListOutlivesTheCall) {
  vqArray* h = vqCreateHandleObject("handle");
  hostsim::beginCall();
  vqArray* copy = vqCreateSharedCopyNotOnArrayList(h);
  vqArray* plainCopy = vqCreateSharedDataCopy(h);
  hostsim::endCall();
  EXPECT_TRUE(hostsim::isLiveArray(copy));
  EXPECT_FALSE(hostsim::isLiveArray(plainCopy));
  vqDestroyArray(copy);
  vqDestroyArray(h);
}

TEST_F(LifetimeTest, InternalFormIsANewPersistentArrayKeepingClassAndSubclass) {
  const long internalBefore = hostsim::internalConversions();
  const long externalBefore = hostsim::externalConversions();
  hostsim::beginCall();
  vqArray* value = vqCreateDoubleScalar(6);
  vqArray* handle = vqCreateHandleObject("Handle");
  vqArray* internalValue = vkeshConvertArrayToInternal(value);
  vqArray* internalHandle = vkeshConvertArrayToInternal(handle);
  hostsim::endCall();

  EXPECT_FALSE(hostsim::isLiveArray(value));  // the input was a temporary
  ASSERT_TRUE(hostsim::isLiveArray(internalValue));
  EXPECT_NE(internalValue, value);
  EXPECT_EQ(vqGetClassID(internalValue), vqDOUBLE_CLASS);
  EXPECT_EQ(vqGetScalar(internalValue), 6.0);
  EXPECT_EQ(vqGetClassID(internalHandle), vqKESH_OBJECT_CLASS);
  EXPECT_STREQ(vqGetSubclass(internalHandle), "Handle");
  EXPECT_TRUE(omGetArrayElement(internalHandle, 0));
  EXPECT_EQ(hostsim::internalConversions(), internalBefore + 2);

  // A copy handed out of an internal array is an ordinary array.
  vqArray* out = vqCreateSharedDataCopy(internalValue);
  vqDestroyArray(out);

  for (vqArray* a : {internalValue, internalHandle}) {
    vkeshConvertArrayToExternalInPlace(a);
    vqDestroyArray(a);
  }
  EXPECT_EQ(hostsim::externalConversions(), externalBefore + 2);
}

TEST_F(LifetimeTest, BenchmarkModeKeepsTheLifetimeRulesWhileShellsAreReused) {
  // Destroyed shells are freed at once in benchmark mode, so a new array may
  // take the address of one the running call made and destroyed: the end of
  // the call must still destroy exactly the temporaries that are left.
  struct StrictAgain {
    ~StrictAgain() { hostsim::setBenchmarkMode(false); }
  } strictAgain;
  hostsim::setBenchmarkMode(true);
  const long arraysBefore = hostsim::liveArrays();
  std::vector<vqArray*> persistent;
  hostsim::beginCall();
  vqArray* output = nullptr;
  for (int i = 0; i < 64; ++i) {
    vqDestroyArray(vqCreateDoubleScalar(-1));
    vqArray* a = vqCreateDoubleScalar(i);  // may take the shell just freed
    if (i % 2 == 0) {
      vqSetArrayScope(a, 0);
      persistent.push_back(a);
    }
    if (i == 63) {
      output = a;
      hostsim::keepArray(a);
    }
  }
  hostsim::endCall();

  EXPECT_EQ(hostsim::liveArrays(), arraysBefore + 33);
  for (std::size_t k = 0; k < persistent.size(); ++k) {
    ASSERT_TRUE(hostsim::isLiveArray(persistent[k]));
    EXPECT_EQ(vqGetScalar(persistent[k]), 2.0 * static_cast<double>(k));
  }
  EXPECT_EQ(vqGetScalar(output), 63.0);
  for (vqArray* a : persistent) vqDestroyArray(a);
  vqDestroyArray(output);
}

}  // namespace
