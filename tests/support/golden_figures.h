// The figures of the default searches (limits -10..10, step 0.5, tolerance
// 0.00001) that every layer's tests pin: one set, so that a change of the
// engine shows in one place.
#ifndef SPIRAL_TESTS_SUPPORT_GOLDEN_FIGURES_H_
#define SPIRAL_TESTS_SUPPORT_GOLDEN_FIGURES_H_

#include <array>
#include <cstdint>

namespace support {

struct DefaultSearch {
  int function;
  // The point found, to 20 significant digits.
  std::array<const char*, 3> x;
  long double y;  // the function there, to 7 decimals
  std::int32_t iterations;
  const char* increment;  // the last Increment, to 20 significant digits
  std::array<int, 3> walk_steps;
};

inline constexpr DefaultSearch kFunction1{
    1,
    {"0.99998030864389875205", "1.9999812288479006384", "2.9999815236078575253"},
    3.7354518L,
    141,
    "2.2396907358654405407e-06",
    {47, 47, 47}};

inline constexpr DefaultSearch kFunction3{
    3,
    {"0.49998030864480824675", "1.6667405416956171393", "0.81536910433260345599"},
    0.7587830L,
    115,
    "2.3358170534379385508e-06",
    {47, 28, 40}};

}  // namespace support

#endif  // SPIRAL_TESTS_SUPPORT_GOLDEN_FIGURES_H_
