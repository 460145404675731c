// The terminal's character sets: every set's page text and frames, read back
// through glibc's iconv into UTF-8 (and, for frames, through a terminal
// emulator), show the screen's glyphs or their nearest stand-ins; typed
// bytes of a set come in as code page 866.
#include "terminal/terminal_charset.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp866.h"
#include "console/screen_model.h"
#include "support/utf8.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_page_writer.h"
#include "terminal/terminal_presenter.h"

namespace terminal {
namespace {

using console::kColumns;
using console::kRows;

std::string ToUtf8(std::string_view bytes, const char* from) {
  iconv_t handle = iconv_open("UTF-8", from);
  EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1)) << from;
  std::string in(bytes);
  std::string out(in.size() * 4 + 16, '\0');
  char* in_bytes = in.data();
  char* out_bytes = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(handle, &in_bytes, &in_left, &out_bytes, &out_left), static_cast<std::size_t>(-1))
      << "not valid " << from;
  iconv_close(handle);
  out.resize(out.size() - out_left);
  return out;
}

// What a terminal in each set shows for a line of frame pieces, letters and
// blocks (as UTF-8): the glyphs where the set has them, else the nearest.
struct SetCase {
  const char* codeset;  // as nl_langinfo spells it
  const char* iconv_name;
  std::string_view shown;
};
// The bullet ∙ has two stand-ins, · and then .: CP1251 has both and must
// take the first.
constexpr std::string_view kLine = "╔═╤╗║│╟─┼╢╚╩╝ Жёж Її №░▒▓█▄ ■√·∙";
const SetCase kSets[] = {
    {"UTF-8", "UTF-8", kLine},
    {"KOI8-R", "KOI8-R", "╔═╤╗║│╟─┼╢╚╩╝ Жёж Ii N░▒▓█▄ ■√·∙"},
    {"CP1251", "CP1251", "+=++||+-+++++ Жёж Її №:%### #v··"},
    {"IBM866", "CP866", "╔═╤╗║│╟─┼╢╚╩╝ Жёж Її №░▒▓█▄ ■√·∙"},
    {"ISO-8859-5", "ISO-8859-5", "+=++||+-+++++ Жёж Її №:%### #v.."},
};

TEST(TerminalCharset, CodesetSpellingsAndUnknownSetsAreUtf8) {
  EXPECT_EQ(TerminalCharset::ForCodeset("koi8r").name(), "KOI8-R");
  EXPECT_EQ(TerminalCharset::ForCodeset("windows-1251").name(), "CP1251");
  EXPECT_EQ(TerminalCharset::ForCodeset("IBM866").name(), "CP866");
  EXPECT_EQ(TerminalCharset::ForCodeset("ISO_8859-5").name(), "ISO-8859-5");
  // A C locale's ASCII draws as it always did.
  EXPECT_TRUE(TerminalCharset::ForCodeset("ANSI_X3.4-1968").is_utf8());
  EXPECT_TRUE(TerminalCharset::ForCodeset("").is_utf8());
}

TEST(TerminalCharset, PageTextShowsEveryGlyphOrItsNearestStandIn) {
  console::Screen screen;
  screen.MoveCursor(3, 2);
  screen.WriteText(console::ToCp866(kLine));
  for (const SetCase& set : kSets) {
    const TerminalCharset charset = TerminalCharset::ForCodeset(set.codeset);
    EXPECT_EQ(ToUtf8(PageText(screen, charset), set.iconv_name),
              "\n  " + std::string(set.shown) + "\n")
        << set.codeset;
  }
}

