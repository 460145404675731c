/*
 * Replaces a real console with queues and a virtual clock, so reads and waits take no real time.
 * Scripted keys leave their queue strictly from the front. Typed keys stand in a second queue and
 * move to the first when a read finds it empty, or when a poll that found nothing, a pause and
 * another poll follow one another. Waits, and reads of keys not yet due, move the clock, which
 * also stamps the tones. TestConsole spaces keys out on top of this and reads or marks the screen.
 */
#include "support/test_console.h"

#include "console/cp866.h"

namespace support {

using console::kColumns;
using console::kLightRed;
using console::kRows;

TestBackend::TestBackend(console::TimeOfDay start) : start_(start) {}

void TestBackend::PressKey(int code, std::int64_t at_ms) { keys_.push_back({code, at_ms, -1}); }

void TestBackend::PressExtendedKey(int scan_code, std::int64_t at_ms) {
  PressKey(console::kExtendedPrefix, at_ms);
  PressKey(scan_code, at_ms);
}

void TestBackend::PressText(std::string_view cp866, std::int64_t at_ms) {
  for (char ch : cp866) PressKey(static_cast<unsigned char>(ch), at_ms);
}

void TestBackend::PressKeyAfterPolls(int code, long polls) {
  // The target is an absolute poll count: after 5 polls, an argument of 3 stores 8, reached on the
  // third further poll.
  keys_.push_back({code, 0, polls_ + polls});
}

// Looks at the front key alone, so a key that is already due still waits behind an earlier one
// that is not.
bool TestBackend::FrontReady() const {
  if (keys_.empty()) return false;
  const ScriptedKey& key = keys_.front();
  return key.after_polls >= 0 ? polls_ >= key.after_polls : key.at_ms <= now_ms_;
}

void TestBackend::ReleaseTyped() {
  TypedKey key = typed_.front();
  typed_.pop_front();
  // Stamped with the current time, so the key is due at once and a read does not move the clock.
  PressKey(key.code, now_ms_);
  if (key.scan_code >= 0) PressKey(key.scan_code, now_ms_);
  if (on_typed_key) on_typed_key(typed_taken_);
  ++typed_taken_;
}

bool TestBackend::KeyWaiting() {
  ++polls_;
  if (FrontReady()) return true;
  if (armed_ && waited_ && !typed_.empty()) {
    ReleaseTyped();
    ++polls_;
    return FrontReady();
  }
  armed_ = true;
  waited_ = false;
  return false;
}

int TestBackend::ReadKey() {
  // A read, like a tone change, breaks the poll-and-pause pattern, so the next typed key needs a
  // fresh empty poll first.
  armed_ = false;
  if (keys_.empty() && !typed_.empty()) ReleaseTyped();
  if (keys_.empty()) throw console::InputClosed();
  ScriptedKey key = keys_.front();
  keys_.pop_front();
  if (key.after_polls < 0 && key.at_ms > now_ms_) now_ms_ = key.at_ms;  // blocked until then
  return key.code;
}

void TestBackend::ToneOn(int hertz) {
  armed_ = false;
  if (on_tone) on_tone(hertz);
  if (!tones_.empty() && tones_.back().end_ms < 0) {
    // A repeated ToneOn at the same frequency extends the sounding entry; another frequency ends
    // it at the moment the new one starts.
    if (tones_.back().hertz == hertz) return;
    tones_.back().end_ms = now_ms_;
  }
  tones_.push_back({hertz, now_ms_, -1});
}

void TestBackend::ToneOff() {
  armed_ = false;
  ++tone_offs_;
  if (!tones_.empty() && tones_.back().end_ms < 0) tones_.back().end_ms = now_ms_;
}

void TestBackend::Wait(int ms) {
  // Even a pause of 0 ms counts as a pause for releasing typed keys, though the clock stands
  // still.
  waited_ = true;
  if (on_wait) on_wait(ms);
  if (ms > 0) {
    now_ms_ += ms;
    waited_ms_ += ms;
  }
  if (now_ms_ > limit_ms) throw StillWaiting();
}

void TestBackend::Show() {
  if (on_show) on_show();
}

void TestBackend::BeforeClear() {
  if (on_clear) on_clear();
  ++clears_;
}

console::TimeOfDay TestBackend::Now() {
  // Starting at 12:00:00.00 with 61,230 ms elapsed, this is 4,320,000 + 6,123 hundredths, or
  // 12:01:01.23; the remainder wraps past midnight.
  std::int64_t t = (console::HundredthsOfDay(start_) + now_ms_ / 10) % console::kHundredthsPerDay;
  return console::TimeOfDay{static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60),
                            static_cast<int>(t / 100 % 60), static_cast<int>(t % 100)};
}

std::string TestConsole::Row(int row) const { return console::FromCp866(screen.RowText(row)); }

std::string TestConsole::Text(int row, int first, int last) const {
  // Cut while one byte is still one column; in UTF-8 a character may take several bytes.
  std::string bytes = screen.RowText(row);
  return console::FromCp866(bytes.substr(static_cast<std::size_t>(first - 1),
                                         static_cast<std::size_t>(last - first + 1)));
}

std::string TestConsole::Dump() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    std::string bytes = screen.RowText(row);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    out += console::FromCp866(bytes);
    out += '\n';
  }
  return out;
}

int TestConsole::CountTones(int hertz, int ms) const {
  int n = 0;
  for (const ToneEvent& tone : backend.tones()) {
    // A tone still sounding has end_ms of -1, so its duration is negative and matches no real
    // length.
    if (tone.hertz == hertz && tone.duration() == ms) ++n;
  }
  return n;
}

void TestConsole::Key(int code) {
  backend.PressKey(code, next_key_ms);
  next_key_ms += key_gap_ms;
}

void TestConsole::ExtendedKey(int scan_code) {
  backend.PressExtendedKey(scan_code, next_key_ms);
  next_key_ms += key_gap_ms;
}

void TestConsole::Entry(std::string_view text) {
  for (char ch : text) Key(static_cast<unsigned char>(ch));
  Key(console::kEnter);
}

void TestConsole::FillWithMarker() {
  const int ink = screen.ink();
  const int background = screen.background();
  screen.SetBackground(kMarkerBackground);
  screen.SetInk(kLightRed);
  screen.Clear();
  // Starting from 1 gives 80 * 25 - 1 = 1999 characters, one short of the scroll. The cursor is
  // not put back, unlike in MarkRows.
  for (int n = 1; n < kColumns * kRows; ++n) screen.WriteChar('@');
  screen.SetInk(ink);
  screen.SetBackground(background);
}

void TestConsole::MarkRows(int first, int last) {
  const int ink = screen.ink();
  const int background = screen.background();
  const int column = screen.cursor_column();
  const int row = screen.cursor_row();
  screen.SetBackground(kMarkerBackground);
  screen.SetInk(kLightRed);
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      // This cell keeps its old content, so IsMarker there reports whatever background it had
      // before.
      if (c == kColumns && r == kRows) continue;
      screen.MoveCursor(c, r);
      screen.WriteChar('@');
    }
  }
  screen.MoveCursor(column, row);
  screen.SetInk(ink);
  screen.SetBackground(background);
}

}  // namespace support
