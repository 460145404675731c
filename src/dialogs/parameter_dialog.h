// The framed dialog for one row of the parameter table, with its numeric
// field editor.
#ifndef SPIRAL_DIALOGS_PARAMETER_DIALOG_H_
#define SPIRAL_DIALOGS_PARAMETER_DIALOG_H_

#include <optional>
#include <string_view>

#include "console/console.h"
#include "engine/real.h"

namespace dialogs {

// Row 1-3: the limits of x1-x3; row 4: tolerance (upper field, second value)
// and initial step (lower field, first value). Each value is written only when
// its field is confirmed; CTRL+ENTER sets all_defaults and ends the dialog.
// A field refuses (50 ms tone, blanked, edited again) a text that fails
// CheckNumberText, a value that cannot be stored, a step or tolerance that is
// not positive, and a right limit equal to the left limit just confirmed.
void ParameterDialog(console::Console& console, int row, engine::Real& first, engine::Real& second,
                     bool& all_defaults);

// Whether a typed text of "-", "." and digits may be converted.
bool CheckNumberText(std::string_view text);

// The value of a text that passed CheckNumberText and is not empty (at most
// the 17 characters of a field), rounded once from its exact decimal value to
// a real; zero has no sign. nullopt when it cannot be stored (or the text is
// longer than a field).
std::optional<engine::Real> TextToReal(std::string_view text);

}  // namespace dialogs

#endif  // SPIRAL_DIALOGS_PARAMETER_DIALOG_H_
