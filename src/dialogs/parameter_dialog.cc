#include "dialogs/parameter_dialog.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/decimal_rounding.h"
#include "engine/search_state.h"
#include "screen/reveal_effects.h"

namespace dialogs {
namespace {

constexpr int kFieldLeft = 31;
// The cursor cell may go one column further than the 17 characters of text.
constexpr int kLastTextColumn = 47;
constexpr int kUpperFieldRow = 13;
constexpr int kLowerFieldRow = 17;

constexpr int kFieldInk = console::kWhite;
constexpr int kFieldBackground = console::kBlack;

constexpr std::array<std::uint8_t, 7> kCursorGlyphs = {249, 4, 254, 219, 177, 176, 32};
constexpr int kGlyphMs = 115;

bool IsFieldCharacter(int code) {
  return code == '-' || code == '.' || (code >= '0' && code <= '9');
}

// The glyph index runs 1..7 and survives from one field to the next.
class FieldEditor {
 public:
  explicit FieldEditor(console::Console& console) : console_(console) {}

  void ResetGlyphs() { glyph_index_ = 1; }

  // Lets the user type into the field on row until Enter or CTRL+ENTER;
  // returns that key with the typed text in text. The glyph is removed.
  // Keys typed before the field starts (while its box opened) are dropped;
  // every key typed after that is taken, in order, however fast it came: a
  // key already waiting is read at once, the glyph animating only while
  // none is.
  int Edit(int row, std::string& text) {
    console_.MoveCursor(kFieldLeft, row);
    text.clear();
    console_.FlushKeyboard();
    int code = 0;
    do {
      if (!console_.KeyWaiting()) AnimateUntilKey(row);
      code = console_.ReadKey();
      int column = console_.CursorColumn();
      if (IsFieldCharacter(code) && column <= kLastTextColumn) {
        console_.WriteChar(static_cast<std::uint8_t>(code));
        text.push_back(static_cast<char>(code));
      } else if (code == console::kBackspace && column != kFieldLeft) {
        console_.WriteChar(' ');
        // Back onto the last character, which the glyph then covers.
        console_.MoveCursor(console_.CursorColumn() - 2, row);
        text.pop_back();
      } else if (code != console::kEnter && code != console::kCtrlEnter) {
        // An extended key arrives whole: its scan code is no key of its own,
        // so the key costs one tone.
        if (code == console::kExtendedPrefix && console_.KeyWaiting()) console_.ReadKey();
        console_.Tone(500, 20);
      }
    } while (code != console::kEnter && code != console::kCtrlEnter);
    console_.WriteChar(' ');
    return code;
  }

 private:
  void AnimateUntilKey(int row) {
    int column = console_.CursorColumn();
    do {
      console_.WriteChar(kCursorGlyphs[static_cast<std::size_t>(glyph_index_ - 1)]);
      glyph_index_ = glyph_index_ % 7 + 1;
      console_.Wait(kGlyphMs);
      console_.MoveCursor(column, row);
    } while (!console_.KeyWaiting());
  }

  console::Console& console_;
  int glyph_index_ = 1;
};

void BlankField(console::Console& console, int row) {
  console.MoveCursor(kFieldLeft, row);
  for (int column = kFieldLeft; column <= kLastTextColumn; ++column) console.WriteChar(' ');
}

}  // namespace

void ParameterDialog(console::Console& console, int row, engine::Real& first, engine::Real& second,
                     bool& all_defaults) {
  console.SetBackground(console::kBlack);
  console.Wait(500);
  console.ClearScreen();
  console.Wait(500);
  screen::OpenBox(console, screen::ParameterDialogBox(row));

  const engine::ParameterRow& defaults = engine::DefaultParameterTable().row(row);
  // Row 4 asks for the tolerance (the second value) before the step.
  struct Field {
    int screen_row;
    engine::Real* value;
    engine::Real default_value;
  };
  const std::array<Field, 2> fields =
      row == 4 ? std::array<Field, 2>{Field{kUpperFieldRow, &second, defaults.second},
                                      Field{kLowerFieldRow, &first, defaults.first}}
               : std::array<Field, 2>{Field{kUpperFieldRow, &first, defaults.first},
                                      Field{kLowerFieldRow, &second, defaults.second}};

  FieldEditor editor(console);
  editor.ResetGlyphs();
  console.SetInk(kFieldInk);
  console.SetBackground(kFieldBackground);

  for (std::size_t f = 0; f < fields.size(); ++f) {
    const Field& field = fields[f];
    for (;;) {
      std::string text;
      if (editor.Edit(field.screen_row, text) == console::kCtrlEnter) {
        all_defaults = true;
        console.Wait(1000);
        return;
      }
      std::optional<engine::Real> value;
      if (text.empty()) {
        value = field.default_value;
      } else if (CheckNumberText(text)) {
        value = TextToReal(text);
      }
      if (value && engine::ParameterMakesSense(row, f == 1, *value, first)) {
        if (text.empty()) {
          console.MoveCursor(kFieldLeft, field.screen_row);
          console.WriteReal(static_cast<long double>(field.default_value.value()), 10, 8);
        }
        *field.value = *value;
        break;
      }
      console.Tone(500, 50);
      BlankField(console, field.screen_row);
      editor.ResetGlyphs();
    }
  }
}

bool CheckNumberText(std::string_view text) {
  int points = 0;
  int minuses = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') ++points;
    if (text[i] == '-') {
      ++minuses;
      if (i != 0) return false;
    }
  }
  if (points > 1 || minuses > 1) return false;
  if (!text.empty() && text[0] == '.') return false;
  if (text.size() >= 2 && text[0] == '-' && text[1] == '.') return false;
  return true;
}

std::optional<engine::Real> TextToReal(std::string_view text) {
  // The text is its digits times 10^-k, k the digits after the point, rounded
  // once from that exact value (a detour through extended would round twice).
  if (text.size() > 17) return std::nullopt;
  const bool negative = !text.empty() && text[0] == '-';
  std::string digits;
  long decimals = 0;
  bool after_point = false;
  for (char ch : text) {
    if (ch == '.') {
      after_point = true;
    } else if (ch >= '0' && ch <= '9') {
      digits += ch;
      if (after_point) ++decimals;
    }
  }
  if (digits.find_first_not_of('0') == std::string::npos) {
    return engine::Real();  // also "-" and "-0": zero without a sign
  }
  return engine::Real::From(engine::RoundDecimal(negative, digits, -decimals,
                                                 engine::Real::kSignificantBits,
                                                 engine::Rounding::kNearestTiesAway));
}

}  // namespace dialogs
