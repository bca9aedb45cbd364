// The allocation failure switch reaches host array creation: every function
// that makes arrays, failed at each allocation it makes in turn, answers as
// its interface says and leaves nothing behind. So does an ordinary
// allocation that throws on the way: this program's allocation functions
// are failing_new's, which the host library's use too on Linux.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/exceptions.h"
#include "host/testing.h"
#include "host/v_interpreter.h"
#include "host/vkesh.h"
#include "host/vq.h"
#include "host/vqd.h"
#include "failing_new.h"
#include "host_fixture.h"
#include "temp_folder.h"

namespace {

class AllocationFailureTest : public HostTest {
 protected:
  void TearDown() override {
    hostsim::failAllocation(0);
    failingnew::failCountdown = 0;
    HostTest::TearDown();
  }
};

// Property names the tests give objects; sameContent compares these.
const char* const kPropertyNames[] = {"Data", "Time", "Handle"};

std::vector<std::size_t> dimsOf(const vqArray* a) {
  const std::size_t* d = vqGetDimensions(a);
  return std::vector<std::size_t>(d, d + vqGetNumberOfDimensions(a));
}

bool sameBytes(const void* a, const void* b, std::size_t bytes) {
  if (bytes == 0) return true;
  return a != nullptr && b != nullptr && std::memcmp(a, b, bytes) == 0;
}

// True when b holds what a holds, all the way down: class, shape, data (both
// parts), fields, cells, the properties named above, and the host objects of
// class-object arrays (the same objects when sameObjects).
::testing::AssertionResult sameContent(const vqArray* a, const vqArray* b,
                                       bool sameObjects = true) {
  using ::testing::AssertionFailure;
  if (a == nullptr || b == nullptr) {
    if (a == b) return ::testing::AssertionSuccess();
    return AssertionFailure() << "one of them is unset";
  }
  const vqClassID cls = vqGetClassID(a);
  if (vqGetClassID(b) != cls || std::strcmp(vqGetClassName(a), vqGetClassName(b)) != 0) {
    return AssertionFailure()
           << "class " << vqGetClassName(a) << " against " << vqGetClassName(b);
  }
  if (dimsOf(a) != dimsOf(b)) return AssertionFailure() << "shapes differ";
  if (vqIsComplex(a) != vqIsComplex(b)) return AssertionFailure() << "complexity differs";
  const std::size_t n = vqGetNumberOfElements(a);
  const std::size_t bytes = n * vqGetElementSize(a);
  if (cls == vqCHAR_CLASS) {
    if (!sameBytes(vqGetChars(a), vqGetChars(b), bytes)) {
      return AssertionFailure() << "characters differ or are missing";
    }
  } else if (vqIsNumeric(a) || cls == vqLOGICAL_CLASS) {
    if (!sameBytes(vqGetData(a), vqGetData(b), bytes)) {
      return AssertionFailure() << "data differ or are missing";
    }
    if (vqIsComplex(a) && !sameBytes(vqGetImagData(a), vqGetImagData(b), bytes)) {
      return AssertionFailure() << "imaginary data differ or are missing";
    }
  } else if (cls == vqSTRUCT_CLASS) {
    const int fields = vqGetNumberOfFields(a);
    if (vqGetNumberOfFields(b) != fields) return AssertionFailure() << "field counts differ";
    for (int f = 0; f < fields; ++f) {
      if (std::strcmp(vqGetFieldNameByNumber(a, f), vqGetFieldNameByNumber(b, f)) != 0) {
        return AssertionFailure() << "field " << f << " is named differently";
      }
      for (std::size_t i = 0; i < n; ++i) {
        ::testing::AssertionResult r = sameContent(vqGetFieldByNumber_730(a, i, f),
                                                   vqGetFieldByNumber_730(b, i, f), sameObjects);
        if (!r) {
          return r << " (field " << vqGetFieldNameByNumber(a, f) << " of element " << i << ")";
        }
      }
    }
  } else if (cls == vqCELL_CLASS) {
    for (std::size_t i = 0; i < n; ++i) {
      ::testing::AssertionResult r =
          sameContent(vqGetCell_730(a, i), vqGetCell_730(b, i), sameObjects);
      if (!r) return r << " (cell " << i << ")";
    }
  } else if (cls == vqOBJECT_CLASS) {
    for (const char* name : kPropertyNames) {
      vqArray* pa = vqGetProperty_730(a, 0, name);
      vqArray* pb = vqGetProperty_730(b, 0, name);
      ::testing::AssertionResult r = sameContent(pa, pb, sameObjects);
      vqDestroyArray(pa);
      vqDestroyArray(pb);
      if (!r) return r << " (property " << name << ")";
    }
  } else if (cls == vqKESH_OBJECT_CLASS) {
    const char* sa = vqGetSubclass(a);
    const char* sb = vqGetSubclass(b);
    if ((sa == nullptr) != (sb == nullptr) || (sa != nullptr && std::strcmp(sa, sb) != 0)) {
      return AssertionFailure() << "subclasses differ";
    }
    if (sameObjects && omGetArrayElement(a, 0).get() != omGetArrayElement(b, 0).get()) {
      return AssertionFailure() << "not the same host object";
    }
  }
  return ::testing::AssertionSuccess();
}

// What a failed creation must leave as it was.
struct Snapshot {
  long arrays;
  long blocks;
  long temporaries;
  long references;  // on the test's handle object
  bool operator==(const Snapshot& o) const {
    return arrays == o.arrays && blocks == o.blocks && temporaries == o.temporaries &&
           references == o.references;
  }
};

std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
  return os << s.arrays << " arrays, " << s.blocks << " blocks, " << s.temporaries
            << " temporaries, " << s.references << " references";
}

