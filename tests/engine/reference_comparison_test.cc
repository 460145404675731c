// The engine against the search written as its rules read (tests/support/
// reference_descent.h), on seeded random searches and on searches chosen for
// their walks and ends (from a pole, to each kind of numeric failure): every
// progress report, every event an observer sees (each scan position with
// F_k there, brackets, walk steps, candidates and their verdicts, the ends
// of the runs) and the final state must be the same, bit for bit, in each
// way the engine runs a search: shown (effects mode) and watched, unshown
// and watched (a traced plain search), unshown and unwatched (the plain
// search). A mismatch names the first record that differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/descent.h"
#include "engine/real.h"
#include "engine/scan.h"
#include "engine/search.h"
#include "engine/search_host.h"
#include "engine/search_observer.h"
#include "engine/search_state.h"
#include "support/reference_descent.h"

namespace engine {
namespace {

// A search that takes more records than this is not compared (a long walk);
// the seeded cases are drawn so that few do.
constexpr std::size_t kMostRecords = 200'000;
struct TooLong {};

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

std::string Hex(Extended x) {
  char text[48];
  std::snprintf(text, sizeof text, "%La", static_cast<long double>(x));
  return text;
}

// One progress report or observer event: what it is, its figures and its
// counts.
struct Record {
  Record(const char* what, std::initializer_list<Extended> figures,
         std::initializer_list<std::int64_t> numbers)
      : kind(what) {
    for (Extended x : figures) values[value_count++] = x;
    for (std::int64_t n : numbers) counts[count_count++] = n;
  }
  void Add(Extended x) { values[value_count++] = x; }
  void Add(std::int64_t n) { counts[count_count++] = n; }

  bool operator==(const Record& other) const {
    if (std::strcmp(kind, other.kind) != 0 || value_count != other.value_count ||
        count_count != other.count_count) {
      return false;
    }
    for (int i = 0; i < value_count; ++i)
      if (!SameBits(values[i], other.values[i])) return false;
    for (int i = 0; i < count_count; ++i)
      if (counts[i] != other.counts[i]) return false;
    return true;
  }
  std::string Describe() const {
    std::string text = kind;
    for (int i = 0; i < value_count; ++i) text.append(" ").append(Hex(values[i]));
    for (int i = 0; i < count_count; ++i) text.append(" #").append(std::to_string(counts[i]));
    return text;
  }

  const char* kind;
  std::array<Extended, 8> values{};
  std::array<std::int64_t, 8> counts{};
  int value_count = 0;
  int count_count = 0;
};

Record StateRecord(const char* kind, const SearchState& s) {
  return {kind,
          {s.x(1), s.x(2), s.x(3), s.ScanLimit, s.Tolerance, s.Increment, s.ScanStep},
          {s.FunctionChoice, s.Coordinate, s.IterationCount, s.CandidateCount[0],
           s.CandidateCount[1], s.CandidateCount[2]}};
}

// Records whatever a search reports or shows its observer; never a key.
class Recorder : public SearchHost, public SearchObserver {
 public:
  bool KeyWaiting() override { return false; }
  void FlushKeyboard() override {}
  void ReportProgress(const ProgressReport& r) override {
    Add(reports, {"report",
         {r.value, r.increment, r.x1, r.x2, r.x3, r.y},
         {r.coordinate, r.iterations, r.start.hour, r.start.minute, r.start.second,
          r.start.hundredths}});
  }
  void SearchStarted(const ParameterTable&, const SearchState& s) override {
    Add(events, StateRecord("search started", s));
  }
  void RunStarted(const SearchState& s, Real start) override {
    Record r = StateRecord("run started", s);
    r.Add(Extended{start});
    Add(events, r);
  }
  void Scanned(std::span<const ScanValue> values) override {
    for (const ScanValue& v : values) Add(events, {"scanned", {v.a, v.value}, {}});
  }
  void BracketFound(Extended a) override { Add(events, {"bracket", {a}, {}}); }
  void WalkStarted(Real v, Real increment) override { Add(events, {"walk", {v, increment}, {}}); }
  void WalkStepped(Real v, Real increment) override { Add(events, {"step", {v, increment}, {}}); }
  void WalkEnded(Real v) override { Add(events, {"walk end", {v}, {}}); }
  void CandidateOffered(Real v, Extended value, CandidateVerdict verdict) override {
    Add(events, {"candidate", {v, value}, {static_cast<std::int64_t>(verdict)}});
  }
  void RunEnded(RunOutcome outcome, const SearchState& s) override {
    Record r = StateRecord("run end", s);
    r.Add(static_cast<std::int64_t>(outcome));
    Add(events, r);
  }
  void SearchEnded(RunOutcome outcome, const SearchState& s) override {
    Record r = StateRecord("search end", s);
    r.Add(static_cast<std::int64_t>(outcome));
    Add(events, r);
  }

