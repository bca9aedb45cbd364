// The comparison-settings methods of Corvane.zeb.SignalRepository, driven
// through the host session as host code would call them: the argument forms
// with their checks and labels, the order of the checks, the inherit flags
// seen through the getters, and the records round-tripping as host structs.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/exceptions.h"
#include "host/session.h"
#include "host/testing.h"
#include "host/vq.h"
#include "repository_fixture.h"

namespace {

using hostsim::Arg;
using hostsim::Result;

// Class name that every construct call in this file passes to the session; the text is the same as
// zebtest::kRepositoryClass, which this file does not import.
constexpr const char kRepositoryClass[] = "Corvane.zeb.SignalRepository";

// The repository every test starts from (ids are fixed: a fresh engine
// numbers runs and signals from 1).
constexpr int32_t kRunA = 1;      // signals 1, 2, 3
// Run B holds exactly one signal, so index 1 of run B addresses signal 4 and index 2 of run B
// addresses nothing.
constexpr int32_t kRunB = 2;      // signal 4
// A run with no signals: every table expects calls on it to raise NON_EXISTENT labelled "Run ID",
// the same as an unknown run.
constexpr int32_t kEmptyRun = 3;  // created, never given a signal
// Upper bound of the signal loops in snapshot and expectUnchanged; signal id k sits at position
// k-1 of each Snapshot vector.
constexpr int32_t kSignalCount = 4;
// SetUp creates only runs 1 to 3 and signals 1 to 4, so this id names neither a run nor a signal.
constexpr int32_t kUnknown = 99;

// ---- inputs ---------------------------------------------------------------------
// An input is described in a table before the arrays exist; Inputs makes the
// arrays for one call and destroys them after it.

class Inputs {
 public:
  // Owns the host arrays made for one method call, so a table row can be run many times and each
  // run gets fresh arrays.
  Inputs() = default;
  Inputs(const Inputs&) = delete;
  Inputs& operator=(const Inputs&) = delete;
  // Destroys each kept array when the holder ends. The arrays must not be destroyed elsewhere, and
  // the holder must outlive the call that reads them.
  ~Inputs() {
    for (vqArray* a : arrays_) vqDestroyArray(a);
  }
  // Returns its argument unchanged, so a maker can create, register and hand on an array in one
  // expression.
  vqArray* keep(vqArray* a) {
    arrays_.push_back(a);
    return a;
  }

 private:
  // Every array passed to keep, in creation order.
  std::vector<vqArray*> arrays_;
};

using Input = std::function<Arg(Inputs&)>;

vqArray* numericScalar(vqClassID cls, double value, vqComplexity complexity = vqREAL) {
  vqArray* a = vqCreateNumericMatrix_730(1, 1, cls, complexity);
  void* data = vqGetData(a);
  switch (cls) {
    case vqDOUBLE_CLASS: *static_cast<double*>(data) = value; break;
    case vqSINGLE_CLASS: *static_cast<float*>(data) = static_cast<float>(value); break;
    case vqINT8_CLASS: *static_cast<int8_t*>(data) = static_cast<int8_t>(value); break;
    case vqINT16_CLASS: *static_cast<int16_t*>(data) = static_cast<int16_t>(value); break;
    case vqINT32_CLASS: *static_cast<int32_t*>(data) = static_cast<int32_t>(value); break;
    case vqUINT64_CLASS: *static_cast<uint64_t*>(data) = static_cast<uint64_t>(value); break;
    default: ADD_FAILURE() << "no scalar maker for class " << cls;
  }
  return a;
}

// "int32 scalar", "double scalar" and "string" cells.
Input cell(int32_t v) { return [v](Inputs&) { return Arg(v); }; }
// Wraps a plain double in Arg directly, so nothing is made or kept in Inputs. This is the form the
// run setters take for their value.
Input dcell(double v) { return [v](Inputs&) { return Arg(v); }; }
// Keeps the pointer only, so it must point at text that outlives the table, such as a string
// literal.
Input str(const char* v) { return [v](Inputs&) { return Arg(v); }; }
// Host arrays for "any" cells.
Input array(vqClassID cls, double v) {
  // Captures class and value by copy, and a new array is made each time the Input runs. Two calls
  // of one row therefore never share an array.
  return [cls, v](Inputs& in) { return Arg(in.keep(numericScalar(cls, v))); };
}
// Shorthands for 1x1 arrays of one class each; the value is cast by numericScalar.
Input dbl(double v) { return array(vqDOUBLE_CLASS, v); }
Input sgl(double v) { return array(vqSINGLE_CLASS, v); }
Input i8(double v) { return array(vqINT8_CLASS, v); }
Input i16(double v) { return array(vqINT16_CLASS, v); }
Input i32(double v) { return array(vqINT32_CLASS, v); }
Input u64(double v) { return array(vqUINT64_CLASS, v); }
// Complex double whose real part is re; the tests expect the setters to store that real part.
Input complexDbl(double re) {
  return [re](Inputs& in) { return Arg(in.keep(numericScalar(vqDOUBLE_CLASS, re, vqCOMPLEX))); };
}
// 1x1 logical array, which the numeric and index checks treat as the wrong class.
Input lgc(bool v) { return [v](Inputs& in) { return Arg(in.keep(vqCreateLogicalScalar(v))); }; }
// Char array made from v; the text setters take this form, while str passes plain text.
Input chr(const char* v) { return [v](Inputs& in) { return Arg(in.keep(vqCreateString(v))); }; }
// A 1x2 double array whose elements are never set; only its shape matters, since every check it
// feeds expects a scalar.
Input dblRow() {
  return [](Inputs& in) { return Arg(in.keep(vqCreateNumericMatrix_730(1, 2, vqDOUBLE_CLASS, vqREAL))); };
}
// A 1x2 int32 array with unset elements, which the index checks refuse.
Input i32Row() {
  return [](Inputs& in) { return Arg(in.keep(vqCreateNumericMatrix_730(1, 2, vqINT32_CLASS, vqREAL))); };
}
// A 1x1 cell array, used where a struct or text is required.
Input cellArray() { return [](Inputs& in) { return Arg(in.keep(vqCreateCellMatrix_730(1, 1))); }; }

// ---- the two records as host code sees them ---------------------------------------

const char* const kToleranceFields[] = {"toleranceType", "absolute",      "relative",
                                        "timeStart",     "timeEnd",       "timeStep",
                                        "initAbsTolVal", "absStep",       "initRelTolVal",
                                        "relStep",       "fcnCall"};
// Field names in the order syncStruct fills them by number; readSync reads by name, so only the
// makers depend on this order.
const char* const kSyncFields[] = {"SyncMethod", "InterpMethod", "UniformTimeInterval",
                                   "customSyncMethod", "syncType"};

// The numeric fields of a tolerance record, in field order after toleranceType.
enum ToleranceValue { kAbsolute, kRelative, kTimeStart, kTimeEnd, kTimeStep, kInitAbsTolVal,
                      // Position i here is field i+1 of kToleranceFields, which readTolerance and
                      // toleranceStruct both rely on; e.g. kRelStep is 8 and names "relStep" at
                      // position 9. kToleranceValueCount is 9, the count of numeric fields.
                      kAbsStep, kInitRelTolVal, kRelStep, kToleranceValueCount };

// Plain copy of a tolerance record. Default-constructed it has type 0, all nine values 0 and an
// empty fcnCall, which the tests compare with a fresh record.
struct ToleranceView {
  int32_t toleranceType = 0;
  double values[kToleranceValueCount] = {};
  std::string fcnCall;
  // values is compared bitwise with memcmp, so 0.0 and -0.0 differ and a NaN equals a NaN with the
  // same bits.
  bool operator==(const ToleranceView& o) const {
    return toleranceType == o.toleranceType && fcnCall == o.fcnCall &&
           std::memcmp(values, o.values, sizeof values) == 0;
  }
};

// Plain copy of a synchronisation record. Its defaults are what
// NewSignalReportsDefaultRecordsInHostTypes expects from a fresh signal, so default-constructed it
// stands for that record.
struct SyncView {
  std::string syncMethod = "union";
  std::string interpMethod = "zoh";
  double uniformTimeInterval = 0.01;
  std::string customSyncMethod;
  int32_t syncType = 0;
  // The interval is compared bitwise with memcmp, like ToleranceView's values; the text fields are
  // compared as strings.
  bool operator==(const SyncView& o) const {
    return syncMethod == o.syncMethod && interpMethod == o.interpMethod &&
           std::memcmp(&uniformTimeInterval, &o.uniformTimeInterval, sizeof(double)) == 0 &&
           customSyncMethod == o.customSyncMethod && syncType == o.syncType;
  }
};

// Lets gtest print a view in a failing EXPECT_EQ: the type, the nine values in enum order, then
// the quoted fcnCall.
std::ostream& operator<<(std::ostream& os, const ToleranceView& t) {
  os << "{type " << t.toleranceType;
  for (double v : t.values) os << ", " << v;
  return os << ", \"" << t.fcnCall << "\"}";
}
// Prints a sync view in field order with the custom name quoted, for failure messages.
std::ostream& operator<<(std::ostream& os, const SyncView& s) {
  return os << "{" << s.syncMethod << ", " << s.interpMethod << ", " << s.uniformTimeInterval
            << ", \"" << s.customSyncMethod << "\", " << s.syncType << "}";
}

// Looks up field name of element 0 and records a failure when the struct has none. The null is
// still returned, and the readers pass it on.
const vqArray* field(const vqArray* s, const char* name) {
  const vqArray* f = vqGetField_730(s, 0, name);
  EXPECT_NE(f, nullptr) << "field " << name;
  return f;
}

// Converts a returned tolerance struct into a view, first expecting a struct with 11 fields. The
// type goes through vqGetScalar and is cast to int32, and each value is read by its name from
// kToleranceFields.
ToleranceView readTolerance(const vqArray* s) {
  ToleranceView t;
  EXPECT_EQ(vqGetClassID(s), vqSTRUCT_CLASS);
  EXPECT_EQ(vqGetNumberOfFields(s), 11);
  t.toleranceType = static_cast<int32_t>(vqGetScalar(field(s, "toleranceType")));
  for (int i = 0; i < kToleranceValueCount; ++i) t.values[i] = vqGetScalar(field(s, kToleranceFields[i + 1]));
  t.fcnCall = vqArrayToStdString(field(s, "fcnCall"));
  return t;
}

// Converts a returned synchronisation struct into a view, first expecting a struct with exactly 5
// fields.
SyncView readSync(const vqArray* s) {
  SyncView v;
  EXPECT_EQ(vqGetClassID(s), vqSTRUCT_CLASS);
  EXPECT_EQ(vqGetNumberOfFields(s), 5);
  v.syncMethod = vqArrayToStdString(field(s, "SyncMethod"));
  v.interpMethod = vqArrayToStdString(field(s, "InterpMethod"));
  v.uniformTimeInterval = vqGetScalar(field(s, "UniformTimeInterval"));
  v.customSyncMethod = vqArrayToStdString(field(s, "customSyncMethod"));
  v.syncType = static_cast<int32_t>(vqGetScalar(field(s, "syncType")));
  return v;
}

// Host structs built as host code would build them. `fieldCount` below the
// full count leaves the last fields out (a malformed struct).
vqArray* toleranceStruct(const ToleranceView& t, int fieldCount = 11) {
  // Uses the first fieldCount names, so 10 leaves out fcnCall. Field 0 gets an int32 type, field
  // 10 a string, and fields 1 to 9 get doubles from values[i-1]. The const_cast only adds const to
  // the name table's type.
  vqArray* s = vqCreateStructMatrix_730(1, 1, fieldCount, const_cast<const char**>(kToleranceFields));
  for (int i = 0; i < fieldCount; ++i) {
    vqArray* value = i == 0    ? numericScalar(vqINT32_CLASS, t.toleranceType)
                     : i == 10 ? vqCreateString(t.fcnCall.c_str())
                               : vqCreateDoubleScalar(t.values[i - 1]);
    // The value is stored in the struct, and only the struct is destroyed afterwards, by whoever
    // keeps it.
    vqSetFieldByNumber_730(s, 0, i, value);
  }
  return s;
}

// Builds all five values first, then stores the first fieldCount and destroys the rest. With 4,
// the syncType array is destroyed and the struct has no syncType field.
vqArray* syncStruct(const SyncView& v, int fieldCount = 5) {
  vqArray* s = vqCreateStructMatrix_730(1, 1, fieldCount, const_cast<const char**>(kSyncFields));
  vqArray* values[5] = {vqCreateString(v.syncMethod.c_str()), vqCreateString(v.interpMethod.c_str()),
                        vqCreateDoubleScalar(v.uniformTimeInterval),
                        vqCreateString(v.customSyncMethod.c_str()),
                        numericScalar(vqINT32_CLASS, v.syncType)};
  // Every value made above ends either in the struct or destroyed, so a short struct leaves no
  // live arrays behind for TearDown to count.
  for (int i = 0; i < 5; ++i) {
    if (i < fieldCount) vqSetFieldByNumber_730(s, 0, i, values[i]);
    else vqDestroyArray(values[i]);
  }
  return s;
}

// Captures the view by copy, so the Input stays valid after the view it came from is gone.
Input tolStruct(const ToleranceView& t, int fieldCount = 11) {
  return [t, fieldCount](Inputs& in) { return Arg(in.keep(toleranceStruct(t, fieldCount))); };
}
// Same as tolStruct for synchronisation records; fieldCount below 5 gives the malformed form.
Input syncStructInput(const SyncView& v, int fieldCount = 5) {
  return [v, fieldCount](Inputs& in) { return Arg(in.keep(syncStruct(v, fieldCount))); };
}

// Values 0.5, 1.5 up to 8.5, type 1 and a nonempty call, so every field differs from the default
// and a round trip that loses one shows up.
ToleranceView sampleTolerance() {
  ToleranceView t;
  t.toleranceType = 1;
  for (int i = 0; i < kToleranceValueCount; ++i) t.values[i] = 0.5 + i;
  t.fcnCall = "cmp(a, b)";
  return t;
}

// Every field differs from SyncView's defaults, for the same reason as sampleTolerance.
SyncView sampleSync() {
  SyncView v;
  v.syncMethod = "intersection";
  v.interpMethod = "linear";
  v.uniformTimeInterval = 0.25;
  v.customSyncMethod = "mySync";
  v.syncType = 1;
  return v;
}

// ---- expected outcomes ---------------------------------------------------------------

// Success, or a host error with its identifier (the part after "ZEB:zeb:")
// and label (null: the message takes none).
struct Outcome {
  // Null means the call must raise nothing; otherwise the part after the "ZEB:zeb:" prefix.
  const char* identifier;
  // Null means the raised error must carry no label at all; otherwise its label must equal this
  // text.
  const char* label;
};
// Expected outcome of a call that must return without raising.
constexpr Outcome kSucceeds = {nullptr, nullptr};
// The label defaults to null, meaning the error must carry no label.
Outcome raises(const char* identifier, const char* label = nullptr) { return {identifier, label}; }

// Prints "success", or the identifier and any quoted label, in failure messages.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  if (o.identifier == nullptr) return os << "success";
  os << o.identifier;
  if (o.label != nullptr) os << " \"" << o.label << "\"";
  return os;
}

