// The web backend on a page of the test's own: the page's functions
// (page_bridge.h) are defined here over a clock that only the waits move, a
// keyboard the test types into (at once, or when the program next gives the
// page its turn), and a log of what the program asked of the page.
#include "web/web_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/screen_model.h"
#include "support/utf8.h"
#include "web/page_bridge.h"

namespace {

struct FakePage {
  double now = 1000;
  std::string typed;                // sent by the keyboard, not yet taken
  std::deque<std::string> on_turn;  // typed at each turn the program gives the page
  std::string written;
  std::vector<std::string> turns;  // "sleep 115", "input -1", "yield"
  std::vector<int> tones;
  int ended = -1;

  void Turn(const std::string& what) {
    turns.push_back(what);
    if (!on_turn.empty()) {
      typed += on_turn.front();
      on_turn.pop_front();
    }
  }
};
FakePage page;

}  // namespace

extern "C" {
double spiral_page_now() { return page.now; }
void spiral_page_write(const char* bytes, int size) { page.written.append(bytes, size); }
int spiral_page_take_input(char* buffer, int capacity) {
  const int count = std::min<int>(capacity, static_cast<int>(page.typed.size()));
  page.typed.copy(buffer, count);
  page.typed.erase(0, count);
  return count;
}
void spiral_page_sleep_until(double deadline_ms) {
  page.Turn("sleep " + std::to_string(static_cast<int>(deadline_ms - page.now)));
  page.now = deadline_ms;
}
void spiral_page_wait_input(double deadline_ms) {
  page.Turn("input " +
            std::to_string(deadline_ms < 0 ? -1 : static_cast<int>(deadline_ms - page.now)));
  if (page.typed.empty() && deadline_ms >= 0) page.now = deadline_ms;
  // A wait without a deadline that nobody ends would hang the program.
  if (page.typed.empty() && deadline_ms < 0) throw std::logic_error("waits for a key forever");
}
void spiral_page_yield() { page.Turn("yield"); }
void spiral_page_tone(int hertz) { page.tones.push_back(hertz); }
void spiral_page_ended(int code) { page.ended = code; }
}

namespace web {
namespace {

class WebBackendTest : public ::testing::Test {
 protected:
  // A new page before the backend reads its clock.
  struct NewPage {
    NewPage() { page = FakePage(); }
  };

  std::vector<int> ReadKeys(int count) {
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) keys.push_back(backend.ReadKey());
    return keys;
  }

  NewPage new_page;
  console::Screen screen;
  WebBackend backend{screen};
};

// What the page's keyboard sends, as the program reads it: xterm.js's bytes
// for the keys (arrows as CSI, Ctrl+J as LF, Enter as CR), the page's own
// sequence for Ctrl+Enter, Russian letters in UTF-8, and more than one
// take's worth of typing at once.
TEST_F(WebBackendTest, DecodesWhatThePageTyped) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<int> keys;
  };
  const std::string many(300, '7');
  const std::vector<Case> cases = {
      {"arrows", "\x1b[A\x1b[B", {0, console::kScanUp, 0, console::kScanDown}},
      {"Ctrl+J, Enter and the page's Ctrl+Enter",
       "\n\r\x1b[13;5u",
       {console::kCtrlEnter, console::kEnter, console::kCtrlEnter}},
      {"digits and signs", "-0.5", {'-', '0', '.', '5'}},
      {"a Russian letter", support::Utf8Of(U'я'), {*console::Cp866Of(U'я')}},
      {"300 keys at once", many, std::vector<int>(300, '7')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.typed = c.typed;
    EXPECT_EQ(ReadKeys(static_cast<int>(c.keys.size())), c.keys);
    EXPECT_FALSE(backend.KeyWaiting());
  }
}

// A read with nothing typed shows the screen and gives the page its turn
// until a key comes; a lone Escape is a key once its timeout has passed.
TEST_F(WebBackendTest, ReadKeyWaitsForThePage) {
  screen.WriteText("A");
  page.on_turn = {"x"};
  EXPECT_EQ(backend.ReadKey(), 'x');
  EXPECT_NE(page.written.find('A'), std::string::npos) << "the screen went out before the wait";
  EXPECT_EQ(page.turns, (std::vector<std::string>{"input -1"}));

  page.turns.clear();
  page.typed = "\x1b";
  EXPECT_EQ(backend.ReadKey(), console::kEscape);
  ASSERT_EQ(page.turns.size(), 1u);
  EXPECT_EQ(page.turns[0].rfind("input ", 0), 0u);
  EXPECT_GT(std::stoi(page.turns[0].substr(6)), 0) << "the Escape's timeout is a deadline";
}

// A wait shows the screen first and returns after exactly its time; a wait
// of 0 returns at once.
TEST_F(WebBackendTest, WaitShowsTheScreenThenSleepsItsTime) {
  screen.WriteText("B");
  backend.Wait(115);
  EXPECT_NE(page.written.find('B'), std::string::npos);
  EXPECT_EQ(page.turns, (std::vector<std::string>{"sleep 115"}));
  EXPECT_EQ(page.now, 1115);
  backend.Wait(0);
  EXPECT_EQ(page.turns.size(), 1u);
}

// While the program computes, it gives the page a turn (with the frame) once
// 16 ms have passed since the last, and sees the keys typed meanwhile.
TEST_F(WebBackendTest, ComputingGivesThePageATurnEvery16Ms) {
  backend.Wait(1);  // the last turn: now
  for (int ms = 0; ms < 15; ++ms) {
    page.now += 1;
    EXPECT_FALSE(backend.KeyWaiting());
    backend.Refresh();
  }
  EXPECT_EQ(page.turns.size(), 1u) << "no turn within 16 ms";
  screen.WriteText("C");
  page.on_turn = {" "};
  page.now += 1;
  EXPECT_TRUE(backend.KeyWaiting());
  EXPECT_EQ(page.turns.back(), "yield");
  EXPECT_NE(page.written.find('C'), std::string::npos);
  EXPECT_EQ(backend.ReadKey(), ' ');

  page.now += 16;
  backend.Refresh();
  EXPECT_EQ(page.turns.back(), "yield") << "a walk's refresh gives a turn too";
}

TEST_F(WebBackendTest, FrameDueOnce16MsAfterTheLastFrame) {
  backend.Show();
  page.now += 15;
  EXPECT_FALSE(backend.FrameDue());
  page.now += 1;
  EXPECT_TRUE(backend.FrameDue());
}

// Tones go to the page as they are; the end silences the speaker and sends
// the last frame, and nothing is drawn afterwards.
TEST_F(WebBackendTest, TonesAndTheEnd) {
  backend.ToneOn(1000);
  backend.ToneOn(500);
  backend.ToneOff();
  backend.ToneOn(55);
  screen.WriteText("D");
  backend.Finish();
  EXPECT_EQ(page.tones, (std::vector<int>{1000, 500, 0, 55, 0}));
  EXPECT_NE(page.written.find('D'), std::string::npos);
  const std::string sent = page.written;
  screen.WriteText("E");
  backend.Show();
  backend.Wait(5);
  EXPECT_EQ(page.written, sent);
}

}  // namespace
}  // namespace web
