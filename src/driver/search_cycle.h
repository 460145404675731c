// The search cycle: input, ordering, preparation, the three runs, and the
// mode stages that differ between the plain and the effects mode.
#ifndef SPIRAL_DRIVER_SEARCH_CYCLE_H_
#define SPIRAL_DRIVER_SEARCH_CYCLE_H_

#include <optional>

#include "driver/program_state.h"
#include "engine/search.h"
#include "engine/search_host.h"
#include "engine/search_observer.h"
#include "engine/search_state.h"

namespace driver {

// What a stage answers: nullopt to go on (a new search cycle after the
// after-search stages), or the program's exit code to end it.
using StageEnd = std::optional<int>;

class ModeStages {
 public:
  virtual ~ModeStages() = default;
  // Sets FunctionChoice and all eight values of the ParameterTable.
  virtual void Input(ProgramState& state) = 0;
  // Effects mode: the search screen with its data column (plain: the screen
  // as the input left it, with its waiting line, put on display).
  virtual void SearchScreen(ProgramState& state) = 0;
  // The three runs completed.
  virtual StageEnd AfterSearch(ProgramState& state) = 0;
  // A key interrupted a run.
  virtual StageEnd AfterInterruption(ProgramState& state) = 0;
  // A numeric failure stopped the run of failure.coordinate.
  virtual StageEnd AfterNumericFailure(ProgramState& state,
                                       const engine::SearchOutcome& failure) = 0;
  // The keyboard and the progress report that the engine uses.
  virtual engine::SearchHost& Host() = 0;
  // Reads the clock (SearchStart, SearchEnd).
  virtual engine::ClockReading Clock() = 0;
};

// Orders rows 1-3 (first not above second) and row 4 (first not below second).
void OrderParameters(engine::ParameterTable& table);

// Runs search cycles until a stage ends the program; returns the exit code.
// observer, when given, watches every search.
int RunSearchCycle(ProgramState& state, ModeStages& stages,
                   engine::SearchObserver* observer = nullptr);

}  // namespace driver

#endif  // SPIRAL_DRIVER_SEARCH_CYCLE_H_
