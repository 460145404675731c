// The plain console mode's stages: plain prompts, no display during the
// search, a plain report.
#include "driver/plain_mode.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/cp866.h"
#include "console/line_input.h"
#include "driver/console_host.h"
#include "driver/mode_stages.h"
#include "engine/decimal_rounding.h"
#include "engine/objective.h"
#include "engine/search_host.h"

namespace driver {

ElapsedTime PlainElapsedTime(const engine::ClockReading& start, const engine::ClockReading& end) {
  ElapsedTime t;
  t.hundredths = end.hundredths - start.hundredths;
  int borrow = 0;
  if (t.hundredths < 0) {
    t.hundredths += 100;
    borrow = 1;
  }
  t.seconds = end.second - start.second - borrow;
  borrow = 0;
  if (t.seconds < 0) {
    t.seconds += 60;
    borrow = 1;
  }
  t.minutes = end.minute - start.minute - borrow;
  if (t.minutes < 0) t.minutes += 60;
  return t;
}

std::optional<engine::Real> AcceptParameter(engine::Extended typed, int row, bool second_value,
                                            engine::Real first_value) {
  std::optional<engine::Real> value = engine::Real::From(typed);
  if (!value || !engine::ParameterMakesSense(row, second_value, *value, first_value)) {
    return std::nullopt;
  }
  return value;
}

namespace {

using console::kBlack;
using console::kLightGrey;
constexpr int kAnswerColumn = 27;

// Numerator, fraction line and denominator of each function, written from
// column 1 exactly as they stand here.
constexpr std::array<std::array<std::string_view, 3>, 3> kFormulaLines = {{
    {"                exp(x1 + x2 + x3)", "  1.  f(x) = ─────────────────────── ",
     "                x1 * x2^2 * x3^3"},
    {"                  x1 + x2 + x3", "  2.  f(x) = ───────────────────────",
     "                  x1 * x2 * x3"},
    {"                exp(x1 * x2 * x3)", "  3.  f(x) = ───────────────────────",
     "              x1*x2 + x2*x3 + x1*x3"},
}};

class PlainStages : public ModeStages {
 public:
  PlainStages(console::Console& console, PlainNotice notice, Messages messages)
      : console_(console),
        reader_(console),
        host_(console, /*with_panel=*/false),
        notice_(std::move(notice)),
        messages_(messages) {
    if (notice_) reader_.BoundLineKeys(kMaxScriptLineKeys);
  }

  void Input(ProgramState& state) override {
    state.SearchState.FunctionChoice = static_cast<std::uint8_t>(ChooseFunction());
    console_.ClearScreen();
    engine::ParameterTable& table = state.ParameterTable;
    for (int r = 1; r <= 4; ++r) {
      const int row = 3 * r;
      const std::string digit(1, static_cast<char>('0' + r));
      console_.MoveCursor(3, row);
      const std::string first =
          r < 4 ? "Начальное значение x" + digit + "..." : "Начальный шаг...............";
      Write(first);
      table.row(r).first = AskParameter(first, row, r, false, engine::Real());
      console_.MoveCursor(3, row + 1);
      const std::string second =
          r < 4 ? "Конечное значение x" + digit + "...." : "Погрешность.................";
      Write(second);
      table.row(r).second = AskParameter(second, row + 1, r, true, table.row(r).first);
    }
    console_.MoveCursor(3, 16);
    Write("Пожалуйста, подождите...");
    console_.WriteLineEnd();
  }

  // The waiting line is on the terminal before the search, which may walk
  // for a long time without a look at the keyboard or the screen.
  void SearchScreen(ProgramState&) override { console_.Show(); }

  StageEnd AfterSearch(ProgramState& state) override {
    engine::SearchState& s = state.SearchState;
    s.SearchEnd = Clock();
    const ElapsedTime elapsed = PlainElapsedTime(s.SearchStart, s.SearchEnd);

    console_.ClearScreen();
    console_.MoveCursor(12, 2);
    console_.WriteLineEnd();
    WriteFormula(s.FunctionChoice);
    console_.MoveCursor(1, 8);
    for (int k = 1; k <= 3; ++k) {
      Write("   x" + std::string(1, static_cast<char>('0' + k)) + "_min = ");
      WriteFormatA(s.x(k));
      console_.WriteLineEnd();
    }
    console_.WriteLineEnd();
    Write("    y_min = ");
    WriteFormatA(engine::Objective(s.FunctionChoice, s.x(1), s.x(2), s.x(3), s.Tolerance));
    console_.WriteLineEnd();
    console_.WriteLineEnd();
    Write("   dx = ");
    WriteFormatB(s.Increment);
    console_.WriteLineEnd();
    Write("    e = ");
    WriteFormatB(s.Tolerance);
    console_.WriteLineEnd();
    console_.WriteLineEnd();
    Write(" всего итераций: ");
    console_.WriteInteger(s.IterationCount);
    console_.WriteLineEnd();
    console_.WriteLineEnd();
    Write(" время: ");
    console_.WriteInteger(elapsed.minutes);
    Write("m:");
    console_.WriteInteger(elapsed.seconds);
    Write("s:");
    console_.WriteInteger(elapsed.hundredths);
    Write("ms");
    console_.WriteLineEnd();

    console_.FlushKeyboard();
    WaitForKeyOrEnd();
    return 0;
  }

