// Files named by the host's texts. The host hands over names in UTF-8; on
// Windows a text that is not valid UTF-8 is taken as the ANSI code page's,
// as a host that hands over code-page text expects.
#pragma once
#include <string>

namespace zeb {

// Deletes the file named path; false when it cannot (no such file, no
// access, no memory for the system's form of the name).
bool removeFile(const std::string& path) noexcept;

}  // namespace zeb
