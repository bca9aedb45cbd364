// Building host arrays for outputs, and holding temporaries safely.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "host/vq.h"

namespace zeb {

// Destroys a host array when it is not null.
struct VqArrayDestroyer {
  void operator()(vqArray* array) const;
};

// Sole owner of a host array that the module made or received and has not
// handed on yet: destroyed on every path out of the scope unless released
// (for example into a struct field or a method output).
typedef std::unique_ptr<vqArray, VqArrayDestroyer> TempArray;

// A new real numeric array of the host class `className` ("int32",
// "double", ...) with the given dimensions, its first `count` elements copied
// from `values` (count times the class's element size in bytes; `values` may
// be null when count is 0). Scalars use 1 x 1, vectors 1 x N. The array is a
// temporary of the running host call, owned by the caller. Raises
// vkesh::KeshOutOfMemoryException when the host cannot make it.
vqArray* createNumericVqArray(std::size_t ndim, const std::size_t* dims, const char* className,
                              const void* values, std::size_t count);

// A new char row holding the text's bytes as characters (an empty text gives
// an empty char array). A temporary of the running host call, owned by the
// caller. Raises vkesh::KeshOutOfMemoryException when the host cannot make it.
vqArray* createTextVqArray(const std::string& text);

}  // namespace zeb
