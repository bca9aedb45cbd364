// The host array model: creation, queries, structs, cells, objects, copies.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/vkesh.h"
#include "host/vq.h"
#include "host_fixture.h"

namespace {

// ArraysTest adds nothing to HostTest, so each test here runs with that fixture's setup and
// teardown and no extra state.
class ArraysTest : public HostTest {};

// Copies the dimensions into a vector so whole shapes compare with EXPECT_EQ. The length comes
// from vqGetNumberOfDimensions, so an array made as 2x3x1x1 compares equal to {2, 3} when the host
// drops trailing ones.
std::vector<std::size_t> dimsOf(const vqArray* a) {
  const std::size_t* d = vqGetDimensions(a);
  return std::vector<std::size_t>(d, d + vqGetNumberOfDimensions(a));
}

TEST_F(ArraysTest, CreatorsGiveClassNameShapeAndElementSize) {
  const std::size_t dims3[3] = {2, 3, 4};
  // Trailing singleton dimensions: the "trailing ones dropped" case below expects the array to
  // report the shape {2, 3}.
  const std::size_t dimsTrailing[4] = {2, 3, 1, 1};
  const char* f[] = {"a"};
  struct Case {
    const char* what;
    vqArray* array;
    vqClassID cls;
    const char* name;
    std::vector<std::size_t> dims;
    // Bytes per element as the host reports them: 2 for char (16-bit characters), and
    // pointer-sized for struct, cell, object and handle elements.
    std::size_t elementSize;
    // Only the integer and floating classes are expected numeric; logical and char are not.
    bool numeric;
  };
  // Every array is made while the table is built and destroyed at the end of its loop pass, so
  // each case owns exactly one array.
  const Case cases[] = {
      {"double scalar", vqCreateDoubleScalar(2.5), vqDOUBLE_CLASS, "double", {1, 1}, 8, true},
      {"logical scalar", vqCreateLogicalScalar(true), vqLOGICAL_CLASS, "logical", {1, 1}, 1, false},
      {"string", vqCreateString("abc"), vqCHAR_CLASS, "char", {1, 3}, 2, false},
      {"empty string", vqCreateString(""), vqCHAR_CLASS, "char", {0, 0}, 2, false},
      {"single 1x0", vqCreateNumericMatrix_730(1, 0, vqSINGLE_CLASS, vqREAL), vqSINGLE_CLASS,
       "single", {1, 0}, 4, true},
      {"int8", vqCreateNumericMatrix_730(1, 1, vqINT8_CLASS, vqREAL), vqINT8_CLASS, "int8", {1, 1}, 1, true},
      {"uint16", vqCreateNumericMatrix_730(1, 1, vqUINT16_CLASS, vqREAL), vqUINT16_CLASS, "uint16",
       {1, 1}, 2, true},
      {"int32 3-D", vqCreateNumericArray_730(3, dims3, vqINT32_CLASS, vqREAL), vqINT32_CLASS,
       "int32", {2, 3, 4}, 4, true},
      {"trailing ones dropped", vqCreateNumericArray_730(4, dimsTrailing, vqUINT64_CLASS, vqREAL),
       vqUINT64_CLASS, "uint64", {2, 3}, 8, true},
      {"logical matrix", vqCreateLogicalMatrix_730(2, 2), vqLOGICAL_CLASS, "logical", {2, 2}, 1, false},
      {"char 3-D", vqCreateCharArray_730(3, dims3), vqCHAR_CLASS, "char", {2, 3, 4}, 2, false},
      {"struct", vqCreateStructMatrix_730(1, 3, 1, f), vqSTRUCT_CLASS, "struct", {1, 3}, sizeof(void*),
       false},
      {"cell", vqCreateCellMatrix_730(2, 1), vqCELL_CLASS, "cell", {2, 1}, sizeof(void*), false},
      {"object", vqCreateObject("timeseries"), vqOBJECT_CLASS, "timeseries", {1, 1}, sizeof(void*),
       false},
      {"handle", vqCreateHandleObject("handle"), vqKESH_OBJECT_CLASS, "handle", {1, 1},
       sizeof(void*), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.array, nullptr);
    EXPECT_EQ(vqGetClassID(c.array), c.cls);
    EXPECT_STREQ(vqGetClassName(c.array), c.name);
    EXPECT_EQ(dimsOf(c.array), c.dims);
    EXPECT_EQ(vqGetElementSize(c.array), c.elementSize);
    EXPECT_EQ(vqIsNumeric(c.array), c.numeric);
    // The element count is the product of the expected dims: {2, 3, 4} gives 24, while {1, 0}
    // gives 0, so "single 1x0" must be empty and not scalar.
    std::size_t n = 1;
    for (std::size_t d : c.dims) n *= d;
    EXPECT_EQ(vqGetNumberOfElements(c.array), n);
    EXPECT_EQ(vqIsEmpty(c.array), n == 0);
    EXPECT_EQ(vqIsScalar(c.array), n == 1);
    // vqGetM is the first dimension. Since M*N must equal the element count, vqGetN has to fold in
    // every dimension past the first: for {2, 3, 4} that is N = 12.
    EXPECT_EQ(vqGetM(c.array), c.dims[0]);
    EXPECT_EQ(vqGetM(c.array) * vqGetN(c.array), n);
    vqDestroyArray(c.array);
  }
}

// A new numeric array starts with all-zero data. The complex flag decides whether an imaginary
// block exists at all.
TEST_F(ArraysTest, NewDataIsZeroFilledAndComplexHasAnImaginaryPart) {
  vqArray* re = vqCreateNumericMatrix_730(2, 3, vqDOUBLE_CLASS, vqREAL);
  vqArray* cx = vqCreateNumericMatrix_730(2, 3, vqINT16_CLASS, vqCOMPLEX);
  EXPECT_FALSE(vqIsComplex(re));
  EXPECT_EQ(vqGetImagData(re), nullptr);
  EXPECT_TRUE(vqIsComplex(cx));
  ASSERT_NE(vqGetImagData(cx), nullptr);
  const double* d = static_cast<const double*>(vqGetData(re));
  const int16_t* im = static_cast<const int16_t*>(vqGetImagData(cx));
  // A 2x3 matrix has six elements. Both the double real data and the int16 imaginary part must
  // read zero at every index.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d[i], 0.0);
    EXPECT_EQ(im[i], 0);
  }
  // Data of the wrong kind is not handed out.
  vqArray* text = vqCreateString("x");
  // Each accessor answers only for its own kind: vqGetData gives null on a char array, and
  // vqGetChars gives null on a numeric one.
  EXPECT_EQ(vqGetData(text), nullptr);
  EXPECT_NE(vqGetChars(text), nullptr);
  EXPECT_EQ(vqGetChars(re), nullptr);
  vqDestroyArray(re);
  vqDestroyArray(cx);
  vqDestroyArray(text);
}