// Runs `call` and compares what it raised with `expected`.
::testing::AssertionResult outcomeOf(const std::function<void()>& call, const Outcome& expected) {
  // Only host exceptions are caught here; any other exception passes through to gtest and fails
  // the test.
  try {
    call();
  } catch (const cvsvHostException& e) {
    // Full identifier the error must have. It is empty when success was expected, so any raised
    // error with a nonempty identifier fails.
    const std::string want = expected.identifier ? std::string("ZEB:zeb:") + expected.identifier : "";
    // A null expected label requires an error without a label; a text requires a label with
    // exactly that text.
    const bool labelMatches = expected.label == nullptr
                                  ? !e.hasLabel()
                                  : e.hasLabel() && e.label() == expected.label;
    // Identifier and label must both match; otherwise the failure shows what was raised next to
    // what was expected.
    if (e.identifier() == want && labelMatches) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "raised " << e.identifier() << (e.hasLabel() ? " \"" + e.label() + "\"" : "")
           << ", expected " << expected;
  }
  // Reached only when nothing was raised: passes just when success was expected.
  if (expected.identifier == nullptr) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "nothing raised, expected " << expected;
}

// ---- the session and a repository with two runs and four signals ----------------

class SettingsMethodsTest : public zebtest::RepositoryTest {
 protected:
  // The base SetUp runs first; pointing fixtureSession at this session makes the base TearDown
  // remove every run through it. The ASSERTs pin the ids that the constants above assume.
  void SetUp() override {
    RepositoryTest::SetUp();
    fixtureSession = &session;
    object = session.construct(kRepositoryClass);
    ASSERT_EQ(createRun("A"), kRunA);
    ASSERT_EQ(addSignal(kRunA, "a1"), 1);
    ASSERT_EQ(addSignal(kRunA, "a2"), 2);
    ASSERT_EQ(addSignal(kRunA, "a3"), 3);
    ASSERT_EQ(createRun("B"), kRunB);
    ASSERT_EQ(addSignal(kRunB, "b1"), 4);
    ASSERT_EQ(createRun("empty"), kEmptyRun);
    // Counted after the runs and signals exist, so TearDown checks only arrays made during the
    // test body.
    liveArraysAtStart = hostsim::liveArrays();
  }

  // Checks live arrays before the object is destroyed and before the base removes every run, since
  // both of those free arrays.
  void TearDown() override {
    // Settings calls keep no host array: everything made since SetUp is gone.
    EXPECT_EQ(hostsim::liveArrays(), liveArraysAtStart);
    // Null when construct failed, in which case there is nothing to destroy.
    if (object != nullptr) session.destroyObject(object);
    RepositoryTest::TearDown();
  }

  // Creates a run with the given name, passing the int32 7 as the second input, and returns the id
  // from output 0.
  int32_t createRun(const char* name) {
    Result r = session.call(object, "createEmptyRun", {Arg(name), Arg(int32_t(7))});
    const int32_t id = r.int32(0);
    r.release();
    return id;
  }

  // Adds a signal with the 17 inputs of "add": scalar values 1.0, names made from name, and one
  // 0x0 array reused for the first input and every optional one. Both arrays are destroyed after
  // the call, so no input of SetUp stays live.
  int32_t addSignal(int32_t run, const std::string& name) {
    vqArray* values = vqCreateDoubleScalar(1.0);
    vqArray* empty = vqCreateNumericMatrix_730(0, 0, vqDOUBLE_CLASS, vqREAL);
    Result r = session.call(object, "add",
                            {Arg(empty), Arg(run), Arg("root"), Arg("time"), Arg("src/" + name),
                             Arg(values), Arg("block/" + name), Arg("model"), Arg(name),
                             Arg(empty), Arg(empty), Arg(empty), Arg(empty), Arg(empty),
                             Arg(empty), Arg(empty), Arg("")});
    // Output 0 is read before release, which gives up the outputs.
    const int32_t id = r.int32(0);
    r.release();
    vqDestroyArray(values);
    vqDestroyArray(empty);
    return id;
  }

  // Calls a method with inputs made from the table's descriptions; output
  // arrays are released.
  void call(const std::string& method, const std::vector<Input>& inputs, vqArray* on = nullptr) {
    // Lives until the call returns, so arrays made for the inputs are destroyed right after it;
    // outputs are released unread.
    Inputs made;
    std::vector<Arg> args;
    for (const Input& input : inputs) args.push_back(input(made));
    session.call(on ? on : object, method, args).release();
  }

