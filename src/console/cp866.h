// Code page 866, the console's character set, and its translation to and from
// UTF-8. The screen stores bytes; only presenters and test dumps translate.
#ifndef SPIRAL_CONSOLE_CP866_H_
#define SPIRAL_CONSOLE_CP866_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// The glyph that the console font shows for a byte, as UTF-8. Bytes below
// 0x20 and 0x7F show their font pictures (4 is the diamond); 0 shows a blank.
std::string_view Cp866ToUtf8(std::uint8_t byte);

// UTF-8 text (as written in the sources) to code page 866 bytes. A character
// that code page 866 lacks becomes '?'.
std::string ToCp866(std::string_view utf8);

// Code page 866 bytes to UTF-8.
std::string FromCp866(std::string_view cp866);

}  // namespace screen

#endif  // SPIRAL_CONSOLE_CP866_H_
