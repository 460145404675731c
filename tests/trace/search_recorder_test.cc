// Watching a search changes nothing of it: the recorded search ends where
// the bare one does, bit for bit. The two scan loops are compiled apart, and
// the watched one hands F_k at a bracket to the walk.
#include "trace/search_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "trace/recorded_search.h"

namespace trace {
namespace {

using testing::R;
using testing::RecordedSearch;
using testing::SeededTables;

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

struct Table {
  std::string name;
  int function;
  engine::ParameterTable table;
};

// The defaults, walks from just below the poles at 0, and odd limits,
// steps and tolerances (as the plot's seeded tests make them).
std::vector<Table> Tables() {
  std::vector<Table> tables;
  for (int f = 1; f <= 3; ++f)
    tables.push_back({"function " + std::to_string(f), f, engine::DefaultParameterTable()});
  for (int f = 1; f <= 2; ++f) {
    Table pole{"pole walk of function " + std::to_string(f), f, engine::DefaultParameterTable()};
    pole.table.row(1).first = R(-10.000001L);
    tables.push_back(pole);
  }
  SeededTables seeded(20261223);
  for (int i = 0; i < 24; ++i) {
    const int function = static_cast<int>(1 + seeded.Next() % 3);
    tables.push_back({"seeded " + std::to_string(i), function, seeded.Table()});
  }
  return tables;
}

TEST(SearchRecorderTest, RecordedSearchEndsWhereTheBareOneDoes) {
  int walks = 0;
  for (const Table& t : Tables()) {
    for (bool effects : {false, true}) {
      SCOPED_TRACE(t.name + (effects ? ", effects" : ", plain"));
      RecordedSearch watched, bare;
      bare.watched = false;
      for (RecordedSearch* search : {&watched, &bare}) {
        search->table = t.table;
        search->effects = effects;
      }
      const engine::RunOutcome outcome = watched.Run(t.function);
      EXPECT_EQ(bare.Run(t.function), outcome);
      const engine::SearchState &w = watched.state, &b = bare.state;
      for (int k = 1; k <= 3; ++k) EXPECT_TRUE(SameBits(w.x(k), b.x(k))) << "x" << k;
      EXPECT_TRUE(SameBits(w.Increment, b.Increment));
      EXPECT_TRUE(SameBits(w.ScanStep, b.ScanStep));
      EXPECT_EQ(w.IterationCount, b.IterationCount);
      EXPECT_EQ(w.CandidateCount, b.CandidateCount);
      EXPECT_EQ(w.Coordinate, b.Coordinate);
      EXPECT_EQ(watched.host.reports.size(), bare.host.reports.size());
      for (const trace::Run& run : watched.recorder.record().runs)
        walks += static_cast<int>(run.walks.size());
    }
  }
  EXPECT_GT(walks, 50);  // the cases walk
}

}  // namespace
}  // namespace trace
