// Host utility library: the host allocator.
#pragma once
#include <cstddef>

// What the host libraries export, and their users import.
#if defined(_WIN32) && defined(HOST_BUILDING_LIBRARY)
#define HOST_API __declspec(dllexport)
#elif defined(_WIN32)
#define HOST_API __declspec(dllimport)
#else
#define HOST_API __attribute__((visibility("default")))
#endif

// Allocate n bytes from the host heap; null when the host has no memory.
HOST_API void* huMalloc(std::size_t n);
// Allocate count * size zero-filled bytes; null when the host has no memory.
HOST_API void* huCalloc(std::size_t count, std::size_t size);
// Return a block from huMalloc or huCalloc; null is a no-op.
HOST_API void huFree(void* p);
