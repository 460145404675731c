#include "engine/scan.h"

#include "engine/descent.h"

namespace engine {

RunOutcome ScanCoordinate(SearchContext& context, Real start) {
  Descent descent(context);
  return descent.Scan(start);
}

}  // namespace engine
