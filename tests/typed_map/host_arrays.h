// Host arrays for the typed map tests, owned by the test, and the check of a
// raised host error.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "leak_checked_test.h"

#include "host/exceptions.h"
#include "host/testing.h"
#include "host/vq.h"

namespace typed_map_test {

struct DestroyArray {
  void operator()(vqArray* a) const { vqDestroyArray(a); }
};
// A host array that the test owns and destroys.
using Owned = std::unique_ptr<vqArray, DestroyArray>;

inline Owned doubleScalar(double v) { return Owned(vqCreateDoubleScalar(v)); }
inline Owned logicalScalar(bool v) { return Owned(vqCreateLogicalScalar(v)); }

// A 1x1 real array of class cls holding value (written with T's width).
template <class T>
Owned scalarOf(vqClassID cls, T value) {
  vqArray* a = vqCreateNumericMatrix_730(1, 1, cls, vqREAL);
  std::memcpy(vqGetData(a), &value, sizeof value);
  return Owned(a);
}
inline Owned singleScalar(float v) { return scalarOf(vqSINGLE_CLASS, v); }
inline Owned int64Scalar(std::int64_t v) { return scalarOf(vqINT64_CLASS, v); }
inline Owned uint64Scalar(std::uint64_t v) { return scalarOf(vqUINT64_CLASS, v); }

// A complex double scalar (imaginary part given, possibly 0).
inline Owned complexScalar(double re, double im) {
  vqArray* a = vqCreateNumericMatrix_730(1, 1, vqDOUBLE_CLASS, vqCOMPLEX);
  std::memcpy(vqGetData(a), &re, sizeof re);
  std::memcpy(vqGetImagData(a), &im, sizeof im);
  return Owned(a);
}

// An m x n double array of zeros.
inline Owned doubleMatrix(std::size_t m, std::size_t n) {
  return Owned(vqCreateNumericMatrix_730(m, n, vqDOUBLE_CLASS, vqREAL));
}

// An m x n char array holding chars in column-major order.
inline Owned charArray(std::size_t m, std::size_t n, const std::u16string& chars) {
  const std::size_t dims[2] = {m, n};
  vqArray* a = vqCreateCharArray_730(2, dims);
  if (!chars.empty()) std::memcpy(vqGetChars(a), chars.data(), chars.size() * sizeof(vqChar));
  return Owned(a);
}
inline Owned charRow(const std::u16string& chars) { return charArray(1, chars.size(), chars); }

inline Owned cellScalar() { return Owned(vqCreateCellMatrix_730(1, 1)); }
inline Owned structScalar() {
  const char* names[] = {"a"};
  return Owned(vqCreateStructMatrix_730(1, 1, 1, names));
}
// A class-object array whose subclass name is subclass (null: none).
inline Owned handleObject(const char* subclass) { return Owned(vqCreateHandleObject(subclass)); }

// The characters of a char array, column-major.
inline std::u16string charsOf(const vqArray* a) {
  const std::size_t n = vqGetNumberOfElements(a);
  if (n == 0) return std::u16string();
  return std::u16string(reinterpret_cast<const char16_t*>(vqGetChars(a)), n);
}

// The first element of a numeric array, read with T's width.
template <class T>
T elementOf(const vqArray* a) {
  T v;
  std::memcpy(&v, vqGetData(a), sizeof v);
  return v;
}

// Runs call and expects a host exception with identifier "ZEB:zeb:<id>", and
// with the given label when label is not null (no label otherwise).
template <class Call>
void expectHostError(Call call, const std::string& id, const char* label = nullptr) {
  try {
    call();
    ADD_FAILURE() << "expected ZEB:zeb:" << id << ", nothing was raised";
  } catch (const cvsvHostException& e) {
    EXPECT_EQ(e.identifier(), "ZEB:zeb:" + id);
    if (label != nullptr) {
      EXPECT_TRUE(e.hasLabel());
      EXPECT_EQ(e.label(), label);
    } else {
      EXPECT_FALSE(e.hasLabel());
    }
  }
}


}  // namespace typed_map_test
