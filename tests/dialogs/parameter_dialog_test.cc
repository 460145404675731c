#include "dialogs/parameter_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/real.h"
#include "support/test_console.h"

namespace dialogs {
namespace {

using engine::Extended;
using engine::Real;
using support::TestConsole;

// The box is open 1600 ms after the call (two pauses of 500 ms, 40 steps of
// 15 ms); keys before that are flushed by design, so scripts start later.
constexpr std::int64_t kFirstKeyMs = 2000;

Real R(Extended x) { return Real::Constant(x); }

struct DialogRun {
  Real first;
  Real second;
  bool all_defaults = false;
};

// Runs the dialog for row with the keys already scripted on sc.
DialogRun RunDialog(TestConsole& sc, int row, Real first = R(1), Real second = R(2)) {
  DialogRun run{first, second, false};
  ParameterDialog(sc.console, row, run.first, run.second, run.all_defaults);
  return run;
}

// One entry typed into the upper field of the x1 dialog: either the value it
// gives, or a refusal (50 ms tone, the field blank and edited again, where
// the next entry, 3, is then accepted). The lower field takes its default.
struct TextCase {
  const char* text;
  std::optional<Extended> value;  // nullopt: refused
};

class UpperFieldText : public ::testing::TestWithParam<TextCase> {};

// A test name for a typed text: "-" as Minus, "." as Point.
std::string TextName(const ::testing::TestParamInfo<TextCase>& param) {
  std::string name = "Text";
  for (const char* ch = param.param.text; *ch != '\0'; ++ch) {
    if (*ch == '-') {
      name += "Minus";
    } else if (*ch == '.') {
      name += "Point";
    } else {
      name += *ch;
    }
  }
  return name;
}

TEST_P(UpperFieldText, AcceptedValueOrRefusal) {
  const TextCase& c = GetParam();
  TestConsole sc;
  sc.StartKeysAt(kFirstKeyMs);
  sc.Entry(c.text);
  if (!c.value) sc.Entry("3");
  sc.Entry("");
  DialogRun run = RunDialog(sc, 1);

  EXPECT_EQ(run.second.value(), 10);
  EXPECT_FALSE(run.all_defaults);
  if (c.value) {
    EXPECT_EQ(run.first.value(), *c.value) << c.text;
    if (*c.value == 0) {
      EXPECT_FALSE(engine::signbit(run.first.value())) << "zero keeps no sign";
    }
    EXPECT_EQ(sc.CountTones(500, 50), 0);
    // The typed text stays as typed.
    std::string shown = sc.Text(13, 31, 47);
    EXPECT_EQ(shown.substr(0, std::string(c.text).size()), c.text);
  } else {
    EXPECT_EQ(run.first.value(), 3) << c.text;
    EXPECT_EQ(sc.CountTones(500, 50), 1) << c.text;
    // The refused text was blanked: only the 3 typed afterwards remains, and
    // the glyph's column keeps the box's bar.
    EXPECT_EQ(sc.Text(13, 31, 48), "3" + std::string(16, ' ') + "█");
  }
  EXPECT_EQ(sc.CountTones(500, 20), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UpperFieldText,
    ::testing::Values(TextCase{".5", std::nullopt}, TextCase{"-.5", std::nullopt},
                      TextCase{"1.2.3", std::nullopt}, TextCase{"5-", std::nullopt},
                      TextCase{"--5", std::nullopt}, TextCase{".", std::nullopt}, TextCase{"-", 0},
                      TextCase{"-0.", 0}, TextCase{"-000", 0}, TextCase{"5.", 5},
                      TextCase{"12.", 12}, TextCase{"-0.5", -0.5L}, TextCase{"007", 7},
                      TextCase{"-12.5", -12.5L},
                      // Non-dyadic texts, rounded once from the decimal value.
                      TextCase{"0.1", std::ldexp(879609302221.0L, -43)},
                      TextCase{"-3.14159", std::ldexp(-863553683676.0L, -38)},
                      TextCase{"12345678901234567", std::ldexp(753520440749.0L, 14)},
                      // 2^40 + 1 lies halfway between two reals: away from zero.
                      TextCase{"1099511627777", 1099511627778.0L},
                      TextCase{"-1099511627777", -1099511627778.0L}),
    TextName);

TEST(TextToReal, RoundsOnceFromTheDecimalValue) {
  // This text lies 1.5e-23 below a tie of the real; extended cannot tell it
  // from the tie, so converting through extended first would round up.
  const char* text = "0.500001911221716";
  Extended below = std::ldexp(549757915298.0L, -40);
  Extended above = std::ldexp(549757915299.0L, -40);
  ASSERT_EQ(Real::From(std::strtold(text, nullptr))->value(), above) << "not a near-tie case";
  std::optional<Real> value = TextToReal(text);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->value(), below);
}

TEST(CheckNumberText, PassingTexts) {
  for (const char* text : {"", "-", "0", "5.", "-0.5", "12.75", "007", "-12."}) {
    EXPECT_TRUE(CheckNumberText(text)) << text;
  }
}

// A value that is refused for its sense goes the way of a refused text.
struct SenseCase {
  const char* name;
  int row;
  std::vector<const char*> entries;
  Extended first;
  Extended second;
  int refusals;
};

class SenseRefusal : public ::testing::TestWithParam<SenseCase> {};

TEST_P(SenseRefusal, RefusedLikeABadText) {
  const SenseCase& c = GetParam();
  TestConsole sc;
  sc.StartKeysAt(kFirstKeyMs);
  for (const char* entry : c.entries) sc.Entry(entry);
  DialogRun run = RunDialog(sc, c.row);
  EXPECT_EQ(run.first.value(), c.first);
  EXPECT_EQ(run.second.value(), c.second);
  EXPECT_EQ(sc.CountTones(500, 50), c.refusals);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SenseRefusal,
    ::testing::Values(
        // Tolerance 0 and a negative step; row 4 is (step, tolerance).
        SenseCase{"ZeroToleranceNegativeStep",
                  4,
                  {"0", "0.001", "-1", ""},
                  0.5L,
                  std::ldexp(562949953421.0L, -49),
                  2},
        // A lone "-" reads as 0, so it is no tolerance either.
        SenseCase{"LoneMinusTolerance",
                  4,
                  {"-", "0.0000", "", "0", "0.25"},
                  0.25L,
                  R(0.00001L).value(),
                  3},
        // A right limit equal to the left one, typed or taken from the default.
        SenseCase{"RightLimitTyped", 2, {"5", "5.0", "6"}, 5, 6, 1},
        SenseCase{"LeftLimitDefault", 3, {"", "-10", ""}, -10, 10, 1},
        SenseCase{"RightLimitDefault", 1, {"10", "", "11"}, 10, 11, 1},
        // Equal limits are a matter of one dialog; negative limits are fine.
        SenseCase{"NegativeLimits", 1, {"-7", "-3"}, -7, -3, 0}),
    [](const ::testing::TestParamInfo<SenseCase>& param) { return param.param.name; });

TEST(ParameterDialog, EmptyFieldsTakeTheDefaultsAsWritten) {
  struct {
    int row;
    const char* upper;
    const char* lower;
    Extended first;
    Extended second;
  } cases[] = {
      {2, "-10.00000000", "10.00000000", -10, 10},
      {4, "0.00001000", "0.50000000", 0.5L, R(0.00001L).value()},
  };
  for (const auto& c : cases) {
    TestConsole sc;
    sc.StartKeysAt(kFirstKeyMs);
    sc.Entry("");
    sc.Entry("");
    DialogRun run = RunDialog(sc, c.row);
    EXPECT_EQ(run.first.value(), c.first) << c.row;
    EXPECT_EQ(run.second.value(), c.second) << c.row;
    std::string upper = c.upper;
    std::string lower = c.lower;
    // The rest of the field keeps the box's black bar.
    EXPECT_EQ(sc.Text(13, 31, 31 + static_cast<int>(upper.size())), upper + "█") << c.row;
    EXPECT_EQ(sc.Text(17, 31, 31 + static_cast<int>(lower.size())), lower + "█") << c.row;
    for (int column = 31; column < 31 + static_cast<int>(upper.size()); ++column) {
      EXPECT_EQ(sc.screen.at(column, 13).ink, 15);
      EXPECT_EQ(sc.screen.at(column, 13).background, 0);
    }
  }
}

TEST(ParameterDialog, OpensWithTwoPausesAroundABlackClear) {
  TestConsole sc;
  sc.console.SetBackground(1);
  sc.console.MoveCursor(1, 1);
  sc.console.WriteChar('X');  // what the previous screen left
  struct Pause {
    int ms;
    std::int64_t at_ms;
    int ch;
    int background;
  };
  std::vector<Pause> pauses;
  sc.backend.on_wait = [&](int ms) {
    if (pauses.size() < 2) {
      const console::Cell& cell = sc.screen.at(1, 1);
      pauses.push_back({ms, sc.backend.now_ms(), cell.ch, cell.background});
    }
  };
  sc.StartKeysAt(kFirstKeyMs);
  sc.Entry("");
  sc.Entry("");
  RunDialog(sc, 4);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0].ms, 500);
  EXPECT_EQ(pauses[0].ch, 'X');  // the old screen stays for the first pause
  EXPECT_EQ(pauses[1].ms, 500);
  EXPECT_EQ(pauses[1].at_ms, 500);
  EXPECT_EQ(pauses[1].ch, ' ');
  EXPECT_EQ(pauses[1].background, 0);
  // Then the box opens with its hum: the tolerance and step box for row 4.
  ASSERT_FALSE(sc.backend.tones().empty());
  EXPECT_EQ(sc.backend.tones().front().hertz, 20);
  EXPECT_EQ(sc.backend.tones().front().start_ms, 1000);
  EXPECT_EQ(sc.Text(11, 28, 39), "Погрешность:");
  EXPECT_EQ(sc.Text(15, 28, 41), "Начальный шаг:");
}