// Arrays the creators copy, made once per test: a handle, and a struct that
// holds, at some depth, every kind of array (complex data, text, cells, an
// unset cell, an object with properties, the handle's object twice).
class Sources {
 public:
  Sources() {
    handle = vqCreateHandleObject("handle");
    const char* names[] = {"num", "cell", "obj"};
    deep = vqCreateStructMatrix_730(1, 2, 3, names);
    vqArray* num = vqCreateNumericMatrix_730(1, 3, vqDOUBLE_CLASS, vqCOMPLEX);
    for (int i = 0; i < 3; ++i) {
      static_cast<double*>(vqGetData(num))[i] = i + 0.5;
      static_cast<double*>(vqGetImagData(num))[i] = -i;
    }
    vqSetFieldByNumber_730(deep, 0, 0, num);
    vqArray* cell = vqCreateCellMatrix_730(1, 3);
    vqSetCell_730(cell, 0, vqCreateString("ab"));
    vqSetCell_730(cell, 2, vqDuplicateArray(handle));
    vqSetFieldByNumber_730(deep, 0, 1, cell);
    vqArray* ts = vqCreateObject("timeseries");
    vqArray* data = vqCreateNumericMatrix_730(1, 2, vqINT32_CLASS, vqREAL);
    static_cast<int32_t*>(vqGetData(data))[1] = 7;
    vqSetProperty_730(ts, 0, "Data", data);
    vqSetProperty_730(ts, 0, "Handle", handle);
    vqDestroyArray(data);
    vqSetFieldByNumber_730(deep, 0, 2, ts);
    vqSetFieldByNumber_730(deep, 1, 1, vqCreateCellMatrix_730(0, 0));
    holder = vqCreateObject("timeseries");
    vqSetProperty_730(holder, 0, "Data", deep);
  }
  ~Sources() {
    for (vqArray* a : {handle, deep, holder}) vqDestroyArray(a);
  }
  Sources(const Sources&) = delete;
  Sources& operator=(const Sources&) = delete;

  // Arrays and data blocks a copy of deep makes: the struct, the complex
  // array and its two parts, the cell, the text and its block, the handle,
  // the object, its Data and block, its Handle, and the empty cell.
  static constexpr long kDeepAllocations = 13;

  vqArray* handle = nullptr;
  vqArray* deep = nullptr;    // a 1x2 struct, see above
  vqArray* holder = nullptr;  // an object whose "Data" is a copy of deep

  Snapshot snapshot() const {
    return {hostsim::liveArrays(), hostsim::liveBlocks(), hostsim::callTemporaries(),
            hostsim::objectReferences(handle)};
  }
};