// Lookup is exact. It is case-sensitive ("Double"), does no trimming ("int32 "), and knows only
// built-in classes, so an object class name, the empty string and null all map to vqUNKNOWN_CLASS.
TEST_F(ArraysTest, ClassIdFromClassName) {
  const struct {
    const char* name;
    vqClassID id;
  } cases[] = {{"double", vqDOUBLE_CLASS}, {"single", vqSINGLE_CLASS}, {"logical", vqLOGICAL_CLASS},
               {"char", vqCHAR_CLASS},     {"struct", vqSTRUCT_CLASS}, {"cell", vqCELL_CLASS},
               {"int8", vqINT8_CLASS},     {"uint8", vqUINT8_CLASS},   {"int16", vqINT16_CLASS},
               {"uint16", vqUINT16_CLASS}, {"int32", vqINT32_CLASS},   {"uint32", vqUINT32_CLASS},
               {"int64", vqINT64_CLASS},   {"uint64", vqUINT64_CLASS}, {"Double", vqUNKNOWN_CLASS},
               {"int32 ", vqUNKNOWN_CLASS}, {"timeseries", vqUNKNOWN_CLASS}, {"", vqUNKNOWN_CLASS}};
  // The name goes into the failure message so the failing row can be told apart in the loop.
  for (const auto& c : cases) EXPECT_EQ(vqClassIDFromClassName(c.name), c.id) << c.name;
  EXPECT_EQ(vqClassIDFromClassName(nullptr), vqUNKNOWN_CLASS);
}

