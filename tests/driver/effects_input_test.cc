#include "driver/effects_input.h"

#include <gtest/gtest.h>

#include "engine/real.h"
#include "engine/search_state.h"
#include "support/test_console.h"

namespace driver {
namespace {

using engine::Real;
using support::TestConsole;

// Long enough for the blink or the one-second CTRL+ENTER pause, the next
// dialog's pauses and its box to open before its first key.
constexpr std::int64_t kNextScreenMs = 3000;

void NextScreen(TestConsole& sc) { sc.StartKeysAt(sc.next_key_ms + kNextScreenMs); }

bool SameTable(const engine::ParameterTable& a, const engine::ParameterTable& b) {
  for (int r = 1; r <= 4; ++r) {
    if (!(a.row(r).first == b.row(r).first) || !(a.row(r).second == b.row(r).second)) {
      return false;
    }
  }
  return true;
}

TEST(EffectsInputStage, CtrlEnterInTheSecondDialogSkipsTheRestAndTakesAllDefaults) {
  TestConsole sc;
  ProgramState state;
  state.AllDefaults = true;  // left over from nothing: the stage clears it first
  state.ParameterTable.row(3) = {Real::Constant(-1), Real::Constant(1)};
  // The intro lasts about twelve seconds; the menu then waits for keys.
  sc.StartKeysAt(20000);
  sc.ExtendedKey(console::kScanDown);
  sc.Key(console::kEnter);
  NextScreen(sc);
  sc.Entry("1");  // row 1: left 1, right 2
  sc.Entry("2");
  NextScreen(sc);
  sc.Entry("3");  // row 2: left 3, then CTRL+ENTER on the right limit
  std::int64_t ctrl_enter_ms = sc.next_key_ms;
  sc.Key(console::kCtrlEnter);

  EffectsInputStage(sc.console, state);

  EXPECT_TRUE(state.IntroShown);
  EXPECT_EQ(state.SearchState.FunctionChoice, 2);
  EXPECT_TRUE(state.AllDefaults);
  EXPECT_TRUE(SameTable(state.ParameterTable, engine::DefaultParameterTable()));
  // No third dialog: the stage ends with the second dialog's one-second pause.
  EXPECT_LT(sc.backend.now_ms() - ctrl_enter_ms, 1000 + 115);
  EXPECT_EQ(sc.screen.at(47, 6).ch, '2') << "the x2 box is the last one shown";
}

TEST(EffectsInputStage, FourDialogsFillTheTableInPlace) {
  TestConsole sc;
  ProgramState state;
  state.IntroShown = true;
  state.ParameterTable = engine::DefaultParameterTable();
  sc.StartKeysAt(3000);
  sc.Key(console::kEnter);
  const char* entries[4][2] = {{"-1", "1"}, {"", "5"}, {"-3.5", ""}, {"0.5", "0.01"}};
  for (const auto& dialog : entries) {
    NextScreen(sc);
    sc.Entry(dialog[0]);
    sc.Entry(dialog[1]);
  }

  EffectsInputStage(sc.console, state);

  EXPECT_EQ(state.SearchState.FunctionChoice, 1);
  EXPECT_FALSE(state.AllDefaults);
  const engine::ParameterTable& t = state.ParameterTable;
  EXPECT_EQ(t.row(1).first.value(), -1);
  EXPECT_EQ(t.row(1).second.value(), 1);
  EXPECT_EQ(t.row(2).first.value(), -10);
  EXPECT_EQ(t.row(2).second.value(), 5);
  EXPECT_EQ(t.row(3).first.value(), -3.5L);
  EXPECT_EQ(t.row(3).second.value(), 10);
  // Row 4 as typed: tolerance 0.5 (second), step 0.01 (first); ordering them
  // is the driver's business, not the stage's.
  EXPECT_EQ(t.row(4).second.value(), 0.5L);
  EXPECT_EQ(t.row(4).first, *Real::From(0.01L));
  EXPECT_EQ(sc.backend.pending_keys(), 0u);
}

}  // namespace
}  // namespace driver
