// What the host meets before and around the first method call: the exports,
// the packages and classes, the class infos' answers, the registration table
// of the repository class, and the engine shared by every repository object.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/exceptions.h"
#include "host/session.h"
#include "host/testing.h"
#include "repository_fixture.h"

using zebtest::kMapClass;
using zebtest::kRepositoryClass;

namespace {

// True when the host recorded a registration under this full name since it
// had recorded `from` names.
bool registeredSince(std::size_t from, const std::string& fullName) {
  const std::vector<std::string> names = hostsim::registeredNames();
  // Scanning starts at from, so names recorded by sessions opened earlier in the test binary do
  // not count.
  for (std::size_t k = from; k < names.size(); ++k) {
    if (names[k] == fullName) return true;
  }
  return false;
}

using ModuleExports = zebtest::RepositoryTest;

// All six exported names must resolve; the two text constants are then parsed for their shape
// only.
TEST_F(ModuleExports, EntryPointsAndTextConstants) {
  hostsim::Session s(ZEB_MODULE_PATH);
  for (const char* name : {"VRInitialize_zebvkesh", "VRTerminate_zebvkesh", "QueryVRFcns_zebvkesh",
                           "QueryVRFcnTable_zebvkesh", "zebvkesh_version", "zebvkesh_build_date"}) {
    EXPECT_NE(s.symbol(name), nullptr) << name;
  }
  // The symbol is the address of a const char* variable, so it is dereferenced once to reach the
  // text.
  const char* version = *static_cast<const char* const*>(s.symbol("zebvkesh_version"));
  int parts[4];
  char tail = 0;
  // The trailing %c catches extra text: a version of exactly four dot-separated integers makes
  // sscanf return 4, while anything after the fourth number would be read into tail and give 5.
  EXPECT_EQ(std::sscanf(version, "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail), 4)
      << version;
  const char* date = *static_cast<const char* const*>(s.symbol("zebvkesh_build_date"));
  char month[4] = {0};
  int day = 0, year = 0;
  // The build date is read as a three-letter month followed by a day and a year.
  EXPECT_EQ(std::sscanf(date, "%3s %d %d", month, &day, &year), 3) << date;
  EXPECT_GE(year, 2020);

  // Terminating does nothing, and may be called.
  reinterpret_cast<void (*)()>(s.symbol("VRTerminate_zebvkesh"))();
}

// The list function returns the same pointer on every call and its first 64-bit entry is zero, so
// the list is empty; the table function also returns one stable table whose functions field points
// at that same list.
TEST_F(ModuleExports, PlainFunctionListIsEmptyAndStable) {
  hostsim::Session s(ZEB_MODULE_PATH);
  typedef const void* (*ListFn)();
  typedef const ModuleFunctionTable* (*TableFn)();
  ListFn list = reinterpret_cast<ListFn>(s.symbol("QueryVRFcns_zebvkesh"));
  TableFn table = reinterpret_cast<TableFn>(s.symbol("QueryVRFcnTable_zebvkesh"));
  const void* first = list();
  EXPECT_EQ(list(), first);
  uint64_t entry = 1;
  // memcpy reads the entry without assuming the pointer's alignment, and entry starts at 1 so a
  // zero can only come from the copied bytes.
  std::memcpy(&entry, first, sizeof entry);
  EXPECT_EQ(entry, 0u);
  EXPECT_EQ(table(), table());
  EXPECT_EQ(table()->functions, first);
  EXPECT_EQ(table()->constant >> 32, 0u);
  EXPECT_GT(table()->buildTime, 1500000000);  // seconds since 1970, a recent build
}

using Registration = zebtest::RepositoryTest;

// Packages come before classes and each list is in registration order; a package info's name is
// its last dotted part, so Corvane.zeb reports zeb.
TEST_F(Registration, PackagesAndClassesInOrder) {
  hostsim::Session s(ZEB_MODULE_PATH);
  ASSERT_EQ(s.packages().size(), 2u);
  EXPECT_EQ(s.packages()[0].fullName, "Corvane");
  EXPECT_EQ(s.packages()[1].fullName, "Corvane.zeb");
  EXPECT_STREQ(s.packages()[0].info->getName(), "Corvane");
  EXPECT_STREQ(s.packages()[1].info->getName(), "zeb");
  ASSERT_EQ(s.classes().size(), 2u);
  EXPECT_EQ(s.classes()[0].fullName, kRepositoryClass);
  EXPECT_EQ(s.classes()[1].fullName, kMapClass);
}

// Beyond names and descriptions, queries A and D answer true and E and F false for both classes,
// and B and C answer false for every name tried, including the empty one and the classes' own
// names.
TEST_F(Registration, ClassNamesDescriptionsAndQueries) {
  hostsim::Session s(ZEB_MODULE_PATH);
  const vkesh::KeshClassInfo* repository = s.cls(kRepositoryClass).info;
  const vkesh::KeshClassInfo* map = s.cls(kMapClass).info;
  EXPECT_STREQ(repository->getName(), "SignalRepository");
  // The two descriptions differ in one letter's case.
  EXPECT_STREQ(repository->getDescription(), "Corvane ZEB Data container");
  EXPECT_STREQ(repository->getDetailedDescription(), "Corvane ZEB Data Container");
  EXPECT_STREQ(map->getName(), "Map");
  EXPECT_STREQ(map->getDescription(), "Corvane ZEB Map Container");
  EXPECT_STREQ(map->getDetailedDescription(), "Corvane ZEB Map Container");
  for (const vkesh::KeshClassInfo* info : {repository, map}) {
    SCOPED_TRACE(info->getName());
    EXPECT_TRUE(info->classQueryA());
    EXPECT_TRUE(info->classQueryD());
    EXPECT_FALSE(info->classQueryE());
    EXPECT_FALSE(info->classQueryF());
    for (const char* name : {"", "SignalRepository", "Map", "anything"}) {
      EXPECT_FALSE(info->classQueryB(vkesh::KeshNameID(name))) << name;
      EXPECT_FALSE(info->classQueryC(vkesh::KeshNameID(name))) << name;
    }
  }
}

// The methods of the repository class in the order the host receives them.
const char* const kMethodOrder[] = {
    "SignalRepository", "add", "remove", "removeRun", "getSignal", "setAbsoluteTolerance",
    "setRelativeTolerance", "setAbsoluteToleranceByRun", "setRelativeToleranceByRun",
    "setTolerance", "setToleranceByRun", "setFcnCallTol", "setFcnCallTolByRun", "setSyncMethod",
    "setInterpMethod", "setSyncMethodByRun", "setInterpMethodByRun", "setSyncOptions",
    "setSyncOptionsByRun", "getSyncOptions", "getSyncOptionsByRun", "getTolerance",
    "getToleranceByRun", "resetTolerance", "resetSyncOptions", "setRelStep", "setRelStepByRun",
    "setAbsStep", "setAbsStepByRun", "setTimeStart", "setTimeStartByRun", "setTimeEnd",
    "setTimeEndByRun", "setTimeStep", "setTimeStepByRun", "setInitAbsTolVal",
    "setInitAbsTolValByRun", "setInitRelTolVal", "setInitRelTolValByRun", "clean",
    "setCustomSyncMethodByRun", "setCustomSyncMethod", "setUniformTimeIntervalByRun",
    "setUniformTimeInterval", "getRunID", "getRunName", "setRunName", "getRunCount",
    "getSignalCount", "getID", "isValidRunID", "isValidSignalID", "getDateCreated", "getVersion",
    "setVisibility", "getVisibility", "getSignalByRunIndex", "isSyncOptionsInherited",
    "isToleranceInherited", "getSignalSource", "getIDFromGroup", "getGroup", "getGroupCount",
    "getIDCount", "setLineColor", "setLineStyle", "getNextRunID", "createEmptyRun",
    "updateDateCreated", "getAllRunIDs", "deleteInstanceID", "copyRun", "writeToFile",
    "stopWritingToFile", "setMetaData", "setDateCreated", "getChildrenAndParent",
    "getRootDataSource", "getInstanceID", "setParent", "removeEmptyRun"};

// Names are compared position by position against kMethodOrder, reported 1-based, and collecting
// them in a set proves all 81 are distinct.
TEST_F(Registration, EightyOneRepositoryMethodsInOrderWithDistinctNames) {
  hostsim::Session s(ZEB_MODULE_PATH);
  const std::vector<hostsim::MethodRecord>& methods = s.cls(kRepositoryClass).methods;
  // ASSERT stops the test before kMethodOrder is indexed past its end when the count is wrong.
  ASSERT_EQ(methods.size(), 81u);
  std::set<std::string> names;
  for (std::size_t k = 0; k < methods.size(); ++k) {
    EXPECT_EQ(methods[k].name, kMethodOrder[k]) << "position " << k + 1;
    names.insert(methods[k].name);
  }
  EXPECT_EQ(names.size(), 81u);
}

TEST_F(Registration, SignaturesOfRepresentativeMethods) {
  hostsim::Session s(ZEB_MODULE_PATH);
  const hostsim::ClassRecord& c = s.cls(kRepositoryClass);
  // Short names for the declared types: R is the repository class, a is any, i an int32 scalar, d
  // a double scalar and str a string.
  const std::string R = kRepositoryClass, a = "any", i = "int32 scalar", d = "double scalar",
                    str = "string";
  struct Case {
    const char* name;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    bool variable;
  };
  // getSignal and getSignalCount take a single untyped input and are variable, so their object
  // arrives in an "any" cell; getChildrenAndParent is the only listed case with more than one
  // output.
  const Case cases[] = {
      {"SignalRepository", {}, {R}, false},
      {"add", {R, a, i, str, str, str, a, str, str, str, a, a, a, a, a, a, a, str}, {i}, false},
      {"getSignal", {a}, {a}, true},
      {"getSignalCount", {a}, {a}, true},
      {"getChildrenAndParent", {R, a}, {a, a, i}, true},
      {"setLineColor", {R, i, d, d, d}, {}, false},
      {"clean", {R}, {}, false},
      {"writeToFile", {R}, {}, false},
      {"getIDFromGroup", {R, i, str, str}, {i}, false},
      {"setUniformTimeInterval", {R, i, a}, {}, true},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.name);
    const hostsim::MethodRecord* m = c.method(expected.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->inputs, expected.inputs);
    EXPECT_EQ(m->outputs, expected.outputs);
    EXPECT_EQ(m->variableInputs, expected.variable);
  }
}

// variableInputs must be true for exactly these 31 names, none of them a ByRun method, and no
// method may have variable outputs.
TEST_F(Registration, VariableInputsExactlyWhereMethodsCountTheirInputs) {
  hostsim::Session s(ZEB_MODULE_PATH);
  const std::set<std::string> variable = {
      "remove", "getSignal", "setAbsoluteTolerance", "setRelativeTolerance", "setTolerance",
      "setFcnCallTol", "setSyncMethod", "setInterpMethod", "setSyncOptions", "getSyncOptions",
      "getTolerance", "resetTolerance", "resetSyncOptions", "setRelStep", "setAbsStep",
      "setTimeStart", "setTimeEnd", "setTimeStep", "setInitAbsTolVal", "setInitRelTolVal",
      "setCustomSyncMethod", "setUniformTimeInterval", "getSignalCount", "setVisibility",
      "getVisibility", "isSyncOptionsInherited", "isToleranceInherited", "setMetaData",
      "getChildrenAndParent", "getRootDataSource", "getInstanceID"};
  int outputsAboveOne = 0;
  for (const hostsim::MethodRecord& m : s.cls(kRepositoryClass).methods) {
    EXPECT_EQ(m.variableInputs, variable.count(m.name) == 1) << m.name;
    EXPECT_FALSE(m.variableOutputs) << m.name;
    if (m.outputs.size() > 1) ++outputsAboveOne;
    // Every method but the constructor, "getSignal" and "getSignalCount"
    // receives the object in a cell declared as the class.
    if (m.name != "SignalRepository" && m.name != "getSignal" && m.name != "getSignalCount") {
      // ASSERT keeps inputs[0] from being read on a method that declares no inputs.
      ASSERT_FALSE(m.inputs.empty()) << m.name;
      EXPECT_EQ(m.inputs[0], kRepositoryClass) << m.name;
    }
  }
  EXPECT_EQ(outputsAboveOne, 1);  // only "getChildrenAndParent"
}

// The inner braces end the session before the last check, so every block its registration took
// must be back by then.
TEST_F(Registration, MethodObjectsAndClassInfosComeFromTheHostAllocator) {
  const long before = hostsim::liveBlocks();
  {
    hostsim::Session s(ZEB_MODULE_PATH);
    // Two package infos, two class infos, 81 + 13 method objects at least.
    EXPECT_GE(hostsim::liveBlocks() - before, 2 + 2 + 81 + 13);
  }
  EXPECT_EQ(hostsim::liveBlocks(), before);
}

TEST_F(Registration, OutOfMemoryForTheMapClassInfoLeavesTheRepositoryClassRegistered) {
  // Allocations in order: package Corvane, package zeb, the repository's
  // class info, the map's class info.
  const std::size_t from = hostsim::registeredNames().size();
  // The fourth host allocation, the map's class info, fails and the exception leaves the Session
  // constructor; failAllocation(0) is set again before the checks so later allocations are not
  // affected.
  hostsim::failAllocation(4);
  bool thrown = false;
  try {
    hostsim::Session s(ZEB_MODULE_PATH);
  } catch (const vkesh::KeshOutOfMemoryException&) {
    thrown = true;
  }
  hostsim::failAllocation(0);
  EXPECT_TRUE(thrown);
  // The repository class registered before the failure stays registered, and the map never is.
  EXPECT_TRUE(registeredSince(from, "Corvane.zeb.SignalRepository"));
  EXPECT_FALSE(registeredSince(from, "Corvane.zeb.Map"));
}

TEST_F(Registration, OutOfMemoryForAMethodObjectKeepsTheOnesBefore) {
  // After the four infos, the repository's method objects: fail the third.
  const std::size_t from = hostsim::registeredNames().size();
  // 4 + 3 is the seventh allocation: after the four infos, the method objects for the constructor
  // and add succeed and the third, for remove, fails.
  hostsim::failAllocation(4 + 3);
  bool thrown = false;
  try {
    hostsim::Session s(ZEB_MODULE_PATH);
  } catch (const vkesh::KeshOutOfMemoryException& e) {
    thrown = true;
    // Catchable as every base of the host's exception hierarchy.
    const Brelloc::System::IUserException& asUser = e;
    const std::exception& asStd = e;
    (void)asUser;
    (void)asStd;
  }
  hostsim::failAllocation(0);
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(registeredSince(from, "Corvane.zeb.SignalRepository.SignalRepository"));
  EXPECT_TRUE(registeredSince(from, "Corvane.zeb.SignalRepository.add"));
  // remove is the method whose object allocation failed, so it is absent while the two before it
  // remain.
  EXPECT_FALSE(registeredSince(from, "Corvane.zeb.SignalRepository.remove"));
}

TEST_F(Registration, ASignatureOperationThatThrowsLeavesNothingBehind) {
  // Signature operations in order: the constructor's (create, one output),
  // then those of "add" (create, inputs ...): fail its third input.
  const std::size_t from = hostsim::registeredNames().size();
  const long blocks = hostsim::liveBlocks();
  // 2 + 1 + 3 is the sixth signature operation: two for the constructor, one for add's create,
  // then add's first three inputs, the third of which fails.
  hostsim::failSignatureOperation(2 + 1 + 3);
  bool thrown = false;
  try {
    hostsim::Session s(ZEB_MODULE_PATH);
  } catch (const vkesh::KeshOutOfMemoryException&) {
    thrown = true;
  }
  hostsim::failSignatureOperation(0);
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(registeredSince(from, "Corvane.zeb.SignalRepository.SignalRepository"));
  EXPECT_FALSE(registeredSince(from, "Corvane.zeb.SignalRepository.add"));
  // The half-built method object went back to the host allocator; the
  // half-built signature is released with it (a leak checker sees the rest).
  EXPECT_EQ(hostsim::liveBlocks(), blocks);
}

// A failed package allocation does not throw: the session opens with only Corvane, no classes are
// registered, and the name recorded for the second package reads Corvane.(null).
TEST_F(Registration, AFailedPackageAllocationIsHandedOnAsNull) {
  const std::size_t from = hostsim::registeredNames().size();
  hostsim::failAllocation(2);  // the package info of zeb
  hostsim::Session s(ZEB_MODULE_PATH);
  hostsim::failAllocation(0);
  ASSERT_EQ(s.packages().size(), 1u);
  EXPECT_TRUE(s.classes().empty());
  EXPECT_TRUE(registeredSince(from, "Corvane.(null)"));
}

using RepositoryObjects = zebtest::RepositoryTest;

// getNativeObject under the repository class name returns one non-null pointer for every object,
// including one built after another was destroyed.
TEST_F(RepositoryObjects, EveryObjectSharesTheOneEngine) {
  hostsim::Session s(ZEB_MODULE_PATH);
  vqArray* first = s.construct(kRepositoryClass);
  vqArray* second = s.construct(kRepositoryClass);
  const vkesh::KeshNameID name(kRepositoryClass);
  void* engine = omGetArrayElement(first, 0)->getNativeObject(name);
  EXPECT_NE(engine, nullptr);
  EXPECT_EQ(omGetArrayElement(second, 0)->getNativeObject(name), engine);

  // A run made through one object is seen through the other, and survives
  // the release of the object that made it.
  hostsim::Result run = s.call(first, "createEmptyRun", {"run", int32_t{0}});
  s.destroyObject(first);
  // The run made through first is still valid through second after first is gone, and third counts
  // exactly that one run.
  hostsim::Result valid = s.call(second, "isValidRunID", {run.int32(0)});
  EXPECT_TRUE(vqGetScalar(valid.array(0)) != 0);
  valid.release();
  vqArray* third = s.construct(kRepositoryClass);
  EXPECT_EQ(omGetArrayElement(third, 0)->getNativeObject(name), engine);
  hostsim::Result count = s.call(third, "getRunCount");
  EXPECT_EQ(vqGetScalar(count.array(0)), 1.0);
  count.release();
  s.destroyObject(second);
  s.destroyObject(third);
}

// Calling the constructor method on an existing object with one output asked for returns that same
// array and leaves the count at one.
TEST_F(RepositoryObjects, ConstructorMethodDoesNothing) {
  hostsim::Session s(ZEB_MODULE_PATH);
  vqArray* repo = s.construct(kRepositoryClass);
  hostsim::Result r = s.callRaw(kRepositoryClass, "SignalRepository", {}, 1, repo);
  EXPECT_EQ(r.outputCount, 1);
  EXPECT_EQ(r.array(0), repo);
  s.destroyObject(repo);
}

using MapObjects = zebtest::RepositoryTest;

TEST_F(MapObjects, ReleasingANullNativeObjectIsQuiet) {
  hostsim::Session s(ZEB_MODULE_PATH);
  const long before = hostsim::liveBlocks();
  // With both pointers null nothing is freed or allocated, and the call does not throw.
  s.cls(kMapClass).info->destroyInstance(nullptr, nullptr);
  EXPECT_EQ(hostsim::liveBlocks(), before);
}

TEST_F(MapObjects, ReleasingAMapObjectReturnsItsMemory) {
  hostsim::Session s(ZEB_MODULE_PATH);
  zebtest::Arrays arrays;
  const long blocks = hostsim::liveBlocks();
  // Constructing a map takes host blocks, and destroying it returns the count to exactly where it
  // was.
  vqArray* map = s.construct(kMapClass, {arrays.text("k"), arrays.dbl(1)});
  EXPECT_GT(hostsim::liveBlocks(), blocks);
  s.destroyObject(map);
  EXPECT_EQ(hostsim::liveBlocks(), blocks);
}

}  // namespace