  ::testing::AssertionResult outcome(const std::string& method, const std::vector<Input>& inputs,
                                     const Outcome& expected, vqArray* on = nullptr) {
    // Turns one table row into a call and compares what it raised with the row's expected outcome.
    return outcomeOf([&] { call(method, inputs, on); }, expected);
  }

  // Output 0 is returned without releasing the Result, and the caller destroys it. Callers destroy
  // the struct directly or hand it to an Inputs holder.
  vqArray* getStruct(const std::string& method, int32_t id) {
    Result r = session.call(object, method, {Arg(id)});
    vqArray* s = r.array(0);
    EXPECT_NE(s, nullptr);
    return s;
  }
  // Each reader calls the named getter with a signal or run id, copies the record into a view and
  // releases the output.
  ToleranceView tolerance(int32_t signal) { return readAndRelease(&readTolerance, "getTolerance", signal); }
  SyncView syncOptions(int32_t signal) { return readAndRelease(&readSync, "getSyncOptions", signal); }
  ToleranceView runTolerance(int32_t run) { return readAndRelease(&readTolerance, "getToleranceByRun", run); }
  SyncView runSyncOptions(int32_t run) { return readAndRelease(&readSync, "getSyncOptionsByRun", run); }

  // Calls an "is...Inherited" getter on one signal; any nonzero output counts as true.
  bool flag(const char* method, int32_t signal) {
    Result r = session.call(object, method, {Arg(signal)});
    const bool value = vqGetScalar(r.array(0)) != 0;
    r.release();
    return value;
  }
  // True while the signal shows its run's record rather than one of its own.
  bool toleranceInherited(int32_t signal) { return flag("isToleranceInherited", signal); }
  bool syncInherited(int32_t signal) { return flag("isSyncOptionsInherited", signal); }

  // Everything the settings methods can change, for "nothing changed" checks.
  struct Snapshot {
    // One entry per signal, at position id-1, for ids 1 to kSignalCount.
    std::vector<ToleranceView> tolerances;
    std::vector<SyncView> syncs;
    std::vector<bool> toleranceFlags, syncFlags;
    // Records of runs A and B at positions 0 and 1; the empty run has none to read, since its
    // getters refuse it.
    ToleranceView runTolerances[2];
    SyncView runSyncs[2];
  };
  // Twenty getter calls: four per signal and two per run. Each output is released, so taking a
  // snapshot leaves no host arrays live.
  Snapshot snapshot() {
    Snapshot s;
    for (int32_t id = 1; id <= kSignalCount; ++id) {
      s.tolerances.push_back(tolerance(id));
      s.syncs.push_back(syncOptions(id));
      s.toleranceFlags.push_back(toleranceInherited(id));
      s.syncFlags.push_back(syncInherited(id));
    }
    for (int32_t run : {kRunA, kRunB}) {
      s.runTolerances[run - 1] = runTolerance(run);
      s.runSyncs[run - 1] = runSyncOptions(run);
    }
    return s;
  }
  // Every signal other than `changed` (0: none), and both runs, as in `before`.
  void expectUnchanged(const Snapshot& before, int32_t changed = 0) {
    const Snapshot after = snapshot();
    for (int32_t id = 1; id <= kSignalCount; ++id) {
      if (id == changed) continue;
      const std::size_t i = static_cast<std::size_t>(id - 1);
      EXPECT_EQ(after.tolerances[i], before.tolerances[i]) << "signal " << id;
      EXPECT_EQ(after.syncs[i], before.syncs[i]) << "signal " << id;
      EXPECT_EQ(after.toleranceFlags[i], before.toleranceFlags[i]) << "signal " << id;
      EXPECT_EQ(after.syncFlags[i], before.syncFlags[i]) << "signal " << id;
    }
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(after.runTolerances[r], before.runTolerances[r]) << "run " << r + 1;
      EXPECT_EQ(after.runSyncs[r], before.runSyncs[r]) << "run " << r + 1;
    }
  }

  // Opened when the fixture is constructed, before SetUp, and closed only after TearDown has
  // finished with it.
  hostsim::Session session{ZEB_MODULE_PATH};
  // The repository every helper calls unless another object is passed.
  vqArray* object = nullptr;
  // Baseline for TearDown's live-array check; a test that frees fixture arrays on purpose resets
  // it.
  long liveArraysAtStart = 0;

 private:
  // Reads the record into a view before releasing, since the struct is given up with the Result.
  template <typename View>
  View readAndRelease(View (*read)(const vqArray*), const char* method, int32_t id) {
    Result r = session.call(object, method, {Arg(id)});
    const View v = read(r.array(0));
    r.release();
    return v;
  }
};

// One row of a per-signal table: the inputs after the object, and either the
// error or the signal that receives the value (with the value it then holds).
struct SignalCase {
  // Label used in SCOPED_TRACE.
  const char* what;
  std::vector<Input> inputs;
  Outcome outcome;
  // Signal the value lands on; 0 means the call must change no signal, so expectUnchanged checks
  // all four.
  int32_t target;
  // Value the written field then holds; unused when target is 0.
  double stored;
};

// ---- array-address form -------------------------------------------------------------

TEST_F(SettingsMethodsTest, ToleranceSettersAddressSignalByArrayAndCheckIndexBeforeValue) {
  // One array-address setter, the label its value error carries and the record field it writes.
  struct Method {
    const char* name;
    const char* label;
    ToleranceValue field;
  };
  // Both setters share one table; only the label and field differ.
  const Method methods[] = {{"setAbsoluteTolerance", "Absolute tolerance", kAbsolute},
                            {"setRelativeTolerance", "Relative tolerance", kRelative}};
  for (const Method& m : methods) {
    // Value errors carry the method's own label, while index errors always say "Index".
    const Outcome badValue = raises("NOT_NUMERIC_SCALAR", m.label);
    const Outcome badIndex = raises("NOT_INTEGER_SCALAR", "Index");
    // Rows follow the array-address forms: (signal, value) or (run, index, value). A double signal
    // id is truncated, e.g. 2.9 addresses signal 2. Index 3 of run A is signal 3, and index 1 of
    // run B is signal 4. The row with both a double index and a single value expects the index
    // error, so the index is checked first.
    const std::vector<SignalCase> cases = {
        {"signal id as double", {dbl(2), dbl(0.5)}, kSucceeds, 2, 0.5},
        {"signal id as int8", {i8(3), dbl(-1.5)}, kSucceeds, 3, -1.5},
        {"signal id truncated without a check", {dbl(2.9), dbl(0.5)}, kSucceeds, 2, 0.5},
        {"complex double value", {dbl(1), complexDbl(0.75)}, kSucceeds, 1, 0.75},
        {"run and int32 index", {dbl(kRunA), i32(3), dbl(0.5)}, kSucceeds, 3, 0.5},
        {"run and uint64 index", {dbl(kRunB), u64(1), dbl(0.5)}, kSucceeds, 4, 0.5},
        {"single value", {dbl(1), sgl(0.5)}, badValue, 0, 0},
        {"int32 value", {dbl(1), i32(1)}, badValue, 0, 0},
        {"char value", {dbl(1), chr("1")}, badValue, 0, 0},
        {"logical value", {dbl(1), lgc(true)}, badValue, 0, 0},
        {"1x2 value", {dbl(1), dblRow()}, badValue, 0, 0},
        {"double index", {dbl(kRunA), dbl(2), dbl(0.5)}, badIndex, 0, 0},
        {"1x2 int32 index", {dbl(kRunA), i32Row(), dbl(0.5)}, badIndex, 0, 0},
        {"bad index and bad value", {dbl(kRunA), dbl(2), sgl(0.5)}, badIndex, 0, 0},
        {"value missing", {dbl(1)}, raises("INVALID_SIGNATURE"), 0, 0},
        {"one input too many", {dbl(1), i32(1), dbl(0.5), dbl(0.5)}, raises("INVALID_SIGNATURE"), 0, 0},
        {"unknown signal", {dbl(kUnknown), dbl(0.5)}, raises("NON_EXISTENT", "ID"), 0, 0},
        {"index past the run", {dbl(kRunA), i32(4), dbl(0.5)}, raises("NON_EXISTENT", "Index"), 0, 0},
        {"run without signals", {dbl(kEmptyRun), i32(1), dbl(0.5)}, raises("NON_EXISTENT", "Run ID"), 0, 0},
    };
    // Each row runs on a fresh snapshot, so a write by an earlier row that the reset did not undo
    // would show as a change.
    for (const SignalCase& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ": " + c.what);
      const Snapshot before = snapshot();
      // ASSERT stops the test at the first wrong outcome, so later rows do not run on an unknown
      // state.
      ASSERT_TRUE(outcome(m.name, c.inputs, c.outcome));
      // Every signal but the target, and both run records, must be as before; for a failing row
      // that means nothing changed.
      expectUnchanged(before, c.target);
      if (c.target == 0) continue;
      const ToleranceView t = tolerance(c.target);
      EXPECT_EQ(t.values[m.field], c.stored);
      // These two setters leave the selector at 0, the absolute/relative group, as the run setters
      // do.
      EXPECT_EQ(t.toleranceType, 0);
      EXPECT_FALSE(toleranceInherited(c.target));
      // Brings the target back to inheriting so the next row starts from SetUp's state.
      call("resetTolerance", {cell(c.target)});
    }
  }
}

// ---- "setTolerance": the array-address form with an integer first input ----------

