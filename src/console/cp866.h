// Code page 866, the console's character set, and its translation to and from
// UTF-8. The screen stores bytes; only presenters and test dumps translate.
#ifndef SPIRAL_CONSOLE_CP866_H_
#define SPIRAL_CONSOLE_CP866_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The glyph that the console font shows for a byte, as UTF-8. Bytes below
// 0x20 and 0x7F show their font pictures (4 is the diamond); 0 shows a blank.
std::string_view Cp866ToUtf8(std::uint8_t byte);

// UTF-8 text (as written in the sources) to code page 866 bytes. A character
// that code page 866 lacks becomes '?'.
std::string ToCp866(std::string_view utf8);

// Code page 866 bytes to UTF-8.
std::string FromCp866(std::string_view cp866);

// The code page 866 byte of a character, or nullopt when the code page lacks
// it. Control characters and the space are themselves, not font pictures.
std::optional<std::uint8_t> Cp866Of(char32_t code);

// The UTF-8 character at the front of bytes: kChar with its code and length;
// kIncomplete when bytes end inside it; kInvalid with the length of the bytes
// that cannot start a character (a bad lead byte: 1; a missing continuation
// byte: the bytes before it; an overlong form: all of it).
struct Utf8Front {
  enum Kind { kChar, kIncomplete, kInvalid } kind;
  char32_t code = 0;
  std::size_t length = 0;
};
Utf8Front DecodeUtf8Front(std::string_view bytes);

}  // namespace console

#endif  // SPIRAL_CONSOLE_CP866_H_
