// The effects mode as a user meets it: whole runs through the search cycle on
// the test console, from the intro to the farewell, and the stages on their
// own where a single stage shows the fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "driver/mode_stages.h"
#include "driver/program_state.h"
#include "driver/search_cycle.h"
#include "engine/search_state.h"
#include "screen/reveal_effects.h"
#include "support/test_console.h"

namespace driver {
namespace {

// A whole run on the test console with keys typed as the user types them (see
// TestBackend::Type). The screen is noted whenever a typed key is taken and
// whenever a box starts to open (its hum starts at 20 Hz).
struct Flow {
  Flow() {
    backend.on_typed_key = [this](std::size_t index) {
      at_key.push_back(c.Dump());
      if (on_key) on_key(index);
    };
    backend.on_tone = [this](int hertz) {
      if (hertz == 20) boxes_opened.push_back(c.Dump());
    };
  }
  support::TestConsole c;
  console::Screen& screen = c.screen;
  support::TestBackend& backend = c.backend;
  console::Console& console = c.console;
  ProgramState state;
  std::unique_ptr<ModeStages> stages = MakeEffectsStages(console);

  // The screen when each typed key was taken, and before each box opened.
  std::vector<std::string> at_key;
  std::vector<std::string> boxes_opened;
  // Called when the typed key with this index (from 0) is taken.
  std::function<void(std::size_t index)> on_key;