TEST_F(SettingsMethodsTest, SetToleranceRequiresIntegerIdAndStruct) {
  // A non-default record, so the stored record is checked as a whole rather than one field.
  const ToleranceView t = sampleTolerance();
  // One label for both the id and the index, unlike the array-address setters.
  const Outcome badId = raises("NOT_INTEGER_SCALAR", "Index or Data Run ID");
  // The first input must be integer class: int8 run 1 with int16 index 3 addresses signal 3, while
  // a double id fails. The wrong-class id is reported before the input count and before the value.
  // A struct with 10 fields raises NUMBER_OF_FIELDS labelled "11". Index 2 of run B does not
  // exist.
  const std::vector<SignalCase> cases = {
      {"int32 signal id", {i32(2), tolStruct(t)}, kSucceeds, 2, 0},
      {"int8 run and int16 index", {i8(kRunA), i16(3), tolStruct(t)}, kSucceeds, 3, 0},
      {"double signal id", {dbl(3), tolStruct(t)}, badId, 0, 0},
      {"1x2 int32 signal id", {i32Row(), tolStruct(t)}, badId, 0, 0},
      {"double id is reported before the input count", {dbl(3), tolStruct(t), dbl(1), dbl(1)}, badId, 0, 0},
      {"double index", {i32(kRunA), dbl(2), tolStruct(t)}, badId, 0, 0},
      {"bad index and cell value", {i32(kRunA), dbl(2), cellArray()}, badId, 0, 0},
      {"cell value", {i32(1), cellArray()}, raises("INPUT_MISMATCH", "struct"), 0, 0},
      {"value missing", {i32(1)}, raises("INVALID_SIGNATURE"), 0, 0},
      {"one input too many", {i32(1), i32(1), tolStruct(t), tolStruct(t)}, raises("INVALID_SIGNATURE"), 0, 0},
      {"struct without fcnCall", {i32(1), tolStruct(t, 10)}, raises("NUMBER_OF_FIELDS", "11"), 0, 0},
      {"unknown signal", {i32(kUnknown), tolStruct(t)}, raises("NON_EXISTENT", "ID"), 0, 0},
      {"index past the run", {i32(kRunB), i32(2), tolStruct(t)}, raises("NON_EXISTENT", "Index"), 0, 0},
  };
  // Same check loop as the array-address setters, but the whole record is compared with the
  // sample.
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Snapshot before = snapshot();
    ASSERT_TRUE(outcome("setTolerance", c.inputs, c.outcome));
    expectUnchanged(before, c.target);
    if (c.target == 0) continue;
    EXPECT_EQ(tolerance(c.target), t);
    EXPECT_FALSE(toleranceInherited(c.target));
    call("resetTolerance", {cell(c.target)});
  }
}

// ---- numeric-value form -------------------------------------------------------------

TEST_F(SettingsMethodsTest, NumericSettersCheckValueBeforeIndexWithTheirOwnLabel) {
  // One numeric-value setter, the label of its value error and an accessor for the field it
  // writes.
  struct Method {
    const char* name;
    const char* label;
    // The field the method writes, read from the signal's effective records.
    std::function<double(const ToleranceView&, const SyncView&)> field;
  };
  // Builds an accessor for one tolerance value that ignores the sync view.
  auto tol = [](ToleranceValue f) {
    return [f](const ToleranceView& t, const SyncView&) { return t.values[f]; };
  };
  // Seven setters write the tolerance record and one writes the synchronisation record, so the
  // accessor takes both views.
  const Method methods[] = {
      {"setRelStep", "Relative step", tol(kRelStep)},
      {"setAbsStep", "Absolute step", tol(kAbsStep)},
      {"setTimeStart", "Time Start", tol(kTimeStart)},
      {"setTimeEnd", "Time End", tol(kTimeEnd)},
      {"setTimeStep", "Time step", tol(kTimeStep)},
      {"setInitAbsTolVal", "Initial Absolute Tolerance", tol(kInitAbsTolVal)},
      {"setInitRelTolVal", "Initial relative tolerance", tol(kInitRelTolVal)},
      {"setUniformTimeInterval", "Uniform Time Interval",
       [](const ToleranceView&, const SyncView& s) { return s.uniformTimeInterval; }},
  };
  for (const Method& m : methods) {
    // The value error carries the method's own label, and it is raised before any index error.
    const Outcome badValue = raises("NOT_NUMERIC_SCALAR", m.label);
    const Outcome badIndex = raises("NOT_INTEGER_SCALAR", "Index");
    // The first input is a plain int32 here. The value accepts any numeric class, e.g. int8 5
    // stores 5.0 and single 0.5 stores 0.5, but not logical, char or 1x2. A bad value wins over a
    // bad index, the reverse of the array-address setters. Index 0 is reported as nonexistent,
    // like an index past the run.
    const std::vector<SignalCase> cases = {
        {"signal id and double", {cell(2), dbl(0.25)}, kSucceeds, 2, 0.25},
        {"negative value", {cell(1), dbl(-3.5)}, kSucceeds, 1, -3.5},
        {"int8 value", {cell(4), i8(5)}, kSucceeds, 4, 5.0},
        {"single value", {cell(1), sgl(0.5)}, kSucceeds, 1, 0.5},
        {"run and int16 index", {cell(kRunA), i16(3), dbl(0.25)}, kSucceeds, 3, 0.25},
        {"run and int32 index", {cell(kRunB), i32(1), dbl(0.75)}, kSucceeds, 4, 0.75},
        {"logical value", {cell(1), lgc(true)}, badValue, 0, 0},
        {"char value", {cell(1), chr("1")}, badValue, 0, 0},
        {"1x2 value", {cell(1), dblRow()}, badValue, 0, 0},
        {"bad value with an index", {cell(kRunA), i32(1), chr("x")}, badValue, 0, 0},
        {"bad value and bad index", {cell(kRunA), dbl(1), lgc(false)}, badValue, 0, 0},
        {"double index", {cell(kRunA), dbl(1), dbl(0.25)}, badIndex, 0, 0},
        {"1x2 int32 index", {cell(kRunA), i32Row(), dbl(0.25)}, badIndex, 0, 0},
        {"one input too many", {cell(kRunA), i32(1), dbl(0.25), dbl(0.25)}, raises("INVALID_SIGNATURE"), 0, 0},
        {"unknown signal", {cell(kUnknown), dbl(0.25)}, raises("NON_EXISTENT", "ID"), 0, 0},
        {"index 0", {cell(kRunA), i32(0), dbl(0.25)}, raises("NON_EXISTENT", "Index"), 0, 0},
        {"run without signals", {cell(kEmptyRun), i32(1), dbl(0.25)}, raises("NON_EXISTENT", "Run ID"), 0, 0},
    };
    // Loops every method over every row, each row starting from a fresh snapshot.
    for (const SignalCase& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ": " + c.what);
      const Snapshot before = snapshot();
      ASSERT_TRUE(outcome(m.name, c.inputs, c.outcome));
      expectUnchanged(before, c.target);
      if (c.target == 0) continue;
      // Reads both records because the written field may be in either.
      EXPECT_EQ(m.field(tolerance(c.target), syncOptions(c.target)), c.stored);
      // Both kinds are reset, since the method may have written either one.
      call("resetTolerance", {cell(c.target)});
      call("resetSyncOptions", {cell(c.target)});
    }
  }
}

// ---- text-value form ---------------------------------------------------------------------

TEST_F(SettingsMethodsTest, TextSettersTakeCharArraysAndCheckTextBeforeIndex) {
  // A text setter and an accessor for the text it writes.
  struct Method {
    const char* name;
    std::function<std::string(const ToleranceView&, const SyncView&)> field;
  };
  // One writes the tolerance record and the other the synchronisation record.
  const Method methods[] = {
      {"setFcnCallTol", [](const ToleranceView& t, const SyncView&) { return t.fcnCall; }},
      {"setCustomSyncMethod", [](const ToleranceView&, const SyncView& s) { return s.customSyncMethod; }},
  };
  // Same as SignalCase but with the stored text; null where nothing is stored.
  struct TextCase {
    const char* what;
    std::vector<Input> inputs;
    Outcome outcome;
    int32_t target;
    const char* stored;
  };
  // Raised for any non-char text, before the index is looked at.
  const Outcome notText = raises("INPUT_MISMATCH", "string of characters");
  // Text is stored as given: empty, blanks and case kept. The row with both a double index and
  // numeric text expects the text error, so text is checked before the index. Index 2 of run B
  // does not exist.
  const std::vector<TextCase> cases = {
      {"signal id and text", {cell(2), chr("f(x, y)")}, kSucceeds, 2, "f(x, y)"},
      {"empty text", {cell(1), chr("")}, kSucceeds, 1, ""},
      {"run and int8 index", {cell(kRunA), i8(3), chr(" Mixed Case ")}, kSucceeds, 3, " Mixed Case "},
      {"numeric text", {cell(1), dbl(1)}, notText, 0, nullptr},
      {"cell text", {cell(1), cellArray()}, notText, 0, nullptr},
      {"bad text and bad index", {cell(kRunA), dbl(2), dbl(1)}, notText, 0, nullptr},
      {"double index", {cell(kRunA), dbl(2), chr("f")}, raises("NOT_INTEGER_SCALAR", "Index"), 0, nullptr},
      {"one input too many", {cell(kRunA), i32(1), chr("f"), chr("f")}, raises("INVALID_SIGNATURE"), 0, nullptr},
      {"unknown signal", {cell(kUnknown), chr("f")}, raises("NON_EXISTENT", "ID"), 0, nullptr},
      {"index past the run", {cell(kRunB), i32(2), chr("f")}, raises("NON_EXISTENT", "Index"), 0, nullptr},
  };
  // Every row runs against both methods.
  for (const Method& m : methods) {
    for (const TextCase& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ": " + c.what);
      const Snapshot before = snapshot();
      ASSERT_TRUE(outcome(m.name, c.inputs, c.outcome));
      expectUnchanged(before, c.target);
      if (c.target == 0) continue;
      // The stored text must come back exactly as written.
      EXPECT_EQ(m.field(tolerance(c.target), syncOptions(c.target)), c.stored);
      call("resetTolerance", {cell(c.target)});
      call("resetSyncOptions", {cell(c.target)});
    }
  }
}

