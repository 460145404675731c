// The terminal's character set, as the locale names it. The screen holds code
// page 866 bytes; a UTF-8 terminal gets each byte's glyph in UTF-8, and a
// terminal in one of the 8-bit Cyrillic sets (KOI8-R, CP1251, CP866,
// ISO-8859-5) gets the glyph in that set, or the nearest one it has where it
// lacks the glyph (double frame lines become single ones, then ASCII). Keys
// typed in an 8-bit set come back as code page 866 bytes.
#ifndef SPIRAL_TERMINAL_TERMINAL_CHARSET_H_
#define SPIRAL_TERMINAL_TERMINAL_CHARSET_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace terminal {

class TerminalCharset {
 public:
  // UTF-8.
  TerminalCharset();

  // The set that a locale's codeset names (nl_langinfo(CODESET)), spelled
  // in any of its usual ways ("KOI8-R", "koi8r", "IBM866", "windows-1251");
  // every other codeset, ASCII included, gets UTF-8 (so a C locale draws as
  // it always did).
  static TerminalCharset ForCodeset(std::string_view codeset);

  // One shared UTF-8 instance, for those that are given no set.
  static const TerminalCharset& Utf8();

  // "UTF-8", "KOI8-R", "CP1251", "CP866" or "ISO-8859-5".
  std::string_view name() const { return name_; }
  bool is_utf8() const { return name_ == "UTF-8"; }

  // The bytes that show code page 866 byte ch (never empty).
  std::string_view Glyph(std::uint8_t ch) const { return glyphs_[ch]; }

  // For an 8-bit set: the code page 866 byte of a byte 0x80-0xFF that the
  // terminal sends, or 0 when code page 866 has no such character. UTF-8
  // input is decoded elsewhere; there the table is unused (all 0).
  const std::array<std::uint8_t, 128>& high_input() const { return high_input_; }

  // UTF-8 text (a message) for this terminal: unchanged for UTF-8, otherwise
  // character by character as Glyph shows it ('?' for what code page 866
  // lacks), control characters (line ends) as they are.
  std::string FromUtf8(std::string_view utf8) const;

 private:
  explicit TerminalCharset(std::string_view iconv_name);

  std::string name_;
  std::array<std::string, 256> glyphs_;
  std::array<std::uint8_t, 128> high_input_{};
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_TERMINAL_CHARSET_H_
