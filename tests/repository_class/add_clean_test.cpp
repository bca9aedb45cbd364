// "add", which converts eighteen inputs into a new signal, and "clean", which
// ends the use of a repository and starts the process-wide state over.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/session.h"
#include "host/testing.h"
#include "host/vqd.h"
#include "repository_fixture.h"
#include "temp_folder.h"

using hostsim::Arg;
using zebtest::AddInputs;
using zebtest::hostErrorOf;
using zebtest::kRepositoryClass;

namespace {

class AddTest : public zebtest::RepositoryTest {
 protected:
  // Each test starts from the base fixture's setup, then points fixtureSession at this test's own
  // session and makes one repository with a run. The expected id of 1 checks that the repository
  // starts with no runs, so later "add" calls with the default inputs have run 1 to go into.
  void SetUp() override {
    RepositoryTest::SetUp();
    fixtureSession = &s;
    repo = s.construct(kRepositoryClass);
    EXPECT_EQ(s.call(repo, "createEmptyRun", {"run", int32_t{0}}).int32(0), 1);
  }
  void TearDown() override {
    // A test may already have destroyed or replaced `repo` (the data-file test does both), so it
    // is destroyed only while its array is still live. Destroying it twice would be an error.
    if (hostsim::isLiveArray(repo)) s.destroyObject(repo);
    // The test's input arrays are released before the base class tears down.
    arrays.clear();
    RepositoryTest::TearDown();
  }

  // vqGetScalar reads the count whatever numeric class the engine answers in. The result is
  // released before returning, so counting signals leaves no host arrays behind for the tests that
  // compare liveArrays.
  int32_t signalCount() {
    hostsim::Result r = s.call(repo, "getSignalCount");
    const int32_t n = static_cast<int32_t>(vqGetScalar(r.array(0)));
    r.release();
    return n;
  }

