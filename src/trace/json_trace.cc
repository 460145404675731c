#include "trace/json_trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>


namespace trace {
namespace {

using engine::CandidateVerdict;
using engine::RunOutcome;

std::string_view VerdictName(CandidateVerdict verdict) {
  switch (verdict) {
    case CandidateVerdict::kFirst:
      return "first";
    case CandidateVerdict::kTaken:
      return "taken";
    case CandidateVerdict::kNotLower:
      return "not_lower";
    case CandidateVerdict::kNotFlat:
      return "not_flat";
    case CandidateVerdict::kNotRising:
      return "not_rising";
  }
  return "?";
}

std::string_view OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCompleted:
      return "completed";
    case RunOutcome::kInterrupted:
      return "interrupted";
    case RunOutcome::kUnstorableValue:
    case RunOutcome::kWalkCycle:
    case RunOutcome::kScanStalled:
      return "numeric_failure";
  }
  return "?";
}

// What failed, for an outcome that is a numeric failure.
std::string_view CauseName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kUnstorableValue:
      return "unstorable_value";
    case RunOutcome::kWalkCycle:
      return "walk_cycle";
    case RunOutcome::kScanStalled:
      return "scan_stalled";
    case RunOutcome::kCompleted:
    case RunOutcome::kInterrupted:
      break;
  }
  return "?";
}

// One JSON object, built field by field: Line(out, "scan").Number("a", a)...
class Line {
 public:
  Line(std::string& out, std::string_view event)
      : out_(out), exceptions_(std::uncaught_exceptions()) {
    out_ += "{\"event\":\"";
    out_ += event;
    out_ += '"';
  }
  // Closing the object may run out of memory as any field may (a tight
  // memory limit): the exception goes to the caller, and none is added while
  // one is already on its way.
  ~Line() noexcept(false) {
    if (std::uncaught_exceptions() == exceptions_) out_ += "}\n";
  }
  Line& Number(std::string_view key, Extended x) {
    Key(key);
    AppendNumber(out_, x);
    return *this;
  }
  Line& Integer(std::string_view key, std::int64_t n) {
    Key(key);
    out_ += std::to_string(n);
    return *this;
  }
  Line& Count(std::string_view key, std::uint64_t n) {
    Key(key);
    out_ += std::to_string(n);
    return *this;
  }
  Line& Flag(std::string_view key, bool b) {
    Key(key);
    out_ += b ? "true" : "false";
    return *this;
  }
  // Text without quotes, backslashes or control characters.
  Line& Text(std::string_view key, std::string_view text) {
    Key(key);
    out_ += '"';
    out_ += text;
    out_ += '"';
    return *this;
  }
  Line& Point(std::string_view key, const std::array<Real, 3>& p) {
    Key(key);
    out_ += '[';
    for (std::size_t i = 0; i < 3; ++i) {
      if (i > 0) out_ += ',';
      AppendNumber(out_, p[i]);
    }
    out_ += ']';
    return *this;
  }
  Line& Limits(std::string_view key, const engine::ParameterTable& table) {
    Key(key);
    out_ += '[';
    for (int r = 1; r <= 3; ++r) {
      if (r > 1) out_ += ',';
      out_ += '[';
      AppendNumber(out_, table.row(r).first);
      out_ += ',';
      AppendNumber(out_, table.row(r).second);
      out_ += ']';
    }
    out_ += ']';
    return *this;
  }

 private:
  void Key(std::string_view key) {
    out_ += ",\"";
    out_ += key;
    out_ += "\":";
  }
  std::string& out_;
  int exceptions_;
};

