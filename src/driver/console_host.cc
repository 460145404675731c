/*
 * Feeds search progress to the panel no faster than frames go out, and supplies the clock reading
 * and failure notice. A report arriving between frames replaces the one kept before it, so
 * ShowLastReport must follow the run to draw the final state.
 */
#include "driver/console_host.h"

#include <cstdint>

#include "dialogs/search_panel.h"

namespace driver {

void ConsoleSearchHost::ReportProgress(const engine::ProgressReport& report) {
  if (!with_panel_) return;
  if (console_.FrameDue()) {
    dialogs::ShowProgress(console_, report);
    // A kept report is older than the one just drawn; left pending, it would later overwrite newer
    // values.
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

std::array<std::string, 2> NumericFailureLines(const engine::SearchOutcome& failure) {
  // The remainder keeps the number to one digit: coordinate 2 gives "x2.".
  const std::string where =
      " при поиске по x" + std::string(1, static_cast<char>('0' + failure.coordinate % 10)) + ".";
  switch (failure.outcome) {
    case engine::RunOutcome::kWalkCycle:
      // The increment lies above e/4 yet below half a unit of the point.
      return {"Поиск остановлен: уточнение минимума зациклилось" + where,
              "Увеличьте погрешность или уменьшите пределы."};
    case engine::RunOutcome::kScanStalled:
      // The scan step lies below half a unit of the scan position.
      return {"Поиск остановлен: сканирование не продвигается" + where,
              "Увеличьте погрешность или уменьшите пределы."};
    default:
      return {"Поиск остановлен: переполнение" + where, "Уменьшите начальный шаг или пределы."};
  }
}

}  // namespace driver