  hostsim::Session s{ZEB_MODULE_PATH};
  zebtest::Arrays arrays;
  // Null until SetUp constructs the repository.
  vqArray* repo = nullptr;
};

// Every case changes exactly one input of an otherwise valid "add" and expects the identifier, the
// label and the function name. For example, 3e9 for the time dimension lies beyond int32, yet it
// is reported as NOT_POSITIVE, just like NaN and -1.
TEST_F(AddTest, EachBadInputIsReportedAndNothingIsKept) {
  const std::size_t cube[3] = {1, 1, 3};
  struct Case {
    const char* what;
    void (*set)(AddInputs&, vqArray*);
    vqArray* bad;
    std::string identifier;
    std::string label;
  };
  // These lambdas capture nothing, so they convert to the plain function pointer in Case::set.
  auto timeDim = [](AddInputs& in, vqArray* a) { in.timeDim = a; };
  auto sampleDims = [](AddInputs& in, vqArray* a) { in.sampleDims = a; };
  auto portIndex = [](AddInputs& in, vqArray* a) { in.portIndex = a; };
  auto channel = [](AddInputs& in, vqArray* a) { in.channel = a; };
  auto parentId = [](AddInputs& in, vqArray* a) { in.parentId = a; };
  // The labels follow the shown expectations: a parent id of the wrong type or shape is "Parent
  // data id", a negative or NaN one is "Parent id", and an id naming no signal is "ID".
  const Case cases[] = {
      {"time dimension as text", timeDim, arrays.text("2"), "ZEB:zeb:NOT_INTEGER_SCALAR", "Time Dimension"},
      {"time dimension of two", timeDim, arrays.matrix(vqDOUBLE_CLASS, 1, 2, {1, 2}),
       "ZEB:zeb:NOT_INTEGER_SCALAR", "Time Dimension"},
      {"negative time dimension", timeDim, arrays.dbl(-1), "ZEB:zeb:NOT_POSITIVE", "Time Dimension"},
      {"time dimension NaN", timeDim, arrays.dbl(std::nan("")), "ZEB:zeb:NOT_POSITIVE", "Time Dimension"},
      {"time dimension 3e9", timeDim, arrays.dbl(3e9), "ZEB:zeb:NOT_POSITIVE", "Time Dimension"},
      {"sample dimensions in double", sampleDims, arrays.matrix(vqDOUBLE_CLASS, 1, 2, {2, 3}),
       "ZEB:zeb:NOT_INTEGER", "sample dimensions"},
      {"sample dimensions 2x2", sampleDims, arrays.matrix(vqINT32_CLASS, 2, 2, {1, 2, 3, 4}),
       "ZEB:zeb:NOT_VECTOR", "sample dimensions"},
      {"sample dimensions 1x1x3", sampleDims, arrays.array(vqINT32_CLASS, 3, cube, {1, 2, 3}),
       "ZEB:zeb:NOT_VECTOR", "sample dimensions"},
      {"port index in double", portIndex, arrays.dbl(1), "ZEB:zeb:NOT_INTEGER_SCALAR", "Port Index"},
      {"port index of two", portIndex, arrays.matrix(vqINT32_CLASS, 1, 2, {1, 2}),
       "ZEB:zeb:NOT_INTEGER_SCALAR", "Port Index"},
      {"negative port index", portIndex, arrays.int32(-1), "ZEB:zeb:NOT_POSITIVE", "Port Index"},
      {"port index beyond int32", portIndex, arrays.scalar(vqUINT32_CLASS, 3e9), "ZEB:zeb:NOT_POSITIVE",
       "Port Index"},
      {"channel in double", channel, arrays.dbl(1), "ZEB:zeb:NOT_INTEGER", "channel"},
      {"channel 2x2", channel, arrays.matrix(vqINT8_CLASS, 2, 2, {1, 2, 3, 4}), "ZEB:zeb:NOT_1BY2VECTOR", "channel"},
      {"channel 1x1x3", channel, arrays.array(vqINT32_CLASS, 3, cube, {1, 2, 3}), "ZEB:zeb:NOT_1BY2VECTOR",
       "channel"},
      {"parent id as text", parentId, arrays.text("1"), "ZEB:zeb:NOT_INTEGER_SCALAR", "Parent data id"},
      {"negative parent id", parentId, arrays.dbl(-2), "ZEB:zeb:NOT_POSITIVE", "Parent id"},
      {"parent id NaN", parentId, arrays.dbl(std::nan("")), "ZEB:zeb:NOT_POSITIVE", "Parent id"},
      {"parent id of two", parentId, arrays.matrix(vqINT32_CLASS, 1, 2, {1, 1}), "ZEB:zeb:NOT_INTEGER_SCALAR",
       "Parent data id"},
      {"parent id naming no signal", parentId, arrays.int32(99), "ZEB:zeb:NON_EXISTENT", "ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh default inputs for each case, so exactly one input is bad.
    AddInputs in(arrays);
    c.set(in, c.bad);
    // The count is taken after the inputs are built, so any difference can only come from arrays
    // that "add" kept.
    const long arraysBefore = hostsim::liveArrays();
    const zebtest::HostError error = hostErrorOf([&] { s.call(repo, "add", in.args()); });
    EXPECT_EQ(error.identifier, c.identifier);
    EXPECT_EQ(error.label, c.label);
    EXPECT_EQ(error.functionName, "add");
    EXPECT_EQ(hostsim::liveArrays(), arraysBefore);  // no copy of the values or metadata kept
    // Zero after every case shows that a rejected "add" stores no signal, not even one that is
    // half converted.
    EXPECT_EQ(signalCount(), 0);
  }
}

TEST_F(AddTest, ARunThatDoesNotExistIsReportedByTheEngine) {
  // Run 5 does not exist, since the fixture made only run 1. All the inputs are well formed, so it
  // is the engine, not the input checks, that raises the "Run ID" error.
  AddInputs in(arrays, 5);
  const long arraysBefore = hostsim::liveArrays();
  const zebtest::HostError error = hostErrorOf([&] { s.call(repo, "add", in.args()); });
  EXPECT_EQ(error.identifier, "ZEB:zeb:NON_EXISTENT");
  EXPECT_EQ(error.label, "Run ID");
  EXPECT_EQ(hostsim::liveArrays(), arraysBefore);
}

TEST_F(AddTest, TheObjectIsLookedUpAfterEveryOtherInput) {
  // Deleting the host object leaves its array live but invalid, so the object slot holds a deleted
  // repository.
  vqArray* gone = s.construct(kRepositoryClass);
  omGetArrayElement(gone, 0)->deleteObject(nullptr);
  AddInputs bad(arrays);
  bad.timeDim = arrays.dbl(-1);
  std::vector<Arg> args = bad.args();
  args.insert(args.begin(), Arg(gone));
  // With a deleted object and a bad time dimension, the input error wins. This shows the inputs
  // are checked before the object is looked up.
  EXPECT_EQ(hostErrorOf([&] { s.callRaw(kRepositoryClass, "add", args); }).identifier,
            "ZEB:zeb:NOT_POSITIVE");
  args = AddInputs(arrays).args();
  args.insert(args.begin(), Arg(gone));
  const long arraysBefore = hostsim::liveArrays();
  // With every input valid, only the object is left to fail, so the error is INVALID_OBJ and no
  // array is kept.
  EXPECT_EQ(hostErrorOf([&] { s.callRaw(kRepositoryClass, "add", args); }).identifier,
            "ZEB:zeb:INVALID_OBJ");
  EXPECT_EQ(hostsim::liveArrays(), arraysBefore);
  // The deleted object's array still has to be destroyed.
  s.destroyObject(gone);
}

// Every optional input stays as AddInputs leaves it. Numbers come back as 0 and arrays as empty,
// while the two data-source fields hold the texts the inputs supplied.
TEST_F(AddTest, AllOptionalInputsEmpty) {
  AddInputs in(arrays);
  in.unused = arrays.cell();  // input 1 may hold anything
  EXPECT_EQ(s.call(repo, "add", in.args()).int32(0), 1);
  hostsim::Result r = s.call(repo, "getSignal", {arrays.int32(1)});
  const vqArray* signal = r.array(0);
  EXPECT_EQ(zebtest::fieldScalar(signal, "TimeDim"), 0);
  EXPECT_EQ(vqGetNumberOfElements(vqGetField_730(signal, 0, "SampleDims")), 0u);
  EXPECT_EQ(zebtest::fieldScalar(signal, "PortIndex"), 0);
  EXPECT_EQ(vqGetNumberOfElements(vqGetField_730(signal, 0, "Channel")), 0u);
  EXPECT_EQ(zebtest::fieldText(signal, "Vorn"), "");
  EXPECT_EQ(zebtest::fieldScalar(signal, "ParentID"), 0);
  EXPECT_EQ(zebtest::fieldText(signal, "DataSource"), "data");
  EXPECT_EQ(zebtest::fieldText(signal, "rootDataSrc"), "rootData");
  EXPECT_EQ(zebtest::fieldScalar(signal, "RunID"), 1);
  r.release();
}

// Ids grow by one per case, and expectedId is incremented before the comparison, so the first case
// expects id 1. The order of the cases matters: the parent id 1.9 truncates to 1, which names the
// signal the first case added. Without that signal it would raise NON_EXISTENT, as 99 does in the
// bad-input test.
TEST_F(AddTest, InputsAreConvertedAsTheHostGaveThem) {
  struct Case {
    const char* what;
    void (*set)(AddInputs&, zebtest::Arrays&);
    const char* field;
    std::vector<double> stored;
  };
  // Non-integers truncate toward zero: 2.7 is stored as 2, and -0.5 as 0. So a value that
  // truncates to 0 passes, while -1 is rejected.
  const Case cases[] = {
      {"time dimension 2.7", [](AddInputs& in, zebtest::Arrays& a) { in.timeDim = a.dbl(2.7); }, "TimeDim", {2}},
      {"time dimension -0.5", [](AddInputs& in, zebtest::Arrays& a) { in.timeDim = a.dbl(-0.5); }, "TimeDim", {0}},
      {"time dimension int16", [](AddInputs& in, zebtest::Arrays& a) { in.timeDim = a.scalar(vqINT16_CLASS, 4); },
       "TimeDim", {4}},
      {"sample dimensions int8 row",
       [](AddInputs& in, zebtest::Arrays& a) { in.sampleDims = a.matrix(vqINT8_CLASS, 1, 2, {2, 3}); },
       "SampleDims", {2, 3}},
      {"sample dimensions int64 column",
       [](AddInputs& in, zebtest::Arrays& a) { in.sampleDims = a.matrix(vqINT64_CLASS, 2, 1, {5, 7}); },
       "SampleDims", {5, 7}},
      {"sample dimension scalar",
       [](AddInputs& in, zebtest::Arrays& a) { in.sampleDims = a.scalar(vqUINT16_CLASS, 9); }, "SampleDims", {9}},
      {"port index uint8", [](AddInputs& in, zebtest::Arrays& a) { in.portIndex = a.scalar(vqUINT8_CLASS, 3); },
       "PortIndex", {3}},
      {"channel of five",
       [](AddInputs& in, zebtest::Arrays& a) { in.channel = a.matrix(vqINT32_CLASS, 1, 5, {1, 2, 3, 4, 5}); },
       "Channel", {1, 2, 3, 4, 5}},
      // Unlike the port index, the parent id may come as a double.
      {"parent id double", [](AddInputs& in, zebtest::Arrays& a) { in.parentId = a.dbl(1.9); }, "ParentID", {1}},
  };
  int32_t expectedId = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddInputs in(arrays);
    c.set(in, arrays);
    EXPECT_EQ(s.call(repo, "add", in.args()).int32(0), ++expectedId);
    hostsim::Result r = s.call(repo, "getSignal", {arrays.int32(expectedId)});
    const vqArray* field = vqGetField_730(r.array(0), 0, c.field);
    ASSERT_NE(field, nullptr);
    std::vector<double> stored;
    for (std::size_t k = 0; k < vqGetNumberOfElements(field); ++k) {
      // Reading the field as int32 requires the engine to store these fields as int32 whatever
      // class the input came in, for example int8, int64 or uint16. Values stored in another class
      // would read back wrong.
      stored.push_back(static_cast<const int32_t*>(vqGetData(field))[k]);
    }
    EXPECT_EQ(stored, c.stored);
    r.release();
  }
}

TEST_F(AddTest, TheSignalKeepsItsOwnCopyOfTheValues) {
  AddInputs in(arrays);
  in.vorn = arrays.text("vorn");
  EXPECT_EQ(s.call(repo, "add", in.args()).int32(0), 1);
  // The caller's array changes afterwards; the stored values do not.
  vqArray* data = arrays.matrix(vqDOUBLE_CLASS, 1, 1, {-1});
  // The caller's values object gets new Data, a single -1, after the add.
  vqSetProperty_730(in.values, 0, "Data", data);
  hostsim::Result r = s.call(repo, "getSignal", {arrays.int32(1)});
  const vqArray* values = vqGetField_730(r.array(0), 0, "DataValues");
  vqArray* storedData = vqGetProperty_730(values, 0, "Data");
  ASSERT_NE(storedData, nullptr);
  // The stored copy still holds the three original values, the last of them 20.
  EXPECT_EQ(vqGetNumberOfElements(storedData), 3u);
  EXPECT_EQ(static_cast<const double*>(vqGetData(storedData))[2], 20.0);
  EXPECT_EQ(zebtest::fieldText(r.array(0), "Vorn"), "vorn");
  // The fetched Data array is destroyed here, apart from the result, so the test leaves no array
  // behind.
  vqDestroyArray(storedData);
  r.release();
}

TEST_F(AddTest, RemovingTheSignalReleasesWhatAddKept) {
  AddInputs in(arrays);
  in.metaData = arrays.text("metadata");
  // The count is taken after the inputs are built, so the rise comes only from what "add" kept.
  // After "remove" the count must fall back to exactly this.
  const long withInputs = hostsim::liveArrays();
  EXPECT_EQ(s.call(repo, "add", in.args()).int32(0), 1);
  EXPECT_GT(hostsim::liveArrays(), withInputs);
  s.call(repo, "remove", {int32_t{1}});
  EXPECT_EQ(hostsim::liveArrays(), withInputs);
}

// ---- clean ---------------------------------------------------------------------------

class CleanTest : public AddTest {
 protected:
  // Adds a signal through `repo`, counting the host arrays the engine keeps
  // for it.
  void addCounted() {
    // The inputs are built before the count is taken, so `before` excludes them and only the
    // engine's own arrays are added up.
    const std::vector<Arg> args = AddInputs(arrays).args();
    const long before = hostsim::liveArrays();
    s.call(repo, "add", args).release();
    keptByEngine_ += hostsim::liveArrays() - before;
  }
  // "clean" through `repo`, which raises nothing: the engine it forgets lets
  // go at once of the host arrays kept for its signals.
  void cleanReleasingTheEngine() {
    const long before = hostsim::liveArrays();
    EXPECT_EQ(hostErrorOf([&] { s.call(repo, "clean"); }).identifier, "");
    // "clean" must let go of exactly the sum counted over the addCounted calls since the last
    // clean. For example, two adds that keep k arrays each mean a drop of 2k.
    EXPECT_EQ(hostsim::liveArrays(), before - keptByEngine_);
    // Reset to zero, since the new engine holds none of the arrays counted so far.
    keptByEngine_ = 0;
  }