// A 1x1 array of class cls holding the bytes of v.
template <typename T>
vqArray* scalarOf(vqClassID cls, T v) {
  // Copies the sizeof v bytes of v into the new element. T must have the element size of cls,
  // which is why each use pairs float with single, int8_t with int8, and so on.
  vqArray* a = vqCreateNumericMatrix_730(1, 1, cls, vqREAL);
  std::memcpy(vqGetData(a), &v, sizeof v);
  return a;
}

TEST_F(ArraysTest, ScalarReadingsAsDoubleAndAsInt32) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    vqArray* array;
    double asDouble;  // NaN: expect NaN
    int32_t asInt;
  };
  const char* f[] = {"a"};
  // vqGetScalarInt truncates toward zero (2.7 to 2, -2.7 to -2, 1.5 to 1), except that a nonzero
  // value under one in magnitude gives 1 or -1. NaN gives 0, and values outside int32 saturate at
  // INT32_MAX or INT32_MIN. Logical and char read as their numeric value ('a' as 97), while empty
  // and struct arrays read as 0 both ways.
  const Case cases[] = {
      {"2.7", vqCreateDoubleScalar(2.7), 2.7, 2},
      {"-2.7", vqCreateDoubleScalar(-2.7), -2.7, -2},
      {"0.25 is not zero", vqCreateDoubleScalar(0.25), 0.25, 1},
      {"-0.25 is not zero", vqCreateDoubleScalar(-0.25), -0.25, -1},
      {"-0.0", vqCreateDoubleScalar(-0.0), -0.0, 0},
      {"NaN", vqCreateDoubleScalar(nan), nan, 0},
      {"+inf saturates", vqCreateDoubleScalar(inf), inf, INT32_MAX},
      {"-inf saturates", vqCreateDoubleScalar(-inf), -inf, INT32_MIN},
      {"3e9 saturates", vqCreateDoubleScalar(3e9), 3e9, INT32_MAX},
      {"true", vqCreateLogicalScalar(true), 1.0, 1},
      {"false", vqCreateLogicalScalar(false), 0.0, 0},
      {"char 'a'", vqCreateString("a"), 97.0, 97},
      {"single", scalarOf<float>(vqSINGLE_CLASS, 1.5f), 1.5, 1},
      {"int8 -5", scalarOf<int8_t>(vqINT8_CLASS, -5), -5.0, -5},
      {"uint32 max", scalarOf<uint32_t>(vqUINT32_CLASS, 4294967295u), 4294967295.0, INT32_MAX},
      {"int64 min", scalarOf<int64_t>(vqINT64_CLASS, INT64_MIN), -9223372036854775808.0, INT32_MIN},
      {"uint64 max", scalarOf<uint64_t>(vqUINT64_CLASS, UINT64_MAX), 18446744073709551615.0, INT32_MAX},
      {"empty", vqCreateNumericMatrix_730(0, 0, vqDOUBLE_CLASS, vqREAL), 0.0, 0},
      {"struct", vqCreateStructMatrix_730(1, 1, 1, f), 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // NaN never compares equal to itself, so the NaN row is checked with isnan rather than
    // EXPECT_EQ.
    if (std::isnan(c.asDouble)) {
      EXPECT_TRUE(std::isnan(vqGetScalar(c.array)));
    } else {
      // EXPECT_EQ counts -0.0 equal to 0.0, so the -0.0 row checks the value, not the sign.
      EXPECT_EQ(vqGetScalar(c.array), c.asDouble);
    }
    EXPECT_EQ(vqGetScalarInt(c.array), c.asInt);
    vqDestroyArray(c.array);
  }
}

