#include "driver/search_cycle.h"

namespace driver {

void OrderParameters(engine::ParameterTable& table) { (void)table; }

int RunSearchCycle(ProgramState& state, ModeStages& stages) {
  (void)state;
  (void)stages;
  return 0;
}

}  // namespace driver