// Makes the nth allocation from now fail (0: none).
typedef void (*FailSwitch)(long nth);

[[maybe_unused]] void failOrdinaryAllocation(long nth) { failingnew::failCountdown = nth; }

// Fails allocation n = 1, 2, ... of attempt() until it succeeds; every
// failed attempt must leave the snapshot as it was, and is followed by
// afterFailure (further checks). Returns how many attempts failed.
long failEachAllocation(const Sources& sources, const std::function<bool()>& attempt,
                        const std::function<void()>& afterFailure = {},
                        FailSwitch failNth = hostsim::failAllocation) {
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    const Snapshot before = sources.snapshot();
    failNth(n);
    const bool made = attempt();
    failNth(0);
    if (made) return n - 1;
    EXPECT_EQ(sources.snapshot(), before);
    if (afterFailure) afterFailure();
    if (::testing::Test::HasFailure()) return -1;
  }
  ADD_FAILURE() << "never succeeds";
  return -1;
}

TEST_F(AllocationFailureTest, EveryCreatorGivesNullAndLeavesNothingForEachAllocationItMakes) {
  Sources src;
  const std::size_t dims3[3] = {2, 1, 3};
  const char* fields[] = {"a", "b"};
  struct Creator {
    const char* what;
    long allocations;  // shells and data blocks it makes
    std::function<vqArray*()> make;
    bool newObject = false;  // it makes a new host object
    bool internal = false;   // it makes an array in the internal form
  };
  const long deep = Sources::kDeepAllocations;
  const vqArray* num = vqGetField_730(src.deep, 0, "num");  // complex data
  const Creator creators[] = {
      {"double scalar", 2, [] { return vqCreateDoubleScalar(2.5); }},
      {"logical scalar", 2, [] { return vqCreateLogicalScalar(true); }},
      {"string", 2, [] { return vqCreateString("text"); }},
      {"empty string", 2, [] { return vqCreateString(""); }},
      {"complex numeric matrix", 3,
       [] { return vqCreateNumericMatrix_730(2, 2, vqINT16_CLASS, vqCOMPLEX); }},
      {"numeric array", 2,
       [&] { return vqCreateNumericArray_730(3, dims3, vqUINT8_CLASS, vqREAL); }},
      {"logical matrix", 2, [] { return vqCreateLogicalMatrix_730(1, 4); }},
      {"char array", 2, [&] { return vqCreateCharArray_730(3, dims3); }},
      {"struct matrix", 1, [&] { return vqCreateStructMatrix_730(2, 1, 2, fields); }},
      {"struct array", 1, [&] { return vqCreateStructArray_730(3, dims3, 2, fields); }},
      {"cell matrix", 1, [] { return vqCreateCellMatrix_730(1, 2); }},
      {"empty copy of complex data", 3, [&] { return vqCreateEmptyCopy(num); }},
      {"empty copy of a struct", 1, [&] { return vqCreateEmptyCopy(src.deep); }},
      {"object", 1, [] { return vqCreateObject("timeseries"); }},
      {"handle object", 1, [] { return vqCreateHandleObject("handle"); }, true},
      {"duplicate of complex data", 3, [&] { return vqDuplicateArray(num); }},
      {"deep duplicate", deep, [&] { return vqDuplicateArray(src.deep); }},
      {"deep shared data copy", deep, [&] { return vqCreateSharedDataCopy(src.deep); }},
      {"shared data copy of complex data", 1, [&] { return vqCreateSharedDataCopy(num); }},
      {"shared data copy of a handle", 1, [&] { return vqCreateSharedDataCopy(src.handle); }},
      {"shared copy of a handle not on the array list", 1,
       [&] { return vqCreateSharedCopyNotOnArrayList(src.handle); }},
      {"deep internal form", deep, [&] { return vkeshConvertArrayToInternal(src.deep); }, false,
       true},
      {"internal form of a handle", 1, [&] { return vkeshConvertArrayToInternal(src.handle); },
       false, true},
      {"deep property", deep, [&] { return vqGetProperty_730(src.holder, 0, "Data"); }},
  };
  for (bool inCall : {false, true}) {
    for (const Creator& c : creators) {
      SCOPED_TRACE(std::string(c.what) + (inCall ? ", in a call" : ", outside any call"));
      const long references = hostsim::objectReferences(src.handle);
      if (inCall) hostsim::beginCall();
      vqArray* reference = c.make();
      ASSERT_NE(reference, nullptr);
      vqArray* made = nullptr;
      const long failures = failEachAllocation(src, [&] {
        made = c.make();
        return made != nullptr;
      });
      EXPECT_EQ(failures, c.allocations);
      // What is made at last is whole: no part left out by an earlier failure.
      EXPECT_TRUE(sameContent(reference, made, !c.newObject));
      for (vqArray* a : {made, reference}) {
        if (a != nullptr && c.internal) vkeshConvertArrayToExternalInPlace(a);
        vqDestroyArray(a);
      }
      if (inCall) hostsim::endCall();
      EXPECT_EQ(hostsim::objectReferences(src.handle), references);
      if (HasFailure()) return;
    }
  }
}

