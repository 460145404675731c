// A code point of the Basic Multilingual Plane as UTF-8, written out from the
// encoding's rule, for tests that check the program's own tables against it.
#ifndef SPIRAL_TESTS_SUPPORT_UTF8_H_
#define SPIRAL_TESTS_SUPPORT_UTF8_H_

#include <string>

namespace support {

inline std::string Utf8Of(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return out;
}

}  // namespace support

#endif  // SPIRAL_TESTS_SUPPORT_UTF8_H_