  int CountTones(int hertz, int ms) const { return c.CountTones(hertz, ms); }
  void Up() { backend.TypeExtended(console::kScanUp); }
  void Down() { backend.TypeExtended(console::kScanDown); }
  void Key(int code) { backend.Type(code); }
};

bool Shows(const std::string& dump, const std::string& text) {
  return dump.find(text) != std::string::npos;
}

// Pauses of the pieces a run goes through, in ms.
constexpr int kCurtain = 17 * 120;  // PresentPicture
constexpr int kOpenBox = 40 * 15;   // OpenBox
constexpr int kIntro = 71 * 20 + 1000 + kCurtain + 1000 + kCurtain + 1000 + kCurtain + 2000;
constexpr int kChoiceBox = kOpenBox + 181 * 2;    // box and first highlight
constexpr int kWhatNextBox = kOpenBox + 181 * 3;  // box and first highlight
constexpr int kMove = 181 * 1 + 181 * 3;          // un-highlight, highlight
constexpr int kBlink = 4 * (80 + 50);             // confirming a choice
constexpr int kCtrlEnterDialog = 500 + 500 + kOpenBox + 115 + 1000;
constexpr int kSearchScreen = kCurtain + 18 * (60 + 10) + 1000 + 50 + 50 + 50 + 200;
constexpr int kAfterSearch = 50 + 50 + 50;
constexpr int kFarewell = 36 * 20 + 700;

TEST(EffectsFlow, TwoSearchesWithHelpFromIntroToFarewell) {
  Flow f;
  f.Key(console::kEnter);      // 0 function 1
  f.Key(console::kCtrlEnter);  // 1 all defaults
  f.Key(' ');                  // 2 after the search
  f.Up();                      // 3 to the help
  f.Key(console::kEnter);      // 4
  f.Key('h');                  // 5 leaves the help
  f.Up();                      // 6
  f.Key(console::kEnter);      // 7
  f.Key('h');                  // 8
  f.Key(console::kEnter);      // 9 search again
  f.Key(console::kEnter);      // 10 function 1
  f.Key(console::kCtrlEnter);  // 11
  f.Key(' ');                  // 12
  f.Down();                    // 13 to the exit
  f.Key(console::kEnter);      // 14

  EXPECT_EQ(RunSearchCycle(f.state, *f.stages), 0);
  EXPECT_EQ(f.backend.typed_left(), 0u);
  EXPECT_EQ(f.backend.pending_keys(), 0u);
  const std::vector<std::string>& at = f.at_key;
  ASSERT_EQ(at.size(), 15u);

  EXPECT_TRUE(Shows(at[0], "Выберите функцию")) << at[0];
  EXPECT_TRUE(Shows(at[1], "Левый:")) << at[1];
  EXPECT_TRUE(Shows(at[10], "Выберите функцию")) << at[10];
  for (std::size_t i : {3u, 6u, 9u, 13u}) EXPECT_TRUE(Shows(at[i], "Что дальше?")) << i;
  for (std::size_t i : {5u, 8u}) EXPECT_TRUE(Shows(at[i], "ЧТО ЭТО БЫЛО? или Небольшой help"));

  // The panel when the search is over: the data column, the point found, its
  // value, the last scan position beyond 10 and the iterations of the three
  // walks; the second search counts on.
  const std::string& panel = at[2];
  EXPECT_TRUE(Shows(panel, "║ от -10.00000000000000 ║")) << panel;
  EXPECT_TRUE(Shows(panel, "║ до 10.000000000000000 ║"));
  EXPECT_TRUE(Shows(panel, "║  0.00001000000000000  ║"));
  EXPECT_TRUE(Shows(panel, "Поиск по x3:"));
  EXPECT_TRUE(Shows(panel, "Текущее значение x3:"));
  EXPECT_TRUE(Shows(panel, "║  10.000000000014551  ║"));
  EXPECT_TRUE(Shows(panel, "╢  0.0000022396907358  ╠"));
  EXPECT_TRUE(Shows(panel, "║ x1 = 0.9999803086438987 ║"));
  EXPECT_TRUE(Shows(panel, "║ x2 = 1.9999812288479006 ║"));
  EXPECT_TRUE(Shows(panel, "╢ x3 = 2.9999815236078575 ║"));
  EXPECT_TRUE(Shows(panel, "║  y = 3.7354517928652057 ║"));
  EXPECT_TRUE(Shows(panel, "║             141      ║"));
  EXPECT_TRUE(Shows(panel, "║     0h:00m:00s:00ms     ║"));  // the virtual search takes no time
  EXPECT_TRUE(Shows(at[12], "║             282      ║")) << at[12];
  EXPECT_TRUE(Shows(at[12], "x1 = 0.9999803086"));

  // Per search: 18 clicks of the data column, two tones before the search
  // and two after it.
  EXPECT_EQ(f.CountTones(50, 10), 36);
  EXPECT_EQ(f.CountTones(1000, 50), 8);
  // Curtains: three banners, two search screens, two help screens.
  EXPECT_EQ(f.CountTones(31, 120), 7);
  EXPECT_EQ(f.backend.now_ms(),
            // first search
            kIntro + kChoiceBox + kBlink + kCtrlEnterDialog + kSearchScreen + kAfterSearch +
                2 * (kWhatNextBox + kMove + kBlink + kCurtain) + kWhatNextBox + kBlink +
                // second search, without the intro
                kChoiceBox + kBlink + kCtrlEnterDialog + kSearchScreen + kAfterSearch +
                kWhatNextBox + kMove + kBlink + kFarewell);
  EXPECT_EQ(f.backend.now_ms(), f.backend.waited_ms());
}

TEST(EffectsFlow, KeyDuringTheSecondRunGoesStraightToTheMenu) {
  Flow f;
  f.Key(console::kEnter);
  f.Key(console::kCtrlEnter);
  f.Key(console::kEnter);  // search again at once
  f.Key(console::kEnter);
  f.Key(console::kCtrlEnter);
  f.Key(' ');
  f.Down();
  f.Key(console::kEnter);
  // The first run polls the keyboard about 64 times (at every 16th of its
  // 1000 scan steps); the key arrives half-way through the second.
  f.on_key = [&](std::size_t index) {
    if (index == 1) f.backend.PressKeyAfterPolls('!', 64 + 32);
  };

  EXPECT_EQ(RunSearchCycle(f.state, *f.stages), 0);
  ASSERT_EQ(f.at_key.size(), 8u);
  EXPECT_EQ(f.backend.pending_keys(), 0u);  // the menu's flush took the key

  // The search screen as the what-next box began to open: the run of x2 was
  // under way, x3 not yet searched.
  const std::vector<std::string>& boxes = f.boxes_opened;
  ASSERT_GE(boxes.size(), 4u);  // choice box, dialog, what-next, ...
  const std::string& interrupted = boxes[2];
  EXPECT_TRUE(Shows(interrupted, "Поиск по x2:")) << interrupted;
  EXPECT_TRUE(Shows(interrupted, "x1 = 0.9999803086"));
  EXPECT_TRUE(Shows(interrupted, "x3 = 1.0000000000000000"));
  // The menu came without the after-search tones and without a key wait:
  // the next key the program asked for was the menu's.
  EXPECT_TRUE(Shows(f.at_key[2], "Что дальше?"));
  EXPECT_EQ(f.CountTones(1000, 50), 2 + 2 + 2);
  // Searching again shows the function menu without the intro.
  EXPECT_TRUE(Shows(f.at_key[3], "Выберите функцию"));
  EXPECT_EQ(f.CountTones(31, 120), 3 + 2);
}

TEST(EffectsFlow, KeyDuringTheSearchScreenTonesDoesNotInterrupt) {
  Flow f;
  f.Key(console::kEnter);
  f.Key(console::kCtrlEnter);
  f.Key(' ');  // after the search
  f.Down();
  f.Key(console::kEnter);  // leave
  // CTRL+ENTER is followed by the dialog's one-second pause, then the search
  // screen's curtain and data column, one second, and the first tone.
  f.on_key = [&](std::size_t index) {
    if (index == 1) {
      f.backend.PressKey('!', f.backend.now_ms() + 1000 + kCurtain + 18 * 70 + 1000 + 25);
    }
  };

  EXPECT_EQ(RunSearchCycle(f.state, *f.stages), 0);
  ASSERT_EQ(f.at_key.size(), 5u);
  // The search ran to its end: the final panel and the after-search tones.
  EXPECT_TRUE(Shows(f.at_key[2], "║             141      ║")) << f.at_key[2];
  EXPECT_EQ(f.CountTones(1000, 50), 4);
  EXPECT_EQ(f.CountTones(500, 20), 0);
  EXPECT_EQ(f.backend.pending_keys(), 0u);
}

// The stages on their own, for what a whole run cannot single out.
ProgramState DefaultsOrdered() {
  ProgramState state;
  state.ParameterTable = engine::DefaultParameterTable();
  state.SearchState.FunctionChoice = 2;
  state.SearchState.Tolerance = state.ParameterTable.row(4).second;
  return state;
}

TEST(EffectsStages, SearchScreenWithDataColumnThenTwoTones) {
  Flow f;
  ProgramState state = DefaultsOrdered();
  f.stages->SearchScreen(state);
  EXPECT_EQ(f.c.Text(2, 38, 49), "x1 + x2 + x3");
  EXPECT_EQ(f.c.Text(17, 9, 26), "-10.00000000000000");
  EXPECT_EQ(f.c.Text(21, 7, 25), "0.00001000000000000");
  const std::vector<support::ToneEvent>& tones = f.backend.tones();
  ASSERT_EQ(tones.size(), 17u + 18u + 2u);
  const std::int64_t data_done = kCurtain + 18 * 70;
  EXPECT_EQ(tones[35].hertz, 1000);
  EXPECT_EQ(tones[35].start_ms, data_done + 1000);
  EXPECT_EQ(tones[35].duration(), 50);
  EXPECT_EQ(tones[36].hertz, 1000);
  EXPECT_EQ(tones[36].start_ms, data_done + 1100);
  EXPECT_EQ(tones[36].duration(), 50);
  EXPECT_EQ(f.backend.now_ms(), kSearchScreen);
  EXPECT_TRUE(f.at_key.empty());
}

TEST(EffectsStages, AfterSearchDropsAKeyTypedDuringTheTones) {
  Flow f;
  ProgramState state = DefaultsOrdered();
  f.backend.PressKey('a', 120);  // during the second tone
  f.Key('b');                    // the key the stage waits for
  f.Key(console::kEnter);        // search again
  EXPECT_EQ(f.stages->AfterSearch(state), std::nullopt);
  EXPECT_EQ(f.backend.typed_left(), 0u);
  // Had "a" ended the wait, "b" would have reached the menu as a refused key.
  EXPECT_EQ(f.CountTones(500, 20), 0);
  EXPECT_EQ(f.CountTones(1000, 50), 2);
}

TEST(EffectsStages, NumericFailureNoticeThenKeyThenMenu) {
  Flow f;
  ProgramState state = DefaultsOrdered();
  screen::PresentPicture(f.console, screen::Picture::kSearchScreen, 1);
  const std::int64_t start = f.backend.now_ms();
  const std::size_t tones_before = f.backend.tones().size();
  f.backend.PressKey('z', start);  // typed before the notice: dropped
  f.Key(' ');
  f.Down();
  f.Key(console::kEnter);  // leave
  EXPECT_EQ(f.stages->AfterNumericFailure(state, {engine::RunOutcome::kUnstorableValue, 2}), 0);

  const std::string& notice = f.at_key[0];
  EXPECT_TRUE(Shows(notice, "\nПоиск остановлен: переполнение при поиске по x2.\n")) << notice;
  EXPECT_TRUE(Shows(notice, "\nУменьшите начальный шаг или пределы.\n"));
  EXPECT_TRUE(Shows(notice, "Найденные минимумы:"));  // the search screen stays above
  const std::vector<support::ToneEvent>& tones = f.backend.tones();
  ASSERT_GE(tones.size(), tones_before + 2);
  EXPECT_EQ(tones[tones_before].hertz, 500);
  EXPECT_EQ(tones[tones_before].start_ms, start);
  EXPECT_EQ(tones[tones_before].duration(), 50);
  EXPECT_EQ(tones[tones_before + 1].hertz, 500);
  EXPECT_EQ(tones[tones_before + 1].start_ms, start + 100);
  EXPECT_EQ(tones[tones_before + 1].duration(), 50);
  EXPECT_EQ(f.backend.pending_keys(), 0u);
  EXPECT_EQ(f.backend.typed_left(), 0u);
  EXPECT_EQ(f.CountTones(500, 20), 0);  // "z" never reached the menu
}

// The engine reports far more often than frames go out: the panel is drawn
// when a frame is due, and the last report when the run has ended.
TEST(EffectsStages, PanelDrawnWhenAFrameIsDueAndWithTheLastReportAtTheEnd) {
  Flow f;
  ProgramState state = DefaultsOrdered();
  screen::PresentPicture(f.console, screen::Picture::kSearchScreen, 1);
  engine::ProgressReport report;
  report.coordinate = 1;
  report.value = 1.5L;
  f.stages->Host().ReportProgress(report);
  EXPECT_EQ(f.c.Text(10, 31, 48), "1.5000000000000000");
  f.backend.frame_due = false;
  report.value = 2.5L;
  f.stages->Host().ReportProgress(report);
  report.value = 3.5L;
  f.stages->Host().ReportProgress(report);
  EXPECT_EQ(f.c.Text(10, 31, 48), "1.5000000000000000");
  std::string at_menu;
  f.backend.on_wait = [&](int) {
    if (at_menu.empty()) at_menu = f.c.Text(10, 31, 48);
  };
  f.Down();
  f.Key(console::kEnter);  // leave
  EXPECT_EQ(f.stages->AfterInterruption(state), 0);
  EXPECT_EQ(at_menu, "3.5000000000000000");
}

// The longest notice, a walk that repeats, fits row 23 in light red.
TEST(EffectsStages, NumericFailureNoticeColoursAndNoScroll) {
  Flow f;
  ProgramState state = DefaultsOrdered();
  screen::PresentPicture(f.console, screen::Picture::kSearchScreen, 1);
  const std::string top_row = f.c.Text(1, 1, 80);
  f.on_key = [&](std::size_t index) {
    if (index != 0) return;  // the key after the notice
    for (int column = 1; column <= 66; ++column) {
      EXPECT_EQ(f.screen.at(column, 23).ink, 12) << column;
      EXPECT_EQ(f.screen.at(column, 23).background, 0) << column;
    }
    EXPECT_EQ(f.screen.at(1, 24).ink, 12);
    EXPECT_EQ(f.c.Text(1, 1, 80), top_row);  // nothing scrolled
    EXPECT_EQ(f.screen.at(80, 25).ch, ' ');
  };
  f.Key(' ');
  f.Key(console::kEnter);
  EXPECT_EQ(f.stages->AfterNumericFailure(state, {engine::RunOutcome::kWalkCycle, 3}),
            std::nullopt);
  EXPECT_TRUE(
      Shows(f.at_key[0], "\nПоиск остановлен: уточнение минимума зациклилось при поиске по x3.\n"));
  EXPECT_TRUE(Shows(f.at_key[0], "\nУвеличьте погрешность или уменьшите пределы.\n"));
}

}  // namespace
}  // namespace driver
