#include "driver/console_host.h"

#include <cstdint>

#include "dialogs/search_panel.h"

namespace driver {

void ConsoleSearchHost::ReportProgress(const engine::ProgressReport& report) {
  if (!with_panel_) return;
  if (console_.FrameDue()) {
    dialogs::ShowProgress(console_, report);
    pending_ = false;
    console_.Refresh();
  } else {
    last_ = report;
    pending_ = true;
  }
}

void ConsoleSearchHost::ShowLastReport() {
  if (pending_) dialogs::ShowProgress(console_, last_);
  pending_ = false;
}

engine::ClockReading ReadClock(console::Console& console) {
  const console::TimeOfDay now = console.Now();
  return {static_cast<std::uint16_t>(now.hour), static_cast<std::uint16_t>(now.minute),
          static_cast<std::uint16_t>(now.second), static_cast<std::uint16_t>(now.hundredths)};
}

std::array<std::string, 2> NumericFailureLines(int coordinate) {
  return {"Поиск остановлен: переполнение при поиске по x" +
              std::string(1, static_cast<char>('0' + coordinate % 10)) + ".",
          "Уменьшите начальный шаг или пределы."};
}

}  // namespace driver
