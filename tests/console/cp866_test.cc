// Code page 866 against the C library's own converter, plus the console
// font's pictures for the control bytes, which no converter knows.
#include "console/cp866.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

#include "support/utf8.h"

namespace console {
namespace {

TEST(Cp866, UpperHalfAgreesWithIconv) {
  iconv_t converter = iconv_open("UTF-8", "CP866");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv lacks CP866";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    char out[8] = {};
    char* in_at = &in;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1))
        << byte;
    EXPECT_EQ(Cp866ToUtf8(static_cast<std::uint8_t>(byte)),
              std::string(out, static_cast<std::size_t>(out_at - out)))
        << "byte " << std::hex << byte;
  }
  iconv_close(converter);
}

TEST(Cp866, ControlBytesShowTheConsoleFontPictures) {
  // The PC font's pictures for 1-31 and 0x7F, by code point.
  static constexpr char32_t kPictures[32] = {
      U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
      U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
      U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
      U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
  };
  for (int byte = 0; byte < 0x20; ++byte) {
    EXPECT_EQ(Cp866ToUtf8(static_cast<std::uint8_t>(byte)), support::Utf8Of(kPictures[byte]))
        << "byte " << byte;
  }
  EXPECT_EQ(Cp866ToUtf8(4), "♦");
  EXPECT_EQ(Cp866ToUtf8(0x7F), support::Utf8Of(U'\u2302'));
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    EXPECT_EQ(Cp866ToUtf8(static_cast<std::uint8_t>(byte)),
              std::string(1, static_cast<char>(byte)));
  }
}

TEST(Cp866, SourceTextConvertsBothWays) {
  // Every glyph but the blank of byte 0 reads back as its byte.
  for (int byte = 1; byte <= 0xFF; ++byte) {
    if (byte == ' ') continue;
    std::string glyph(Cp866ToUtf8(static_cast<std::uint8_t>(byte)));
    EXPECT_EQ(ToCp866(glyph), std::string(1, static_cast<char>(byte))) << "byte " << byte;
  }
  std::string text = "Процесс прерван!!! ╔══╗ x1 = -10 ё Ё №";
  EXPECT_EQ(FromCp866(ToCp866(text)), text);
  EXPECT_EQ(ToCp866("Ая"), "\x80\xEF");
  // Line ends and other control characters in the sources stay controls.
  EXPECT_EQ(ToCp866("a\nb\r"), "a\nb\r");
  EXPECT_EQ(ToCp866("€ü"), "??");
}

}  // namespace
}  // namespace console
