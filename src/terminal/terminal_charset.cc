/*
 * Builds, when a character set is constructed, the tables that turn code page 866 bytes into the
 * terminal's bytes and its 8-bit keyboard bytes back. ForCodeset folds the locale's spelling and
 * picks a constructor: the UTF-8 one copies the console's glyphs as they are, the other runs each
 * glyph through iconv and falls back on kSubstitutes. The converters live only as long as that
 * constructor runs. Afterwards FromUtf8 works from the finished glyph table, which no method here
 * changes.
 */
#include "terminal/terminal_charset.h"

#include <iconv.h>

#include <cctype>
#include <array>
#include <utility>

#include "console/cp866.h"

namespace terminal {
namespace {

// Stand-ins, nearest first, for glyphs that a set may lack. The frames'
// double lines fall back to single ones (KOI8-R has both; CP1251 and
// ISO-8859-5 have neither), then to ASCII; the last entry of each list is
// ASCII, which every set has.
struct Substitute {
  std::string_view glyph;
  std::array<std::string_view, 2> stand_ins;  // an empty one is unused
};
// clang-format off
constexpr Substitute kSubstitutes[] = {
    {"│", {"|"}}, {"─", {"-"}}, {"║", {"│", "|"}}, {"═", {"─", "="}},
    {"┌", {"+"}}, {"┐", {"+"}}, {"└", {"+"}}, {"┘", {"+"}},
    {"├", {"+"}}, {"┤", {"+"}}, {"┬", {"+"}}, {"┴", {"+"}}, {"┼", {"+"}},
    {"╔", {"┌", "+"}}, {"╒", {"┌", "+"}}, {"╓", {"┌", "+"}},
    {"╗", {"┐", "+"}}, {"╕", {"┐", "+"}}, {"╖", {"┐", "+"}},
    {"╚", {"└", "+"}}, {"╘", {"└", "+"}}, {"╙", {"└", "+"}},
    {"╝", {"┘", "+"}}, {"╛", {"┘", "+"}}, {"╜", {"┘", "+"}},
    {"╠", {"├", "+"}}, {"╞", {"├", "+"}}, {"╟", {"├", "+"}},
    {"╣", {"┤", "+"}}, {"╡", {"┤", "+"}}, {"╢", {"┤", "+"}},
    {"╦", {"┬", "+"}}, {"╤", {"┬", "+"}}, {"╥", {"┬", "+"}},
    {"╩", {"┴", "+"}}, {"╧", {"┴", "+"}}, {"╨", {"┴", "+"}},
    {"╬", {"┼", "+"}}, {"╪", {"┼", "+"}}, {"╫", {"┼", "+"}},
    {"░", {":"}}, {"▒", {"▓", "%"}}, {"▓", {"▒", "#"}}, {"█", {"▓", "#"}},
    {"▄", {"█", "#"}}, {"▀", {"█", "#"}}, {"▌", {"█", "#"}}, {"▐", {"█", "#"}},
    {"■", {"█", "#"}}, {"∙", {"·", "."}}, {"·", {"∙", "."}}, {"√", {"v"}},
    {"°", {"o"}}, {"№", {"N"}}, {"¤", {"*"}}, {"\u00a0", {" "}},
    {"Є", {"Е"}}, {"є", {"е"}}, {"Ї", {"I"}}, {"ї", {"i"}}, {"Ў", {"У"}}, {"ў", {"у"}},
    {"☺", {"o"}}, {"☻", {"o"}}, {"♥", {"*"}}, {"♦", {"*"}}, {"♣", {"*"}}, {"♠", {"*"}},
    {"•", {"·", "*"}}, {"◘", {"█", "#"}}, {"○", {"o"}}, {"◙", {"o"}},
    {"♂", {"o"}}, {"♀", {"o"}}, {"♪", {"*"}}, {"♫", {"*"}}, {"☼", {"*"}},
    {"►", {">"}}, {"◄", {"<"}}, {"↕", {"|"}}, {"‼", {"!"}}, {"¶", {"P"}}, {"§", {"S"}},
    {"▬", {"-"}}, {"↨", {"|"}}, {"↑", {"^"}}, {"↓", {"v"}}, {"→", {">"}}, {"←", {"<"}},
    {"∟", {"L"}}, {"↔", {"-"}}, {"▲", {"^"}}, {"▼", {"v"}}, {"⌂", {"^"}},
};
// clang-format on

// iconv from one set to another, one string at a time.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open reports failure as -1 cast to iconv_t, not as null. Convert does not test this
  // itself, so its callers must.
  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // The whole of text converted, or false when some of it has no form there.
  bool Convert(std::string_view text, std::string& out) {
    out.clear();
    ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // fresh shift state
    // iconv takes a pointer to non-const input and advances it, so it works on a copy.
    std::string in(text);
    char* in_bytes = in.data();
    std::size_t in_left = in.size();
    char buffer[16];
    while (in_left > 0) {
      char* out_bytes = buffer;
      std::size_t out_left = sizeof buffer;
      std::size_t result = ::iconv(handle_, &in_bytes, &in_left, &out_bytes, &out_left);
      out.append(buffer, sizeof buffer - out_left);
      // A result of -1 is no failure while bytes still came out: 20 letters for an 8-bit set fill
      // the 16-byte buffer, stop with E2BIG, and the next round writes the other 4. A character
      // without a form there ends in a round that writes nothing. out may then hold the part
      // before it, so it counts only when true is returned.
      if (result == static_cast<std::size_t>(-1) && out_bytes == buffer) return false;
    }
    return true;
  }

