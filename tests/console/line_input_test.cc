/*
 * Checks the two number parsers on plain strings, then drives a LineReader with scripted keys and
 * compares both the value it returns and the echo it leaves on the simulated screen. Keys are
 * queued before the read that consumes them. A read echoes a whole line, takes one number from it
 * and keeps the line pending until DiscardRestOfLine drops it, so tests that read several numbers
 * discard between the reads. A refused number comes back as nullopt, while running out of keys
 * before a line begins throws InputClosed.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/cp866.h"
#include "support/test_console.h"

namespace console {
namespace {

TEST(ParseWholeNumberTest, AcceptsSignAndDigitsOnly) {
  struct Case {
    const char* text;
    // nullopt means refused, which covers values outside int as well as bad text. The lowest int
    // is expected as -2147483647 - 1 because 2147483648 does not fit an int literal.
    std::optional<int> value;
  } cases[] = {
      {"2", 2},
      {"+2", 2},
      {"-1", -1},
      {"007", 7},
      {"257", 257},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"abc", std::nullopt},
      {"2.5", std::nullopt},
      {"1e3", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"2a", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.value) << c.text;
}

TEST(ParseRealNumberTest, AcceptsTheDecimalFormsAsTheirExactParts) {
  struct Case {
    const char* text;
    // The parts are sign, digits without the point, and a power of ten lowered by one for each
    // decimal: "-2.50e+3" gives digits 250 and exponent 3 - 2 = 1. Leading and trailing zeros stay
    // in the digits. A written exponent is capped at a million either way before the decimals are
    // subtracted, hence -1'000'001 for 1.5e-99999999999999999999.
    std::optional<DecimalNumber> number;
  } cases[] = {
      {"5", DecimalNumber{false, "5", 0}},
      {"-10", DecimalNumber{true, "10", 0}},
      {"+0.5", DecimalNumber{false, "05", -1}},
      {"1e-3", DecimalNumber{false, "1", -3}},
      {"2E3", DecimalNumber{false, "2", 3}},
      {"-2.50e+3", DecimalNumber{true, "250", 1}},
      {".5", DecimalNumber{false, "5", -1}},
      {"5.", DecimalNumber{false, "5", 0}},
      {"007e007", DecimalNumber{false, "007", 7}},
      // A huge exponent saturates (far beyond any stored magnitude).
      {"1e99999999999999999999", DecimalNumber{false, "1", 1'000'000}},
      {"1.5e-99999999999999999999", DecimalNumber{false, "15", -1'000'001}},
      {"1.2.3", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"--1", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e3.5", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRealNumber(c.text), c.number) << c.text;
}

class LineReaderTest : public ::testing::Test {
 protected:
  // Converting first makes a Cyrillic letter one key instead of two UTF-8 bytes; "\r" passes
  // through unchanged and acts as Enter.
  void Type(std::string_view utf8) { t.backend.PressText(ToCp866(utf8)); }
  support::TestConsole t;
  // Built from t.console, so it must stay declared after t: members are constructed in declaration
  // order.
  LineReader reader{t.console};
};

TEST_F(LineReaderTest, EchoesAtTheCursorAndEndsTheRowOnEnter) {
  t.console.MoveCursor(27, 3);
  Type("-10\r");
  EXPECT_EQ(reader.ReadRealNumber(), (DecimalNumber{true, "10", 0}));
  EXPECT_EQ(t.Text(3, 27, 30), "-10 ");
  EXPECT_EQ(t.console.CursorColumn(), 1);
  EXPECT_EQ(t.console.CursorRow(), 4);
}

TEST_F(LineReaderTest, BackspaceErasesTheLastCharacter) {
  t.console.MoveCursor(10, 5);
  Type("123");
  t.backend.PressKey(kBackspace);
  t.backend.PressKey(kBackspace);
  Type("7\r");
  EXPECT_EQ(reader.ReadWholeNumber(), 17);
  // The 7 replaced the 2 in column 11, and column 12 is blank because Backspace wiped the 3 from
  // the screen too.
  EXPECT_EQ(t.Text(5, 10, 13), "17  ");
}

TEST_F(LineReaderTest, BackspaceOnAnEmptyLineDoesNothing) {
  t.console.MoveCursor(10, 5);
  t.backend.PressKey(kBackspace);
  Type("3\r");
  EXPECT_EQ(reader.ReadWholeNumber(), 3);
  // Column 9 is untouched and the 3 stands in column 10, so Backspace did not step left of where
  // the line began.
  EXPECT_EQ(t.Text(5, 9, 10), " 3");
}

TEST_F(LineReaderTest, BackspaceReturnsOverAWrap) {
  t.console.MoveCursor(79, 5);
  Type("123");  // 1 and 2 on row 5, 3 at column 1 of row 6
  t.backend.PressKey(kBackspace);
  // The cursor is now at column 1 of row 6, so this Backspace has to go back to column 80 of row 5
  // to erase the 2.
  t.backend.PressKey(kBackspace);
  Type("9\r");
  EXPECT_EQ(reader.ReadWholeNumber(), 19);
  EXPECT_EQ(t.Text(5, 79, 80), "19");
  EXPECT_EQ(t.Text(6, 1, 1), " ");
}

TEST_F(LineReaderTest, EmptyLinesAndBlanksAreSkippedRowByRow) {
  t.console.MoveCursor(15, 17);
  Type("\r   \r  2 abc\r");
  EXPECT_EQ(reader.ReadWholeNumber(), 2);
  // The answer was echoed two rows further down, from column 1.
  EXPECT_EQ(t.Text(19, 1, 8), "  2 abc ");
  reader.DiscardRestOfLine();
  // Three Enters led from row 17 to row 20; the discard itself adds no row and needs no further
  // key.
  EXPECT_EQ(t.console.CursorRow(), 20);
  EXPECT_EQ(t.backend.pending_keys(), 0u);
}

TEST_F(LineReaderTest, TheRestOfTheLineIsDiscardedNotReadNext) {
  Type("2 3\r4\r");
  EXPECT_EQ(reader.ReadWholeNumber(), 2);
  reader.DiscardRestOfLine();
  EXPECT_EQ(reader.ReadWholeNumber(), 4);
}

TEST_F(LineReaderTest, RefusalLeavesTheLineToDiscard) {
  Type("1.2.3 5\r6\r");
  // The number runs up to the blank and is refused as a whole; the 5 behind it is not tried in its
  // place.
  EXPECT_EQ(reader.ReadRealNumber(), std::nullopt);
  reader.DiscardRestOfLine();
  EXPECT_EQ(reader.ReadRealNumber(), (DecimalNumber{false, "6", 0}));
}

TEST_F(LineReaderTest, WithoutAPendingLineDiscardReadsAWholeNewLine) {
  t.console.MoveCursor(1, 10);
  Type("anything at all\r7\r");
  // Nothing is pending here, so the call echoes and drops a complete new line. A needless discard
  // therefore costs the user a line of input.
  reader.DiscardRestOfLine();
  EXPECT_EQ(t.Text(10, 1, 15), "anything at all");
  EXPECT_EQ(t.console.CursorRow(), 11);
  EXPECT_EQ(reader.ReadWholeNumber(), 7);
}

TEST_F(LineReaderTest, CtrlEnterAlsoEndsTheLine) {
  Type("8");
  t.backend.PressKey(kCtrlEnter);
  EXPECT_EQ(reader.ReadWholeNumber(), 8);
}

TEST_F(LineReaderTest, ExtendedKeysAndControlCodesAreNotTyped) {
  t.console.MoveCursor(1, 2);
  Type("1");
  t.backend.PressExtendedKey(kScanLeft);
  t.backend.PressKey(kEscape);
  // Code 3 has a picture in the console font, so taking it would fill a cell and spoil the number.
  t.backend.PressKey(3);
  Type("2\r");
  EXPECT_EQ(reader.ReadWholeNumber(), 12);
  EXPECT_EQ(t.Text(2, 1, 3), "12 ");
}

TEST_F(LineReaderTest, CyrillicIsEchoedAsCodePage866) {
  t.console.MoveCursor(1, 2);
  Type("да\r");
  EXPECT_EQ(reader.ReadWholeNumber(), std::nullopt);
  EXPECT_EQ(t.Text(2, 1, 2), "да");
}

// A line longer than the reader holds is refused, never read cut short: 130
// zeros and a 5 are not 0. The echo stops at the limit; Backspace takes back
// the unseen characters first.
TEST_F(LineReaderTest, LinesLongerThanTheLimitAreRefused) {
  const std::string zeros(LineReader::kMaxLine, '0');
  t.console.MoveCursor(1, 2);
  Type(std::string(130, '0') + "5\r");
  EXPECT_EQ(reader.ReadRealNumber(), std::nullopt);
  EXPECT_EQ(t.console.CursorRow(), 4);  // 127 characters echoed: two rows
  // 127 characters fill the 80 columns of row 2 and 47 of row 3; the last four typed are not
  // shown.
  EXPECT_EQ(t.Text(3, 47, 48), "0 ");
  reader.DiscardRestOfLine();
  Type("   " + zeros + "\r");  // blanks count: the answer is cut all the same
  EXPECT_EQ(reader.ReadRealNumber(), std::nullopt);
  reader.DiscardRestOfLine();
  Type(zeros.substr(1) + "5\r");  // exactly the limit
  EXPECT_EQ(reader.ReadRealNumber(), (DecimalNumber{false, zeros.substr(1) + "5", 0}));
  // The number used up its whole line, yet that line still counts as pending: no key is queued
  // here, and reading one would throw.
  reader.DiscardRestOfLine();
  // 127 stored zeros and two characters beyond the limit. Once those two and one zero are taken
  // back, 126 zeros remain, the 7 fits, and the line is no longer refused.
  Type(zeros + "12");
  t.backend.PressKey(kBackspace);
  t.backend.PressKey(kBackspace);
  t.backend.PressKey(kBackspace);  // the last stored zero
  Type("7\r");
  EXPECT_EQ(reader.ReadRealNumber(), (DecimalNumber{false, zeros.substr(1) + "7", 0}));
}

// A bound on a line's keys (for input from a script) ends an endless line
// where the bound falls, refused whole; what follows is the next line.
// Ignored keys count too (an endless run of NULs is extended keys).
TEST_F(LineReaderTest, BoundedLinesEndAtTheBoundAsOverLong) {
  reader.BoundLineKeys(8);
  Type("123456789012\r");
  EXPECT_EQ(reader.ReadWholeNumber(), std::nullopt);
  reader.DiscardRestOfLine();
  // The first eight keys, 1 to 8, made up the refused line; 9012 and Enter form the next one.
  EXPECT_EQ(reader.ReadWholeNumber(), 9012);
  reader.DiscardRestOfLine();
  for (int i = 0; i < 8; ++i) t.backend.PressExtendedKey(kScanLeft);
  Type("5\r");
  // Eight ignored keys leave the line empty, but it is refused as over-long, not skipped like an
  // ordinary empty line.
  EXPECT_EQ(reader.ReadWholeNumber(), std::nullopt);
  reader.DiscardRestOfLine();
  EXPECT_EQ(reader.ReadWholeNumber(), 5);
  reader.DiscardRestOfLine();
  // Seven digits and Enter make exactly eight keys.
  Type("1234567\r");  // the line end within the bound
  EXPECT_EQ(reader.ReadWholeNumber(), 1234567);
}

TEST_F(LineReaderTest, InputEndingInsideALineEndsTheLineThenCloses) {
  Type("5");
  EXPECT_EQ(reader.ReadWholeNumber(), 5);
  // The end of input closed the line holding the 5, so there is still a line to drop and this does
  // not throw yet.
  reader.DiscardRestOfLine();
  EXPECT_THROW(reader.ReadWholeNumber(), InputClosed);
}

TEST_F(LineReaderTest, InputEndingBeforeANumberThrows) {
  Type("\r  \r");
  EXPECT_THROW(reader.ReadRealNumber(), InputClosed);
  // A fresh reader has no pending line, so its discard must read one and meets the closed input.
  LineReader other(t.console);
  EXPECT_THROW(other.DiscardRestOfLine(), InputClosed);
}

}  // namespace
}  // namespace console
