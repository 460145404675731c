/*
 * Translates both ways through one table of 256 UTF-8 glyphs: a byte indexes it directly, while a
 * character is looked up in a reverse map built from the same table on first use. Text on its way
 * to bytes is first split into characters by the UTF-8 decoder, which also decodes the glyphs for
 * that map. The directions differ below 0x20: decoding gives font pictures, but a control
 * character encodes to its own value.
 */
#include "console/cp866.h"

#include <array>
#include <unordered_map>

namespace console {
namespace {

// Index: the code page 866 byte. Below 0x20 the console font's pictures.
// Eight glyphs a line, as the code page's charts show them.
// clang-format off
constexpr std::array<std::string_view, 256> kGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•",
    "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨",
    "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", "⌂",
    "А", "Б", "В", "Г", "Д", "Е", "Ж", "З",
    "И", "Й", "К", "Л", "М", "Н", "О", "П",
    "Р", "С", "Т", "У", "Ф", "Х", "Ц", "Ч",
    "Ш", "Щ", "Ъ", "Ы", "Ь", "Э", "Ю", "Я",
    "а", "б", "в", "г", "д", "е", "ж", "з",
    "и", "й", "к", "л", "м", "н", "о", "п",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖",
    "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟",
    "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫",
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "р", "с", "т", "у", "ф", "х", "ц", "ч",
    "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я",
    "Ё", "ё", "Є", "є", "Ї", "ї", "Ў", "ў",
    "°", "∙", "·", "√", "№", "¤", "■", " ",
};
// clang-format on

const std::unordered_map<char32_t, std::uint8_t>& ReverseTable() {
  // Built once, on the first call, and never deleted, so the reference returned stays valid until
  // the program ends.
  static const auto* table = [] {
    auto* map = new std::unordered_map<char32_t, std::uint8_t>;
    // Counting down lets the lowest byte win where glyphs repeat. Byte 0 thus takes the blank from
    // 0x20, until the assignment after the loops gives it back.
    for (int byte = 255; byte >= 0; --byte) {
      (*map)[DecodeUtf8Front(kGlyphs[static_cast<std::size_t>(byte)]).code] =
          static_cast<std::uint8_t>(byte);
    }
    // Control characters and the plain space map to themselves, not to glyphs.
    for (char32_t c = 0; c < 0x20; ++c) (*map)[c] = static_cast<std::uint8_t>(c);
    (*map)[U' '] = ' ';
    return map;
  }();
  return *table;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Requires at least one byte. The length returned is never 0, so a caller that drops that many
// bytes always advances. Example: D0 96 gives 0x10, then 0x10 << 6 | 0x16 = 0x416.
Utf8Front DecodeUtf8Front(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Front::kChar, lead, 1};
  std::size_t length;
  char32_t code;
  // C0 and C1 could only start overlong forms, so they fall through to the invalid case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {Utf8Front::kInvalid, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {Utf8Front::kIncomplete, 0, i};
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The offending byte is left out of the length because it may start a character itself: E2 41
    // yields one invalid byte, then "A".
    if (!IsContinuation(b)) return {Utf8Front::kInvalid, 0, i};
    code = (code << 6) | (b & 0x3F);
  }
  // Indexed by length: the smallest code that needs that many bytes. E0 80 80 decodes to 0, below
  // 0x800, and is refused.
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length]) return {Utf8Front::kInvalid, 0, length};  // overlong
  return {Utf8Front::kChar, code, length};
}

std::optional<std::uint8_t> Cp866Of(char32_t code) {
  const auto& table = ReverseTable();
  auto found = table.find(code);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

std::string_view Cp866ToUtf8(std::uint8_t byte) { return kGlyphs[byte]; }

// Each malformed or cut-off sequence costs one '?', so the result is never longer than the input.
std::string ToCp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Front front = DecodeUtf8Front(utf8);
    const std::optional<std::uint8_t> byte =
        front.kind == Utf8Front::kChar ? Cp866Of(front.code) : std::nullopt;
    out.push_back(byte ? static_cast<char>(*byte) : '?');
    utf8.remove_prefix(front.length);
  }
  return out;
}

std::string FromCp866(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  // Without the unsigned cast, bytes from 0x80 up could become negative and index outside the
  // table.
  for (char ch : cp866) out += kGlyphs[static_cast<unsigned char>(ch)];
  return out;
}

}  // namespace console