// `number` counts the search's walks from 1.
void AppendWalk(std::string& out, const SearchRecord& record, const Run& run, const Walk& walk,
                int number) {
  const int k = run.coordinate;
  Line(out, "bracket").Integer("coordinate", k).Integer("walk", number).Number("a", walk.bracket);
  Line(out, "walk")
      .Integer("coordinate", k)
      .Integer("walk", number)
      .Number("start", walk.start)
      .Number("f", ObjectiveAlong(record, run, walk.start))
      .Number("increment", walk.first_increment);
  for (const WalkStep& step : walk.kept)
    Line(out, "step")
        .Integer("coordinate", k)
        .Integer("walk", number)
        .Count("n", step.n)
        .Number("v", step.v)
        .Number("f", ObjectiveAlong(record, run, step.v))
        .Number("increment", step.increment);
  {
    Line end(out, "walk_end");
    end.Integer("coordinate", k)
        .Integer("walk", number)
        .Number("end", walk.end)
        .Number("increment", walk.last_increment)
        .Count("steps", walk.steps)
        .Flag("finished", walk.finished)
        .Count("steps_in_full", walk.full_steps)
        .Count("steps_kept", walk.kept.size());
    if (!walk.finished) end.Text("stopped_by", OutcomeName(walk.stopped_by));
  }
  if (walk.candidate) {
    const Candidate& c = *walk.candidate;
    Line(out, "candidate")
        .Integer("coordinate", k)
        .Integer("walk", number)
        .Number("v", c.v)
        .Number("f", c.value)
        .Flag("taken", c.taken())
        .Text("verdict", VerdictName(c.verdict));
  }
}

void AppendRun(std::string& out, const SearchRecord& record, const Run& run, int& walks) {
  {
    Line line(out, "run");
    line.Integer("coordinate", run.coordinate);
    if (run.started) line.Number("scan_step", run.scan_step);
    line.Number("start", run.start).Number("scan_limit", run.scan_limit).Point("point", run.point);
  }
  std::size_t w = 0;
  for (const LinePoint& p : run.line) {
    while (w < run.walks.size() && run.walks[w].bracket < p.a)
      AppendWalk(out, record, run, run.walks[w++], ++walks);
    Line(out, "scan").Number("a", p.a).Number("f", p.value);
  }
  while (w < run.walks.size()) AppendWalk(out, record, run, run.walks[w++], ++walks);
  if (run.ended) {
    Line(out, "run_end")
        .Integer("coordinate", run.coordinate)
        .Text("outcome", OutcomeName(run.outcome))
        .Count("scan_positions", run.positions)
        .Count("scan_points_kept", run.line.size())
        .Count("walks", run.walks.size() + run.walks_not_described)
        .Count("walks_described", run.walks.size())
        .Number("x", run.final_x);
  }
}

}  // namespace

namespace {

// The 21 significant digits of |x| that round it to nearest, ties to even
// (enough for any 64-bit significand to read back exactly), with the decimal
// exponent of the first: |x| ~ 0.d1 d2 ... d21 * 10^exponent. Exact integer
// arithmetic on the binary value m * 2^(-k); false when that does not fit in
// 128 bits (magnitudes beyond about 2^63 or below about 2^-61), which the
// library's conversion then serves.
bool SignificantDigits(Extended x, char (&digits)[21], int& exponent) {
  int binary = 0;
  const Extended fraction = engine::frexp(engine::fabs(x), &binary);       // in [0.5, 1)
  const auto m = static_cast<std::uint64_t>(engine::ldexp(fraction, 64));  // exact
  const int k = 64 - binary;                                            // |x| = m * 2^-k
  if (k < 0 || k > 124) return false;
  __extension__ typedef unsigned __int128 U128;
  const U128 mask = (U128{1} << k) - 1;
  U128 rest = U128{m} & mask;                 // the fraction, over 2^k
  std::uint64_t whole = k < 64 ? m >> k : 0;  // the integer part
  char all[21 + 20 + 1];
  int count = 0;
  exponent = 0;
  if (whole != 0) {
    char reversed[20];
    int n = 0;
    for (; whole != 0; whole /= 10) reversed[n++] = static_cast<char>('0' + whole % 10);
    exponent = n;
    while (n > 0 && count < 22) all[count++] = reversed[--n];
    // More than 22 integer digits cannot occur below 2^64.
  }
  // Fraction digits until 22 significant ones (the 22nd only rounds).
  while (count < 22) {
    rest *= 10;
    const char d = static_cast<char>('0' + static_cast<int>(rest >> k));
    rest &= mask;
    if (count == 0 && d == '0') {
      --exponent;  // a leading zero of the fraction
      continue;
    }
    all[count++] = d;
  }
  // Round at 21 digits: up above half, ties to even.
  const char next = all[21];
  const bool up = next > '5' || (next == '5' && (rest != 0 || (all[20] - '0') % 2 == 1));
  for (int i = 0; i < 21; ++i) digits[i] = all[i];
  if (up) {
    int i = 20;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // 999... rounded up to 1000...
      ++exponent;
    }
  }
  return true;
}

