#include "typed_map/abstract_map.h"

#include "host/hu.h"

void* MemoryOperationOverloads::operator new(std::size_t size) noexcept {
  // No memory from the host is a null result, never an exception.
  try {
    return huMalloc(size);
  } catch (...) {
    return nullptr;
  }
}

void MemoryOperationOverloads::operator delete(void* block) noexcept { huFree(block); }

AbstractVqWrapperDataMap::~AbstractVqWrapperDataMap() noexcept(false) {}