  StageEnd AfterInterruption(ProgramState&) override {
    console_.WriteLineEnd();
    Write("Процесс прерван!!!");
    // The line that the interrupting key begins, up to ENTER.
    DiscardLineOrEnd();
    return 0;
  }

  StageEnd AfterNumericFailure(ProgramState&, const engine::SearchOutcome& failure) override {
    const std::array<std::string, 2> lines = NumericFailureLines(failure);
    console_.WriteLineEnd();
    Write(lines[0]);
    console_.WriteLineEnd();
    Write(lines[1]);
    if (notice_) notice_(messages_.SearchStopped(failure));
    // Keys typed during the search are no answer to the message.
    console_.FlushKeyboard();
    DiscardLineOrEnd();
    return 3;
  }

  engine::SearchHost& Host() override { return host_; }

  engine::ClockReading Clock() override { return ReadClock(console_); }

 private:
  void Write(std::string_view utf8) { console_.WriteText(console::ToCp866(utf8)); }

  void WriteFormula(int function) {
    for (std::string_view line : kFormulaLines[static_cast<std::size_t>(function - 1)]) {
      Write(line);
      console_.WriteLineEnd();
    }
  }

  // Fixed point, 9 decimals in 11 columns / 12 decimals in 14 columns, which
  // shows every real exactly (at most 39 integer digits). Only where the
  // whole line would pass column 79 (an objective value from about 10^56 on)
  // the same decimals in exponent form, so that the report keeps its rows:
  // a character in column 80 would move the cursor to the next row, and the
  // line end then leave an empty row. A value that is not finite is written
  // as the panel writes it ("INF", "-INF", "NAN"), at the field's width.
  void WriteFormatA(engine::Extended value) { WriteFormat(value, 11, 9); }
  void WriteFormatB(engine::Extended value) { WriteFormat(value, 14, 12); }
  void WriteFormat(engine::Extended value, int width, int decimals) {
    constexpr int kLastColumn = 79;
    const int fixed =
        std::snprintf(nullptr, 0, "%*.*Lf", width, decimals, static_cast<long double>(value));
    if (!engine::isfinite(value) || console_.CursorColumn() - 1 + fixed > kLastColumn) {
      console_.WriteRealExponent(static_cast<long double>(value), width, decimals);
    } else {
      console_.WriteReal(static_cast<long double>(value), width, decimals);
    }
  }

  // The choice screen; asks until the answer is 1, 2 or 3.
  int ChooseFunction() {
    console_.SetBackground(kBlack);
    console_.SetInk(kLightGrey);
    console_.ClearScreen();
    console_.MoveCursor(12, 2);
    Write("Выберите функцию:");
    console_.WriteLineEnd();
    console_.WriteLineEnd();
    for (int f = 1; f <= 3; ++f) {
      WriteFormula(f);
      console_.WriteLineEnd();
    }
    console_.WriteLineEnd();
    for (int refused = 0;; ++refused) {
      console_.MoveCursor(3, 17);
      static constexpr std::string_view kPrompt = "Ваш выбор...";
      Write(kPrompt);
      console_.ClearToEndOfRow();
      const std::optional<int> choice = reader_.ReadWholeNumber();
      reader_.DiscardRestOfLine();
      if (choice && *choice >= 1 && *choice <= 3) return *choice;
      TellRefusal(kPrompt, refused);
    }
  }

  // Asks at column 27 of row until the answer is a real that makes sense.
  engine::Real AskParameter(std::string_view prompt, int row, int parameter_row, bool second_value,
                            engine::Real first_value) {
    for (int refused = 0;; ++refused) {
      console_.MoveCursor(kAnswerColumn, row);
      console_.ClearToEndOfRow();
      const std::optional<console::DecimalNumber> typed = reader_.ReadRealNumber();
      reader_.DiscardRestOfLine();
      const std::optional<engine::Real> value =
          typed ? AcceptParameter(
                      engine::TruncateToExtended(typed->negative, typed->digits, typed->exponent10),
                      parameter_row, second_value, first_value)
                : std::nullopt;
      if (value) return *value;
      TellRefusal(prompt, refused);
    }
  }

  // before: the answers refused in a row at this prompt before this one.
  void TellRefusal(std::string_view prompt, int before) {
    if (!notice_) return;
    notice_(messages_.AnswerRefused(console::FromCp866(reader_.last_answer()), prompt));
    if (before + 1 >= kMaxRefusedAnswers) {
      throw AnswersRefused(messages_.AnswersRefused(kMaxRefusedAnswers, prompt));
    }
  }

  // At these waits the program only ends; the end of input does as well.
  void WaitForKeyOrEnd() {
    try {
      console_.ReadKey();
    } catch (const console::InputClosed&) {
    }
  }
  void DiscardLineOrEnd() {
    try {
      reader_.DiscardRestOfLine();
    } catch (const console::InputClosed&) {
    }
  }

  console::Console& console_;
  console::LineReader reader_;
  ConsoleSearchHost host_;
  PlainNotice notice_;
  Messages messages_;
};

}  // namespace

std::unique_ptr<ModeStages> MakePlainStages(console::Console& console, PlainNotice notice,
                                            Messages messages) {
  return std::make_unique<PlainStages>(console, std::move(notice), messages);
}

}  // namespace driver
