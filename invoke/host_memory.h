// Memory from the host allocator for the objects the module hands to the
// host (class infos, method objects).
#pragma once
#include <cstddef>

namespace zeb {

// Zero-filled memory of `size` bytes from huCalloc(size, 1); raises
// vkesh::KeshOutOfMemoryException when the host has none.
void* allocateOnHost(std::size_t size);
// Returns memory from allocateOnHost with huFree.
void freeOnHost(void* p) noexcept;

}  // namespace zeb
