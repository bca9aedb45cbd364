// Internals shared by the stand-in host's libraries. Not part of the host's
// interface: nothing outside host/src includes this header.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include "host/vkesh.h"
#include "host/vq.h"

namespace hostsim { namespace detail {

// Allocator of the host's own bookkeeping: plain malloc, so that a program
// that counts (or fails) its ordinary allocations never sees the host's.
template <typename T>
struct HostAllocator {
  typedef T value_type;
  HostAllocator() = default;
  template <typename U>
  HostAllocator(const HostAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = std::malloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <typename U>
  bool operator==(const HostAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const HostAllocator<U>&) const { return false; }
};

// Prints "vqhost: <message>" on stderr and aborts the process: the stand-in's
// answer to a broken host rule (double destroy, use after destroy, ...).
[[noreturn]] void fail(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// Counts one allocation against the failure switch (hostsim::failAllocation);
// true when this one is to fail. Host-heap blocks, info objects, array
// shells and array data blocks all count.
bool allocationFails();

// Host-heap allocation with the live-block count and the failure switch.
void* allocate(std::size_t size, bool zero);
void release(void* p);

// A new 1x1 class-object array (class id 17) holding obj (one reference
// taken). className is what vqGetClassName answers; subclass may be null.
// Null when the array cannot be made: then no reference is taken, and the
// caller still decides obj's fate.
vqArray* createObjectArray(vkesh::KeshInterface* obj, const char* className,
                           const char* subclass);

// Where the running call's list of temporaries stands (see discardArray).
struct TempMark {
  std::size_t depth = 0;  // calls running
  std::size_t temps = 0;  // temporaries of the innermost one
};
TempMark tempMark();
// Undoes the making of a (null: nothing to destroy) when it cannot be
// finished: destroys a and what it owns, and forgets the temporaries
// registered since mark, all of which must be a's or destroyed already.
void discardArray(vqArray* a, TempMark mark);

// Gives the stand-in's own code and test controls a host object's
// reference count.
struct ObjectAccess {
  static long references(const vkesh::KeshInterface& o) { return o.refs_; }
};

// True while a host call runs (arrays made now are temporaries).
bool inCall();

// Counts one signature operation; throws KeshOutOfMemoryException when the
// failure switch says so.
void signatureOperation();

// Full names recorded by the session's registration targets, in order.
void recordRegistration(const std::string& name);

}}  // namespace hostsim::detail

namespace hostsim { namespace detail {
// Takes the packages handed to KeshPackage::addPackage since the last call.
std::vector<vkesh::KeshPackageInfo*> takePendingPackages();
}}  // namespace hostsim::detail

namespace hostsim { namespace detail {
// True when a is live and in the class-object system's internal form.
bool isInternal(const vqArray* a);
}}  // namespace hostsim::detail