// Sync and interpolation names are checked against known names before the index is looked at.
TEST_F(SettingsMethodsTest, MethodNameSettersParseBeforeCheckingIndex) {
  // One row of the name-setter table; method selects which setter the row calls.
  struct NameCase {
    const char* method;
    const char* what;
    std::vector<Input> inputs;
    Outcome outcome;
    int32_t target;
    // The name is matched regardless of case and reported in lower case, e.g. "InterSECTION" comes
    // back as "intersection".
    const char* stored;  // the name then reported in the record
  };
  // Non-char names are refused before any name check.
  const Outcome notText = raises("INPUT_MISMATCH", "string of characters");
  // Raised only once the name is known, so a known name with a double index gives this.
  const Outcome badIndex = raises("NOT_INTEGER_SCALAR", "Index");
  // An unknown name beats a bad index, while a known name with a double index raises the index
  // error. Blanks are not trimmed, so " union" is refused. A sync name is refused by the
  // interpolation setter. uint64 index 1 of run A addresses signal 1, and index 9 of run A does
  // not exist.
  const std::vector<NameCase> cases = {
      {"setSyncMethod", "mixed case", {cell(2), chr("InterSECTION")}, kSucceeds, 2, "intersection"},
      {"setSyncMethod", "run and index", {cell(kRunA), i32(3), chr("UNIFORM")}, kSucceeds, 3, "uniform"},
      {"setSyncMethod", "unknown name", {cell(1), chr("merge")}, raises("INVALID_SYNC"), 0, nullptr},
      {"setSyncMethod", "leading blank", {cell(1), chr(" union")}, raises("INVALID_SYNC"), 0, nullptr},
      {"setSyncMethod", "unknown name before double index", {cell(kRunA), dbl(1), chr("merge")}, raises("INVALID_SYNC"), 0, nullptr},
      {"setSyncMethod", "known name and double index", {cell(kRunA), dbl(1), chr("union")}, badIndex, 0, nullptr},
      {"setSyncMethod", "numeric name", {cell(1), dbl(0)}, notText, 0, nullptr},
      {"setSyncMethod", "one input too many", {cell(kRunA), i32(1), chr("union"), chr("union")}, raises("INVALID_SIGNATURE"), 0, nullptr},
      {"setSyncMethod", "unknown signal", {cell(kUnknown), chr("union")}, raises("NON_EXISTENT", "ID"), 0, nullptr},
      {"setInterpMethod", "mixed case", {cell(4), chr("LiNeAr")}, kSucceeds, 4, "linear"},
      {"setInterpMethod", "run and index", {cell(kRunA), u64(1), chr("zoh")}, kSucceeds, 1, "zoh"},
      {"setInterpMethod", "synchronisation name", {cell(1), chr("union")}, raises("INVALID_INTERP"), 0, nullptr},
      {"setInterpMethod", "unknown name before double index", {cell(kRunA), dbl(1), chr("cubic")}, raises("INVALID_INTERP"), 0, nullptr},
      {"setInterpMethod", "known name and double index", {cell(kRunA), dbl(1), chr("linear")}, badIndex, 0, nullptr},
      {"setInterpMethod", "numeric name", {cell(1), i8(1)}, notText, 0, nullptr},
      {"setInterpMethod", "index past the run", {cell(kRunA), i32(9), chr("linear")}, raises("NON_EXISTENT", "Index"), 0, nullptr},
  };
  // Each row runs on a fresh snapshot.
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + ": " + c.what);
    const Snapshot before = snapshot();
    ASSERT_TRUE(outcome(c.method, c.inputs, c.outcome));
    expectUnchanged(before, c.target);
    if (c.target == 0) continue;
    const SyncView s = syncOptions(c.target);
    // Reads the field that belongs to the setter the row called.
    EXPECT_EQ(std::string(c.method) == "setSyncMethod" ? s.syncMethod : s.interpMethod, c.stored);
    // Any successful name write gives the signal its own synchronisation record.
    EXPECT_FALSE(syncInherited(c.target));
    call("resetSyncOptions", {cell(c.target)});
  }
}

// ---- "setSyncOptions": the text-value order with a struct ----------------------

TEST_F(SettingsMethodsTest, SetSyncOptionsChecksStructBeforeIndex) {
  // The record every successful row must store.
  const SyncView v = sampleSync();
  // A struct of the right shape whose method name is not a known one.
  SyncView unknownMethod = v;
  unknownMethod.syncMethod = "merge";
  // Raised for a non-struct value even when the index is also wrong.
  const Outcome notStruct = raises("INPUT_MISMATCH", "struct");
  // The struct type is checked before the index; a double index then raises with the combined
  // label. A four-field struct raises NUMBER_OF_FIELDS labelled "5", and an unknown method name
  // inside the struct raises INVALID_SYNC.
  const std::vector<SignalCase> cases = {
      {"signal id and struct", {cell(2), syncStructInput(v)}, kSucceeds, 2, 0},
      {"run and int32 index", {cell(kRunB), i32(1), syncStructInput(v)}, kSucceeds, 4, 0},
      {"cell value", {cell(1), cellArray()}, notStruct, 0, 0},
      {"cell value and double index", {cell(kRunA), dbl(1), cellArray()}, notStruct, 0, 0},
      {"double index", {cell(kRunA), dbl(1), syncStructInput(v)}, raises("NOT_INTEGER_SCALAR", "Index or Data Run ID"), 0, 0},
      {"one input too many", {cell(kRunA), i32(1), syncStructInput(v), syncStructInput(v)}, raises("INVALID_SIGNATURE"), 0, 0},
      {"four fields", {cell(1), syncStructInput(v, 4)}, raises("NUMBER_OF_FIELDS", "5"), 0, 0},
      {"unknown method name", {cell(1), syncStructInput(unknownMethod)}, raises("INVALID_SYNC"), 0, 0},
      {"unknown signal", {cell(kUnknown), syncStructInput(v)}, raises("NON_EXISTENT", "ID"), 0, 0},
  };
  // Same loop as setTolerance, checking the whole stored record and the inherit flag.
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Snapshot before = snapshot();
    ASSERT_TRUE(outcome("setSyncOptions", c.inputs, c.outcome));
    expectUnchanged(before, c.target);
    if (c.target == 0) continue;
    EXPECT_EQ(syncOptions(c.target), v);
    EXPECT_FALSE(syncInherited(c.target));
    call("resetSyncOptions", {cell(c.target)});
  }
}

// ---- address form ----------------------------------------------------------------

TEST_F(SettingsMethodsTest, GettersAddressSignalByIdOrRunAndIndex) {
  // Each signal gets records of its own that tell it apart.
  for (int32_t id = 1; id <= kSignalCount; ++id) {
    // Gives signal id an absolute tolerance of id*10 and an interval of id*0.5, e.g. signal 3 gets
    // 30 and 1.5, so a read shows which signal was addressed.
    call("setAbsoluteTolerance", {dbl(id), dbl(id * 10.0)});
    call("setUniformTimeInterval", {cell(id), dbl(id * 0.5)});
  }
  // One getter address: the inputs and the signal they must reach.
  struct AddressCase {
    const char* what;
    std::vector<Input> inputs;
    Outcome outcome;
    int32_t target;
  };
  // Index 2 of run A is signal 2, which reads 20 and 1.0; index 1 of run B is signal 4. A negative
  // index reports "Index" like one past the run.
  const std::vector<AddressCase> cases = {
      {"signal id", {cell(3)}, kSucceeds, 3},
      {"run and index", {cell(kRunA), cell(2)}, kSucceeds, 2},
      {"run and index of another run", {cell(kRunB), cell(1)}, kSucceeds, 4},
      {"one input too many", {cell(kRunA), cell(1), cell(1)}, raises("INVALID_SIGNATURE"), 0},
      {"unknown signal", {cell(kUnknown)}, raises("NON_EXISTENT", "ID"), 0},
      {"index past the run", {cell(kRunA), cell(4)}, raises("NON_EXISTENT", "Index"), 0},
      {"negative index", {cell(kRunA), cell(-1)}, raises("NON_EXISTENT", "Index"), 0},
      {"run without signals", {cell(kEmptyRun), cell(1)}, raises("NON_EXISTENT", "Run ID"), 0},
  };
  // Inputs are made once per row and serve both getters; made lives until the end of the row.
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.what);
    Inputs made;
    std::vector<Arg> args;
    for (const Input& input : c.inputs) args.push_back(input(made));
    for (const char* method : {"getTolerance", "getSyncOptions"}) {
      SCOPED_TRACE(method);
      Result r;
      // r is assigned inside the lambda, so when the call raises it stays unwritten and is not
      // read.
      ASSERT_TRUE(outcomeOf([&] { r = session.call(object, method, args); }, c.outcome));
      if (c.target == 0) continue;
      // Output 0 must have been written before it is read.
      ASSERT_TRUE(r.written(0));
      if (std::string(method) == "getTolerance") {
        EXPECT_EQ(readTolerance(r.array(0)).values[kAbsolute], c.target * 10.0);
      } else {
        EXPECT_EQ(readSync(r.array(0)).uniformTimeInterval, c.target * 0.5);
      }
      // Releases the getter's output so TearDown finds no extra live array.
      r.release();
    }
  }
}

