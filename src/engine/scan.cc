#include "engine/scan.h"

#include "engine/descent.h"
#include "engine/search_observer.h"

namespace engine {

RunOutcome ScanCoordinate(SearchContext& context, Real start) {
  Descent descent(context);
  const RunOutcome outcome = descent.Scan(start);
  if (context.observer) context.observer->RunEnded(outcome, context.state);
  return outcome;
}

}  // namespace engine