TEST_F(ArraysTest, TextOfCharArraysIsColumnMajorAndEightBit) {
  vqArray* row = vqCreateString("hello");
  EXPECT_EQ(vqArrayToStdString(row), "hello");
  const std::size_t dims[2] = {2, 2};
  vqArray* square = vqCreateCharArray_730(2, dims);
  vqChar* c = vqGetChars(square);
  // Element order is column-major: index = row + 2*column for this 2x2 array. The text is
  // therefore read down the first column, then down the second.
  c[0] = 'a';  // (1,1)
  c[1] = 'b';  // (2,1)
  c[2] = 'c';  // (1,2)
  c[3] = 0x0141;  // (2,2), beyond 8 bits: keeps its low byte
  // Read in storage order, (1,1) (2,1) (1,2) (2,2) gives 'a', 'b', 'c', then 0x41, the low byte of
  // 0x0141.
  EXPECT_EQ(vqArrayToStdString(square), std::string("abc\x41"));
  vqArray* number = vqCreateDoubleScalar(65);
  // A non-char array gives an empty string, not the number's text or the character 65.
  EXPECT_EQ(vqArrayToStdString(number), "");
  vqArray* empty = vqCreateString("");
  EXPECT_EQ(vqArrayToStdString(empty), "");
  for (vqArray* a : {row, square, number, empty}) vqDestroyArray(a);
}

