// A fresh folder under the system's temporary folder, removed with all it
// holds when the test is done with it.
#pragma once
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace zebtest {

class TempFolder {
 public:
  // Makes a new, empty folder named after `prefix` (UTF-8); path() is empty
  // when no folder could be made.
  explicit TempFolder(const std::string& prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::mt19937_64 random(static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate =
          base / std::filesystem::u8path(prefix + std::to_string(random() % 1000000000));
      if (std::filesystem::create_directory(candidate, ec)) {
        path_ = candidate.u8string();
        return;
      }
    }
  }
  // Removes the folder and everything in it; a failure is ignored.
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::u8path(path_), ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path in UTF-8, without a trailing separator.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zebtest
