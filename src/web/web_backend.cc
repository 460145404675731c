#include "web/web_backend.h"

#include <cstdint>

#include "terminal/local_time.h"
#include "web/page_bridge.h"

namespace web {
namespace {

// How often a computing program shows its screen and returns to the browser.
constexpr double kFrameMs = 16;
// Autowrap off, so that no write can scroll (the presenter's frames rely on it).
constexpr char kEnterModes[] = "\x1b[?7l";

}  // namespace

WebBackend::WebBackend(const console::Screen& screen)
    : screen_(screen), presenter_(terminal::ColourDepth::kTrueColour) {
  frame_ = kEnterModes;
  last_yield_ms_ = spiral_page_now();
}

void WebBackend::Finish() {
  if (finished_) return;
  ToneOff();
  Present();
  finished_ = true;
}

void WebBackend::Present() {
  if (finished_) return;
  last_present_ms_ = spiral_page_now();
  presenter_.Frame(screen_, frame_);
  if (frame_.empty()) return;
  spiral_page_write(frame_.data(), static_cast<int>(frame_.size()));
  frame_.clear();
}

void WebBackend::TakeInput(double now_ms) {
  char bytes[256];
  const auto now = static_cast<std::int64_t>(now_ms);
  for (;;) {
    const int count = spiral_page_take_input(bytes, sizeof bytes);
    if (count <= 0) break;
    decoder_.Push(std::string_view(bytes, static_cast<std::size_t>(count)), now, decoded_);
  }
  // A lone Escape becomes a key once its timeout has passed.
  decoder_.Tick(now, decoded_);
  keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
  decoded_.clear();
}

void WebBackend::YieldWhenDue(double now_ms) {
  if (now_ms - last_yield_ms_ < kFrameMs) return;
  Present();
  spiral_page_yield();
  last_yield_ms_ = spiral_page_now();
  TakeInput(last_yield_ms_);
}

bool WebBackend::KeyWaiting() {
  // A search calls this once per scan step: the common path is a look at
  // the queue and the clock.
  if (keys_.empty()) YieldWhenDue(spiral_page_now());
  return !keys_.empty();
}

void WebBackend::Refresh() { YieldWhenDue(spiral_page_now()); }

bool WebBackend::FrameDue() { return spiral_page_now() - last_present_ms_ >= kFrameMs; }

int WebBackend::ReadKey() {
  for (;;) {
    double now = spiral_page_now();
    TakeInput(now);
    if (!keys_.empty()) {
      const int code = keys_.front();
      keys_.pop_front();
      return code;
    }
    Present();
    const int pending_ms = decoder_.PendingTimeoutMs(static_cast<std::int64_t>(now));
    spiral_page_wait_input(pending_ms < 0 ? -1.0 : now + pending_ms);
    last_yield_ms_ = spiral_page_now();
  }
}

void WebBackend::ToneOn(int hertz) { spiral_page_tone(hertz); }

void WebBackend::ToneOff() { spiral_page_tone(0); }

void WebBackend::Wait(int ms) {
  Present();
  if (ms <= 0) return;
  spiral_page_sleep_until(spiral_page_now() + ms);
  last_yield_ms_ = spiral_page_now();
  TakeInput(last_yield_ms_);
}

console::TimeOfDay WebBackend::Now() { return terminal::LocalTimeOfDay(); }

}  // namespace web