TEST_F(ArraysTest, StructFieldsKeepOrderAndTheStructOwnsItsValues) {
  const char* names[] = {"Time", "Data", "Name"};
  vqArray* s = vqCreateStructMatrix_730(1, 2, 3, names);
  ASSERT_EQ(vqGetNumberOfFields(s), 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(vqGetFieldNameByNumber(s, i), names[i]);
  // A field number past the last gives null. Lookup by name is case-sensitive and gives -1 when no
  // field matches.
  EXPECT_EQ(vqGetFieldNameByNumber(s, 3), nullptr);
  EXPECT_EQ(vqGetFieldNumber(s, "Data"), 1);
  EXPECT_EQ(vqGetFieldNumber(s, "data"), -1);
  EXPECT_EQ(vqGetField_730(s, 0, "Data"), nullptr);  // unset

  // Live arrays are counted relative to this point, so anything the fixture already holds does not
  // matter; s itself is included in before.
  const long before = hostsim::liveArrays();
  vqArray* v = vqCreateDoubleScalar(7);
  vqSetFieldByNumber_730(s, 1, 1, v);
  // The struct stores the given pointer itself, not a copy, so the field reads back as v.
  EXPECT_EQ(vqGetField_730(s, 1, "Data"), v);
  EXPECT_EQ(vqGetFieldByNumber_730(s, 0, 1), nullptr);  // other element untouched
  EXPECT_EQ(vqGetField_730(s, 2, "Data"), nullptr);     // past the end
  EXPECT_EQ(vqGetField_730(s, 1, "Nope"), nullptr);

  // Replacing a value destroys the old one.
  vqSetFieldByNumber_730(s, 1, 1, vqCreateString("x"));
  EXPECT_FALSE(hostsim::isLiveArray(v));
  // v is destroyed and the new string is live, so the count is before + 1: the string, with v's
  // place taken.
  EXPECT_EQ(hostsim::liveArrays(), before + 1);

  // Destroying the struct destroys its values.
  vqDestroyArray(s);
  // s was already counted in before, and the string is owned by s. Destroying s removes both:
  // before + 1 - 2 = before - 1.
  EXPECT_EQ(hostsim::liveArrays(), before - 1);
}

TEST_F(ArraysTest, EmptyStructWithFieldsAnswersNullForEveryElement) {
  const char* names[] = {"a", "b"};
  vqArray* s = vqCreateStructMatrix_730(0, 0, 2, names);
  EXPECT_TRUE(vqIsEmpty(s));
  EXPECT_EQ(vqGetNumberOfFields(s), 2);
  // Index 0 is past the end of a 0x0 struct, so even a named field answers null.
  EXPECT_EQ(vqGetField_730(s, 0, "a"), nullptr);
  vqDestroyArray(s);
}

TEST_F(ArraysTest, EmptyCopyKeepsClassFieldsAndComplexity) {
  const char* names[] = {"x", "y"};
  vqArray* s = vqCreateStructMatrix_730(1, 1, 2, names);
  vqArray* c = vqCreateNumericMatrix_730(2, 2, vqINT32_CLASS, vqCOMPLEX);
  vqArray* t = vqCreateString("abc");
  vqArray* es = vqCreateEmptyCopy(s);
  vqArray* ec = vqCreateEmptyCopy(c);
  vqArray* et = vqCreateEmptyCopy(t);
  EXPECT_EQ(vqGetClassID(es), vqSTRUCT_CLASS);
  EXPECT_TRUE(vqIsEmpty(es));
  ASSERT_EQ(vqGetNumberOfFields(es), 2);
  EXPECT_STREQ(vqGetFieldNameByNumber(es, 1), "y");
  EXPECT_EQ(vqGetClassID(ec), vqINT32_CLASS);
  EXPECT_TRUE(vqIsEmpty(ec));
  EXPECT_EQ(vqGetClassID(et), vqCHAR_CLASS);
  // An empty copy of the 1x3 string is 0x0, the same shape vqCreateString("") gives.
  EXPECT_EQ(dimsOf(et), (std::vector<std::size_t>{0, 0}));
  for (vqArray* a : {s, c, t, es, ec, et}) vqDestroyArray(a);
}

TEST_F(ArraysTest, CellsOwnTheirElements) {
  vqArray* cell = vqCreateCellMatrix_730(1, 2);
  vqArray* a = vqCreateDoubleScalar(1);
  vqSetCell_730(cell, 1, a);
  EXPECT_EQ(vqGetCell_730(cell, 1), a);
  EXPECT_EQ(vqGetCell_730(cell, 0), nullptr);
  // Index 2 is past the end of the 1x2 cell, so it answers null.
  EXPECT_EQ(vqGetCell_730(cell, 2), nullptr);
  vqDestroyArray(cell);
  // The cell owns a, so destroying the cell destroys a as well. The test therefore never destroys
  // a itself.
  EXPECT_FALSE(hostsim::isLiveArray(a));
}

TEST_F(ArraysTest, ObjectPropertiesAreCopiesInBothDirections) {
  vqArray* ts = vqCreateObject("timeseries");
  EXPECT_EQ(vqGetProperty_730(ts, 0, "Time"), nullptr);  // nothing set yet
  vqArray* data = vqCreateDoubleScalar(3);
  vqSetProperty_730(ts, 0, "Data", data);  // "Data" before "Time" is fine
  vqArray* time = vqCreateDoubleScalar(0.5);
  vqSetProperty_730(ts, 0, "Time", time);
  // The caller keeps its own value.
  *static_cast<double*>(vqGetData(data)) = 99;
  vqArray* got = vqGetProperty_730(ts, 0, "Data");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(vqGetScalar(got), 3.0);
  // Each read is a new copy owned by the caller.
  vqArray* again = vqGetProperty_730(ts, 0, "Data");
  // Two reads give two distinct arrays; writing -1 into one leaves the other at 3.
  EXPECT_NE(got, again);
  *static_cast<double*>(vqGetData(got)) = -1;
  EXPECT_EQ(vqGetScalar(again), 3.0);
  // Setting again replaces.
  vqSetProperty_730(ts, 0, "Data", time);
  vqArray* replaced = vqGetProperty_730(ts, 0, "Data");
  EXPECT_EQ(vqGetScalar(replaced), 0.5);
  // Not an object, or past the end: null.
  EXPECT_EQ(vqGetProperty_730(data, 0, "Data"), nullptr);
  EXPECT_EQ(vqGetProperty_730(ts, 1, "Data"), nullptr);
  // got, again and replaced are copies the caller owns, so they are destroyed here. The object
  // kept its own copies of data and time, so those two are still the test's to destroy.
  for (vqArray* a : {ts, data, time, got, again, replaced}) vqDestroyArray(a);
}

TEST_F(ArraysTest, DuplicateIsDeep) {
  const char* names[] = {"v"};
  vqArray* s = vqCreateStructMatrix_730(1, 1, 1, names);
  vqSetFieldByNumber_730(s, 0, 0, vqCreateDoubleScalar(1));
  vqArray* d = vqDuplicateArray(s);
  vqArray* dv = vqGetField_730(d, 0, "v");
  ASSERT_NE(dv, nullptr);
  // The copy's field is a separate array. Writing 2 to it leaves the original at 1, and destroying
  // s afterwards leaves d's value intact.
  EXPECT_NE(dv, vqGetField_730(s, 0, "v"));
  *static_cast<double*>(vqGetData(dv)) = 2;
  EXPECT_EQ(vqGetScalar(vqGetField_730(s, 0, "v")), 1.0);
  vqDestroyArray(s);
  EXPECT_EQ(vqGetScalar(vqGetField_730(d, 0, "v")), 2.0);
  vqDestroyArray(d);
}

TEST_F(ArraysTest, SharedDataCopySurvivesEitherSideBeingDestroyed) {
  // Runs twice, once with the copy destroyed first and once with the original destroyed first, so
  // both orders of release are covered.
  for (int destroyOriginalFirst = 0; destroyOriginalFirst < 2; ++destroyOriginalFirst) {
    SCOPED_TRACE(destroyOriginalFirst ? "original destroyed first" : "copy destroyed first");
    vqArray* a = vqCreateNumericMatrix_730(1, 3, vqDOUBLE_CLASS, vqCOMPLEX);
    static_cast<double*>(vqGetData(a))[2] = 4.5;
    static_cast<double*>(vqGetImagData(a))[2] = -1;
    vqArray* b = vqCreateSharedDataCopy(a);
    ASSERT_NE(a, b);
    // Both shells point at one data block. Whichever shell is destroyed first, the other must
    // still read element 2 as 4.5 and -1, so the block must outlive the first shell.
    EXPECT_EQ(vqGetData(a), vqGetData(b));  // the data is shared
    EXPECT_TRUE(vqIsComplex(b));
    vqArray* first = destroyOriginalFirst ? a : b;
    vqArray* other = destroyOriginalFirst ? b : a;
    vqDestroyArray(first);
    EXPECT_EQ(static_cast<double*>(vqGetData(other))[2], 4.5);
    EXPECT_EQ(static_cast<double*>(vqGetImagData(other))[2], -1.0);
    vqDestroyArray(other);
  }
}

TEST_F(ArraysTest, HandleObjectsAndTheirSharedCopiesReferToOneObject) {
  vqArray* h = vqCreateHandleObject("handle");
  // A null subclass gives a handle object whose vqGetSubclass is null.
  vqArray* plain = vqCreateHandleObject(nullptr);
  EXPECT_STREQ(vqGetSubclass(h), "handle");
  EXPECT_EQ(vqGetSubclass(plain), nullptr);
  vqArray* copy = vqCreateSharedCopyNotOnArrayList(h);
  EXPECT_STREQ(vqGetSubclass(copy), "handle");
  {
    // The handle and its shared copy must yield the same host object. Index 1 is past the 1x1
    // array, so it yields an empty pointer.
    vkesh::KeshInterfacePtr one = omGetArrayElement(h, 0);
    vkesh::KeshInterfacePtr two = omGetArrayElement(copy, 0);
    ASSERT_TRUE(one);
    EXPECT_EQ(one.get(), two.get());
    EXPECT_FALSE(omGetArrayElement(h, 1));
  }
  vqArray* number = vqCreateDoubleScalar(1);
  // Non-handle arrays yield no host object and no subclass.
  EXPECT_FALSE(omGetArrayElement(number, 0));
  EXPECT_EQ(vqGetSubclass(number), nullptr);
  // The object lives on in the copy.
  vkesh::KeshInterface* object = omGetArrayElement(h, 0).get();
  vqDestroyArray(h);
  EXPECT_EQ(omGetArrayElement(copy, 0).get(), object);
  EXPECT_FALSE(object->isInvalid());
  for (vqArray* a : {copy, plain, number}) vqDestroyArray(a);
}

}  // namespace