#ifdef SPIRAL_SOFT_EXTENDED
// The shortest text that reads back as x in the extended format, as
// to_chars writes it for the x87's long double: fixed or scientific,
// whichever is shorter (fixed on a tie). long double holds x exactly here
// (IEEE quad); a text is read back through it and rounded once more.
std::string ShortestText(Extended x) {
  const auto v = static_cast<long double>(x);
  char scientific[64];
  for (int precision = 0; precision <= 20; ++precision) {
    std::snprintf(scientific, sizeof scientific, "%.*Le", precision, v);
    if (Extended(std::strtold(scientific, nullptr)) == x) break;
  }
  // d.ddd e+-XX into its digits and exponent, then the fixed form.
  const std::string text = scientific;
  const std::size_t e = text.find('e');
  const bool negative = text[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string fixed = negative ? "-" : "";
  if (exponent >= static_cast<int>(digits.size()) - 1) {
    // A whole number: to_chars writes all its digits, as %.0f does.
    char whole[5000];
    std::snprintf(whole, sizeof whole, "%.0Lf", v);
    fixed = whole;
  } else if (exponent >= 0) {
    for (int i = 0; i < std::max(static_cast<int>(digits.size()), exponent + 1); ++i) {
      if (i == exponent + 1) fixed += '.';
      fixed += i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0';
    }
  } else {
    fixed += "0.";
    fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
    fixed += digits;
  }
  return fixed.size() <= text.size() ? fixed : text;
}
#else
std::string ShortestText(Extended x) {
  char text[64];
  // Without a format, to_chars gives the shortest text that reads back as x.
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x);
  return std::string(text, r.ptr);
}
#endif

}  // namespace

void AppendNumber(std::string& out, Extended x) {
  if (engine::isnan(x)) {
    out += "\"nan\"";
    return;
  }
  if (engine::isinf(x)) {
    out += x > 0 ? "\"inf\"" : "\"-inf\"";
    return;
  }
  if (x == 0) {
    out += engine::signbit(x) ? "-0" : "0";
    return;
  }
  char digits[21];
  int exponent = 0;
  if (!SignificantDigits(x, digits, exponent)) {
    out += ShortestText(x);
    return;
  }
  int used = 21;
  while (used > 1 && digits[used - 1] == '0') --used;  // trailing zeros say nothing
  if (x < 0) out += '-';
  if (exponent > 0 && exponent <= 21) {
    // ddd.ddd
    for (int i = 0; i < std::max(used, exponent); ++i) {
      if (i == exponent) out += '.';
      out += i < used ? digits[i] : '0';
    }
  } else if (exponent <= 0 && exponent > -5) {
    // 0.000ddd
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent), '0');
    out.append(digits, static_cast<std::size_t>(used));
  } else {
    // d.ddde-XX
    out += digits[0];
    if (used > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(used - 1));
    }
    out += 'e';
    out += std::to_string(exponent - 1);
  }
}

void AppendTrace(std::string& out, const SearchRecord& record) {
  Line(out, "setup")
      .Integer("search", record.number)
      .Text("mode", record.effects_mode ? "effects" : "plain")
      .Integer("function", record.function)
      .Text("formula", FormulaText(record.function))
      .Limits("limits", record.table)
      .Number("step", record.table.row(4).first)
      .Number("tolerance", record.tolerance)
      .Integer("iteration_count", record.iterations_before);
  int walks = 0;
  for (const Run& run : record.runs) AppendRun(out, record, run, walks);
  if (!record.ended) return;
  Line end(out, "end");
  switch (record.outcome) {
    case RunOutcome::kCompleted:
      end.Text("outcome", "result")
          .Point("point", record.point)
          .Number("value", record.value)
          .Number("increment", record.increment)
          .Integer("iteration_count", record.iteration_count)
          .Number("elapsed_seconds", record.elapsed_seconds);
      break;
    case RunOutcome::kInterrupted:
    case RunOutcome::kUnstorableValue:
    case RunOutcome::kWalkCycle:
    case RunOutcome::kScanStalled:
      end.Text("outcome", OutcomeName(record.outcome));
      if (engine::IsNumericFailure(record.outcome)) end.Text("cause", CauseName(record.outcome));
      end.Integer("coordinate", record.coordinate)
          .Integer("iteration_count", record.iteration_count)
          .Number("elapsed_seconds", record.elapsed_seconds);
      break;
  }
}

}  // namespace trace
