// The module's exported entry points and data. Everything else in the
// library is hidden.
#include <cstdint>

#include "host/vkesh.h"
#include "module/package_infos.h"

// What leaves the library: the only difference between the platforms here.
#ifdef _WIN32
#define ZEB_EXPORT __declspec(dllexport)
#else
#define ZEB_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The list of plain (class-less) functions: none, so its first entry is 0.
const uint64_t plainFunctions = 0;

const ModuleFunctionTable functionTable = {
    &plainFunctions,
    0x00000001u,  // the host's constant; high four bytes zero
    ZEB_BUILD_TIME_SECONDS,
};

}  // namespace

// Version text and build date ("Jul 13 2010"), exported through ZEB_EXPORT
// (and on Linux zebvkesh.map) under their plain names: the GCC C++ ABI does
// not decorate the names of variables in the global namespace.
ZEB_EXPORT extern const char* const zebvkesh_version = ZEB_VERSION_TEXT;
ZEB_EXPORT extern const char* const zebvkesh_build_date = ZEB_BUILD_DATE_TEXT;

extern "C" {

// Registers the package Corvane with the host; its contents are defined when
// the host asks for them.
ZEB_EXPORT void VRInitialize_zebvkesh() {
  // A null from the host's allocator is handed on unchanged.
  vkesh::KeshPackage::addPackage(new CORVANEVKESHPackageInfo());
}

// Nothing to release: the host owns every info it was given.
ZEB_EXPORT void VRTerminate_zebvkesh() {}

// The plain-function list; the same address on every call.
ZEB_EXPORT const void* QueryVRFcns_zebvkesh() { return &plainFunctions; }

// The function table, whose first slot points to the plain-function list.
ZEB_EXPORT const ModuleFunctionTable* QueryVRFcnTable_zebvkesh() { return &functionTable; }

}  // extern "C"
