// The console's devices in a web page: the Screen model presented to the
// page's terminal through the terminal presenter (the same bytes a terminal
// gets), keys decoded from what the page's keyboard sends, tones through the
// page's audio, waits that return to the browser while they last.
//
// The browser runs the page's events only while the program waits, so a
// program that computes (a search) returns to it at most every 16 ms, from
// KeyWaiting and Refresh: the frame goes out, the page draws it and takes
// the keys typed meanwhile.
#ifndef SPIRAL_WEB_WEB_BACKEND_H_
#define SPIRAL_WEB_WEB_BACKEND_H_

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_presenter.h"

namespace web {

class WebBackend : public console::ConsoleBackend {
 public:
  // screen is the model to present; it must outlive the backend.
  explicit WebBackend(const console::Screen& screen);

  // The last frame; the tone silenced. Nothing is drawn afterwards.
  void Finish();

  bool KeyWaiting() override;
  int ReadKey() override;  // waits as long as it takes: the page's keyboard never ends
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void Wait(int ms) override;
  console::TimeOfDay Now() override;
  void Show() override { Present(); }
  void Refresh() override;
  bool FrameDue() override;

 private:
  // Draws what changed; one write.
  void Present();
  // Decodes what the keyboard has sent into the key queue.
  void TakeInput(double now_ms);
  // While the program computes: the frame, then a return to the browser,
  // once the last one is 16 ms old.
  void YieldWhenDue(double now_ms);

  const console::Screen& screen_;
  terminal::TerminalPresenter presenter_;
  terminal::KeyDecoder decoder_;
  std::vector<int> decoded_;
  std::deque<int> keys_;
  std::string frame_;
  bool finished_ = false;
  double last_yield_ms_ = 0;
  double last_present_ms_ = 0;
};

}  // namespace web

#endif  // SPIRAL_WEB_WEB_BACKEND_H_