// Records every cursor glyph as it is shown: the cell left of the cursor
// during the 115 ms pause.
struct GlyphLog {
  struct Shown {
    int column;
    int row;
    int glyph;
  };
  std::vector<Shown> shown;
  void Attach(TestConsole& sc) {
    sc.backend.on_wait = [this, &sc](int ms) {
      if (ms != 115) return;
      int column = sc.screen.cursor_column() - 1;
      int row = sc.screen.cursor_row();
      shown.push_back({column, row, sc.screen.at(column, row).ch});
    };
  }
};

TEST(ParameterDialog, EighteenthDigitIsRefusedAndTheCursorSitsInColumn48) {
  TestConsole sc;
  GlyphLog log;
  log.Attach(sc);
  sc.StartKeysAt(kFirstKeyMs);
  sc.Entry("123456789012345678");
  sc.Entry("");
  DialogRun run = RunDialog(sc, 1);
  EXPECT_EQ(sc.CountTones(500, 20), 1);
  EXPECT_EQ(sc.Text(13, 31, 48), "12345678901234567 ");
  EXPECT_EQ(run.first.value(), std::ldexp(753520440749.0L, 14));
  int rightmost = 0;
  for (const auto& s : log.shown) rightmost = std::max(rightmost, s.column);
  EXPECT_EQ(rightmost, 48);
  EXPECT_EQ(log.shown.back().column, 31);  // the lower field, still empty
}

