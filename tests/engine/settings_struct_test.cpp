// Comparison-settings records as host structs: the readers' checks and their
// order, the writers' layout, and the method-name parsers.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/records.h"
#include "engine/settings_struct.h"
#include "engine_fixture.h"
#include "host/exceptions.h"
#include "host/testing.h"
#include "host/vq.h"

namespace {

// NaN and infinity are refused as toleranceType or syncType but must be stored unchanged as a
// tolerance value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ---- host values --------------------------------------------------------------

vqArray* scalarOf(const char* className, double value) {
  // Makes a 1x1 real array of the named class and writes the value cast to that class's C type.
  // Only five classes are handled, and any other fails the test with the value left as created.
  const vqClassID cls = vqClassIDFromClassName(className);
  vqArray* a = vqCreateNumericMatrix_730(1, 1, cls, vqREAL);
  void* data = vqGetData(a);
  switch (cls) {
    case vqDOUBLE_CLASS: *static_cast<double*>(data) = value; break;
    case vqSINGLE_CLASS: *static_cast<float*>(data) = static_cast<float>(value); break;
    case vqINT8_CLASS: *static_cast<int8_t*>(data) = static_cast<int8_t>(value); break;
    case vqINT32_CLASS: *static_cast<int32_t*>(data) = static_cast<int32_t>(value); break;
    // 1.8e19 is below the uint64 maximum, so it fits here but lies far outside int32.
    case vqUINT64_CLASS: *static_cast<uint64_t*>(data) = static_cast<uint64_t>(value); break;
    default: ADD_FAILURE() << "no scalar maker for " << className;
  }
  return a;
}

// Each maker returns a function rather than an array, so every struct element and every case
// builds its own new array. The leak checks then show that these arrays go with the struct.
std::function<vqArray*()> dbl(double v) {
  return [v] { return vqCreateDoubleScalar(v); };
}
std::function<vqArray*()> typed(const char* className, double v) {
  return [className, v] { return scalarOf(className, v); };
}
std::function<vqArray*()> text(const char* s) {
  return [s] { return vqCreateString(s); };
}
// Only the real part is written; the array is still complex, which is what the readers must
// refuse.
std::function<vqArray*()> complexDouble(double re) {
  return [re] {
    vqArray* a = vqCreateNumericMatrix_730(1, 1, vqDOUBLE_CLASS, vqCOMPLEX);
    *static_cast<double*>(vqGetData(a)) = re;
    return a;
  };
}
std::function<vqArray*()> row(double a, double b) {
  return [a, b] {
    vqArray* r = vqCreateNumericMatrix_730(1, 2, vqDOUBLE_CLASS, vqREAL);
    static_cast<double*>(vqGetData(r))[0] = a;
    static_cast<double*>(vqGetData(r))[1] = b;
    return r;
  };
}
std::function<vqArray*()> emptyDouble() {
  return [] { return vqCreateNumericMatrix_730(0, 0, vqDOUBLE_CLASS, vqREAL); };
}
std::function<vqArray*()> logical(bool v) {
  return [v] { return vqCreateLogicalScalar(v); };
}
// A null maker leaves the field declared in the struct but without a value.
std::function<vqArray*()> unset() {
  return [] { return static_cast<vqArray*>(nullptr); };
}

// ---- structs described as field lists -------------------------------------------

typedef std::vector<std::pair<std::string, std::function<vqArray*()> > > Fields;

// Replaces the maker of every field with that name and leaves the list unchanged when no field
// matches. Calls nest, for example with(with(ok, a, x), b, y).
Fields with(Fields f, const std::string& name, std::function<vqArray*()> make) {
  for (auto& field : f) {
    if (field.first == name) field.second = make;
  }
  return f;
}
// Only the name changes; the field keeps its position and its maker.
Fields renamed(Fields f, const std::string& from, const std::string& to) {
  for (auto& field : f) {
    if (field.first == from) field.first = to;
  }
  return f;
}
Fields without(Fields f, const std::string& name) {
  Fields out;
  for (auto& field : f) {
    if (field.first != name) out.push_back(field);
  }
  return out;
}
// The new field is appended last, so it changes the field count.
Fields plus(Fields f, const std::string& name, std::function<vqArray*()> make) {
  f.push_back(std::make_pair(name, make));
  return f;
}
// Same fields in reverse order, to show the readers go by name, not position.
Fields reversed(Fields f) { return Fields(f.rbegin(), f.rend()); }

// An m x n struct whose element 0 holds the listed fields; the other
// elements hold `others` (nothing when empty).
vqArray* makeStruct(const Fields& fields, std::size_t m = 1, std::size_t n = 1,
                    const Fields& others = Fields()) {
  std::vector<const char*> names;
  // The names point into the strings held in fields, which stay alive through the create call.
  for (const auto& field : fields) names.push_back(field.first.c_str());
  // Every element shares the field names taken from fields; with m or n zero, the struct has those
  // fields and no elements.
  vqArray* s = vqCreateStructMatrix_730(m, n, static_cast<int>(names.size()), names.data());
  for (std::size_t element = 0; element < m * n; ++element) {
    // Fields in others are set by name, so they must be among those declared from fields.
    const Fields& source = element == 0 ? fields : others;
    for (const auto& field : source) {
      vqArray* value = field.second();
      const int number = vqGetFieldNumber(s, field.first.c_str());
      if (value != nullptr) vqSetFieldByNumber_730(s, element, number, value);
    }
  }
  return s;
}

// A complete, valid tolerance struct with eleven fields; each case changes one or two fields.
const Fields kTolerance = {
    {"toleranceType", dbl(1)},    {"absolute", dbl(0.5)},      {"relative", dbl(0.25)},
    {"timeStart", dbl(1)},        {"timeEnd", dbl(2)},         {"timeStep", dbl(3)},
    {"initAbsTolVal", dbl(4)},    {"absStep", dbl(5)},         {"initRelTolVal", dbl(6)},
    {"relStep", dbl(7)},          {"fcnCall", text("cmp(a,b)")}};

// A complete, valid sync-options struct with five fields.
const Fields kSync = {{"SyncMethod", text("uniform")},
                      {"InterpMethod", text("linear")},
                      {"UniformTimeInterval", dbl(0.5)},
                      {"customSyncMethod", text("mySync")},
                      {"syncType", dbl(1)}};

// Runs f, which must raise the host error `id` ("ZEB:zeb:" omitted) with
// `label`, or without a label when label is null.
template <typename F>
void expectError(F f, const std::string& id, const char* label, const std::string& what) {
  // A call that returns fails the test. A cvsvHostException is checked for the prefixed id and for
  // the presence and text of its label, while other exception types escape to gtest.
  try {
    f();
    ADD_FAILURE() << what << ": no error, expected " << id;
  } catch (const cvsvHostException& e) {
    EXPECT_EQ("ZEB:zeb:" + id, e.identifier()) << what;
    if (label == nullptr) {
      EXPECT_FALSE(e.hasLabel()) << what << ": label " << e.label();
    } else {
      EXPECT_TRUE(e.hasLabel()) << what;
      EXPECT_EQ(label, e.label()) << what;
    }
  }
}

// One refused input: its maker, the expected id without prefix, and the expected label or null.
struct RejectCase {
  const char* what;
  std::function<vqArray*()> make;
  const char* id;
  const char* label;
};

// ---- the tolerance reader --------------------------------------------------------

using ToleranceFromStruct = zebtest::EngineTest;

// The order of checks shown by the cases: a non-empty struct first, then the field count (the
// label is the expected count), then names and values, then toleranceType, then the nine numeric
// fields in field order, then fcnCall. Each case must also release every array it made.
TEST_F(ToleranceFromStruct, RefusesMalformedStructsWithTheFirstFaultInCheckOrder) {
  const Fields& ok = kTolerance;
  const std::vector<RejectCase> cases = {
      {"double scalar", dbl(1), "INPUT_MISMATCH", "struct"},
      {"cell", [] { return vqCreateCellMatrix_730(1, 1); }, "INPUT_MISMATCH", "struct"},
      {"0x0 struct with the right fields", [&] { return makeStruct(ok, 0, 0); },
       "INPUT_MISMATCH", "struct"},
      {"timeseries object (no fields)", [] { return vqCreateObject("timeseries"); },
       "NUMBER_OF_FIELDS", "11"},
      {"twelve fields", [&] { return makeStruct(plus(ok, "extra", dbl(0))); },
       "NUMBER_OF_FIELDS", "11"},
      {"ten fields", [&] { return makeStruct(without(ok, "relStep")); },
       "NUMBER_OF_FIELDS", "11"},
      {"misspelt field", [&] { return makeStruct(renamed(ok, "timeEnd", "timeend")); },
       "MISSING_FIELD", nullptr},
      {"field without a value", [&] { return makeStruct(with(ok, "absStep", unset())); },
       "MISSING_FIELD", nullptr},
      {"misspelt field and bad toleranceType",
       [&] { return makeStruct(renamed(with(ok, "toleranceType", dbl(7)), "fcnCall", "fcn")); },
       "MISSING_FIELD", nullptr},
      {"toleranceType 3", [&] { return makeStruct(with(ok, "toleranceType", dbl(3))); },
       "TOL_TYPE", nullptr},
      {"toleranceType -1", [&] { return makeStruct(with(ok, "toleranceType", dbl(-1))); },
       "TOL_TYPE", nullptr},
      {"toleranceType NaN", [&] { return makeStruct(with(ok, "toleranceType", dbl(kNaN))); },
       "TOL_TYPE", nullptr},
      {"toleranceType +Inf", [&] { return makeStruct(with(ok, "toleranceType", dbl(kInf))); },
       "TOL_TYPE", nullptr},
      {"toleranceType 4294967297 (wraps to 1 as int32)",
       [&] { return makeStruct(with(ok, "toleranceType", dbl(4294967297.0))); }, "TOL_TYPE",
       nullptr},
      {"toleranceType -1e300", [&] { return makeStruct(with(ok, "toleranceType", dbl(-1e300))); },
       "TOL_TYPE", nullptr},
      {"toleranceType uint64 max",
       [&] { return makeStruct(with(ok, "toleranceType", typed("uint64", 1.8e19))); },
       "TOL_TYPE", nullptr},
      {"toleranceType text", [&] { return makeStruct(with(ok, "toleranceType", text("1"))); },
       "TOL_TYPE", nullptr},
      {"toleranceType logical", [&] { return makeStruct(with(ok, "toleranceType", logical(1))); },
       "TOL_TYPE", nullptr},
      {"toleranceType complex",
       [&] { return makeStruct(with(ok, "toleranceType", complexDouble(1))); }, "TOL_TYPE",
       nullptr},
      {"toleranceType 1x2", [&] { return makeStruct(with(ok, "toleranceType", row(1, 1))); },
       "TOL_TYPE", nullptr},
      {"bad toleranceType and bad absolute",
       [&] {
         // toleranceType is checked before absolute, so TOL_TYPE wins.
         return makeStruct(with(with(ok, "toleranceType", dbl(5)), "absolute", text("x")));
       },
       "TOL_TYPE", nullptr},
      {"complex absolute", [&] { return makeStruct(with(ok, "absolute", complexDouble(1))); },
       "NOT_NUMERIC", "Absolute tolerance"},
      {"text relative", [&] { return makeStruct(with(ok, "relative", text("0.1"))); },
       "NOT_NUMERIC", "Relative tolerance"},
      {"logical timeStart", [&] { return makeStruct(with(ok, "timeStart", logical(true))); },
       "NOT_NUMERIC", "Start time"},
      {"1x2 timeEnd", [&] { return makeStruct(with(ok, "timeEnd", row(1, 2))); },
       "NOT_NUMERIC", "End time"},
      {"empty timeStep", [&] { return makeStruct(with(ok, "timeStep", emptyDouble())); },
       "NOT_NUMERIC", "Time step"},
      {"cell initAbsTolVal",
       [&] {
         return makeStruct(with(ok, "initAbsTolVal", [] { return vqCreateCellMatrix_730(1, 1); }));
       },
       "NOT_NUMERIC", "Initial absolute tolerance"},
      {"complex absStep", [&] { return makeStruct(with(ok, "absStep", complexDouble(0))); },
       "NOT_NUMERIC", "Absolute step"},
      {"1x2 initRelTolVal", [&] { return makeStruct(with(ok, "initRelTolVal", row(0, 0))); },
       "NOT_NUMERIC", "Initial relative tolerance"},
      {"text relStep", [&] { return makeStruct(with(ok, "relStep", text("a"))); },
       "NOT_NUMERIC", "Relative step"},
      {"bad relative and bad relStep: the first in field order",
       [&] { return makeStruct(with(with(ok, "relStep", text("a")), "relative", row(1, 2))); },
       "NOT_NUMERIC", "Relative tolerance"},
      {"bad relStep and numeric fcnCall",
       [&] { return makeStruct(with(with(ok, "fcnCall", dbl(1)), "relStep", text("a"))); },
       "NOT_NUMERIC", "Relative step"},
      {"numeric fcnCall", [&] { return makeStruct(with(ok, "fcnCall", dbl(1))); },
       "INPUT_MISMATCH", "Character of strings"},
  };
  for (const RejectCase& c : cases) {
    const long before = hostsim::liveArrays();
    vqArray* input = c.make();
    expectError([&] { zeb::toleranceFromStruct(input); }, c.id, c.label, c.what);
    vqDestroyArray(input);
    EXPECT_EQ(before, hostsim::liveArrays()) << c.what;
  }
  // A null pointer is refused like any non-struct, and there is no array to destroy.
  expectError([] { zeb::toleranceFromStruct(nullptr); }, "INPUT_MISMATCH", "struct", "null");
}

// toleranceType is truncated toward zero: 2.9 becomes 2, and both -0.5 and -0.0 become 0. Other
// numeric classes are read as doubles, so single 0.75 gives 0.75 and int32 -3 gives -3, and only
// toleranceType is range-checked, so NaN passes in absolute.
TEST_F(ToleranceFromStruct, AcceptsNumericClassesTruncatesTheTypeAndReadsElementZeroOnly) {
  struct AcceptCase {
    const char* what;
    std::function<vqArray*()> make;
    int32_t toleranceType;
    double absolute;
  };
  const Fields& ok = kTolerance;
  const std::vector<AcceptCase> cases = {
      {"as written", [&] { return makeStruct(ok); }, 1, 0.5},
      {"toleranceType 2.9", [&] { return makeStruct(with(ok, "toleranceType", dbl(2.9))); }, 2,
       0.5},
      {"toleranceType -0.5", [&] { return makeStruct(with(ok, "toleranceType", dbl(-0.5))); }, 0,
       0.5},
      {"toleranceType -0.0", [&] { return makeStruct(with(ok, "toleranceType", dbl(-0.0))); }, 0,
       0.5},
      {"toleranceType int8 1",
       [&] { return makeStruct(with(ok, "toleranceType", typed("int8", 1))); }, 1, 0.5},
      {"absolute single", [&] { return makeStruct(with(ok, "absolute", typed("single", 0.75))); },
       1, 0.75},
      {"absolute int32", [&] { return makeStruct(with(ok, "absolute", typed("int32", -3))); }, 1,
       -3},
      {"absolute NaN is stored", [&] { return makeStruct(with(ok, "absolute", dbl(kNaN))); }, 1,
       kNaN},
      {"fields in reverse order", [&] { return makeStruct(reversed(ok)); }, 1, 0.5},
      {"1x3 struct: elements 2 and 3 hold faults",
       [&] {
         // Elements 2 and 3 hold toleranceType 9 and a text absolute, yet no error is raised, so
         // only element 0 is read.
         return makeStruct(ok, 1, 3, with(with(ok, "toleranceType", dbl(9)), "absolute", text("")));
       },
       1, 0.5},
  };
  for (const AcceptCase& c : cases) {
    vqArray* input = c.make();
    const zeb::Tolerance t = zeb::toleranceFromStruct(input);
    vqDestroyArray(input);
    EXPECT_EQ(c.toleranceType, t.toleranceType) << c.what;
    // NaN never equals itself, so it is compared with isnan.
    if (std::isnan(c.absolute)) {
      EXPECT_TRUE(std::isnan(t.absolute)) << c.what;
    } else {
      EXPECT_EQ(c.absolute, t.absolute) << c.what;
    }
    EXPECT_EQ(0.25, t.relative) << c.what;
    EXPECT_EQ(7, t.relStep) << c.what;
    EXPECT_EQ("cmp(a,b)", t.fcnCall) << c.what;
  }
}

TEST_F(ToleranceFromStruct, EmptyCharFcnCallGivesEmptyText) {
  vqArray* input = makeStruct(with(kTolerance, "fcnCall", text("")));
  // An empty char array gives an empty string.
  EXPECT_EQ("", zeb::toleranceFromStruct(input).fcnCall);
  vqDestroyArray(input);
}

// ---- the synchronisation-options reader -------------------------------------------

using SyncOptionsFromStruct = zebtest::EngineTest;

// The order of checks: a non-empty struct, then five fields, then names together with field
// classes (MISSING_FIELD also covers a wrong class), then syncType in 0..1, then SyncMethod, then
// InterpMethod.
TEST_F(SyncOptionsFromStruct, RefusesMalformedStructsWithTheFirstFaultInCheckOrder) {
  const Fields& ok = kSync;
  const std::vector<RejectCase> cases = {
      {"text", text("union"), "INPUT_MISMATCH", "struct"},
      {"cell", [] { return vqCreateCellMatrix_730(1, 1); }, "INPUT_MISMATCH", "struct"},
      {"1x0 struct", [&] { return makeStruct(ok, 1, 0); }, "INPUT_MISMATCH", "struct"},
      {"four fields", [&] { return makeStruct(without(ok, "syncType")); }, "NUMBER_OF_FIELDS",
       "5"},
      {"six fields", [&] { return makeStruct(plus(ok, "x", dbl(1))); }, "NUMBER_OF_FIELDS", "5"},
      {"misspelt field", [&] { return makeStruct(renamed(ok, "syncType", "SyncType")); },
       "MISSING_FIELD", nullptr},
      {"numeric SyncMethod", [&] { return makeStruct(with(ok, "SyncMethod", dbl(0))); },
       "MISSING_FIELD", nullptr},
      {"numeric InterpMethod", [&] { return makeStruct(with(ok, "InterpMethod", dbl(0))); },
       "MISSING_FIELD", nullptr},
      {"single UniformTimeInterval",
       [&] { return makeStruct(with(ok, "UniformTimeInterval", typed("single", 0.5))); },
       "MISSING_FIELD", nullptr},
      {"int32 UniformTimeInterval",
       [&] { return makeStruct(with(ok, "UniformTimeInterval", typed("int32", 1))); },
       "MISSING_FIELD", nullptr},
      {"numeric customSyncMethod",
       [&] { return makeStruct(with(ok, "customSyncMethod", dbl(1))); }, "MISSING_FIELD",
       nullptr},
      {"text syncType", [&] { return makeStruct(with(ok, "syncType", text("1"))); },
       "MISSING_FIELD", nullptr},
      {"logical syncType", [&] { return makeStruct(with(ok, "syncType", logical(true))); },
       "MISSING_FIELD", nullptr},
      {"bad class and bad syncType",
       [&] {
         // The class fault is reported before the bad syncType.
         return makeStruct(with(with(ok, "syncType", dbl(5)), "UniformTimeInterval", text("")));
       },
       "MISSING_FIELD", nullptr},
      {"syncType 2", [&] { return makeStruct(with(ok, "syncType", dbl(2))); }, "SYNC_TYPE",
       nullptr},
      {"syncType -1", [&] { return makeStruct(with(ok, "syncType", dbl(-1))); }, "SYNC_TYPE",
       nullptr},
      {"syncType NaN", [&] { return makeStruct(with(ok, "syncType", dbl(kNaN))); }, "SYNC_TYPE",
       nullptr},
      {"syncType 4294967296 (wraps to 0 as int32)",
       [&] { return makeStruct(with(ok, "syncType", dbl(4294967296.0))); }, "SYNC_TYPE",
       nullptr},
      {"syncType -Inf", [&] { return makeStruct(with(ok, "syncType", dbl(-kInf))); },
       "SYNC_TYPE", nullptr},
      {"syncType 2 and unknown SyncMethod",
       [&] { return makeStruct(with(with(ok, "syncType", dbl(2)), "SyncMethod", text("x"))); },
       "SYNC_TYPE", nullptr},
      {"SyncMethod with a leading blank",
       [&] { return makeStruct(with(ok, "SyncMethod", text(" union"))); }, "INVALID_SYNC",
       nullptr},
      {"SyncMethod empty", [&] { return makeStruct(with(ok, "SyncMethod", text(""))); },
       "INVALID_SYNC", nullptr},
      {"unknown SyncMethod and unknown InterpMethod",
       [&] {
         // SyncMethod is checked before InterpMethod.
         return makeStruct(with(with(ok, "InterpMethod", text("cubic")), "SyncMethod",
                                text("unions")));
       },
       "INVALID_SYNC", nullptr},
      {"unknown InterpMethod", [&] { return makeStruct(with(ok, "InterpMethod", text("zoh "))); },
       "INVALID_INTERP", nullptr},
  };
  for (const RejectCase& c : cases) {
    const long before = hostsim::liveArrays();
    vqArray* input = c.make();
    expectError([&] { zeb::syncOptionsFromStruct(input); }, c.id, c.label, c.what);
    vqDestroyArray(input);
    EXPECT_EQ(before, hostsim::liveArrays()) << c.what;
  }
}

// Method names are matched regardless of case: union 0, intersection 1, uniform 2; zoh 0, linear
// 1. syncType is truncated toward zero, so 1.9 gives 1 and -0.9 gives 0, and an int8 syncType is
// accepted.
TEST_F(SyncOptionsFromStruct, ReadsNamesInAnyCaseAndTruncatesSyncType) {
  struct AcceptCase {
    const char* what;
    Fields fields;
    int32_t syncMethod;
    int32_t interpMethod;
    int32_t syncType;
  };
  const Fields& ok = kSync;
  const std::vector<AcceptCase> cases = {
      {"as written", ok, 2, 1, 1},
      {"UNION / ZOH", with(with(ok, "SyncMethod", text("UNION")), "InterpMethod", text("ZOH")), 0,
       0, 1},
      {"mixed-case union", with(ok, "SyncMethod", text("uNiOn")), 0, 1, 1},
      {"Intersection", with(ok, "SyncMethod", text("Intersection")), 1, 1, 1},
      {"syncType 1.9", with(ok, "syncType", dbl(1.9)), 2, 1, 1},
      {"syncType -0.9", with(ok, "syncType", dbl(-0.9)), 2, 1, 0},
      {"syncType int8 0", with(ok, "syncType", typed("int8", 0)), 2, 1, 0},
      {"fields in reverse order", reversed(ok), 2, 1, 1},
  };
  for (const AcceptCase& c : cases) {
    vqArray* input = makeStruct(c.fields);
    const zeb::SyncOptions o = zeb::syncOptionsFromStruct(input);
    vqDestroyArray(input);
    EXPECT_EQ(c.syncMethod, o.SyncMethod) << c.what;
    EXPECT_EQ(c.interpMethod, o.InterpMethod) << c.what;
    EXPECT_EQ(c.syncType, o.syncType) << c.what;
    EXPECT_EQ(0.5, o.UniformTimeInterval) << c.what;
    EXPECT_EQ("mySync", o.customSyncMethod) << c.what;
  }
}

TEST_F(SyncOptionsFromStruct, ReadsTheFirstElementOfAStructArray) {
  // Elements 2 and 3 hold syncType 8, but the result is 1, so only element 0 is read.
  vqArray* input = makeStruct(kSync, 3, 1, with(kSync, "syncType", dbl(8)));
  const zeb::SyncOptions o = zeb::syncOptionsFromStruct(input);
  vqDestroyArray(input);
  EXPECT_EQ(2, o.SyncMethod);
  EXPECT_EQ(1, o.syncType);
}

// ---- the writers ------------------------------------------------------------------

const vqArray* field(const vqArray* s, const char* name) {
  // The null check is recorded as a failure, but the pointer is still returned to the caller.
  const vqArray* f = vqGetField_730(s, 0, name);
  EXPECT_NE(nullptr, f) << name;
  return f;
}

using ToleranceToStruct = zebtest::EngineTest;

// The writer must build a 1x1 struct with the eleven fields in fixed order: toleranceType as an
// int32 scalar, nine real double scalars and fcnCall as char. Reading it back gives the same
// record, and destroying the struct restores the live count, so no array is made outside it.
TEST_F(ToleranceToStruct, WritesElevenTypedFieldsInOrderAndReadsBackTheSameRecord) {
  zeb::Tolerance t;
  t.toleranceType = 2;
  t.absolute = 1.5;
  t.relative = -2;
  t.timeStart = 3;
  t.timeEnd = 4;
  t.timeStep = 5;
  t.initAbsTolVal = 6;
  t.absStep = 7;
  t.initRelTolVal = 8;
  t.relStep = 9;
  t.fcnCall = "f(x)";
  const long before = hostsim::liveArrays();
  vqArray* s = zeb::toleranceToStruct(t);

  const char* names[] = {"toleranceType", "absolute", "relative", "timeStart",
                         "timeEnd",       "timeStep", "initAbsTolVal", "absStep",
                         "initRelTolVal", "relStep",  "fcnCall"};
  ASSERT_EQ(vqSTRUCT_CLASS, vqGetClassID(s));
  EXPECT_EQ(1u, vqGetM(s));
  EXPECT_EQ(1u, vqGetN(s));
  ASSERT_EQ(11, vqGetNumberOfFields(s));
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(names[i], vqGetFieldNameByNumber(s, i));

  EXPECT_EQ(vqINT32_CLASS, vqGetClassID(field(s, "toleranceType")));
  EXPECT_TRUE(vqIsScalar(field(s, "toleranceType")));
  EXPECT_EQ(2, *static_cast<int32_t*>(vqGetData(field(s, "toleranceType"))));
  for (int i = 1; i <= 9; ++i) {
    const vqArray* f = field(s, names[i]);
    EXPECT_EQ(vqDOUBLE_CLASS, vqGetClassID(f)) << names[i];
    EXPECT_TRUE(vqIsScalar(f)) << names[i];
    EXPECT_FALSE(vqIsComplex(f)) << names[i];
  }
  EXPECT_EQ(-2, vqGetScalar(field(s, "relative")));
  EXPECT_EQ(vqCHAR_CLASS, vqGetClassID(field(s, "fcnCall")));
  EXPECT_EQ("f(x)", vqArrayToStdString(field(s, "fcnCall")));

  const zeb::Tolerance back = zeb::toleranceFromStruct(s);
  EXPECT_EQ(t.toleranceType, back.toleranceType);
  EXPECT_EQ(t.absolute, back.absolute);
  EXPECT_EQ(t.relStep, back.relStep);
  EXPECT_EQ(t.fcnCall, back.fcnCall);
  vqDestroyArray(s);
  EXPECT_EQ(before, hostsim::liveArrays());
}

using SyncOptionsToStruct = zebtest::EngineTest;

// Method numbers are written as lower-case names, so 1 becomes "intersection" and "linear". An
// empty customSyncMethod becomes an empty char array, and the int32 syncType is accepted again by
// the reader.
TEST_F(SyncOptionsToStruct, WritesLowerCaseMethodNamesAndReadsBackTheSameRecord) {
  zeb::SyncOptions o;
  o.SyncMethod = 1;
  o.InterpMethod = 1;
  o.UniformTimeInterval = 0.2;
  o.customSyncMethod = "";
  o.syncType = 1;
  vqArray* s = zeb::syncOptionsToStruct(o);
  const char* names[] = {"SyncMethod", "InterpMethod", "UniformTimeInterval",
                         "customSyncMethod", "syncType"};
  ASSERT_EQ(5, vqGetNumberOfFields(s));
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(names[i], vqGetFieldNameByNumber(s, i));
  EXPECT_EQ("intersection", vqArrayToStdString(field(s, "SyncMethod")));
  EXPECT_EQ("linear", vqArrayToStdString(field(s, "InterpMethod")));
  EXPECT_EQ(vqDOUBLE_CLASS, vqGetClassID(field(s, "UniformTimeInterval")));
  EXPECT_EQ(0.2, vqGetScalar(field(s, "UniformTimeInterval")));
  EXPECT_EQ(vqCHAR_CLASS, vqGetClassID(field(s, "customSyncMethod")));
  EXPECT_TRUE(vqIsEmpty(field(s, "customSyncMethod")));
  EXPECT_EQ(vqINT32_CLASS, vqGetClassID(field(s, "syncType")));
  EXPECT_EQ(1, vqGetScalar(field(s, "syncType")));

  const zeb::SyncOptions back = zeb::syncOptionsFromStruct(s);
  EXPECT_EQ(1, back.SyncMethod);
  EXPECT_EQ(1, back.InterpMethod);
  EXPECT_EQ(0.2, back.UniformTimeInterval);
  EXPECT_EQ("", back.customSyncMethod);
  EXPECT_EQ(1, back.syncType);
  vqDestroyArray(s);
}

using SettingsRecords = zebtest::EngineTest;

// Defaults are zero for every tolerance value, an empty fcnCall, methods 0 (union and zoh by the
// parser numbering) and an interval of 0.01.
TEST_F(SettingsRecords, DefaultsAreZeroToleranceAndUnionZohAtOneHundredth) {
  const zeb::Tolerance t;
  EXPECT_EQ(0, t.toleranceType);
  for (double v : {t.absolute, t.relative, t.timeStart, t.timeEnd, t.timeStep, t.initAbsTolVal,
                   t.absStep, t.initRelTolVal, t.relStep}) {
    EXPECT_EQ(0.0, v);
  }
  EXPECT_EQ("", t.fcnCall);
  const zeb::SyncOptions o;
  EXPECT_EQ(0, o.SyncMethod);
  EXPECT_EQ(0, o.InterpMethod);
  EXPECT_EQ(0.01, o.UniformTimeInterval);
  EXPECT_EQ("", o.customSyncMethod);
  EXPECT_EQ(0, o.syncType);
}

// ---- the name parsers --------------------------------------------------------------

using MethodNameParsers = zebtest::EngineTest;

TEST_F(MethodNameParsers, ReadWholeNamesRegardlessOfAsciiCase) {
  const std::vector<std::pair<const char*, int32_t> > sync = {
      {"union", 0}, {"UNION", 0}, {"Union", 0}, {"intersection", 1}, {"INTERSECTION", 1},
      {"uniform", 2}, {"UniForm", 2}};
  for (const auto& c : sync) EXPECT_EQ(c.second, zeb::parseSyncMethod(c.first)) << c.first;
  const std::vector<std::pair<const char*, int32_t> > interp = {
      {"zoh", 0}, {"ZOH", 0}, {"Zoh", 0}, {"linear", 1}, {"LINEAR", 1}, {"liNEar", 1}};
  for (const auto& c : interp) EXPECT_EQ(c.second, zeb::parseInterpMethod(c.first)) << c.first;
}

TEST_F(MethodNameParsers, RefuseAnythingButAWholeName) {
  // Only a whole name matches. Padding, prefixes, longer words, an interp name and non-ASCII bytes
  // are all refused.
  for (const char* name : {"", " union", "union ", "unio", "unions", "zoh", "uni\xC3\xB3n"}) {
    expectError([&] { zeb::parseSyncMethod(name); }, "INVALID_SYNC", nullptr, name);
  }
  // "union" is a sync name and so is refused as an interp name; a trailing tab is not stripped.
  for (const char* name : {"", "linear\t", "lin", "union", "ZOH2"}) {
    expectError([&] { zeb::parseInterpMethod(name); }, "INVALID_INTERP", nullptr, name);
  }
  // A text with an embedded zero byte is not the name before it.
  expectError([] { zeb::parseSyncMethod(std::string("union\0x", 7)); }, "INVALID_SYNC",
              nullptr, "embedded zero");
}

}  // namespace