 private:
  iconv_t handle_;
};

// Null for a glyph without an entry; the constructor then keeps its '?'.
const Substitute* FindSubstitute(std::string_view glyph) {
  for (const Substitute& substitute : kSubstitutes) {
    if (substitute.glyph == glyph) return &substitute;
  }
  return nullptr;
}

// Upper case without '-' and '_': "koi8-r" and "KOI8R" compare equal.
std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    // toupper is undefined for negative values, which a plain char above 0x7F can be.
    folded.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return folded;
}

}  // namespace

TerminalCharset::TerminalCharset() : name_("UTF-8") {
  for (int byte = 0; byte < 256; ++byte) {
    glyphs_[static_cast<std::size_t>(byte)] = console::Cp866ToUtf8(static_cast<std::uint8_t>(byte));
  }
}

TerminalCharset::TerminalCharset(std::string_view iconv_name) : name_(iconv_name) {
  // name_ is already initialised here and ends in a null byte, which iconv_open needs and a
  // string_view does not promise.
  Converter out(name_.c_str(), "UTF-8");
  Converter in("UTF-8", name_.c_str());
  std::string converted;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = console::Cp866ToUtf8(static_cast<std::uint8_t>(byte));
    std::string& chosen = glyphs_[static_cast<std::size_t>(byte)];
    // Empty input converts successfully to nothing, so the size is checked too: Glyph must never
    // return an empty string.
    if (out.ok() && out.Convert(glyph, converted) && !converted.empty()) {
      chosen = converted;
      continue;
    }
    chosen.assign(1, '?');
    if (const Substitute* s = FindSubstitute(glyph)) {
      for (std::string_view stand_in : s->stand_ins) {
        if (!stand_in.empty() && out.ok() && out.Convert(stand_in, converted) && !converted.empty()) {
          chosen = converted;
          break;
        }
      }
    }
  }
  // Only the upper half needs a table. In KOI8-R, byte 0xC1 is "а", which is 0xA0 in code page
  // 866, so high_input_[0x41] becomes 0xA0.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char single = static_cast<char>(byte);
    if (!in.ok() || !in.Convert(std::string_view(&single, 1), converted)) continue;
    const std::string cp866 = console::ToCp866(converted);
    // '?' is what ToCp866 gives for a character it lacks; such a byte keeps the 0 that means no
    // key.
    if (cp866.size() == 1 && cp866[0] != '?') {
      high_input_[static_cast<std::size_t>(byte - 0x80)] = static_cast<std::uint8_t>(cp866[0]);
    }
  }
}

const TerminalCharset& TerminalCharset::Utf8() {
  // Built on first use and never destroyed, so the reference stays valid even while other static
  // objects are torn down at exit.
  static const TerminalCharset* const utf8 = new TerminalCharset();
  return *utf8;
}

TerminalCharset TerminalCharset::ForCodeset(std::string_view codeset) {
  const std::string folded = Folded(codeset);
  // The left column must be in folded form (upper case, no '-' or '_') or it can never match; the
  // right column is the name given to iconv and returned by name().
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"KOI8R", "KOI8-R"},       {"CP1251", "CP1251"}, {"WINDOWS1251", "CP1251"},
      {"CP866", "CP866"},        {"IBM866", "CP866"},  {"866", "CP866"},
      {"ISO88595", "ISO-8859-5"}};
  for (const auto& [spelling, name] : kNames) {
    if (folded == spelling) return TerminalCharset(name);
  }
  return TerminalCharset();
}

std::string TerminalCharset::FromUtf8(std::string_view utf8) const {
  // Returned before the detour through code page 866, which would lose the characters that page
  // lacks.
  if (is_utf8()) return std::string(utf8);
  std::string out;
  for (char ch : console::ToCp866(utf8)) {
    // Line ends and tabs are the text's layout, not glyphs to show.
    if (static_cast<unsigned char>(ch) < 0x20) {
      out.push_back(ch);
    } else {
      // Without the cast, a byte from 0x80 up could be a negative char and index outside the
      // table.
      out += glyphs_[static_cast<unsigned char>(ch)];
    }
  }
  return out;
}

}  // namespace terminal
