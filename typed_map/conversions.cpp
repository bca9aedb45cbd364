/*
 * Converts between host arrays and the native keys and values of the typed maps, and manages the
 * host arrays an "any" map keeps. Every fromVqArray first runs a shape and class check, which
 * raises TYPE_MISMATCH with the caller's label, then reads the scalar. It either reads the 64-bit
 * integer classes directly or passes the value through a double with rounding and saturation
 * helpers. toVqArray goes the other way, creating a new host array. retainValue and releaseValue
 * form a pair: every array one makes must be given back through the other.
 */
#include "typed_map/conversions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "errors/errors.h"
#include "host/msgid.h"
#include "host/vkesh.h"

namespace zeb {

namespace {

// 2^52: from here on every double is a whole number.
constexpr double kTwoPow52 = 4503599627370496.0;
// Bounds of the int64 and uint64 ranges, exact in double; 2^63 itself is one past the int64
// maximum.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;
// 2^128 - 2^103: the smallest magnitude that rounds to a float infinity.
constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;

// Maps each native type to the host class ID used when ZEB_NUMBER_TO_VQARRAY creates its 1x1
// array.
template <class T>
struct HostClass;
template <> struct HostClass<float> { static constexpr vqClassID id = vqSINGLE_CLASS; };
template <> struct HostClass<bool> { static constexpr vqClassID id = vqLOGICAL_CLASS; };
template <> struct HostClass<std::int8_t> { static constexpr vqClassID id = vqINT8_CLASS; };
template <> struct HostClass<std::uint8_t> { static constexpr vqClassID id = vqUINT8_CLASS; };
template <> struct HostClass<std::int16_t> { static constexpr vqClassID id = vqINT16_CLASS; };
template <> struct HostClass<std::uint16_t> { static constexpr vqClassID id = vqUINT16_CLASS; };
template <> struct HostClass<std::int32_t> { static constexpr vqClassID id = vqINT32_CLASS; };
template <> struct HostClass<std::uint32_t> { static constexpr vqClassID id = vqUINT32_CLASS; };
template <> struct HostClass<std::int64_t> { static constexpr vqClassID id = vqINT64_CLASS; };
template <> struct HostClass<std::uint64_t> { static constexpr vqClassID id = vqUINT64_CLASS; };

// The first element of a 64-bit integer array, read as T.
template <class T>
T firstElement(const vqArray* array) {
  // Starts at 0 so an array with no data reads as 0; memcpy copies the bytes without a pointer
  // cast. Callers have already checked the array is a scalar.
  T value = 0;
  const void* data = vqGetData(array);
  if (data != nullptr) std::memcpy(&value, data, sizeof value);
  return value;
}

// Round half away from zero and saturate to the 8-, 16- and 32-bit types.
template <class T>
T roundSaturated(double x) {
  constexpr T lo = std::numeric_limits<T>::min();
  constexpr T hi = std::numeric_limits<T>::max();
  // Ranges are checked before the cast because casting an out-of-range double to an integer is
  // undefined. For example, int8 with 300.0 gives 127, and with -2.5 gives -3.
  if (std::isnan(x)) return 0;
  if (x < static_cast<double>(lo)) return lo;
  if (x > static_cast<double>(hi)) return hi;
  // In range, so the truncated sum is in range as well.
  if (x >= 0) return static_cast<T>(x + 0.5);
  return static_cast<T>(x - 0.5);
}

// Below 2^52 in magnitude a double may hold a fraction, so it is rounded. Beyond that it is
// already whole and is cast exactly, so adding 0.5 cannot disturb it. For example, 2.5 gives 3,
// -2.5 gives -3, and 1e19 saturates to the int64 maximum.
std::int64_t int64FromDouble(double x) {
  if (std::isnan(x)) return 0;
  if (x < -kTwoPow63) return std::numeric_limits<std::int64_t>::min();
  if (x <= -kTwoPow52) return static_cast<std::int64_t>(x);
  if (x < kTwoPow52) {
    return x >= 0 ? static_cast<std::int64_t>(x + 0.5) : static_cast<std::int64_t>(x - 0.5);
  }
  if (x < kTwoPow63) return static_cast<std::int64_t>(x);
  return std::numeric_limits<std::int64_t>::max();
}

std::uint64_t uint64FromDouble(double x) {
  if (std::isnan(x)) return 0;
  // Every negative value, -0.3 included, gives 0 without rounding.
  if (x < 0) return 0;
  if (x < kTwoPow52) return static_cast<std::uint64_t>(x + 0.5);
  if (x < kTwoPow64) return static_cast<std::uint64_t>(x);
  return std::numeric_limits<std::uint64_t>::max();
}

float narrowToFloat(double x) {
  // An explicit test, because a double cast to float outside the float range is undefined
  // behaviour. For example, 1e39 gives +infinity, while a value just under kFloatOverflow rounds
  // to the largest float.
  if (x >= kFloatOverflow) return std::numeric_limits<float>::infinity();
  if (x <= -kFloatOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(x);  // NaN stays NaN
}

}  // namespace

void throwTypeMismatch(const char* label) {
  // The label is copied into the message ID's string, so a temporary label is fine.
  ZEB::zeb::TYPE_MISMATCH id{std::string(label)};
  throwFromMessageID(id);
}

void checkNumericOrLogicalScalar(const char* label, const vqArray* array) {
  // The null test runs first; the || stops before any host query touches a null array.
  if (array == nullptr || !vqIsScalar(array)) throwTypeMismatch(label);
  if (!vqIsNumeric(array) && vqGetClassID(array) != vqLOGICAL_CLASS) throwTypeMismatch(label);
}

void checkRealNumericScalar(const char* label, const vqArray* array) {
  checkNumericOrLogicalScalar(label, array);
  // Logical arrays skip the complex test, which applies only to numeric arrays.
  if (vqIsNumeric(array) && vqIsComplex(array)) throwTypeMismatch(label);
}

// ---- host array to native value ---------------------------------------------

template <>
double fromVqArray<double>(const char* label, const vqArray* array) {
  checkRealNumericScalar(label, array);
  return vqGetScalar(array);
}

template <>
float fromVqArray<float>(const char* label, const vqArray* array) {
  checkRealNumericScalar(label, array);
  return narrowToFloat(vqGetScalar(array));
}

template <>
bool fromVqArray<bool>(const char* label, const vqArray* array) {
  checkRealNumericScalar(label, array);
  return vqGetScalarInt(array) != 0;
}

#define ZEB_SMALL_INTEGER_FROM_VQARRAY(T)                                  \
  template <>                                                              \
  T fromVqArray<T>(const char* label, const vqArray* array) {              \
    checkRealNumericScalar(label, array);                                  \
    return roundSaturated<T>(vqGetScalar(array));                          \
  }
ZEB_SMALL_INTEGER_FROM_VQARRAY(std::int8_t)
ZEB_SMALL_INTEGER_FROM_VQARRAY(std::uint8_t)
ZEB_SMALL_INTEGER_FROM_VQARRAY(std::int16_t)
ZEB_SMALL_INTEGER_FROM_VQARRAY(std::uint16_t)
ZEB_SMALL_INTEGER_FROM_VQARRAY(std::int32_t)
ZEB_SMALL_INTEGER_FROM_VQARRAY(std::uint32_t)
#undef ZEB_SMALL_INTEGER_FROM_VQARRAY

template <>
std::int64_t fromVqArray<std::int64_t>(const char* label, const vqArray* array) {
  checkRealNumericScalar(label, array);
  // The 64-bit integer classes are read directly because a double keeps only 53 bits. For example,
  // a uint64 array holding 2^63 gives 2^63-1, and every other class goes through int64FromDouble.
  switch (vqGetClassID(array)) {
    case vqINT64_CLASS:
      return firstElement<std::int64_t>(array);
    case vqUINT64_CLASS: {
      const std::uint64_t v = firstElement<std::uint64_t>(array);
      const std::uint64_t max = std::numeric_limits<std::int64_t>::max();
      return static_cast<std::int64_t>(v > max ? max : v);
    }
    default:
      return int64FromDouble(vqGetScalar(array));
  }
}

template <>
std::uint64_t fromVqArray<std::uint64_t>(const char* label, const vqArray* array) {
  checkRealNumericScalar(label, array);
  switch (vqGetClassID(array)) {
    case vqUINT64_CLASS:
      return firstElement<std::uint64_t>(array);
    case vqINT64_CLASS: {
      const std::int64_t v = firstElement<std::int64_t>(array);
      // A negative int64 saturates to 0; a non-negative one fits unchanged.
      return v < 0 ? 0 : static_cast<std::uint64_t>(v);
    }
    default:
      return uint64FromDouble(vqGetScalar(array));
  }
}

template <>
std::string fromVqArray<std::string>(const char* label, const vqArray* array) {
  // Only the class is checked, so a char array of any shape or size is accepted.
  if (array == nullptr || vqGetClassID(array) != vqCHAR_CLASS) throwTypeMismatch(label);
  const std::size_t n = vqGetNumberOfElements(array);
  const vqChar* chars = vqGetChars(array);
  if (n == 0 || chars == nullptr) return std::string();
  // The string holds raw character bytes, two per element when vqChar is 2 bytes, not decoded
  // text.
  return std::string(reinterpret_cast<const char*>(chars), n * sizeof(vqChar));
}

template <>
double keyFromVqArray<double>(const char* label, const vqArray* array) {
  const double key = fromVqArray<double>(label, array);
  // A NaN key is refused because it never compares equal to itself, so it could not be found
  // again.
  if (std::isnan(key)) throwTypeMismatch(label);
  return key;
}

template <>
float keyFromVqArray<float>(const char* label, const vqArray* array) {
  // The test runs after narrowing, so a huge double that became an infinity is accepted as a key.
  const float key = fromVqArray<float>(label, array);
  if (std::isnan(key)) throwTypeMismatch(label);
  return key;
}

// ---- native value to host array ---------------------------------------------

template <>
vqArray* toVqArray<double>(const double& value) {
  return vqCreateDoubleScalar(value);
}

template <>
vqArray* toVqArray<bool>(const bool& value) {
  // Logical data is one byte per element, so a single byte of 1 or 0 is written.
  vqArray* result = vqCreateNumericMatrix_730(1, 1, vqLOGICAL_CLASS, vqREAL);
  if (result == nullptr) return nullptr;
  const std::uint8_t byte = value ? 1 : 0;
  std::memcpy(vqGetData(result), &byte, 1);
  return result;
}

#define ZEB_NUMBER_TO_VQARRAY(T)                                                  \
  template <>                                                                     \
  vqArray* toVqArray<T>(const T& value) {                                         \
    vqArray* result = vqCreateNumericMatrix_730(1, 1, HostClass<T>::id, vqREAL);  \
    if (result == nullptr) return nullptr;                                        \
    std::memcpy(vqGetData(result), &value, sizeof value);                         \
    return result;                                                                \
  }
ZEB_NUMBER_TO_VQARRAY(float)
ZEB_NUMBER_TO_VQARRAY(std::int8_t)
ZEB_NUMBER_TO_VQARRAY(std::uint8_t)
ZEB_NUMBER_TO_VQARRAY(std::int16_t)
ZEB_NUMBER_TO_VQARRAY(std::uint16_t)
ZEB_NUMBER_TO_VQARRAY(std::int32_t)
ZEB_NUMBER_TO_VQARRAY(std::uint32_t)
ZEB_NUMBER_TO_VQARRAY(std::int64_t)
ZEB_NUMBER_TO_VQARRAY(std::uint64_t)
#undef ZEB_NUMBER_TO_VQARRAY

template <>
vqArray* toVqArray<std::string>(const std::string& value) {
  // Integer division: 6 bytes give 3 characters, and an empty string gives a 1x0 char array with
  // nothing copied.
  const std::size_t length = value.size() / sizeof(vqChar);
  const std::size_t dims[2] = {1, length};
  vqArray* result = vqCreateCharArray_730(2, dims);
  if (result == nullptr || length == 0) return result;
  std::memcpy(vqGetChars(result), value.data(), length * sizeof(vqChar));
  return result;
}

template <>
vqArray* toVqArray<vqArray*>(vqArray* const& value) {
  // Only a shared-data copy is returned; the array the map stores keeps its owner.
  return vqCreateSharedDataCopy(value);
}

// ---- host arrays held as values ---------------------------------------------

bool isHandleObject(const vqArray* array) {
  if (vqGetClassID(array) != vqKESH_OBJECT_CLASS) return false;
  const char* subclass = vqGetSubclass(array);
  // A missing subclass name is compared as "", so it never matches "handle".
  return std::strcmp(subclass != nullptr ? subclass : "", "handle") == 0;
}

vqArray* retainValue(const vqArray* array) {
  // A handle object is kept by reference through a shared copy. Any other array is converted to
  // the host's internal form, and releaseValue undoes that.
  if (isHandleObject(array)) return vqCreateSharedCopyNotOnArrayList(array);
  return vkeshConvertArrayToInternal(array);
}

void releaseValue(vqArray*& stored) {
  if (stored == nullptr) return;
  // Handle objects were never made internal, so only other arrays are converted back before
  // destruction. The caller's pointer is left unchanged, so the caller drops the entry after this
  // call.
  if (!isHandleObject(stored)) vkeshConvertArrayToExternalInPlace(stored);
  vqDestroyArray(stored);
}

}  // namespace zeb
