/*
 * Maps function numbers 1 to 3 to formulas; the JSON trace writes them unescaped, so keep quotes
 * and backslashes out.
 */
#include "trace/search_record.h"

namespace trace {

const char* FormulaText(int function) {
  switch (function) {
    case 1:
      return "exp(x1 + x2 + x3) / (x1 · x2² · x3³)";
    case 2:
      return "(x1 + x2 + x3) / (x1 · x2 · x3)";
    case 3:
      return "exp(x1 · x2 · x3) / (x1·x2 + x2·x3 + x1·x3)";
    default:
      return "?";
  }
}

}  // namespace trace
