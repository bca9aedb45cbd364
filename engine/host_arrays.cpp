/*
 * Builds host arrays for outputs. Each maker passes the host's new array through madeByHost before
 * returning it, and VqArrayDestroyer gives TempArray its deleter.
 */
#include "engine/host_arrays.h"

#include <cstring>

#include "errors/errors.h"

namespace zeb {

void VqArrayDestroyer::operator()(vqArray* array) const { destroyVqArray(array); }

vqArray* createNumericVqArray(std::size_t ndim, const std::size_t* dims, const char* className,
                              const void* values, std::size_t count) {
  vqArray* array =
      madeByHost(vqCreateNumericArray_730(ndim, dims, vqClassIDFromClassName(className), vqREAL));
  if (count > 0 && values != nullptr) {
    // The byte count is count times the element size of the array's class. A zero count or null
    // values copies nothing and leaves the data as the host made it.
    std::memcpy(vqGetData(array), values, count * vqGetElementSize(array));
  }
  return array;
}

vqArray* createTextVqArray(const std::string& text) {
  return madeByHost(vqCreateString(text.c_str()));
}

}  // namespace zeb
