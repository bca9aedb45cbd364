/*
 * Gives one body per operating system for a small set of calls: Windows API calls under _WIN32,
 * and the POSIX dlopen, dlsym, dladdr and stat elsewhere. A loaded library is never unmapped. On
 * Windows it is pinned with GetModuleHandleEx, and elsewhere it is opened with RTLD_NODELETE, so
 * unloadLibrary only drops a reference. Failures come back as null, false or an empty string, and
 * only loadLibrary reports the system's reason, in its why parameter.
 */
#include "platform.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace hostsim { namespace platform {

#ifdef _WIN32

namespace {
std::string lastErrorText() {
  // Read before anything else, since the calls that follow may change the thread's last error.
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // With ALLOCATE_BUFFER, FormatMessageA allocates text itself; when it fails, the code number
  // alone is reported, e.g. "error 126".
  std::string why = length != 0 && text != nullptr ? std::string(text, length)
                                                   : "error " + std::to_string(code);
  // Releases the buffer FormatMessageA allocated; text is still null when formatting failed.
  LocalFree(text);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
  return why;
}

// The loader takes backslashes only.
std::string withBackslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// text read as UTF-8, in the system's wide characters; false when text is
// not valid UTF-8.
bool wideFromUtf8(const char* text, std::wstring& wide) {
  // The first call only measures. With length -1 the result counts the terminating null, and
  // MB_ERR_INVALID_CHARS makes invalid UTF-8 return 0.
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (size <= 0) return false;
  wide.assign(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], size) != size) {
    return false;
  }
  wide.pop_back();  // the terminating null, counted in size
  return true;
}
}  // namespace

void* loadLibrary(const std::string& path, std::string& why) {
  const std::string file = withBackslashes(path);
  // The DLLs the library needs are looked for in its own folder first.
  HMODULE library = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) {
    why = lastErrorText();
    return nullptr;
  }
  // Pinned: FreeLibrary never unmaps it.
  HMODULE pinned = nullptr;
  // Pins the module by name after loading, so the mapping outlives the FreeLibrary that
  // unloadLibrary later calls on the returned handle.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, file.c_str(), &pinned);
  return library;
}

void* librarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool isLibraryLoaded(const std::string& path) {
  return GetModuleHandleA(withBackslashes(path).c_str()) != nullptr;
}

std::string libraryFileOf(const void* address) {
  HMODULE library = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(address), &library)) {
    // Empty when the address lies in no loaded module.
    return "";
  }
  char file[MAX_PATH];
  const DWORD length = GetModuleFileNameA(library, file, MAX_PATH);
  // A length equal to MAX_PATH means the name was cut short, so an empty string is returned rather
  // than a truncated path.
  return length == 0 || length == MAX_PATH ? std::string() : std::string(file, length);
}

long processId() { return static_cast<long>(GetCurrentProcessId()); }

bool isRegularFile(const char* path) {
  struct _stat64 st;
  std::wstring wide;
  // A path that is not valid UTF-8 falls back to the narrow call, which reads it in the ANSI code
  // page.
  const int status = wideFromUtf8(path, wide) ? _wstat64(wide.c_str(), &st) : _stat64(path, &st);
  return status == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

#else

void* loadLibrary(const std::string& path, std::string& why) {
  // RTLD_NOW resolves every symbol here, so an unresolved one fails the load rather than a later
  // call. RTLD_NODELETE keeps the mapping after dlclose.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* text = dlerror();
    // dlerror may return null; "?" then stands as the reason.
    why = text != nullptr ? text : "?";
  }
  return library;
}

void* librarySymbol(void* library, const char* name) { return dlsym(library, name); }

void unloadLibrary(void* library) { dlclose(library); }

bool isLibraryLoaded(const std::string& path) {
  // RTLD_NOLOAD only finds a library that is already mapped and never loads one; the reference it
  // takes is given back at once.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return false;
  dlclose(library);
  return true;
}

std::string libraryFileOf(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
  return info.dli_fname;
}

long processId() { return static_cast<long>(getpid()); }

bool isRegularFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

#endif

}}  // namespace hostsim::platform