TEST(ParameterDialog, GlyphsRunOnBetweenFieldsAndRestartAfterARefusal) {
  TestConsole sc;
  GlyphLog log;
  log.Attach(sc);
  sc.StartKeysAt(kFirstKeyMs);
  sc.Entry("1");
  sc.Entry(".5");
  sc.Entry("");
  RunDialog(sc, 1);
  const std::vector<int> order = {249, 4, 254, 219, 177, 176, 32};
  ASSERT_FALSE(log.shown.empty());
  // One unbroken cycle, except that the refused .5 starts it again.
  std::size_t index = 0;
  bool restarted = false;
  int refused_at = -1;
  for (std::size_t i = 0; i < log.shown.size(); ++i) {
    const auto& s = log.shown[i];
    if (!restarted && s.row == 17 && i > 0 && log.shown[i - 1].row == 17 && s.column == 31 &&
        log.shown[i - 1].column == 33) {
      // Back at column 31 after ".5" was refused.
      restarted = true;
      refused_at = static_cast<int>(i);
      index = 0;
    }
    EXPECT_EQ(s.glyph, order[index % 7]) << "glyph " << i;
    ++index;
  }
  EXPECT_TRUE(restarted);
  EXPECT_GT(refused_at, 0);
  EXPECT_EQ(log.shown.front().row, 13);
  EXPECT_EQ(log.shown.front().column, 31);
}