TEST_F(AllocationFailureTest, SetPropertyThatCannotCopyThrowsAndLeavesTheObjectAsItWas) {
  Sources src;
  vqArray* three = vqCreateDoubleScalar(3);
  const struct {
    const char* what;
    const char* name;  // "Data" is set already, "Time" is not
  } cases[] = {{"replacing a property", "Data"}, {"adding a property", "Time"}};
  for (bool inCall : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inCall ? ", in a call" : ", outside any call"));
      if (inCall) hostsim::beginCall();
      vqArray* ts = vqCreateObject("timeseries");
      vqSetProperty_730(ts, 0, "Data", three);
      const long failures = failEachAllocation(
          src,
          [&] {
            try {
              vqSetProperty_730(ts, 0, c.name, src.deep);
            } catch (const vkesh::KeshOutOfMemoryException&) {
              return false;
            }
            return true;
          },
          [&] {
            vqArray* data = vqGetProperty_730(ts, 0, "Data");
            vqArray* time = vqGetProperty_730(ts, 0, "Time");
            EXPECT_TRUE(sameContent(data, three));
            EXPECT_EQ(time, nullptr);
            for (vqArray* a : {data, time}) vqDestroyArray(a);
          });
      EXPECT_EQ(failures, Sources::kDeepAllocations);
      vqArray* set = vqGetProperty_730(ts, 0, c.name);
      EXPECT_TRUE(sameContent(set, src.deep));
      vqDestroyArray(set);
      vqDestroyArray(ts);
      if (inCall) hostsim::endCall();
      if (HasFailure()) break;
    }
    if (HasFailure()) break;
  }
  vqDestroyArray(three);
}

TEST_F(AllocationFailureTest, InterpreterCallThatCannotMakeItsOutputFailsAsForAnError) {
  Sources src;
  const struct {
    const char* function;
    long allocations;
  } cases[] = {{"tempdir", 2}, {"version", 2}, {"now", 2}, {"timeseries", 1}};
  for (const auto& c : cases) {
    for (bool trap : {true, false}) {
      SCOPED_TRACE(std::string(c.function) + (trap ? ", trapped" : ", not trapped"));
      hostsim::beginCall();
      vqArray* out = nullptr;
      const long failures = failEachAllocation(src, [&] {
        int status = 0;
        try {
          status = inCallFcnWithTrap(1, &out, 0, nullptr, c.function, trap);
        } catch (const cvsvHostException& e) {
          EXPECT_FALSE(trap);
          EXPECT_EQ(e.identifier(), "host:interp:callFailed");
          EXPECT_EQ(out, nullptr);
          return false;
        }
        if (status == 0) return out != nullptr;
        EXPECT_TRUE(trap);
        EXPECT_EQ(out, nullptr);
        return false;
      });
      EXPECT_EQ(failures, c.allocations);
      hostsim::endCall();  // the output is a temporary of the call
      EXPECT_FALSE(hostsim::isLiveArray(out));
      if (HasFailure()) return;
    }
  }
}

