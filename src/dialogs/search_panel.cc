#include "dialogs/search_panel.h"

#include <string_view>

#include "dialogs/number_text.h"

namespace dialogs {
namespace {

using console::kBlack;
using console::kBlue;
using console::kLightGrey;
using console::kWhite;

void WriteAt(console::Console& console, int column, int row, std::string_view text) {
  console.MoveCursor(column, row);
  console.WriteText(text);
}

// The 18 columns of a field, in full: a text shorter than the field (INF,
// NAN) is padded so that nothing of the value before stays behind it.
void WriteNumberAt(console::Console& console, int column, int row, engine::Extended x) {
  constexpr int kField = 18;
  NumberTextBuffer buffer;
  const std::string_view text = NumberTextInto(x, kField, buffer);
  WriteAt(console, column, row, text);
  for (int i = static_cast<int>(text.size()); i < kField; ++i) console.WriteChar(' ');
}

// Decimal digits of a non-negative n, at least width of them (leading zeros).
std::string_view Digits(long n, int width, char (&out)[12]) {
  int length = 0;
  char reversed[12];
  do {
    reversed[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && length < 11);
  while (length < width) reversed[length++] = '0';
  for (int i = 0; i < length; ++i) out[i] = reversed[length - 1 - i];
  return std::string_view(out, static_cast<std::size_t>(length));
}

// The iteration count right-aligned in 11 columns; the most negative count,
// -2147483648, fills them exactly.
std::string_view IterationText(std::int32_t iterations, char (&out)[11]) {
  long long n = iterations;
  bool negative = n < 0;
  if (negative) n = -n;
  int i = 11;
  do {
    out[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && i > 0);
  if (negative && i > 0) out[--i] = '-';
  while (i > 0) out[--i] = ' ';
  return std::string_view(out, 11);
}

char CharAt(std::string_view text, int k) {
  return k <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(k - 1)] : ' ';
}

}  // namespace

long ElapsedHundredths(const engine::ClockReading& start, const console::TimeOfDay& now) {
  long e = console::HundredthsOfDay(now) - console::HundredthsOfDay(start);
  if (e < 0) e += console::kHundredthsPerDay;
  return e;
}

void ShowSearchData(console::Console& console, const engine::ParameterTable& table,
                    engine::Real tolerance) {
  NumberTextBuffer buffers[7];
  std::string_view limits[6];
  for (int variable = 1; variable <= 3; ++variable) {
    const engine::ParameterRow& row = table.row(variable);
    const std::size_t i = static_cast<std::size_t>(2 * (variable - 1));
    limits[i] = NumberTextInto(row.first, 18, buffers[i]);
    limits[i + 1] = NumberTextInto(row.second, 18, buffers[i + 1]);
  }
  const std::string_view tolerance_text = NumberTextInto(tolerance, 19, buffers[6]);
  static constexpr int kLimitRows[6] = {9, 10, 13, 14, 17, 18};

  console.SetInk(kWhite);
  for (int k = 1; k <= 18; ++k) {
    for (int i = 0; i < 6; ++i) {
      console.MoveCursor(8 + k, kLimitRows[i]);
      console.WriteChar(static_cast<std::uint8_t>(CharAt(limits[i], k)));
    }
    console.MoveCursor(6 + k, 21);
    console.WriteChar(static_cast<std::uint8_t>(CharAt(tolerance_text, k)));
    console.Wait(60);
    console.Tone(50, 10);
  }
  // The tolerance's field is one column wider: its last character comes
  // without a pause or a click.
  console.MoveCursor(25, 21);
  console.WriteChar(static_cast<std::uint8_t>(CharAt(tolerance_text, 19)));
}

void ShowProgress(console::Console& console, const engine::ProgressReport& report) {
  console.SetInk(kWhite);
  console.SetBackground(kBlack);
  WriteNumberAt(console, 31, 10, report.value);
  WriteNumberAt(console, 31, 15, report.increment);
  char iterations[11];
  WriteAt(console, 34, 20, IterationText(report.iterations, iterations));
  WriteNumberAt(console, 58, 8, report.x1);
  WriteNumberAt(console, 58, 10, report.x2);
  WriteNumberAt(console, 58, 12, report.x3);
  WriteNumberAt(console, 58, 14, report.y);

  long e = ElapsedHundredths(report.start, console.Now());
  // The stored "0h:00m:00s:00ms" keeps its letters and colons; only the
  // numbers are written over it. Hours of 10 or more cover the "h".
  console.SetBackground(kBlue);
  char digits[12];
  WriteAt(console, 57, 18, Digits(e / 360'000, 1, digits));
  WriteAt(console, 60, 18, Digits(e / 6'000 % 60, 2, digits));
  WriteAt(console, 64, 18, Digits(e / 100 % 60, 2, digits));
  WriteAt(console, 68, 18, Digits(e % 100, 2, digits));

  console.SetInk(kLightGrey);
  WriteAt(console, 44, 6, Digits(static_cast<std::uint8_t>(report.coordinate), 1, digits));
  WriteAt(console, 48, 8, Digits(static_cast<std::uint8_t>(report.coordinate), 1, digits));
}

}  // namespace dialogs
