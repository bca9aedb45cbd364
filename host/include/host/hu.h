// Host utility library: the host allocator.
#pragma once
#include <cstddef>

#define HOST_API __attribute__((visibility("default")))

// Allocate n bytes from the host heap; null when the host has no memory.
HOST_API void* huMalloc(std::size_t n);
// Allocate count * size zero-filled bytes; null when the host has no memory.
HOST_API void* huCalloc(std::size_t count, std::size_t size);
// Return a block from huMalloc or huCalloc; null is a no-op.
HOST_API void huFree(void* p);
