#include "support/test_console.h"

#include "console/cp866.h"

namespace screen {

TestBackend::TestBackend(TimeOfDay start) : start_(start) {}

void TestBackend::PressKey(int code, std::int64_t at_ms) { keys_.push_back({code, at_ms, -1}); }

void TestBackend::PressExtendedKey(int scan_code, std::int64_t at_ms) {
  PressKey(kExtendedPrefix, at_ms);
  PressKey(scan_code, at_ms);
}

void TestBackend::PressText(std::string_view cp866, std::int64_t at_ms) {
  for (char ch : cp866) PressKey(static_cast<unsigned char>(ch), at_ms);
}

void TestBackend::PressKeyAfterPolls(int code, long polls) {
  keys_.push_back({code, 0, polls_ + polls});
}

bool TestBackend::FrontReady() const {
  if (keys_.empty()) return false;
  const ScriptedKey& key = keys_.front();
  return key.after_polls >= 0 ? polls_ >= key.after_polls : key.at_ms <= now_ms_;
}

bool TestBackend::KeyWaiting() {
  ++polls_;
  return FrontReady();
}

int TestBackend::ReadKey() {
  if (keys_.empty()) {
    if (endless_key_ >= 0) return endless_key_;
    throw InputClosed();
  }
  ScriptedKey key = keys_.front();
  keys_.pop_front();
  if (key.after_polls < 0 && key.at_ms > now_ms_) now_ms_ = key.at_ms;  // blocked until then
  return key.code;
}

void TestBackend::ToneOn(int hertz) {
  if (!tones_.empty() && tones_.back().end_ms < 0) {
    if (tones_.back().hertz == hertz) return;
    tones_.back().end_ms = now_ms_;
  }
  tones_.push_back({hertz, now_ms_, -1});
}

void TestBackend::ToneOff() {
  if (!tones_.empty() && tones_.back().end_ms < 0) tones_.back().end_ms = now_ms_;
}

void TestBackend::Wait(int ms) {
  if (ms <= 0) return;
  now_ms_ += ms;
  waited_ms_ += ms;
}

TimeOfDay TestBackend::Now() {
  std::int64_t start_hundredths =
      ((start_.hour * 60LL + start_.minute) * 60 + start_.second) * 100 + start_.hundredths;
  std::int64_t t = (start_hundredths + now_ms_ / 10) % 8640000;
  return TimeOfDay{static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60),
                   static_cast<int>(t / 100 % 60), static_cast<int>(t % 100)};
}

std::string TestConsole::Row(int row) const { return FromCp866(screen.RowText(row)); }

std::string TestConsole::Text(int row, int first, int last) const {
  std::string bytes = screen.RowText(row);
  return FromCp866(bytes.substr(static_cast<std::size_t>(first - 1),
                                static_cast<std::size_t>(last - first + 1)));
}

std::string TestConsole::Dump() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    std::string bytes = screen.RowText(row);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    out += FromCp866(bytes);
    out += '\n';
  }
  return out;
}

}  // namespace screen
