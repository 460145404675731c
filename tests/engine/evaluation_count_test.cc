// The engine never evaluates the objective at a point it has just evaluated,
// but for the start of a walk from a scan position that is a real itself.
// The descent is instantiated here on a logging objective, which counts
// every call and every call whose arguments, bit for bit, repeat one of the
// last few, so that the count does not rest on the engine's own bookkeeping.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "engine/descent-inl.h"
#include "engine/descent.h"
#include "engine/objective.h"
#include "engine/real.h"
#include "engine/search.h"
#include "engine/search_host.h"
#include "engine/search_observer.h"
#include "engine/search_state.h"

namespace engine {
namespace {

// How many evaluations there were, and how many had the arguments of one of
// the few evaluations just before or of any earlier one.
class EvaluationLog {
 public:
  // How far back a repeat counts as one "just before": a walk step makes
  // four evaluations and a candidate test five.
  static constexpr int kRecent = 8;

  void Add(int n, Extended x1, Extended x2, Extended x3, Extended tolerance) {
    std::string key(sizeof n, '\0');
    std::memcpy(key.data(), &n, sizeof n);
    for (Extended x : {x1, x2, x3, tolerance}) {
      const ExtendedBits bits = BitsOf(x);
      key.append(reinterpret_cast<const char*>(&bits.significand), sizeof bits.significand);
      key.append(reinterpret_cast<const char*>(&bits.sign_exponent), sizeof bits.sign_exponent);
    }
    ++total;
    for (const std::string& r : recent_) {
      if (r == key) {
        ++repeats_of_recent;
        break;
      }
    }
    recent_[next_++ % kRecent] = key;
    if (!seen_.insert(key).second) ++repeats_of_any;
  }

  std::uint64_t total = 0;
  std::uint64_t repeats_of_recent = 0;  // of one of the last kRecent
  std::uint64_t repeats_of_any = 0;     // of any evaluation logged before

 private:
  std::array<std::string, kRecent> recent_{};
  std::uint64_t next_ = 0;
  std::unordered_set<std::string> seen_;
};

// Where LoggedObjective logs, while a Logged is alive.
EvaluationLog* current_log = nullptr;

// The program's objective, every call logged.
Extended LoggedObjective(int n, Extended x1, Extended x2, Extended x3, Extended tolerance) {
  if (current_log) current_log->Add(n, x1, x2, x3, tolerance);
  return Objective(n, x1, x2, x3, tolerance);
}

using LoggedDescent = BasicDescent<LoggedObjective>;

struct Logged {
  EvaluationLog log;
  Logged() { current_log = &log; }
  ~Logged() { current_log = nullptr; }
};

class QuietHost : public SearchHost {
 public:
  bool KeyWaiting() override { return false; }
  void FlushKeyboard() override {}
  void ReportProgress(const ProgressReport&) override {}
};

Real R(Extended x) { return Real::From(x).value(); }

// Counts the brackets at scan positions that are reals themselves: the plain
// scan carries no value from one position to the next, so a walk from such a
// position evaluates its start again.
class BracketsAtReals : public SearchObserver {
 public:
  void SearchStarted(const ParameterTable&, const SearchState&) override {}
  void RunStarted(const SearchState&, Real) override {}
  void Scanned(std::span<const ScanValue>) override {}
  void BracketFound(Extended a) override {
    const std::optional<Real> v = Real::From(a);
    if (v && v->value() == a) ++count;
  }
  void WalkStarted(Real, Real) override {}
  void WalkStepped(Real, Real) override {}
  void WalkEnded(Real) override {}
  void CandidateOffered(Real, Extended, CandidateVerdict) override {}
  void RunEnded(RunOutcome, const SearchState&) override {}
  void SearchEnded(RunOutcome, const SearchState&) override {}
  int count = 0;
};

TEST(EvaluationCountTest, NoSearchEvaluatesAPointItHasJustEvaluated) {
  struct Case {
    const char* what;
    int function;
    Extended x1_left;
  };
  const Case cases[] = {
      {"function 1", 1, -10},
      {"function 2", 2, -10},
      {"function 3", 3, -10},
      {"function 1, a walk of 52,551 steps from the pole", 1, -10.000001L},
  };
  for (const Case& c : cases) {
    ParameterTable table = DefaultParameterTable();
    table.row(1).first = R(c.x1_left);
    QuietHost host;
    BracketsAtReals at_reals;
    {
      SearchState state;
      state.FunctionChoice = static_cast<std::uint8_t>(c.function);
      SearchContext context{table, state, host, false, &at_reals};
      ASSERT_EQ(RunSearch(context).outcome, RunOutcome::kCompleted) << c.what;
    }
    SearchState state;
    state.FunctionChoice = static_cast<std::uint8_t>(c.function);
    SearchContext context{table, state, host, false};
    Logged logged;
    ASSERT_EQ(RunSearchWith(LoggedDescent::ScanCoordinate, context).outcome, RunOutcome::kCompleted)
        << c.what;
    const EvaluationLog& log = logged.log;
    std::printf(
        "%s: %llu evaluations, %llu repeat one of the last %d, %llu an earlier one; %d "
        "brackets at reals\n",
        c.what, static_cast<unsigned long long>(log.total),
        static_cast<unsigned long long>(log.repeats_of_recent), EvaluationLog::kRecent,
        static_cast<unsigned long long>(log.repeats_of_any), at_reals.count);
    EXPECT_GT(log.total, 6000u) << c.what;  // two or more per scan position
    EXPECT_EQ(log.repeats_of_recent, static_cast<std::uint64_t>(at_reals.count)) << c.what;
  }
}

TEST(EvaluationCountTest, WalkStandingStillEvaluatesItsPointOnce) {
  // Function 3 along x3 near 1e6 (x1 = x2 = 0.001): the walk's last steps
  // leave the point where it is while the increment shrinks (the far walk
  // of the scan tests).
  ParameterTable table = DefaultParameterTable();
  table.row(4) = {R(1e-4L), R(1e-7L)};
  SearchState state;
  state.FunctionChoice = 3;
  state.Coordinate = 3;
  state.Tolerance = table.row(4).second;
  state.ScanStep = R(1);
  state.x(1) = state.x(2) = R(1e-3L);
  QuietHost host;
  SearchContext context{table, state, host, false};
  Logged logged;
  LoggedDescent descent(context);
  ASSERT_EQ(descent.RefineMinimum(R(999999.25L)), RunOutcome::kCompleted);
  EXPECT_EQ(state.IterationCount, 342);
  EXPECT_EQ(logged.log.repeats_of_recent, 0u);
  EXPECT_EQ(logged.log.repeats_of_any, 0u);
  // The count that the benchmark reports is the objective's own.
  EXPECT_EQ(descent.evaluations(), logged.log.total);
}

}  // namespace
}  // namespace engine
