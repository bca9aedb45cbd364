/*
 * Routes allocation to the host allocator and turns an out-of-memory null into an exception.
 */
#include "invoke/host_memory.h"

#include "host/exceptions.h"
#include "host/hu.h"

namespace zeb {

void* allocateOnHost(std::size_t size) {
  void* memory = huCalloc(size, 1);
  if (memory == nullptr) throw vkesh::KeshOutOfMemoryException();
  return memory;
}

void freeOnHost(void* p) noexcept { huFree(p); }

}  // namespace zeb