// A reset must turn the addressed signal's flag back to inherited for its kind only, and leave
// every other signal alone.
TEST_F(SettingsMethodsTest, ResetsAddressSignalAndMakeItInheritAgain) {
  // One reset address: the inputs and the signal they must reach.
  struct ResetCase {
    const char* what;
    std::vector<Input> inputs;
    Outcome outcome;
    int32_t target;
  };
  // Index 1 of run B addresses signal 4; index 4 of run A does not exist.
  const std::vector<ResetCase> cases = {
      {"signal id", {cell(3)}, kSucceeds, 3},
      {"run and index", {cell(kRunB), cell(1)}, kSucceeds, 4},
      {"one input too many", {cell(kRunA), cell(1), cell(1)}, raises("INVALID_SIGNATURE"), 0},
      {"unknown signal", {cell(kUnknown)}, raises("NON_EXISTENT", "ID"), 0},
      {"index past the run", {cell(kRunA), cell(4)}, raises("NON_EXISTENT", "Index"), 0},
  };
  // Every row is run once for each reset method.
  for (const char* method : {"resetTolerance", "resetSyncOptions"}) {
    // Chooses which flag and record the reset should affect.
    const bool isTolerance = std::string(method) == "resetTolerance";
    for (const ResetCase& c : cases) {
      SCOPED_TRACE(std::string(method) + ": " + c.what);
      // Gives every signal its own records of both kinds before each row, so a reset has something
      // to undo and the snapshot holds own records.
      for (int32_t id = 1; id <= kSignalCount; ++id) {
        call("setRelStep", {cell(id), dbl(1)});
        call("setInterpMethod", {cell(id), chr("linear")});
      }
      // Taken after the setters, so the comparison is against own records.
      const Snapshot before = snapshot();
      // The reset itself; failing rows must leave the snapshot as it was.
      ASSERT_TRUE(outcome(method, c.inputs, c.outcome));
      expectUnchanged(before, c.target);
      if (c.target == 0) continue;
      // Position of the target in the snapshot vectors.
      const std::size_t i = static_cast<std::size_t>(c.target - 1);
      // Only the reset kind's flag turns back to inherited; the other kind stays own.
      EXPECT_EQ(toleranceInherited(c.target), isTolerance);
      EXPECT_EQ(syncInherited(c.target), !isTolerance);
      // The reset kind reads the run's record again; the other is untouched.
      if (isTolerance) {
        // Run records are never written in this test, so the inherited record equals the default
        // view.
        EXPECT_EQ(tolerance(c.target), ToleranceView());
        // The record of the other kind keeps the own values set before the row.
        EXPECT_EQ(syncOptions(c.target), before.syncs[i]);
      } else {
        EXPECT_EQ(syncOptions(c.target), SyncView());
        EXPECT_EQ(tolerance(c.target), before.tolerances[i]);
      }
    }
  }
}

// ---- run methods ----------------------------------------------------------------------

TEST_F(SettingsMethodsTest, RunSettersWriteRunRecordWithSelector) {
  // One run setter, its value inputs and how it changes the expected run records.
  struct RunCase {
    const char* method;
    std::vector<Input> value;
    // Applies the write to the expected records.
    std::function<void(ToleranceView&, SyncView&)> expect;
  };
  // Builds an expectation that sets one tolerance value and the selector together.
  auto tol = [](ToleranceValue f, double v, int32_t type) {
    return [f, v, type](ToleranceView& t, SyncView&) {
      t.values[f] = v;
      t.toleranceType = type;
    };
  };
  // Absolute and relative select type 0; the time and step values select 1; the call text selects
  // 2. A built-in sync name is lower-cased and selects syncType 0, while a custom name selects 1.
  // The interpolation name and the interval leave the selector alone.
  const std::vector<RunCase> cases = {
      {"setAbsoluteToleranceByRun", {dcell(0.5)}, tol(kAbsolute, 0.5, 0)},
      {"setRelativeToleranceByRun", {dcell(-0.5)}, tol(kRelative, -0.5, 0)},
      {"setTimeStartByRun", {dcell(1.5)}, tol(kTimeStart, 1.5, 1)},
      {"setTimeEndByRun", {dcell(2.5)}, tol(kTimeEnd, 2.5, 1)},
      {"setTimeStepByRun", {dcell(3.5)}, tol(kTimeStep, 3.5, 1)},
      {"setInitAbsTolValByRun", {dcell(4.5)}, tol(kInitAbsTolVal, 4.5, 1)},
      {"setAbsStepByRun", {dcell(5.5)}, tol(kAbsStep, 5.5, 1)},
      {"setInitRelTolValByRun", {dcell(6.5)}, tol(kInitRelTolVal, 6.5, 1)},
      {"setRelStepByRun", {dcell(7.5)}, tol(kRelStep, 7.5, 1)},
      {"setFcnCallTolByRun", {chr("cmp(x)")},
       [](ToleranceView& t, SyncView&) { t.fcnCall = "cmp(x)"; t.toleranceType = 2; }},
      {"setSyncMethodByRun", {str("Uniform")},
       [](ToleranceView&, SyncView& s) { s.syncMethod = "uniform"; s.syncType = 0; }},
      {"setInterpMethodByRun", {str("LINEAR")}, [](ToleranceView&, SyncView& s) { s.interpMethod = "linear"; }},
      {"setUniformTimeIntervalByRun", {dcell(0.125)},
       [](ToleranceView&, SyncView& s) { s.uniformTimeInterval = 0.125; }},
      {"setCustomSyncMethodByRun", {str("mySync")},
       [](ToleranceView&, SyncView& s) { s.customSyncMethod = "mySync"; s.syncType = 1; }},
  };
  // These accumulate across rows, since run A's record keeps every earlier write; only the
  // selector follows the last write.
  ToleranceView expectedTolerance;
  SyncView expectedSync;
  // Each row writes run A and checks both run records, then the signals and run B.
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.method);
    // The run id comes first, followed by the row's value inputs.
    std::vector<Input> inputs = {cell(kRunA)};
    inputs.insert(inputs.end(), c.value.begin(), c.value.end());
    const Snapshot before = snapshot();
    call(c.method, inputs);
    // Updates the expected records with this row's write before comparing.
    c.expect(expectedTolerance, expectedSync);
    EXPECT_EQ(runTolerance(kRunA), expectedTolerance);
    EXPECT_EQ(runSyncOptions(kRunA), expectedSync);
    // Run B and the signals' flags are untouched; run A's signals inherit.
    const Snapshot after = snapshot();
    // Run B's records must not change when run A is written.
    EXPECT_EQ(after.runTolerances[kRunB - 1], before.runTolerances[kRunB - 1]);
    EXPECT_EQ(after.runSyncs[kRunB - 1], before.runSyncs[kRunB - 1]);
    // Writing a run never changes any signal's inherit flags.
    EXPECT_EQ(after.toleranceFlags, before.toleranceFlags);
    EXPECT_EQ(after.syncFlags, before.syncFlags);
    // Signal 1 at position 0 and signal 3 at position 2 belong to run A and still inherit, so
    // their effective records equal run A's.
    EXPECT_EQ(after.tolerances[0], expectedTolerance);
    EXPECT_EQ(after.syncs[2], expectedSync);

    // A run that is unknown, or has never had a signal, is refused.
    for (int32_t run : {kUnknown, kEmptyRun}) {
      // The same value with a run that is unknown or has no signals.
      std::vector<Input> refused = {cell(run)};
      refused.insert(refused.end(), c.value.begin(), c.value.end());
      EXPECT_TRUE(outcome(c.method, refused, raises("NON_EXISTENT", "Run ID"))) << "run " << run;
    }
    // The refused calls must have changed nothing since the snapshot after the good write.
    expectUnchanged(after);
  }
}

// These three run setters check their text before the run, so a bad text with an unknown run
// raises the text error rather than NON_EXISTENT.
TEST_F(SettingsMethodsTest, RunTextSettersReportBadText) {
  // One row: method, inputs and the outcome they must give.
  struct Case {
    const char* method;
    std::vector<Input> inputs;
    Outcome outcome;
  };
  // An empty call text and an empty custom name are accepted. A trailing blank makes "union "
  // unknown, and an interpolation or sync name is refused by the other setter.
  const std::vector<Case> cases = {
      {"setFcnCallTolByRun", {cell(kRunA), dbl(1)}, raises("INPUT_MISMATCH", "string of characters")},
      {"setFcnCallTolByRun", {cell(kUnknown), lgc(true)}, raises("INPUT_MISMATCH", "string of characters")},
      {"setFcnCallTolByRun", {cell(kRunA), chr("")}, kSucceeds},
      {"setSyncMethodByRun", {cell(kRunA), str("union ")}, raises("INVALID_SYNC")},
      {"setSyncMethodByRun", {cell(kUnknown), str("zoh")}, raises("INVALID_SYNC")},
      {"setInterpMethodByRun", {cell(kRunA), str("uniform")}, raises("INVALID_INTERP")},
      {"setInterpMethodByRun", {cell(kUnknown), str("")}, raises("INVALID_INTERP")},
      {"setCustomSyncMethodByRun", {cell(kRunA), str("")}, kSucceeds},
  };
  // Rows run in table order, so the two successful writes are the last to set each selector.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const Snapshot before = snapshot();
    ASSERT_TRUE(outcome(c.method, c.inputs, c.outcome));
    // Only failing rows must leave everything as it was.
    if (c.outcome.identifier != nullptr) expectUnchanged(before);
  }
  // The successful empty call text selected type 2, and the empty custom name selected syncType 1.
  EXPECT_EQ(runTolerance(kRunA).toleranceType, 2);
  EXPECT_EQ(runSyncOptions(kRunA).syncType, 1);
}