TEST(TerminalCharset, EveryByteHasAGlyphInEverySet) {
  for (const SetCase& set : kSets) {
    const TerminalCharset charset = TerminalCharset::ForCodeset(set.codeset);
    for (int byte = 0; byte < 256; ++byte) {
      const std::string_view glyph = charset.Glyph(static_cast<std::uint8_t>(byte));
      ASSERT_FALSE(glyph.empty()) << set.codeset << " byte " << byte;
      // One character on the terminal, never a control character.
      const std::string utf8 = ToUtf8(glyph, set.iconv_name);
      EXPECT_EQ(console::ToCp866(utf8).size(), 1u) << set.codeset << " byte " << byte;
      EXPECT_GE(static_cast<unsigned char>(utf8[0]), 0x20) << set.codeset << " byte " << byte;
    }
  }
}

// The presenter's frame in each set, turned back into UTF-8 and drawn by a
// terminal emulator: the row shows the set's glyphs. Without colours, so that
// the full block goes out as a glyph and not as a blank on its colour.
TEST(TerminalCharset, PresenterFramesDrawTheSetsGlyphs) {
  console::Screen screen;
  screen.SetInk(15);
  screen.SetBackground(1);
  screen.MoveCursor(3, 2);
  screen.WriteText(console::ToCp866(kLine));
  for (const SetCase& set : kSets) {
    const TerminalCharset charset = TerminalCharset::ForCodeset(set.codeset);
    TerminalPresenter presenter(ColourDepth::kNone, &charset);
    std::string bytes;
    presenter.Frame(screen, bytes);
    const std::string utf8 = ToUtf8(bytes, set.iconv_name);
    VTerm* vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, 1);
    VTermScreen* vts = vterm_obtain_screen(vt);
    vterm_screen_reset(vts, 1);
    vterm_input_write(vt, kEnterModes.data(), kEnterModes.size());
    vterm_input_write(vt, utf8.data(), utf8.size());
    std::vector<std::uint32_t> row;
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(vts, VTermPos{1, column}, &cell);
      row.push_back(cell.chars[0] == 0 ? ' ' : cell.chars[0]);
    }
    vterm_free(vt);
    std::string shown;
    for (std::uint32_t code : row) shown += support::Utf8Of(code);
    EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), "  " + std::string(set.shown))
        << set.codeset;
  }
}

TEST(TerminalCharset, TypedBytesOfASetComeInAsCodePage866) {
  struct InputCase {
    const char* codeset;
    std::string typed;
    std::string expected;  // UTF-8 of what arrives
  };
  const InputCase cases[] = {
      {"KOI8-R", "\xf6\xd6\xa3\xb3", "ЖжёЁ"},
      {"CP1251", "\xc6\xe6\xb8\xa8", "ЖжёЁ"},
      {"IBM866", "\x86\xa6\xf1\xf0", "ЖжёЁ"},
      {"ISO-8859-5", "\xb6\xd6\xf1\xa1", "ЖжёЁ"},
  };
  for (const InputCase& c : cases) {
    const TerminalCharset charset = TerminalCharset::ForCodeset(c.codeset);
    KeyDecoder decoder;
    decoder.SetSingleByteInput(charset.high_input());
    std::vector<int> keys;
    decoder.Push(c.typed + "1\r", 0, keys);
    std::string text;
    for (int key : keys) text.push_back(static_cast<char>(key));
    EXPECT_EQ(text, console::ToCp866(c.expected) + "1\r") << c.codeset;
  }
  // A byte the code page lacks (KOI8-R's ≈) is no key at all.
  KeyDecoder decoder;
  decoder.SetSingleByteInput(TerminalCharset::ForCodeset("KOI8-R").high_input());
  std::vector<int> keys;
  decoder.Push("\x97z", 0, keys);
  EXPECT_EQ(keys, std::vector<int>{'z'});
}

TEST(TerminalCharset, MessagesKeepTheirLineEnds) {
  const TerminalCharset koi8 = TerminalCharset::ForCodeset("KOI8-R");
  EXPECT_EQ(ToUtf8(koi8.FromUtf8("Режимы:\n\tспуск\n"), "KOI8-R"), "Режимы:\n\tспуск\n");
  EXPECT_EQ(TerminalCharset().FromUtf8("«x»"), "«x»");  // UTF-8 as it is
}

}  // namespace
}  // namespace terminal
