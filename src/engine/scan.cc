#include "engine/scan.h"

namespace engine {

// Placeholder until the descent lands.
RunOutcome ScanCoordinate(SearchContext& context, Real start) {
  (void)context;
  (void)start;
  return RunOutcome::kCompleted;
}

}  // namespace engine