  // The progress reports, and apart from them what the observer saw (which
  // the engine hands out in batches, behind the reports).
  std::vector<Record> reports;
  std::vector<Record> events;

 private:
  void Add(std::vector<Record>& records, const Record& r) {
    if (reports.size() + events.size() == kMostRecords) throw TooLong{};
    records.push_back(r);
  }
};

struct Case {
  std::string name;
  int function = 1;
  ParameterTable table;
};

enum class Way { kShownAndWatched, kWatched, kPlain };

// The records of one search, by the engine or the reference: its reports,
// its events and its end.
struct Searched {
  std::vector<Record> reports;
  std::vector<Record> events;
};

Searched Search(const Case& c, Way way, bool reference) {
  Recorder recorder;
  SearchState state;
  state.FunctionChoice = static_cast<std::uint8_t>(c.function);
  state.IterationCount = 1'000;  // as left by earlier searches
  SearchContext context{c.table, state, recorder, way == Way::kShownAndWatched,
                        way == Way::kPlain ? nullptr : &recorder};
  auto prepared = [&] { state.SearchStart = {1, 2, 3, 4}; };
  const SearchOutcome outcome =
      reference ? support::ReferenceSearch(context, prepared) : RunSearch(context, prepared);
  Record end = StateRecord("final", state);
  end.Add(static_cast<std::int64_t>(outcome.outcome));
  end.Add(std::int64_t{outcome.coordinate});
  recorder.events.push_back(end);
  return {std::move(recorder.reports), std::move(recorder.events)};
}

// Adds a failure naming the first record that differs, if any.
void ExpectSame(const std::vector<Record>& engine_records,
                const std::vector<Record>& reference_records, const std::string& what) {
  const std::size_t n = std::min(engine_records.size(), reference_records.size());
  std::size_t first = 0;
  while (first < n && engine_records[first] == reference_records[first]) ++first;
  if (first == n && engine_records.size() == reference_records.size()) return;
  ADD_FAILURE() << what << ": record " << first << " of " << engine_records.size() << " and "
                << reference_records.size() << " differs\n  engine:    "
                << (first < engine_records.size() ? engine_records[first].Describe() : "(none)")
                << "\n  reference: "
                << (first < reference_records.size() ? reference_records[first].Describe()
                                                     : "(none)");
}

// Compares the two searches of c; false when the case was too long to
// compare.
bool Compare(const Case& c, Way way) {
  Searched by_engine;
  try {
    by_engine = Search(c, way, false);
  } catch (const TooLong&) {
    return false;
  }
  const Searched by_reference = Search(c, way, true);
  const char* ways[] = {"shown and watched", "watched", "plain"};
  const std::string what = c.name + " (" + ways[static_cast<int>(way)] + ")";
  ExpectSame(by_engine.reports, by_reference.reports, what + ", reports");
  ExpectSame(by_engine.events, by_reference.events, what + ", events and end");
  return true;
}

Real R(Extended x) { return Real::From(x).value(); }

Case Defaults(std::string name, int function) {
  return {std::move(name), function, DefaultParameterTable()};
}

Case Chosen(std::string name, int function, std::array<std::array<Extended, 2>, 3> limits,
            Extended step, Extended tolerance) {
  Case c = Defaults(std::move(name), function);
  for (int k = 1; k <= 3; ++k) c.table.row(k) = {R(limits[k - 1][0]), R(limits[k - 1][1])};
  c.table.row(4) = {R(step), R(tolerance)};
  return c;
}

std::vector<Case> ChosenCases() {
  std::vector<Case> cases = {Defaults("function 1", 1), Defaults("function 2", 2),
                             Defaults("function 3", 3)};
  // A scan position just below the pole of function 1 at x1 = 0: a walk of
  // 52,551 steps.
  Case pole = Defaults("function 1, a walk from the pole", 1);
  pole.table.row(1).first = R(-10.000001L);
  cases.push_back(pole);
  // Function 2's pole at 0 lies on the scan's positions: whole limits and a
  // step that divides them.
  cases.push_back(Chosen("function 2, positions on the pole", 2, {{{-3, 3}, {-2, 2}, {-1, 1}}},
                         0.3L, 0.001L));
  // A tolerance above 1: the slope's sign needs its division.
  cases.push_back(
      Chosen("function 3, tolerance above 1", 3, {{{-30, 30}, {-3, 3}, {-3, 3}}}, 5, 1.5L));
  // Numeric failures: an increment that grows past the largest real, and
  // quotients that become NaN where exp overflows.
  cases.push_back(Chosen("function 3, the increment overflows", 3,
                         {{{-3, 3}, {-2, 2}, {-1, 4}}}, 0.5L, 0.00001L));
  cases.push_back(Chosen("function 3, NaN in a walk", 3,
                         {{{1.97L, 8.78L}, {-18.02L, 9.29L}, {-1.97L, 10.11L}}}, 2, 0.0001L));
  // A walk far out on x3 whose increment comes back to a value it had.
  cases.push_back(Chosen("function 3, a walk that repeats its state", 3,
                         {{{1e-6L, 2e-6L}, {1e-6L, 2e-6L}, {999999995000, 1000000005000}}}, 0.1L,
                         1e-7L));
  // Scans that cannot advance: equal limits, and a step below half a unit
  // of the position.
  cases.push_back(Chosen("function 1, equal limits", 1, {{{-10, 10}, {2, 2}, {-10, 10}}}, 0.5L,
                         0.00001L));
  cases.push_back(Chosen("function 1, a scan from 1e30", 1, {{{1e30L, 2e30L}, {-10, 10}, {-10, 10}}},
                         0.5L, 0.00001L));
  // A walk that moves by the same increment twice, so that its new point is
  // the last step's v + h (one of the seeded cases of a longer run).
  cases.push_back(Chosen("function 1, a walk that repeats its increment", 1,
                         {{{21, 42}, {-31, 0}, {-39, 44}}}, 2.95L, 0.00869L));
  return cases;
}

// Uniform in [0, 1) from 53 random bits: the same sequence on every library.
Extended Unit(std::mt19937_64& random) {
  return static_cast<Extended>(random() >> 11) / 9007199254740992.0L;
}

// Searches as the stress test draws them: limits within -50..50, whole a
// third of the time (so that positions land on the poles at 0), a step
// from 0.001 to 5 and a tolerance from 1e-7 to 0.01, log-uniform.
std::vector<Case> SeededCases(int count) {
  std::mt19937_64 random(20241225);
  auto log_uniform = [&](Extended low, Extended high) {
    return low * engine::pow(high / low, Unit(random));
  };
  std::vector<Case> cases;
  for (int i = 0; i < count; ++i) {
    Case c = Defaults("seeded case " + std::to_string(i), static_cast<int>(random() % 3) + 1);
    const bool whole = random() % 3 == 0;
    for (int k = 1; k <= 3; ++k) {
      Extended a = -50 + 100 * Unit(random);
      Extended b = -50 + 100 * Unit(random);
      if (whole) {
        a = engine::round(a);
        b = engine::round(b);
      }
      if (a == b) b = a + 1;
      c.table.row(k) = {R(std::min(a, b)), R(std::max(a, b))};
    }
    const Extended step = log_uniform(0.001L, 5);
    const Extended tolerance = log_uniform(1e-7L, 1e-2L);
    c.table.row(4) = {R(std::max(step, tolerance)), R(std::min(step, tolerance))};  // ordered
    char limits[160];
    std::snprintf(limits, sizeof limits,
                  " (function %d, %.3Lg..%.3Lg, %.3Lg..%.3Lg, %.3Lg..%.3Lg, %.3Lg, %.3Lg)",
                  c.function, static_cast<long double>(Extended{c.table.row(1).first}),
                  static_cast<long double>(Extended{c.table.row(1).second}),
                  static_cast<long double>(Extended{c.table.row(2).first}),
                  static_cast<long double>(Extended{c.table.row(2).second}),
                  static_cast<long double>(Extended{c.table.row(3).first}),
                  static_cast<long double>(Extended{c.table.row(3).second}),
                  static_cast<long double>(Extended{c.table.row(4).first}),
                  static_cast<long double>(Extended{c.table.row(4).second}));
    c.name += limits;
    cases.push_back(c);
  }
  return cases;
}

TEST(ReferenceComparison, ChosenSearchesMatchTheReferenceInEveryWay) {
  for (const Case& c : ChosenCases()) {
    for (Way way : {Way::kShownAndWatched, Way::kWatched, Way::kPlain}) {
      EXPECT_TRUE(Compare(c, way)) << c.name << ": too long to compare";
    }
  }
}

TEST(ReferenceComparison, SeededSearchesMatchTheReferenceInEveryWay) {
  int compared = 0;
  const std::vector<Case> cases = SeededCases(300);
  for (const Case& c : cases) {
    // The shown search has the most records: too long there, the case is
    // left out.
    if (!Compare(c, Way::kShownAndWatched)) continue;
    Compare(c, Way::kWatched);
    Compare(c, Way::kPlain);
    ++compared;
  }
  std::printf("%d of %zu seeded searches compared in all three ways\n", compared, cases.size());
  EXPECT_GE(compared, static_cast<int>(cases.size()) * 9 / 10);
}

// Walks from a prepared state whose candidate is judged (it is not the
// coordinate's first): one that stands still for its last steps while its
// increment shrinks (function 3 along x3 near 10^6), and the default search's
// first walk of function 1 against the left limit.
TEST(ReferenceComparison, WalksWhoseCandidatesAreJudgedMatchTheReference) {
  struct WalkCase {
    const char* name;
    int function;
    int coordinate;
    std::array<Extended, 3> point;
    Extended step, tolerance, scan_step, v;
  } cases[] = {
      {"standing still", 3, 3, {1e-3L, 1e-3L, 999999}, 1e-4L, 1e-7L, 1, 999999.5L},
      {"function 1 from 0.98", 1, 1, {-10, 1, 1}, 0.5L, 0.00001L, 0.02L, 0.98L},
  };
  for (const WalkCase& c : cases) {
    Searched walked[2];
    for (bool reference : {false, true}) {
      ParameterTable table = DefaultParameterTable();
      table.row(4) = {R(c.step), R(c.tolerance)};
      SearchState state;
      state.FunctionChoice = static_cast<std::uint8_t>(c.function);
      state.Coordinate = static_cast<std::uint8_t>(c.coordinate);
      for (int k = 1; k <= 3; ++k) state.x(k) = R(c.point[static_cast<std::size_t>(k - 1)]);
      state.Tolerance = table.row(4).second;
      state.ScanStep = R(c.scan_step);
      state.CandidateCount[static_cast<std::size_t>(c.coordinate - 1)] = 1;
      Recorder recorder;
      SearchContext context{table, state, recorder, true, &recorder};
      const RunOutcome outcome = reference
                                     ? support::ReferenceDescent(context).RefineMinimum(R(c.v))
                                     : Descent(context).RefineMinimum(R(c.v));
      Record end = StateRecord("final", state);
      end.Add(static_cast<std::int64_t>(outcome));
      recorder.events.push_back(end);
      walked[reference] = {std::move(recorder.reports), std::move(recorder.events)};
    }
    ExpectSame(walked[0].reports, walked[1].reports, std::string(c.name) + ", reports");
    ExpectSame(walked[0].events, walked[1].events, std::string(c.name) + ", events and end");
  }
}

}  // namespace
}  // namespace engine
