#include "terminal/text_outputs.h"

namespace terminal {

SystemStatus PageOutput::Show(const console::Screen& screen) {
  KeepSignalPage(screen);
  return {};
}

SystemStatus PageOutput::Poll(const console::Screen& screen, std::int64_t) {
  KeepSignalPage(screen);
  return {};
}

SystemStatus PageOutput::BeforeClear(const console::Screen& screen) {
  // The page goes out now; a signal before the next one is kept writes none.
  modes_.SetSignalPage("");
  signal_page_revision_ = ~std::uint64_t{0};
  return writer_.Page(screen);
}

SystemStatus PageOutput::End(const console::Screen& screen, bool write_failed) {
  const SystemStatus written = write_failed ? SystemStatus() : writer_.Page(screen);
  modes_.SetSignalPage("");  // written
  return written;
}

void PageOutput::KeepSignalPage(const console::Screen& screen) {
  if (screen.revision() == signal_page_revision_) return;
  signal_page_revision_ = screen.revision();
  modes_.SetSignalPage(writer_.PendingPage(screen));
}

}  // namespace terminal
