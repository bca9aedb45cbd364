#include "typed_map/abstract_map.h"

#include "host/hu.h"

void* MemoryOperationOverloads::operator new(std::size_t size) noexcept { return huMalloc(size); }

void MemoryOperationOverloads::operator delete(void* block) noexcept { huFree(block); }

AbstractVqWrapperDataMap::~AbstractVqWrapperDataMap() noexcept(false) {}
