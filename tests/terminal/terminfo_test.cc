// The bce flag read from compiled terminfo entries, and the entry found the
// way the terminfo library finds it.
#include "terminal/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace terminal {
namespace {

// A compiled entry: the header, the names, the booleans (bce the 29th), no
// numbers or strings.
std::string Entry(int magic, int booleans, bool bce) {
  std::string names = "test-term|a terminal for tests";
  names.push_back('\0');
  auto put = [](std::string& out, int n) {
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
  };
  std::string entry;
  for (int n : {magic, static_cast<int>(names.size()), booleans, 0, 0, 0}) put(entry, n);
  entry += names;
  for (int i = 0; i < booleans; ++i) entry.push_back(i == 28 && bce ? 1 : (i == 1 ? 1 : 0));
  return entry;
}

TEST(Terminfo, BceFlagOfACompiledEntry) {
  EXPECT_EQ(BackColourEraseIn(Entry(0432, 38, true)), true);
  EXPECT_EQ(BackColourEraseIn(Entry(01036, 43, true)), true);  // 32-bit numbers
  EXPECT_EQ(BackColourEraseIn(Entry(0432, 38, false)), false);
  EXPECT_EQ(BackColourEraseIn(Entry(0432, 28, true)), false);  // no 29th boolean
  EXPECT_EQ(BackColourEraseIn(Entry(0433, 38, true)), std::nullopt);
  EXPECT_EQ(BackColourEraseIn(Entry(0432, 38, true).substr(0, 50)), std::nullopt);
  EXPECT_EQ(BackColourEraseIn("short"), std::nullopt);
}

TEST(Terminfo, EntryFoundThroughTerminfoVariable) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("spiral-terminfo-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "b");
  std::filesystem::create_directories(dir / "6e");  // the hexadecimal form of 'n'
  std::ofstream(dir / "b" / "bce-term", std::ios::binary) << Entry(0432, 38, true);
  std::ofstream(dir / "b" / "bare-term", std::ios::binary) << Entry(0432, 38, false);
  std::ofstream(dir / "6e" / "nice-term", std::ios::binary) << Entry(01036, 40, true);
  ASSERT_EQ(setenv("TERMINFO", dir.c_str(), 1), 0);
  EXPECT_TRUE(TermHasBackColourErase("bce-term"));
  EXPECT_FALSE(TermHasBackColourErase("bare-term"));
  EXPECT_TRUE(TermHasBackColourErase("nice-term"));
  EXPECT_FALSE(TermHasBackColourErase("no-such-terminal-anywhere"));
  EXPECT_FALSE(TermHasBackColourErase("../b/bce-term"));  // names only, no paths
  EXPECT_FALSE(TermHasBackColourErase(""));
  EXPECT_FALSE(TermHasBackColourErase(nullptr));
  // tmux erases in the current background whatever its entries say; GNU
  // screen as its entries say, and a screen* type may be either.
  struct Case {
    const char* term;
    bool in_tmux, in_screen, erases;
  } cases[] = {
      {"bce-term", false, false, true},      {"bare-term", true, false, false},
      {"tmux-256color", false, false, true}, {"tmux", true, true, true},
      {"screen-256color", true, false, true}, {"screen", true, false, true},
      {"screen-256color", false, true, false}, {"screen-256color", true, true, false},
      {"screen-256color", false, false, false}, {nullptr, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErasesWithCurrentBackground(c.term, c.in_tmux, c.in_screen), c.erases)
        << (c.term ? c.term : "null") << " tmux " << c.in_tmux << " screen " << c.in_screen;
  }
  unsetenv("TERMINFO");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace terminal
