// The host allocator: huMalloc/huCalloc/huFree with a live-block registry
// and a one-shot allocation failure switch, which host array creation counts
// too (host/src/vq.cpp).
#include "host/hu.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "host/testing.h"
#include "internal.h"

namespace hostsim { namespace detail {

namespace {
// One registry for the whole process: live holds each block that allocate handed out and release
// has not yet freed, and failCountdown drives allocationFails.
struct Heap {
  // HostAllocator keeps the set's own nodes out of the blocks it counts.
  std::unordered_set<void*, std::hash<void*>, std::equal_to<void*>, HostAllocator<void*>> live;
  long failCountdown = 0;
};
Heap& heap() {
  static Heap* h = new (std::malloc(sizeof(Heap))) Heap;  // never destroyed: frees may come during exit
  return *h;
}
}  // namespace

void fail(const char* format, ...) {
  std::fflush(stdout);
  std::fputs("vqhost: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

bool allocationFails() {
  Heap& h = heap();
  // A positive countdown drops by one per call, and the call that brings it to 0 fails; after that
  // it stays 0 and nothing fails. E.g. failAllocation(3): calls 1 and 2 succeed, call 3 fails,
  // call 4 succeeds.
  return h.failCountdown > 0 && --h.failCountdown == 0;
}

void* allocate(std::size_t size, bool zero) {
  if (allocationFails()) return nullptr;
  Heap& h = heap();
  // A zero-byte request is rounded up to one byte, so a success is never null and each block is a
  // distinct key in live.
  void* p = zero ? std::calloc(size == 0 ? 1 : size, 1) : std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  h.live.insert(p);
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  Heap& h = heap();
  auto it = h.live.find(p);
  // A pointer not in live is never passed to free: a second huFree of the same block aborts here.
  if (it == h.live.end()) fail("huFree of %p, which is not a live host-heap block (double free?)", p);
  h.live.erase(it);
  std::free(p);
}

}}  // namespace hostsim::detail

void* huMalloc(std::size_t n) { return hostsim::detail::allocate(n, false); }

void* huCalloc(std::size_t count, std::size_t size) {
  // Refuses a product that would wrap size_t before anything is counted. E.g. size 16 with count
  // above SIZE_MAX/16 gives null without using up the failure switch.
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
  return hostsim::detail::allocate(count * size, true);
}

void huFree(void* p) { hostsim::detail::release(p); }

namespace hostsim {

long liveBlocks() { return static_cast<long>(detail::heap().live.size()); }

// Zero or a negative value turns the switch off.
void failAllocation(long nth) { detail::heap().failCountdown = nth > 0 ? nth : 0; }

}  // namespace hostsim
