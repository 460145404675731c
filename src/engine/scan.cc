/*
 * Hands each run on to Descent, which does the scanning itself.
 */
#include "engine/scan.h"

#include "engine/descent.h"

namespace engine {

RunOutcome ScanCoordinate(SearchContext& context, Real start) {
  return Descent::ScanCoordinate(context, start);
}

}  // namespace engine