  long keptByEngine_ = 0;

  // The LineColor of a signal, as text, to compare colours.
  std::vector<double> colourOf(vqArray* object, int32_t signalId) {
    hostsim::Result r = s.call(object, "getSignal", {arrays.int32(signalId)});
    const vqArray* colour = vqGetField_730(r.array(0), 0, "LineColor");
    const double* rgb = static_cast<const double*>(vqGetData(colour));
    // The values are copied out before the result is released.
    std::vector<double> out(rgb, rgb + vqGetNumberOfElements(colour));
    r.release();
    return out;
  }
  // The Data of a signal's values.
  std::vector<double> dataOf(vqArray* object, int32_t signalId) {
    hostsim::Result r = s.call(object, "getSignal", {arrays.int32(signalId)});
    vqArray* data = vqGetProperty_730(vqGetField_730(r.array(0), 0, "DataValues"), 0, "Data");
    std::vector<double> out;
    // A signal without Data yields an empty vector rather than a null dereference.
    if (data != nullptr) {
      const double* values = static_cast<const double*>(vqGetData(data));
      out.assign(values, values + vqGetNumberOfElements(data));
      vqDestroyArray(data);
    }
    r.release();
    return out;
  }
  // path is UTF-8, as the host's texts are.
  static bool fileExists(const std::string& path) {
    std::error_code ignored;
    // u8path reads the string as UTF-8 rather than in the native narrow encoding. The error_code
    // overload returns false instead of throwing when the path cannot be checked.
    return std::filesystem::exists(std::filesystem::u8path(path), ignored);
  }
};

TEST_F(CleanTest, StartsOverWithAFreshEngineAndDeletesTheObject) {
  addCounted();
  addCounted();
  const std::vector<double> firstColour = colourOf(repo, 1);
  cleanReleasingTheEngine();
  // "clean" invalidates the object it was called through, so a later call on that object raises
  // INVALID_OBJ.
  EXPECT_TRUE(omGetArrayElement(repo, 0)->isInvalid());
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "getRunCount"); }).identifier, "ZEB:zeb:INVALID_OBJ");

  // A repository made after "clean" sees a new engine: no runs, and the next run id and signal id
  // both start again at 1.
  vqArray* fresh = s.construct(kRepositoryClass);
  hostsim::Result count = s.call(fresh, "getRunCount");
  EXPECT_EQ(vqGetScalar(count.array(0)), 0.0);
  count.release();
  EXPECT_EQ(s.call(fresh, "getNextRunID").int32(0), 1);
  EXPECT_EQ(s.call(fresh, "createEmptyRun", {"again", int32_t{0}}).int32(0), 1);
  EXPECT_EQ(s.call(fresh, "add", AddInputs(arrays).args()).int32(0), 1);
  // Colours and dash styles continue from where the sequence was.
  EXPECT_NE(colourOf(fresh, 1), firstColour);
  s.destroyObject(fresh);
}

