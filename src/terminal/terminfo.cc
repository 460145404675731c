#include "terminal/terminfo.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace terminal {
namespace {

// The boolean capabilities come in a fixed order; bce is the 29th.
constexpr std::size_t kBceIndex = 28;
// A terminfo entry is a few kilobytes; anything much larger is not one.
constexpr std::streamsize kMaxEntry = 1 << 16;

int Short(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(kMaxEntry), '\0');
  file.read(bytes.data(), kMaxEntry);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

}  // namespace

std::optional<bool> BackColourEraseIn(std::string_view entry) {
  // Header: magic, then the sizes of the names, the booleans, the numbers
  // and the strings, and of the string table; little-endian shorts.
  if (entry.size() < 12) return std::nullopt;
  const int magic = Short(entry, 0);
  if (magic != 0432 && magic != 01036) return std::nullopt;
  const int names = Short(entry, 2);
  const int booleans = Short(entry, 4);
  if (names < 0 || booleans < 0 || names > 0x7FFF || booleans > 0x7FFF) return std::nullopt;
  const std::size_t first = 12 + static_cast<std::size_t>(names);
  if (entry.size() < first + static_cast<std::size_t>(booleans)) return std::nullopt;
  if (static_cast<std::size_t>(booleans) <= kBceIndex) return false;
  return entry[first + kBceIndex] == 1;
}

bool TermHasBackColourErase(const char* term) {
  if (term == nullptr || *term == '\0' || *term == '.') return false;
  const std::string name(term);
  if (name.find('/') != std::string::npos) return false;
  std::vector<std::string> directories;
  auto add = [&](const char* directory) {
    if (directory != nullptr && *directory != '\0') directories.emplace_back(directory);
  };
  add(std::getenv("TERMINFO"));
  if (const char* home = std::getenv("HOME"))
    directories.push_back(std::string(home) + "/.terminfo");
  const char* system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    // An empty member stands for the system's own directories.
    std::string dirs(list);
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = dirs.find(':', start);
      const std::string directory = dirs.substr(start, end - start);
      if (directory.empty()) {
        for (const char* d : system) add(d);
      } else {
        directories.push_back(directory);
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  for (const char* d : system) add(d);
  static const char kHex[] = "0123456789abcdef";
  const auto lead = static_cast<unsigned char>(name[0]);
  const std::string hex{kHex[lead >> 4], kHex[lead & 15]};
  for (const std::string& directory : directories) {
    for (const std::string& sub : {std::string(1, name[0]), hex}) {
      if (std::optional<std::string> entry = ReadSmallFile(directory + "/" + sub + "/" + name)) {
        if (std::optional<bool> bce = BackColourEraseIn(*entry)) return *bce;
      }
    }
  }
  return false;
}

bool ErasesWithCurrentBackground(const char* term, bool in_tmux, bool in_screen) {
  if (TermHasBackColourErase(term)) return true;
  if (term == nullptr) return false;
  // Seen in tmux 3.3: erasing the display, a line or a count of cells
  // (ED, EL, ECH) leaves the cells in the current background.
  const std::string_view name(term);
  if (name.starts_with("tmux")) return true;
  return name.starts_with("screen") && in_tmux && !in_screen;
}

}  // namespace terminal
