// Replaces the global allocation functions of a test program with counting
// ones that can fail the nth allocation from now. Include it in exactly one
// source file of a program. Allocations of a module that the program loads
// go through these too: on Linux by themselves, on Windows once the program
// calls failingnew::alsoForLibrary for it.
#pragma once
#include <cstdlib>
#include <new>
#include <string>

#include "import_table.h"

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

namespace failingnew {

// Makes the library at path, loaded already, allocate through the functions
// above. On Linux it does so from the start; a Windows DLL calls the C++
// runtime's own until its import table is rewritten here.
inline void alsoForLibrary(const std::string& path) {
#ifdef _WIN32
  std::string file = path;
  for (char& c : file) {
    if (c == '/') c = '\\';
  }
  HMODULE library = GetModuleHandleA(file.c_str());
  if (library == nullptr) std::abort();
  using New = void* (*)(std::size_t);
  using NewNothrow = void* (*)(std::size_t, const std::nothrow_t&) noexcept;
  using Delete = void (*)(void*) noexcept;
  using DeleteSized = void (*)(void*, std::size_t) noexcept;
  using DeleteNothrow = void (*)(void*, const std::nothrow_t&) noexcept;
  const struct {
    const char* name;
    const void* replacement;
  } functions[] = {
      {"_Znwy", reinterpret_cast<const void*>(static_cast<New>(&::operator new))},
      {"_Znay", reinterpret_cast<const void*>(static_cast<New>(&::operator new[]))},
      {"_ZnwyRKSt9nothrow_t", reinterpret_cast<const void*>(static_cast<NewNothrow>(&::operator new))},
      {"_ZnayRKSt9nothrow_t", reinterpret_cast<const void*>(static_cast<NewNothrow>(&::operator new[]))},
      {"_ZdlPv", reinterpret_cast<const void*>(static_cast<Delete>(&::operator delete))},
      {"_ZdaPv", reinterpret_cast<const void*>(static_cast<Delete>(&::operator delete[]))},
      {"_ZdlPvy", reinterpret_cast<const void*>(static_cast<DeleteSized>(&::operator delete))},
      {"_ZdaPvy", reinterpret_cast<const void*>(static_cast<DeleteSized>(&::operator delete[]))},
      {"_ZdlPvRKSt9nothrow_t", reinterpret_cast<const void*>(static_cast<DeleteNothrow>(&::operator delete))},
      {"_ZdaPvRKSt9nothrow_t", reinterpret_cast<const void*>(static_cast<DeleteNothrow>(&::operator delete[]))},
  };
  for (const auto& f : functions) zebtest::redirectImport(library, f.name, f.replacement);
#else
  (void)path;
#endif
}

}  // namespace failingnew