TEST(ParameterDialog, CtrlEnterEndsTheDialogWithNothingStored) {
  TestConsole sc;
  GlyphLog log;
  log.Attach(sc);
  sc.StartKeysAt(kFirstKeyMs);
  sc.Key('1');
  sc.Key('2');
  sc.Key('3');
  std::int64_t ctrl_enter_ms = sc.next_key_ms;
  sc.Key(console::kCtrlEnter);
  DialogRun run = RunDialog(sc, 1, R(-4), R(4));
  EXPECT_TRUE(run.all_defaults);
  EXPECT_EQ(run.first.value(), -4);
  EXPECT_EQ(run.second.value(), 4);
  // The key is read at the end of the glyph step it falls in; then one second.
  EXPECT_GE(sc.backend.now_ms() - ctrl_enter_ms, 1000);
  EXPECT_LT(sc.backend.now_ms() - ctrl_enter_ms, 1000 + 115);
  EXPECT_EQ(sc.Text(13, 31, 34), "123 ");
  for (const auto& s : log.shown) EXPECT_EQ(s.row, 13) << "the lower field is never visited";
  EXPECT_EQ(sc.CountTones(500, 20) + sc.CountTones(500, 50), 0);
}

TEST(ParameterDialog, RefusedKeysCostOneShortToneEach) {
  TestConsole sc;
  sc.StartKeysAt(kFirstKeyMs);
  sc.Key(console::kBackspace);  // on an empty field
  sc.Key('1');
  sc.ExtendedKey(console::kScanLeft);  // its scan code 75 ("K") is dropped, not taken
  sc.Key(':');
  sc.Key(console::kEscape);
  sc.Key('\t');
  sc.Key('9');
  sc.Key(console::kBackspace);
  sc.Key('2');
  sc.Key(console::kEnter);
  sc.Entry("");
  DialogRun run = RunDialog(sc, 1);
  EXPECT_EQ(run.first.value(), 12);
  EXPECT_EQ(sc.CountTones(500, 20), 5);
  EXPECT_EQ(sc.Text(13, 31, 33), "12 ");
}

// Keys typed faster than the glyph turns, or pasted all at once, are all
// taken in order; an extended key among them still costs one tone.
TEST(ParameterDialog, EveryKeyTypedIntoAFieldIsKept) {
  struct Case {
    const char* name;
    std::int64_t gap_ms;  // between the upper field's keys
    bool with_arrow;      // a Left arrow after its first key
  } cases[] = {
      {"typed at 80 ms a key", 80, false},
      {"pasted", 0, false},
      {"an arrow among fast keys", 30, true},
  };
  for (const Case& c : cases) {
    TestConsole sc;
    sc.StartKeysAt(kFirstKeyMs);
    sc.key_gap_ms = c.gap_ms;
    for (char ch : std::string("12345678")) {
      sc.Key(ch);
      if (c.with_arrow && ch == '1') sc.ExtendedKey(console::kScanLeft);
    }
    sc.Key(console::kEnter);
    // The lower field, pasted a second later.
    sc.StartKeysAt(sc.next_key_ms + 1000);
    sc.key_gap_ms = 0;
    sc.Entry("-1234");
    DialogRun run = RunDialog(sc, 1);
    EXPECT_EQ(run.first.value(), 12345678) << c.name;
    EXPECT_EQ(run.second.value(), -1234) << c.name;
    EXPECT_EQ(sc.Text(13, 31, 39), "12345678 ") << c.name;
    EXPECT_EQ(sc.Text(17, 31, 36), "-1234 ") << c.name;
    EXPECT_EQ(sc.CountTones(500, 20), c.with_arrow ? 1 : 0) << c.name;
    EXPECT_EQ(sc.CountTones(500, 50), 0) << c.name;
  }
}

TEST(ParameterDialog, KeysTypedWhileTheBoxOpensAreLost) {
  TestConsole sc;
  sc.backend.PressText("5", 1200);  // OpenBox runs from 1000 to 1600 ms
  sc.StartKeysAt(kFirstKeyMs);
  sc.Entry("");
  sc.Entry("");
  DialogRun run = RunDialog(sc, 1);
  EXPECT_EQ(run.first.value(), -10);
  EXPECT_EQ(sc.backend.pending_keys(), 0u);
}

}  // namespace
}  // namespace dialogs