// The two struct setters check in different orders: tolerance checks the struct class, then the
// run, then the field count; sync checks the struct class, then the field count, then the run.
TEST_F(SettingsMethodsTest, RunStructSettersCheckRunAndStructInTheirOrder) {
  // Sample records that the two successful rows must store on run B.
  const ToleranceView t = sampleTolerance();
  const SyncView v = sampleSync();
  // One row: what it checks, which setter, inputs and outcome.
  struct Case {
    const char* what;
    const char* method;
    std::vector<Input> inputs;
    Outcome outcome;
  };
  // Each failing row pairs two faulty inputs so the raised error shows which is checked first; the
  // two good rows come last.
  const std::vector<Case> cases = {
      {"tolerance: cell value, checked here", "setToleranceByRun", {cell(kUnknown), cellArray()}, raises("INPUT_MISMATCH", "struct")},
      {"tolerance: unknown run before malformed struct", "setToleranceByRun", {cell(kUnknown), tolStruct(t, 10)}, raises("NON_EXISTENT", "Run ID")},
      {"tolerance: run without signals", "setToleranceByRun", {cell(kEmptyRun), tolStruct(t)}, raises("NON_EXISTENT", "Run ID")},
      {"tolerance: malformed struct", "setToleranceByRun", {cell(kRunA), tolStruct(t, 10)}, raises("NUMBER_OF_FIELDS", "11")},
      {"sync: cell value reaches the engine", "setSyncOptionsByRun", {cell(kRunA), cellArray()}, raises("INPUT_MISMATCH", "struct")},
      {"sync: malformed struct before unknown run", "setSyncOptionsByRun", {cell(kUnknown), syncStructInput(v, 4)}, raises("NUMBER_OF_FIELDS", "5")},
      {"sync: run without signals", "setSyncOptionsByRun", {cell(kEmptyRun), syncStructInput(v)}, raises("NON_EXISTENT", "Run ID")},
      {"tolerance: good", "setToleranceByRun", {cell(kRunB), tolStruct(t)}, kSucceeds},
      {"sync: good", "setSyncOptionsByRun", {cell(kRunB), syncStructInput(v)}, kSucceeds},
  };
  // Rows run in table order on fresh snapshots.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Snapshot before = snapshot();
    ASSERT_TRUE(outcome(c.method, c.inputs, c.outcome));
    // Successful rows are checked after the loop instead.
    if (c.outcome.identifier != nullptr) expectUnchanged(before);
  }
  // Run B must hold the structs exactly as sent.
  EXPECT_EQ(runTolerance(kRunB), t);
  EXPECT_EQ(runSyncOptions(kRunB), v);
  // Signal 4 of run B inherits both; run A is as it was.
  EXPECT_EQ(tolerance(4), t);
  // Signal 4's sync record likewise comes from run B.
  EXPECT_EQ(syncOptions(4), v);
  // Run A was never written, so it still holds the default records.
  EXPECT_EQ(runTolerance(kRunA), ToleranceView());
  EXPECT_EQ(runSyncOptions(kRunA), SyncView());
}

// The run getters refuse unknown, empty, zero and negative run ids alike.
TEST_F(SettingsMethodsTest, RunGettersRefuseRunWithoutSettings) {
  // Both run getters take the same refused ids.
  for (const char* method : {"getToleranceByRun", "getSyncOptionsByRun"}) {
    SCOPED_TRACE(method);
    // None of these ids has run records, so each must raise NON_EXISTENT labelled "Run ID".
    for (int32_t run : {kUnknown, kEmptyRun, 0, -1}) {
      EXPECT_TRUE(outcome(method, {cell(run)}, raises("NON_EXISTENT", "Run ID"))) << "run " << run;
    }
  }
  // After its removal a run still answers with its last records.
  call("setTimeEndByRun", {cell(kRunB), dcell(9.0)});
  // Removing run B also destroys the host arrays kept for signal 4.
  call("removeRun", {cell(kRunB)});
  // Moves the baseline down by the arrays the removal freed, so TearDown's count still matches.
  liveArraysAtStart = hostsim::liveArrays();  // the removed signal's arrays are gone
  // Run B's records outlive its removal, including the time end written just before.
  EXPECT_EQ(runTolerance(kRunB).values[kTimeEnd], 9.0);
  // Run B's sync record was never written, so it reads as the default.
  EXPECT_EQ(runSyncOptions(kRunB), SyncView());
}

// ---- inheritance seen through the getters ------------------------------------------------

TEST_F(SettingsMethodsTest, NewSignalReportsDefaultRecordsInHostTypes) {
  // The struct is destroyed at the end of the test, after its fields have been read.
  vqArray* t = getStruct("getTolerance", 1);
  // Field order of the returned struct must match the table toleranceStruct uses.
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(vqGetFieldNameByNumber(t, i), kToleranceFields[i]);
  // The selector comes back as int32, the values as double, and the call as char.
  EXPECT_EQ(vqGetClassID(field(t, "toleranceType")), vqINT32_CLASS);
  EXPECT_EQ(vqGetClassID(field(t, "relStep")), vqDOUBLE_CLASS);
  EXPECT_EQ(vqGetClassID(field(t, "fcnCall")), vqCHAR_CLASS);
  // A fresh record holds an empty char array for the call, not an absent field.
  EXPECT_TRUE(vqIsEmpty(field(t, "fcnCall")));
  // Every field equals the default view: type 0, zero values and empty call.
  EXPECT_EQ(readTolerance(t), ToleranceView());

  // The same checks for the synchronisation record.
  vqArray* s = getStruct("getSyncOptions", 1);
  // Field order of the returned struct must match kSyncFields.
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(vqGetFieldNameByNumber(s, i), kSyncFields[i]);
  EXPECT_EQ(vqGetClassID(field(s, "SyncMethod")), vqCHAR_CLASS);
  EXPECT_EQ(vqGetClassID(field(s, "UniformTimeInterval")), vqDOUBLE_CLASS);
  // The names come back as char, the interval as double and the selector as int32.
  EXPECT_EQ(vqGetClassID(field(s, "syncType")), vqINT32_CLASS);
  EXPECT_EQ(readSync(s), SyncView());
  // The interval is exactly 0.01, matching SyncView's default.
  EXPECT_EQ(vqGetScalar(field(s, "UniformTimeInterval")), 0.01);

  // Both kinds start out inherited for a new signal.
  EXPECT_TRUE(toleranceInherited(1));
  EXPECT_TRUE(syncInherited(1));
  // Both structs came from getStruct, so the test destroys them.
  vqDestroyArray(t);
  vqDestroyArray(s);
}

// A signal shows its run's record until one of its own fields is written, and again after a reset.
TEST_F(SettingsMethodsTest, SignalFollowsRunRecordUntilWrittenAndAgainAfterReset) {
  // Written on run A only; signal 2 inherits it.
  call("setAbsoluteToleranceByRun", {cell(kRunA), dcell(0.5)});
  // Signal 2 reads the run's absolute value while still inheriting.
  EXPECT_EQ(tolerance(2).values[kAbsolute], 0.5);
  EXPECT_TRUE(toleranceInherited(2));

  // The first setter makes the signal's own record effective: its other
  // fields are its own defaults, not the run's.
  call("setRelativeTolerance", {dbl(2), dbl(0.1)});
  // The setter switched signal 2 to its own record.
  EXPECT_FALSE(toleranceInherited(2));
  // The own record's absolute value is its default 0, not the run's 0.5.
  EXPECT_EQ(tolerance(2).values[kAbsolute], 0.0);
  // The written relative value now shows.
  EXPECT_EQ(tolerance(2).values[kRelative], 0.1);

  // Later run changes reach the inheriting signals only.
  call("setAbsoluteToleranceByRun", {cell(kRunA), dcell(0.75)});
  // Signal 1 still inherits, so it follows the new run value, while signal 2 keeps its own.
  EXPECT_EQ(tolerance(1).values[kAbsolute], 0.75);
  EXPECT_EQ(tolerance(2).values[kAbsolute], 0.0);

  // A reset brings back the run's record, and a later setter the own record
  // with everything written before the reset.
  call("resetTolerance", {cell(kRunA), cell(2)});
  // After the reset signal 2 inherits again and reads run A's record.
  EXPECT_TRUE(toleranceInherited(2));
  EXPECT_EQ(tolerance(2), runTolerance(kRunA));
  // The own record comes back holding the relative 0.1 written before the reset, plus relStep 3;
  // type becomes 1 because relStep was written last.
  call("setRelStep", {cell(2), dbl(3)});
  // Expected own record: defaults except type 1, relative 0.1 and relStep 3.
  ToleranceView own;
  own.toleranceType = 1;
  own.values[kRelative] = 0.1;
  own.values[kRelStep] = 3;
  EXPECT_EQ(tolerance(2), own);

  // Synchronisation options follow the same rule, independently.
  EXPECT_TRUE(syncInherited(2));
  // Signal 2's synchronisation record still inherits, so it reads the run's custom name.
  call("setCustomSyncMethodByRun", {cell(kRunA), str("runSync")});
  EXPECT_EQ(syncOptions(2).customSyncMethod, "runSync");
  // Writing the interval switches signal 2 to its own sync record.
  call("setUniformTimeInterval", {cell(2), dbl(0.5)});
  // The sync flag turns own independently of the tolerance flag.
  EXPECT_FALSE(syncInherited(2));
  // The own record's custom name is its default empty text, not the run's.
  EXPECT_EQ(syncOptions(2).customSyncMethod, "");
  call("resetSyncOptions", {cell(2)});
  // After its reset the signal reads run A's sync record again.
  EXPECT_EQ(syncOptions(2), runSyncOptions(kRunA));
}

// syncType follows whichever of a built-in or custom method was written last; toleranceType
// follows the tolerance group written last.
TEST_F(SettingsMethodsTest, SyncSelectorFollowsLastMethodWritten) {
  call("setCustomSyncMethod", {cell(1), chr("mine")});
  // Writing a custom name selects syncType 1.
  EXPECT_EQ(syncOptions(1).syncType, 1);
  // Interpolation and interval leave the selector alone.
  call("setInterpMethod", {cell(1), chr("linear")});
  call("setUniformTimeInterval", {cell(1), dbl(2)});
  // Interpolation and interval writes left the selector at 1.
  EXPECT_EQ(syncOptions(1).syncType, 1);
  // A built-in method selects it again; the custom name stays.
  call("setSyncMethod", {cell(1), chr("uniform")});
  // Expected record: the interpolation and interval stay, the custom name is kept, and syncType is
  // 0 after the built-in method.
  SyncView expected;
  expected.syncMethod = "uniform";
  expected.interpMethod = "linear";
  expected.uniformTimeInterval = 2;
  expected.customSyncMethod = "mine";
  expected.syncType = 0;
  EXPECT_EQ(syncOptions(1), expected);

  // Tolerance: the selector names the group written last.
  call("setTimeStart", {cell(1), dbl(4)});
  // A time value selects type 1.
  EXPECT_EQ(tolerance(1).toleranceType, 1);
  // The array-address setter takes the signal id as a double array.
  call("setAbsoluteTolerance", {dbl(1), dbl(0.5)});
  // An absolute tolerance selects type 0.
  EXPECT_EQ(tolerance(1).toleranceType, 0);
  // Switching the selector keeps the time start written earlier.
  EXPECT_EQ(tolerance(1).values[kTimeStart], 4.0);
  call("setFcnCallTol", {cell(1), chr("f")});
  // A call text selects type 2.
  EXPECT_EQ(tolerance(1).toleranceType, 2);
}

