// The way from a host object, as an invoke receives it, to the native object
// behind it.
#pragma once
#include "host/vq.h"

namespace zeb {

// Raises INVALID_OBJ. Never returns.
[[noreturn]] void raiseInvalidObject();

// The native object behind the host object held in the array `object`
// (element 0), which must be of the host class `className` (its full name).
// Raises INVALID_OBJ when the array is null or holds no host object, when
// the host regards the object as deleted, when it is an object of another
// class, or when it has no native object. Never returns null.
void* nativeObjectOf(const vqArray* object, const char* className);

}  // namespace zeb
