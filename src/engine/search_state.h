// The shared data of a search: the parameter table, its defaults and the
// search state that the driver, the engine and the panel read and write.
#ifndef SPIRAL_ENGINE_SEARCH_STATE_H_
#define SPIRAL_ENGINE_SEARCH_STATE_H_

#include <array>
#include <cstdint>

#include "engine/real.h"

namespace engine {

struct ParameterRow {
  Real first;   // left limit (rows 1-3), initial step (row 4)
  Real second;  // right limit (rows 1-3), tolerance (row 4)
};

// Four rows, numbered 1 to 4 (row(1) is x1's limits, row(4) step and tolerance).
struct ParameterTable {
  std::array<ParameterRow, 4> rows{};
  ParameterRow& row(int r) { return rows[static_cast<std::size_t>(r - 1)]; }
  const ParameterRow& row(int r) const { return rows[static_cast<std::size_t>(r - 1)]; }
};

// -10..10 for every coordinate, step 0.5, tolerance 0.00001.
const ParameterTable& DefaultParameterTable();

// Whether a value may stand in row 1-4 of the table (both modes refuse it
// otherwise): a step or tolerance (row 4) must be positive, and a right limit
// (the second value of rows 1-3) must differ from its row's left limit
// first_value (an empty search box has nothing to scan).
bool ParameterMakesSense(int row, bool second_value, Real value, Real first_value);

struct ClockReading {
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t hundredths = 0;
};

// Adds one to a signed 32-bit counter, wrapping from the largest value to the
// smallest, without undefined behaviour.
constexpr std::int32_t WrappingIncrement(std::int32_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
}

struct SearchState {
  std::uint8_t FunctionChoice = 0;     // 1..3
  std::uint8_t Coordinate = 0;         // 1..3, the coordinate being scanned
  std::array<Real, 3> CurrentPoint{};  // x1, x2, x3 at [0], [1], [2]
  Real ScanLimit;
  Real Tolerance;
  Real Increment;
  Real ScanStep;
  std::int32_t IterationCount = 0;  // wraps; see WrappingIncrement
  std::array<std::uint16_t, 3> CandidateCount{};
  ClockReading SearchStart;
  ClockReading SearchEnd;

  Real& x(int k) { return CurrentPoint[static_cast<std::size_t>(k - 1)]; }
  Real x(int k) const { return CurrentPoint[static_cast<std::size_t>(k - 1)]; }
};

}  // namespace engine

#endif  // SPIRAL_ENGINE_SEARCH_STATE_H_