// ---- the records round-trip as host structs ----------------------------------------

TEST_F(SettingsMethodsTest, RecordsRoundTripThroughGetAndSet) {
  // A signal's records, written field by field, copied to another signal and
  // to a run as whole structs.
  call("setTimeStep", {cell(1), dbl(0.125)});
  // Written last among the tolerance fields, so signal 1's selector ends at 2.
  call("setFcnCallTol", {cell(1), chr("cmp(a, b)")});
  call("setSyncMethod", {cell(1), chr("intersection")});
  call("setInterpMethod", {cell(1), chr("linear")});
  call("setCustomSyncMethod", {cell(1), chr("custom")});
  // Signal 1's own records, the reference for every copy below.
  const ToleranceView t = tolerance(1);
  const SyncView v = syncOptions(1);
  // Type 2 because the call text was the last tolerance write.
  EXPECT_EQ(t.toleranceType, 2);
  // The sync method is reported in lower case.
  EXPECT_EQ(v.syncMethod, "intersection");

  // Owns the returned structs and the int32 arrays below, destroying them all when the test ends.
  Inputs made;
  // The struct from getTolerance is fed back unchanged as input.
  vqArray* toleranceOut = made.keep(getStruct("getTolerance", 1));
  vqArray* syncOut = made.keep(getStruct("getSyncOptions", 1));
  // setTolerance needs an integer-class first input, so signal 4 is passed as an int32 array.
  vqArray* int32Four = made.keep(numericScalar(vqINT32_CLASS, 4));
  // Copies signal 1's tolerance record to signal 4, and the next calls copy it to run A as whole
  // structs.
  session.call(object, "setTolerance", {Arg(int32Four), Arg(toleranceOut)}).release();
  // setSyncOptions takes the id as a plain int32 value.
  session.call(object, "setSyncOptions", {Arg(int32_t(4)), Arg(syncOut)}).release();
  session.call(object, "setToleranceByRun", {Arg(kRunA), Arg(toleranceOut)}).release();
  session.call(object, "setSyncOptionsByRun", {Arg(kRunA), Arg(syncOut)}).release();
  // Both signal 4 and run A must now hold exactly signal 1's records.
  EXPECT_EQ(tolerance(4), t);
  EXPECT_EQ(syncOptions(4), v);
  EXPECT_EQ(runTolerance(kRunA), t);
  EXPECT_EQ(runSyncOptions(kRunA), v);
  // Signal 2 still inherits, so it shows the run A record just written.
  EXPECT_EQ(tolerance(2), t);  // inherits run A

  // And back from the run to a signal.
  vqArray* runToleranceOut = made.keep(getStruct("getToleranceByRun", kRunA));
  vqArray* runSyncOut = made.keep(getStruct("getSyncOptionsByRun", kRunA));
  // Integer run and index arrays for the run-and-index form of setTolerance.
  vqArray* runB = made.keep(numericScalar(vqINT32_CLASS, kRunB));
  vqArray* indexOne = made.keep(numericScalar(vqINT32_CLASS, 1));
  // Makes signal 4 inherit again, so the next writes must switch it back to own records.
  call("resetTolerance", {cell(4)});
  call("resetSyncOptions", {cell(4)});
  // Index 1 of run B is signal 4, which receives run A's tolerance record.
  session.call(object, "setTolerance", {Arg(runB), Arg(indexOne), Arg(runToleranceOut)}).release();
  // setSyncOptions takes run and index as plain values; index 1 is still an int32 array.
  session.call(object, "setSyncOptions", {Arg(kRunB), Arg(indexOne), Arg(runSyncOut)}).release();
  // The record copied from run A equals signal 1's original.
  EXPECT_EQ(tolerance(4), t);
  EXPECT_EQ(syncOptions(4), v);
  // Writing by run and index gives signal 4 its own records again.
  EXPECT_FALSE(toleranceInherited(4));
  EXPECT_FALSE(syncInherited(4));
}

// ---- the engine lookup comes first, except for three run setters -----------------

using SettingsMethodsLookup = zebtest::RepositoryTest;

// Plain RepositoryTest with no fixtureSession, so the base TearDown opens a session of its own
// once this one is gone.
TEST_F(SettingsMethodsLookup, InvalidObjectIsReportedFirstExceptWhereTextIsCheckedFirst) {
  // A session of the test's own, closed when the test ends.
  hostsim::Session session(ZEB_MODULE_PATH);
  // A second reference to a host object that is then deleted: the reference
  // stays, the object behind it is invalid.
  vqArray* deleted = session.construct(kRepositoryClass);
  // A second reference to the host object, taken before the object is destroyed through the
  // session.
  vqArray* object = vqCreateSharedCopyNotOnArrayList(deleted);
  // The copy stays a live array while the object behind it is gone.
  session.destroyObject(deleted);

  // One call on the invalid object; every input is also wrong.
  struct Case {
    const char* method;
    std::vector<Input> inputs;  // every one of them wrong as well
    // INVALID_OBJ, or for three run setters the text error that is checked first.
    Outcome outcome;
  };
  // Raised when the object behind the reference no longer exists.
  const Outcome invalid = raises("INVALID_OBJ");
  // Every method reports the invalid object before checking its inputs, except setFcnCallTolByRun,
  // setSyncMethodByRun and setInterpMethodByRun. Those raise their text error first, and give
  // INVALID_OBJ only for a valid text; "Union" and "Zoh" count as valid because names are matched
  // regardless of case.
  const std::vector<Case> cases = {
      {"setAbsoluteTolerance", {chr("x")}, invalid},
      {"setRelativeTolerance", {dbl(1), dbl(1), sgl(1), sgl(1)}, invalid},
      {"setAbsoluteToleranceByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setRelativeToleranceByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setTolerance", {dbl(1.5), cellArray()}, invalid},
      {"setToleranceByRun", {cell(kUnknown), cellArray()}, invalid},
      {"setFcnCallTol", {cell(1), dbl(1), dbl(1), dbl(1)}, invalid},
      {"setFcnCallTolByRun", {cell(kUnknown), dbl(1)}, raises("INPUT_MISMATCH", "string of characters")},
      {"setFcnCallTolByRun", {cell(kUnknown), chr("f")}, invalid},
      {"setSyncMethod", {cell(1), chr("merge")}, invalid},
      {"setInterpMethod", {cell(1), chr("cubic")}, invalid},
      {"setSyncMethodByRun", {cell(kUnknown), str("merge")}, raises("INVALID_SYNC")},
      {"setSyncMethodByRun", {cell(kUnknown), str("Union")}, invalid},
      {"setInterpMethodByRun", {cell(kUnknown), str("cubic")}, raises("INVALID_INTERP")},
      {"setInterpMethodByRun", {cell(kUnknown), str("Zoh")}, invalid},
      {"setSyncOptions", {cell(1), cellArray()}, invalid},
      {"setSyncOptionsByRun", {cell(kUnknown), cellArray()}, invalid},
      {"getSyncOptions", {cell(1), cell(1), cell(1)}, invalid},
      {"getSyncOptionsByRun", {cell(kUnknown)}, invalid},
      {"getTolerance", {cell(kUnknown)}, invalid},
      {"getToleranceByRun", {cell(kUnknown)}, invalid},
      {"resetTolerance", {cell(kUnknown)}, invalid},
      {"resetSyncOptions", {cell(1), cell(1), cell(1)}, invalid},
      {"setRelStep", {cell(1), lgc(true)}, invalid},
      {"setRelStepByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setAbsStep", {cell(1), chr("x")}, invalid},
      {"setAbsStepByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setTimeStart", {cell(1), dbl(1), dbl(1), dbl(1)}, invalid},
      {"setTimeStartByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setTimeEnd", {cell(1), dblRow()}, invalid},
      {"setTimeEndByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setTimeStep", {cell(1), dbl(1), lgc(true)}, invalid},
      {"setTimeStepByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setInitAbsTolVal", {cell(1), lgc(true)}, invalid},
      {"setInitAbsTolValByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setInitRelTolVal", {cell(1), lgc(true)}, invalid},
      {"setInitRelTolValByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setCustomSyncMethodByRun", {cell(kUnknown), str("anything")}, invalid},
      {"setCustomSyncMethod", {cell(1), dbl(1)}, invalid},
      {"setUniformTimeIntervalByRun", {cell(kUnknown), dcell(1)}, invalid},
      {"setUniformTimeInterval", {cell(1), chr("x")}, invalid},
  };
  // Counted before the calls; each call's input and output arrays must be gone after it.
  const long liveBefore = hostsim::liveArrays();
  // Each method is called once with its wrong inputs on the invalid object.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Inputs made;
    std::vector<Arg> args;
    for (const Input& input : c.inputs) args.push_back(input(made));
    // Outputs are released even when nothing is expected to be written.
    EXPECT_TRUE(outcomeOf([&] { session.call(object, c.method, args).release(); }, c.outcome));
  }
  // No call on the invalid object may leave a host array live.
  EXPECT_EQ(hostsim::liveArrays(), liveBefore);
  // The copy was taken outside the session, so the test destroys it directly.
  vqDestroyArray(object);
}

}  // namespace
