#include "console/cp866.h"

#include <array>
#include <unordered_map>

namespace screen {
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
  static const auto* table = [] {
    auto* map = new std::unordered_map<char32_t, std::uint8_t>;
    for (int byte = 255; byte >= 0; --byte) {
      std::string_view glyph = kGlyphs[static_cast<std::size_t>(byte)];
      char32_t code = 0;
      // Decode the one UTF-8 character of the glyph.
      auto lead = static_cast<unsigned char>(glyph[0]);
      if (lead < 0x80) {
        code = lead;
      } else {
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        code = lead & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
          code =
              (code << 6) | (static_cast<unsigned char>(glyph[static_cast<std::size_t>(i)]) & 0x3F);
        }
      }
      (*map)[code] = static_cast<std::uint8_t>(byte);
    }
    // Control characters and the plain space map to themselves, not to glyphs.
    for (char32_t c = 0; c < 0x20; ++c) (*map)[c] = static_cast<std::uint8_t>(c);
    (*map)[U' '] = ' ';
    return map;
  }();
  return *table;
}

}  // namespace

std::string_view Cp866ToUtf8(std::uint8_t byte) { return kGlyphs[byte]; }

std::string ToCp866(std::string_view utf8) {
  const auto& table = ReverseTable();
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
      code =
          (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    auto found = table.find(code);
    out.push_back(found == table.end() ? '?' : static_cast<char>(found->second));
  }
  return out;
}

std::string FromCp866(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) out += kGlyphs[static_cast<unsigned char>(ch)];
  return out;
}

}  // namespace screen
