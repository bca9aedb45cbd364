// Replaces the global allocation functions of a test program with counting
// ones that can fail the nth allocation from now. Include it in exactly one
// source file of a program. Allocations of the module that the program
// loads go through these too, where the platform lets a program replace
// them for its libraries (ELF does; a DLL keeps its own).
#pragma once
#include <cstdlib>
#include <new>

namespace failingnew {

// The allocation that will fail, counted down (0: none fails).
inline long failCountdown = 0;
// Allocations made, and blocks not yet freed.
inline long allocations = 0;
inline long liveBlocks = 0;

inline void* allocate(std::size_t size) {
  if (failCountdown > 0 && --failCountdown == 0) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++allocations;
  ++liveBlocks;
  return p;
}

inline void release(void* p) noexcept {
  if (p == nullptr) return;
  --liveBlocks;
  std::free(p);
}

inline void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace failingnew

void* operator new(std::size_t size) { return failingnew::allocate(size); }
void* operator new[](std::size_t size) { return failingnew::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return failingnew::allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return failingnew::allocateOrNull(size);
}
void operator delete(void* p) noexcept { failingnew::release(p); }
void operator delete[](void* p) noexcept { failingnew::release(p); }
void operator delete(void* p, std::size_t) noexcept { failingnew::release(p); }
void operator delete[](void* p, std::size_t) noexcept { failingnew::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { failingnew::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { failingnew::release(p); }
