// The one text format for reals on the effects-mode screens.
#ifndef SPIRAL_DIALOGS_NUMBER_TEXT_H_
#define SPIRAL_DIALOGS_NUMBER_TEXT_H_

#include <string>

#include "engine/real.h"

namespace dialogs {

// Fixed point with 17 digits after the point (exponent form from 10^36 on),
// leading blanks removed, cut to at most n characters.
std::string NumberText(engine::Extended x, int n);

}  // namespace dialogs

#endif  // SPIRAL_DIALOGS_NUMBER_TEXT_H_
