// What differs between the operating systems the stand-in host runs on:
// one small function each, and nothing else.
#pragma once
#include <string>

namespace hostsim { namespace platform {

// Loads the shared library at path, resolving every symbol now. It stays
// mapped for the life of the process, whatever unloadLibrary is called
// later, as a host keeps a module it has loaded. Null on failure, with the
// system's reason in why.
void* loadLibrary(const std::string& path, std::string& why);
// The address of the exported symbol name in library, or null.
void* librarySymbol(void* library, const char* name);
// Gives back the reference loadLibrary took.
void unloadLibrary(void* library);
// True while the library at path is mapped into this process.
bool isLibraryLoaded(const std::string& path);
// The file of the shared library (or program) that holds address; "" when
// the system cannot tell.
std::string libraryFileOf(const void* address);
// This process's id.
long processId();
// True when path names a regular file. The path is text as the host hands it
// over: UTF-8, or on Windows text in the ANSI code page when it is not valid
// UTF-8.
bool isRegularFile(const char* path);

}}  // namespace hostsim::platform
