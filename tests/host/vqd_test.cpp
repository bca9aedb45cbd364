// Data files: struct variables round trip with fields in order and shapes
// kept; the three open modes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/testing.h"
#include "host/vqd.h"
#include "host_fixture.h"
#include "temp_folder.h"

namespace {

// Gives each test the same file name inside a fresh temporary folder, so tests never see each
// other's files.
class VqdTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // An empty folder path means the folder was not made. Without this check, path_ would become
    // "/data.vqd" at the file system root.
    ASSERT_FALSE(folder_.path().empty());
    path_ = folder_.path() + "/data.vqd";
  }
  zebtest::TempFolder folder_{"vqd_test_"};  // removed with the file in it
  std::string path_;
};

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A 1x1 struct {Time: 3x1 double 0,0.1,0.2; Data: 3x2x2 complex int16 with
// element k = k + i*(-k); Label: 'sig'; Flag: 1x2 logical [1 0]}.
vqArray* sampleStruct() {
  // The field order set here is the order the round trip expects to read back.
  const char* names[] = {"Time", "Data", "Label", "Flag"};
  vqArray* s = vqCreateStructMatrix_730(1, 1, 4, names);
  vqArray* t = vqCreateNumericMatrix_730(3, 1, vqDOUBLE_CLASS, vqREAL);
  // Fills Time with 0.0, 0.1 and 0.2.
  for (int i = 0; i < 3; ++i) static_cast<double*>(vqGetData(t))[i] = 0.1 * i;
  const std::size_t dims[3] = {3, 2, 2};
  vqArray* d = vqCreateNumericArray_730(3, dims, vqINT16_CLASS, vqCOMPLEX);
  // 3x2x2 gives 12 elements. Element k stores k in the real part and -k in the imaginary part, for
  // example element 5 is 5 and -5.
  for (int k = 0; k < 12; ++k) {
    static_cast<int16_t*>(vqGetData(d))[k] = static_cast<int16_t>(k);
    static_cast<int16_t*>(vqGetImagData(d))[k] = static_cast<int16_t>(-k);
  }
  vqArray* flag = vqCreateLogicalMatrix_730(1, 2);
  // Only the first Flag element is set to 1; the round trip expects the second to read as 0.
  static_cast<uint8_t*>(vqGetData(flag))[0] = 1;
  // The field arrays are handed to the struct. Tests destroy only the struct, never these fields
  // separately.
  vqSetFieldByNumber_730(s, 0, 0, t);
  vqSetFieldByNumber_730(s, 0, 1, d);
  vqSetFieldByNumber_730(s, 0, 2, vqCreateString("sig"));
  vqSetFieldByNumber_730(s, 0, 3, flag);
  return s;
}

// Copies the dimensions into a vector so that whole shapes can be compared in one expectation.
std::vector<std::size_t> dimsOf(const vqArray* a) {
  const std::size_t* d = vqGetDimensions(a);
  return std::vector<std::size_t>(d, d + vqGetNumberOfDimensions(a));
}

TEST_F(VqdTest, StructVariableRoundTripsWithFieldsInOrderAndShapesKept) {
  vqArray* s = sampleStruct();
  // Writes the struct and closes the file, then reopens it read-only, so the values come from the
  // file and not from an open handle.
  vqdFile* f = vqdOpen(path_.c_str(), "w7.3");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(vqdPutVariable(f, "id1", s), 0);
  ASSERT_EQ(vqdClose(f), 0);

  f = vqdOpen(path_.c_str(), "r");
  ASSERT_NE(f, nullptr);
  vqArray* r = vqdGetVariable(f, "id1");
  ASSERT_NE(r, nullptr);
  // A name that was never put reads as null.
  EXPECT_EQ(vqdGetVariable(f, "id2"), nullptr);
  EXPECT_EQ(vqdClose(f), 0);

  EXPECT_EQ(vqGetClassID(r), vqSTRUCT_CLASS);
  EXPECT_EQ(dimsOf(r), (std::vector<std::size_t>{1, 1}));
  ASSERT_EQ(vqGetNumberOfFields(r), 4);
  const char* names[] = {"Time", "Data", "Label", "Flag"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(vqGetFieldNameByNumber(r, i), names[i]);

  const vqArray* t = vqGetField_730(r, 0, "Time");
  EXPECT_EQ(vqGetClassID(t), vqDOUBLE_CLASS);
  EXPECT_EQ(dimsOf(t), (std::vector<std::size_t>{3, 1}));
  EXPECT_FALSE(vqIsComplex(t));
  // Index 2 holds 0.1*2. DOUBLE_EQ allows for the rounding of that product, so it compares equal
  // to 0.2.
  EXPECT_DOUBLE_EQ(static_cast<double*>(vqGetData(t))[2], 0.2);

  const vqArray* d = vqGetField_730(r, 0, "Data");
  EXPECT_EQ(vqGetClassID(d), vqINT16_CLASS);
  EXPECT_EQ(dimsOf(d), (std::vector<std::size_t>{3, 2, 2}));
  ASSERT_TRUE(vqIsComplex(d));
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(static_cast<int16_t*>(vqGetData(d))[k], k);
    EXPECT_EQ(static_cast<int16_t*>(vqGetImagData(d))[k], -k);
  }
  const vqArray* label = vqGetField_730(r, 0, "Label");
  EXPECT_EQ(vqGetClassID(label), vqCHAR_CLASS);
  EXPECT_EQ(vqArrayToStdString(label), "sig");
  const vqArray* flag = vqGetField_730(r, 0, "Flag");
  EXPECT_EQ(vqGetClassID(flag), vqLOGICAL_CLASS);
  EXPECT_EQ(dimsOf(flag), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(static_cast<uint8_t*>(vqGetData(flag))[0], 1);
  EXPECT_EQ(static_cast<uint8_t*>(vqGetData(flag))[1], 0);

  vqDestroyArray(r);
  vqDestroyArray(s);
}

// Covers three kinds of empty field: a 1x0 single field whose class and shape must survive, a
// field that was never set, and an empty string whose char class must be kept.
TEST_F(VqdTest, EmptyAndUnsetFieldsRoundTripAsEmptyArrays) {
  const char* names[] = {"Empty", "Unset", "Text"};
  vqArray* s = vqCreateStructMatrix_730(1, 1, 3, names);
  vqSetFieldByNumber_730(s, 0, 0, vqCreateNumericMatrix_730(1, 0, vqSINGLE_CLASS, vqREAL));
  vqSetFieldByNumber_730(s, 0, 2, vqCreateString(""));
  vqdFile* f = vqdOpen(path_.c_str(), "w7.3");
  ASSERT_EQ(vqdPutVariable(f, "v", s), 0);
  // Reads through the same handle that was opened for writing, without closing it first.
  vqArray* r = vqdGetVariable(f, "v");
  vqdClose(f);
  ASSERT_NE(r, nullptr);
  const vqArray* e = vqGetField_730(r, 0, "Empty");
  EXPECT_EQ(vqGetClassID(e), vqSINGLE_CLASS);
  EXPECT_EQ(dimsOf(e), (std::vector<std::size_t>{1, 0}));
  // A field never set reads back as an empty array rather than null.
  EXPECT_TRUE(vqIsEmpty(vqGetField_730(r, 0, "Unset")));
  EXPECT_EQ(vqGetClassID(vqGetField_730(r, 0, "Text")), vqCHAR_CLASS);
  EXPECT_TRUE(vqIsEmpty(vqGetField_730(r, 0, "Text")));
  vqDestroyArray(r);
  vqDestroyArray(s);
}

// Puts two structs under the same name. The read must return the later one-field struct holding
// 42, not the four-field sample.
TEST_F(VqdTest, PuttingAgainReplacesTheVariable) {
  vqArray* s = sampleStruct();
  const char* one[] = {"Only"};
  vqArray* small = vqCreateStructMatrix_730(1, 1, 1, one);
  vqSetFieldByNumber_730(small, 0, 0, vqCreateDoubleScalar(42));
  vqdFile* f = vqdOpen(path_.c_str(), "w7.3");
  ASSERT_EQ(vqdPutVariable(f, "id3", s), 0);
  ASSERT_EQ(vqdPutVariable(f, "id3", small), 0);
  vqArray* r = vqdGetVariable(f, "id3");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(vqGetNumberOfFields(r), 1);
  EXPECT_EQ(vqGetScalar(vqGetField_730(r, 0, "Only")), 42.0);
  vqdClose(f);
  for (vqArray* a : {s, small, r}) vqDestroyArray(a);
}

// Each bad put must fail and leave "x" as the four-field struct first stored. The bad puts are a
// cell field, a 1x2 struct, a non-struct, an object field, an empty name and a name containing
// '/'.
TEST_F(VqdTest, UnsupportedContentIsRefusedAndChangesNothing) {
  vqArray* good = sampleStruct();
  const char* names[] = {"a"};
  vqArray* withCell = vqCreateStructMatrix_730(1, 1, 1, names);
  vqSetFieldByNumber_730(withCell, 0, 0, vqCreateCellMatrix_730(1, 1));
  vqArray* twoElements = vqCreateStructMatrix_730(1, 2, 1, names);
  vqArray* notStruct = vqCreateDoubleScalar(1);
  vqArray* withObject = vqCreateStructMatrix_730(1, 1, 1, names);
  vqSetFieldByNumber_730(withObject, 0, 0, vqCreateObject("timeseries"));

  vqdFile* f = vqdOpen(path_.c_str(), "w7.3");
  ASSERT_EQ(vqdPutVariable(f, "x", good), 0);
  for (const vqArray* bad : {withCell, twoElements, notStruct, withObject}) {
    EXPECT_NE(vqdPutVariable(f, "x", bad), 0);
  }
  EXPECT_NE(vqdPutVariable(f, "", good), 0);
  EXPECT_NE(vqdPutVariable(f, "a/b", good), 0);
  vqArray* r = vqdGetVariable(f, "x");  // still the first one
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(vqGetNumberOfFields(r), 4);
  vqdClose(f);
  for (vqArray* a : {good, withCell, twoElements, notStruct, withObject, r}) vqDestroyArray(a);
}

TEST_F(VqdTest, OpenModes) {
  // Missing file: "u" and "r" give null and create nothing.
  EXPECT_EQ(vqdOpen(path_.c_str(), "u"), nullptr);
  EXPECT_EQ(vqdOpen(path_.c_str(), "r"), nullptr);
  EXPECT_FALSE(exists(path_));
  // Only "w7.3" creates a file, so plain "w" is refused as an unknown mode.
  EXPECT_EQ(vqdOpen(path_.c_str(), "w"), nullptr);  // unknown mode

  vqArray* s = sampleStruct();
  vqdFile* f = vqdOpen(path_.c_str(), "w7.3");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(vqdPutVariable(f, "a", s), 0);
  vqdClose(f);

  // "u" keeps what is there and adds.
  f = vqdOpen(path_.c_str(), "u");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(vqdPutVariable(f, "b", s), 0);
  // Reading "a" after adding "b" shows that update mode kept the earlier content.
  vqArray* a = vqdGetVariable(f, "a");
  EXPECT_NE(a, nullptr);
  vqdClose(f);

  // "r" reads but refuses to write.
  f = vqdOpen(path_.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // A put on a read-only handle fails, while reads through the same handle still work.
  EXPECT_NE(vqdPutVariable(f, "c", s), 0);
  vqArray* b = vqdGetVariable(f, "b");
  EXPECT_NE(b, nullptr);
  vqdClose(f);

  // "w7.3" starts anew.
  f = vqdOpen(path_.c_str(), "w7.3");
  ASSERT_NE(f, nullptr);
  // Reopening with "w7.3" discards everything, so "a" is gone.
  EXPECT_EQ(vqdGetVariable(f, "a"), nullptr);
  vqdClose(f);

  // Not a data file.
  FILE* junk = std::fopen(path_.c_str(), "w");
  std::fputs("not a data file", junk);
  std::fclose(junk);
  // A file with foreign content is refused by both reading modes.
  EXPECT_EQ(vqdOpen(path_.c_str(), "u"), nullptr);
  EXPECT_EQ(vqdOpen(path_.c_str(), "r"), nullptr);
  // Creating a file inside a directory that does not exist fails with null.
  EXPECT_EQ(vqdOpen((path_ + ".missing/dir/x.vqd").c_str(), "w7.3"), nullptr);

  for (vqArray* x : {s, a, b}) vqDestroyArray(x);
}

// Between beginCall and endCall, an array read from the file belongs to that call. After endCall
// it is no longer live, so the test does not destroy r.
TEST_F(VqdTest, VariablesReadInsideACallAreTemporariesOfThatCall) {
  vqArray* s = sampleStruct();
  vqdFile* f = vqdOpen(path_.c_str(), "w7.3");
  ASSERT_EQ(vqdPutVariable(f, "v", s), 0);
  hostsim::beginCall();
  vqArray* r = vqdGetVariable(f, "v");
  ASSERT_NE(r, nullptr);
  hostsim::endCall();
  EXPECT_FALSE(hostsim::isLiveArray(r));
  vqdClose(f);
  vqDestroyArray(s);
}

// Checks 3000 variables in one file. The first, a middle one and the last are read back after
// reopening.
TEST_F(VqdTest, ThousandsOfVariablesStayReadable) {
  const char* names[] = {"Time", "Data"};
  vqArray* s = vqCreateStructMatrix_730(1, 1, 2, names);
  vqSetFieldByNumber_730(s, 0, 0, vqCreateNumericMatrix_730(10, 1, vqDOUBLE_CLASS, vqREAL));
  vqSetFieldByNumber_730(s, 0, 1, vqCreateNumericMatrix_730(10, 1, vqDOUBLE_CLASS, vqREAL));
  vqdFile* f = vqdOpen(path_.c_str(), "w7.3");
  for (int i = 1; i <= 3000; ++i) {
    *static_cast<double*>(vqGetData(vqGetField_730(s, 0, "Data"))) = i;
    ASSERT_EQ(vqdPutVariable(f, ("id" + std::to_string(i)).c_str(), s), 0) << i;
  }
  vqdClose(f);
  f = vqdOpen(path_.c_str(), "r");
  for (int i : {1, 1500, 3000}) {
    vqArray* r = vqdGetVariable(f, ("id" + std::to_string(i)).c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(vqGetScalar(vqGetField_730(r, 0, "Data")), i);
    vqDestroyArray(r);
  }
  vqdClose(f);
  vqDestroyArray(s);
}

}  // namespace
