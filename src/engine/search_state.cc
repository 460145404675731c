/*
 * Builds the default table once, on the first call, and judges single entries of a table.
 */
#include "engine/search_state.h"

namespace engine {

const ParameterTable& DefaultParameterTable() {
  static const ParameterTable table = [] {
    ParameterTable t;
    for (int r = 1; r <= 3; ++r) t.row(r) = {Real::Constant(-10), Real::Constant(10)};
    t.row(4) = {Real::Constant(0.5L), Real::Constant(0.00001L)};
    return t;
  }();
  return table;
}

bool ParameterMakesSense(int row, bool second_value, Real value, Real first_value) {
  if (row == 4) return value.value() > 0;
  // A left limit passes whatever its value; first_value matters only for the right one.
  return !second_value || !(value == first_value);
}

}  // namespace engine
