// Files named by the host's texts. Names in UTF-8 go through the data-file
// tests; here, a host that hands over text in the ANSI code page instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/file_system.h"
#include "temp_folder.h"

TEST(RemoveFile, TextThatIsNotUtf8NamesTheFileInTheAnsiCodePage) {
#ifndef _WIN32
  GTEST_SKIP() << "only Windows reads names in a code page; elsewhere a name's bytes are the name";
#else
  const wchar_t* const name = L"Zo\u00eb.vqd";
  // The code page's bytes for the name: "\xeb" on its own is not UTF-8.
  char ansi[32];
  BOOL lossy = FALSE;
  if (GetACP() == CP_UTF8 ||
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, ansi, sizeof ansi, nullptr,
                          &lossy) == 0 ||
      lossy) {
    GTEST_SKIP() << "the ANSI code page (" << GetACP() << ") has no letter e with diaeresis";
  }
  const zebtest::TempFolder temp("zeb_files_");
  ASSERT_FALSE(temp.path().empty());
  const std::filesystem::path file = std::filesystem::u8path(temp.path()) / name;
  FILE* f = _wfopen(file.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  EXPECT_TRUE(zeb::removeFile(temp.path() + "\\" + ansi));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(zeb::removeFile(temp.path() + "\\" + ansi));  // gone
#endif
}
