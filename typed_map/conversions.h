// Conversions between host arrays and the native keys and values of typed
// maps, and the ownership of host arrays held as "any" values.
//
// Inputs are only read. Every refusal raises ZEB::zeb::TYPE_MISMATCH with the
// label given (the typed maps pass "key" or "value"); a null array is refused
// like an array of the wrong kind. Every array returned by toVqArray is new
// and belongs to the caller; null is returned, and nothing written, when the
// host could not create it.
//
// Types: double, float, bool, int8..uint64 (std::intN_t), std::string (the
// raw 2-byte character data of a host char array) and vqArray*.
#pragma once
#include <cstdint>
#include <string>

#include "host/vq.h"

namespace zeb {

// Raises TYPE_MISMATCH(label). Never returns.
[[noreturn]] void throwTypeMismatch(const char* label);

// Raises TYPE_MISMATCH(label) unless array is a scalar (exactly one element)
// that is numeric or logical.
void checkNumericOrLogicalScalar(const char* label, const vqArray* array);
// As checkNumericOrLogicalScalar, and a numeric array must have no imaginary part
// (not even one of zeros). The check every number and logical rule makes.
void checkRealNumericScalar(const char* label, const vqArray* array);

// The native value of a host array, for T in double, float, bool, int8,
// uint8, int16, uint16, int32, uint32, int64, uint64 and std::string.
//
// Numbers and logicals: the array must pass checkRealNumericScalar (a logical
// scalar reads as 1 or 0); the number is then never refused:
//  - double: the value unchanged, NaN and infinities included;
//  - float: the value rounded to the nearest float (beyond the float range:
//    an infinity of the same sign);
//  - bool: true unless the host's 32-bit integer reading of it is 0;
//  - integers: NaN gives 0, values beyond the type's range its nearest bound,
//    fractions are rounded half away from zero (x + 0.5 or x - 0.5 in double
//    precision, then truncated);
//  - int64 and uint64: an int64 or uint64 array is read as a 64-bit integer
//    (saturated to the target's range), never through a double; a double
//    of magnitude 2^52 or more is taken exactly.
// Text: the array must be of class char, of any size and shape; the result
// is its 2-byte characters in column-major order (2 bytes per element).
template <class T>
T fromVqArray(const char* label, const vqArray* array);

// The key rule of double and float keys: fromVqArray<T>, then a NaN result
// (for float, after narrowing) raises TYPE_MISMATCH(label).
template <class T>
T keyFromVqArray(const char* label, const vqArray* array);

// A new 1x1 real array of T's host class holding value (double, single,
// logical, int8, ..., uint64); for std::string a 1xN char row holding the
// bytes as N characters, whatever shape the text came from; for vqArray* a
// shared-data copy of the stored array, which stays where it is.
template <class T>
vqArray* toVqArray(const T& value);

// Every supported type is an explicit specialization, defined in
// conversions.cpp.
#define ZEB_DECLARE_CONVERSIONS(T)                                \
  template <> T fromVqArray<T>(const char* label, const vqArray* array); \
  template <> vqArray* toVqArray<T>(const T& value);
ZEB_DECLARE_CONVERSIONS(double)
ZEB_DECLARE_CONVERSIONS(float)
ZEB_DECLARE_CONVERSIONS(bool)
ZEB_DECLARE_CONVERSIONS(std::int8_t)
ZEB_DECLARE_CONVERSIONS(std::uint8_t)
ZEB_DECLARE_CONVERSIONS(std::int16_t)
ZEB_DECLARE_CONVERSIONS(std::uint16_t)
ZEB_DECLARE_CONVERSIONS(std::int32_t)
ZEB_DECLARE_CONVERSIONS(std::uint32_t)
ZEB_DECLARE_CONVERSIONS(std::int64_t)
ZEB_DECLARE_CONVERSIONS(std::uint64_t)
ZEB_DECLARE_CONVERSIONS(std::string)
#undef ZEB_DECLARE_CONVERSIONS
template <> vqArray* toVqArray<vqArray*>(vqArray* const& value);
template <> double keyFromVqArray<double>(const char* label, const vqArray* array);
template <> float keyFromVqArray<float>(const char* label, const vqArray* array);

// True when array is an object of the class-object system whose subclass
// name is exactly "handle" (an absent name counts as "").
bool isHandleObject(const vqArray* array);

// The array a typed map stores for the caller's array, owned by the map
// until releaseValue: for a handle object a shared copy (the same object by
// reference), for every other array its internal form. Accepts every array;
// the result is null only when the host could not make it.
vqArray* retainValue(const vqArray* array);

// Gives back an array that retainValue made: a handle object is destroyed,
// any other array is first returned to the external form, then destroyed.
// Null is a no-op. A host exception passes through.
void releaseValue(vqArray*& stored);

}  // namespace zeb