TEST_F(CleanTest, ObjectsMadeBeforeCleanNoLongerReachTheForgottenEngine) {
  // This object is made before the clean and never deleted, yet it must still be refused.
  vqArray* older = s.construct(kRepositoryClass);
  addCounted();
  cleanReleasingTheEngine();
  vqArray* fresh = s.construct(kRepositoryClass);
  EXPECT_EQ(s.call(fresh, "createEmptyRun", {"new", int32_t{0}}).int32(0), 1);
  // The older object would otherwise add signal 1 to the forgotten engine
  // while the fresh engine hands out signal 1 too.
  struct Case {
    const char* method;
    std::vector<Arg> args;
  };
  const Case cases[] = {
      {"add", AddInputs(arrays).args()},
      {"getRunCount", {}},
      {"setAbsoluteToleranceByRun", {int32_t{1}, 0.5}},
      {"remove", {int32_t{1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(hostErrorOf([&] { s.call(older, c.method, c.args); }).identifier, "ZEB:zeb:INVALID_OBJ");
  }
  // The fresh engine still hands out id 1, so none of the refused calls on the older object
  // reached it.
  EXPECT_EQ(s.call(fresh, "add", AddInputs(arrays).args()).int32(0), 1);
  s.destroyObject(older);
  s.destroyObject(fresh);
}

TEST_F(CleanTest, OnAnInvalidObjectStillStartsOver) {
  addCounted();
  // The object is deleted by the host before "clean". The engine is still released, and a second
  // "clean" raises nothing.
  omGetArrayElement(repo, 0)->deleteObject(nullptr);
  cleanReleasingTheEngine();
  EXPECT_EQ(hostErrorOf([&] { s.call(repo, "clean"); }).identifier, "");  // twice
  vqArray* fresh = s.construct(kRepositoryClass);
  EXPECT_EQ(s.call(fresh, "getNextRunID").int32(0), 1);
  s.destroyObject(fresh);
}

TEST_F(CleanTest, DeletesTheDataFileWrittenInThisProcess) {
  // In the host's own temporary folder, and in one whose name goes beyond
  // ASCII ("Zoë"), handed over in UTF-8 as all the host's texts are.
  const zebtest::TempFolder named("zeb_Zo\xc3\xab_");
  ASSERT_FALSE(named.path().empty());
  // Files are written in the host's temporary folder first, then in the non-ASCII one. setTempdir
  // moves where writeToFile writes ZEB.vqd.
  const std::string folders[] = {hostsim::tempdir(), named.path() + "/"};
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    hostsim::setTempdir(folder);
    const std::string path = folder + "ZEB.vqd";
    s.call(repo, "writeToFile");
    // The signal is added after writeToFile, so its data goes to the file, and dataOf reads it
    // back from there.
    addCounted();
    EXPECT_EQ(dataOf(repo, 1), (std::vector<double>{0, 10, 20}));  // read back from the file
    EXPECT_TRUE(fileExists(path)) << path;
    cleanReleasingTheEngine();
    EXPECT_FALSE(fileExists(path)) << path;
    // Nothing left to remove the second time; no error either.
    vqArray* fresh = s.construct(kRepositoryClass);
    EXPECT_EQ(hostErrorOf([&] { s.call(fresh, "clean"); }).identifier, "");
    s.destroyObject(fresh);

    // The next folder's repository, as at the start.
    s.destroyObject(repo);
    repo = s.construct(kRepositoryClass);
    EXPECT_EQ(s.call(repo, "createEmptyRun", {"run", int32_t{0}}).int32(0), 1);
  }
}

TEST_F(CleanTest, ASecondWriteToFileReplacesTheDataFile) {
  // Nothing holds the data file open between calls, so it can be replaced and
  // deleted on every system, Windows included.
  const std::string path = hostsim::tempdir() + "ZEB.vqd";
  // The second writeToFile writes to the same path. Afterwards the file holds id2 but not id1.
  s.call(repo, "writeToFile");
  s.call(repo, "add", AddInputs(arrays).args());  // id1, in the first file
  s.call(repo, "writeToFile");
  s.call(repo, "add", AddInputs(arrays).args());  // id2, in the new one
  vqdFile* file = vqdOpen(path.c_str(), "r");
  ASSERT_NE(file, nullptr) << path;
  vqArray* first = vqdGetVariable(file, "id1");
  vqArray* second = vqdGetVariable(file, "id2");
  EXPECT_EQ(first, nullptr);
  EXPECT_NE(second, nullptr);
  vqDestroyArray(first);
  vqDestroyArray(second);
  vqdClose(file);
  // "clean" deletes the replaced file as well.
  s.call(repo, "clean");
  EXPECT_FALSE(fileExists(path)) << path;
}

}  // namespace
