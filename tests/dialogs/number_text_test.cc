#include "dialogs/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/real.h"

namespace dialogs {
namespace {

struct Case {
  engine::Extended x;
  int n;
  const char* text;
};

// Every real on the effects-mode screens goes through this format, so its
// boundaries matter: the sign of zero, the 17th digit, the switch to the
// exponent form at 10^36 and the cut that never rounds.
TEST(NumberText, Table) {
  const engine::Extended above_1e36 = std::nextafter(1e36L, 2e36L);
  const Case cases[] = {
      // The panel's own examples.
      {-10, 18, "-10.00000000000000"},
      {10, 18, "10.000000000000000"},
      {0.5L, 18, "0.5000000000000000"},
      {123.456L, 18, "123.45600000000000"},
      {0.00001L, 19, "0.00001000000000000"},
      {engine::Real::Constant(0.00001L), 19, "0.00001000000000000"},
      {-3.25L, 18, "-3.250000000000000"},
      // Never longer than the uncut text; below 1 a single "0".
      {0.5L, 255, "0.50000000000000000"},
      {-0.25L, 255, "-0.25000000000000000"},
      // The 17th digit is the exact value correctly rounded; a real shows its
      // binary value, not the decimal it was typed as.
      {2.0L / 3, 255, "0.66666666666666667"},
      {engine::Real::Constant(123.456L), 255, "123.45600000000558794"},
      // Zero has no sign, -0 neither; a negative value below the last digit
      // keeps its "-".
      {0, 19, "0.00000000000000000"},
      {-0.0L, 19, "0.00000000000000000"},
      {-0.0L, 3, "0.0"},
      {-1e-20L, 255, "-0.00000000000000000"},
      // The cut keeps the first n characters and does not round the last one.
      {2.0L / 3, 10, "0.66666666"},
      {0.98765L, 4, "0.98"},
      {-5, 1, "-"},
      {-10, 3, "-10"},
      // Large values stay fixed up to 10^36. The extended nearest to 10^36
      // lies below it.
      {1e20L, 255, "100000000000000000000.00000000000000000"},
      {1e36L, 255, "999999999999999999978714485678407680.00000000000000000"},
      {-1e36L, 40, "-999999999999999999978714485678407680.00"},
      // From 10^36 on: one digit, 17 decimals, four exponent digits; the
      // positive form's leading blank is gone.
      {above_1e36, 255, "1.00000000000000000E+0036"},
      {-above_1e36, 255, "-1.00000000000000000E+0036"},
      // A field shorter than the exponent form keeps the exponent and cuts
      // the mantissa (never rounded), down to its sign and first digit.
      {1e38L, 18, "1.0000000000E+0038"},
      {6.7425596371197079e36L, 18, "6.7425596371E+0036"},
      {-6.7425596371197079e36L, 18, "-6.742559637E+0036"},
      {6.7425596371197079e36L, 19, "6.74255963711E+0036"},
      {-1e38L, 24, "-1.000000000000000E+0038"},
      {1e38L, 8, "1E+0038"},
      {-1e38L, 9, "-1E+0038"},
      {-1e38L, 3, "-1E"},
      {-1e38L, 255, "-1.00000000000000000E+0038"},
      {engine::kRealOverflow, 255, "1.70141183460469232E+0038"},
      // Function values beyond the range of a real arrive as extended values.
      {1.3e41L, 255, "1.30000000000000000E+0041"},
      {1.3e41L, 18, "1.3000000000E+0041"},
      {-2.5e4000L, 255, "-2.50000000000000000E+4000"},
      {std::numeric_limits<engine::Extended>::max(), 255, "1.18973149535723177E+4932"},
      // Not finite (never a stored real) still gives a text.
      {std::numeric_limits<engine::Extended>::infinity(), 18, "INF"},
      {-std::numeric_limits<engine::Extended>::infinity(), 18, "-INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.x, c.n), c.text)
        << "x = " << static_cast<double>(c.x) << ", n = " << c.n;
  }
}

}  // namespace
}  // namespace dialogs