TEST_F(AllocationFailureTest, VariableThatCannotBeReadWholeIsNull) {
  zebtest::TempFolder folder("allocation_failure_test_");
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.path() + "/data.vqd";
  Sources src;
  // The struct, the complex Data and its two parts, and Label and its block.
  const char* names[] = {"Data", "Label"};
  vqArray* s = vqCreateStructMatrix_730(1, 1, 2, names);
  vqSetFieldByNumber_730(s, 0, 0, vqDuplicateArray(vqGetField_730(src.deep, 0, "num")));
  vqSetFieldByNumber_730(s, 0, 1, vqCreateString("sig"));
  vqdFile* f = vqdOpen(path.c_str(), "w7.3");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(vqdPutVariable(f, "v", s), 0);
  for (bool inCall : {false, true}) {
    SCOPED_TRACE(inCall ? "in a call" : "outside any call");
    if (inCall) hostsim::beginCall();
    vqArray* read = nullptr;
    const long failures = failEachAllocation(src, [&] {
      read = vqdGetVariable(f, "v");
      return read != nullptr;
    });
    EXPECT_EQ(failures, 6);
    EXPECT_TRUE(sameContent(read, s));
    vqDestroyArray(read);
    if (inCall) hostsim::endCall();
  }
  vqdClose(f);
  vqDestroyArray(s);
}

// An ordinary allocation (the host's own strings and vectors) that throws
// while arrays are being made: the exception comes through, and nothing of
// what was made is left.
TEST_F(AllocationFailureTest, AThrowWhileMakingArraysLeavesNothingBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "the host DLL allocates through its own runtime";
#else
  zebtest::TempFolder folder("allocation_failure_test_");
  ASSERT_FALSE(folder.path().empty());
  Sources src;
  vqdFile* file = vqdOpen((folder.path() + "/data.vqd").c_str(), "w7.3");
  ASSERT_NE(file, nullptr);
  {
    const char* names[] = {"Data", "Label"};
    vqArray* s = vqCreateStructMatrix_730(1, 1, 2, names);
    vqSetFieldByNumber_730(s, 0, 0, vqDuplicateArray(vqGetField_730(src.deep, 0, "num")));
    vqSetFieldByNumber_730(s, 0, 1, vqCreateString("sig"));
    ASSERT_EQ(vqdPutVariable(file, "v", s), 0);
    vqDestroyArray(s);
  }
  vqArray* ts = nullptr;  // the object a property is set on
  const struct {
    const char* what;
    std::function<vqArray*()> make;  // null: failed
  } cases[] = {
      {"deep duplicate", [&] { return vqDuplicateArray(src.deep); }},
      {"deep shared data copy", [&] { return vqCreateSharedDataCopy(src.deep); }},
      {"deep property", [&] { return vqGetProperty_730(src.holder, 0, "Data"); }},
      {"struct", [] {
         const char* f[] = {"a", "b"};
         return vqCreateStructMatrix_730(1, 2, 2, f);
       }},
      {"object", [] { return vqCreateObject("timeseries"); }},
      {"handle object", [] { return vqCreateHandleObject("handle"); }},
      {"setting a deep property",
       [&] {
         vqSetProperty_730(ts, 0, "Time", src.deep);
         return ts;
       }},
      {"variable", [&] { return vqdGetVariable(file, "v"); }},
  };
  for (bool inCall : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inCall ? ", in a call" : ", outside any call"));
      if (inCall) hostsim::beginCall();
      ts = vqCreateObject("timeseries");
      vqArray* made = nullptr;
      const long failures = failEachAllocation(
          src,
          [&] {
            try {
              made = c.make();
            } catch (const std::bad_alloc&) {
              return false;
            }
            EXPECT_NE(made, nullptr);
            return true;
          },
          [&] {
            vqArray* time = vqGetProperty_730(ts, 0, "Time");
            EXPECT_EQ(time, nullptr);
            vqDestroyArray(time);
          },
          failOrdinaryAllocation);
      EXPECT_GT(failures, 0);
      if (made != ts) vqDestroyArray(made);
      vqDestroyArray(ts);
      if (inCall) hostsim::endCall();
      if (HasFailure()) break;
    }
    if (HasFailure()) break;
  }
  vqdClose(file);
#endif
}

}  // namespace
