#include "engine/file_system.h"

#include <cstdio>
#include <new>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zeb {

#ifdef _WIN32

namespace {

// text read as UTF-8, in the system's wide characters; false when text is
// not valid UTF-8.
bool wideFromUtf8(const char* text, std::wstring& wide) {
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

bool removeFile(const std::string& path) noexcept {
  try {
    std::wstring wide;
    if (wideFromUtf8(path.c_str(), wide)) return _wremove(wide.c_str()) == 0;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return std::remove(path.c_str()) == 0;
}

#else

bool removeFile(const std::string& path) noexcept { return std::remove(path.c_str()) == 0; }

#endif

}  // namespace zeb
