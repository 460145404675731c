// A search by RunSearch, watched by a SearchRecorder, and a reader
// for the flat JSON objects of a trace line.
#ifndef SPIRAL_TESTS_TRACE_RECORDED_SEARCH_H_
#define SPIRAL_TESTS_TRACE_RECORDED_SEARCH_H_

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/scan.h"
#include "engine/search.h"
#include "engine/search_fixture.h"
#include "engine/search_observer.h"
#include "engine/search_state.h"
#include "trace/json_trace.h"
#include "trace/search_recorder.h"

namespace trace::testing {

using engine::testing::R;
using engine::testing::ScriptedHost;

struct RecordedSearch {
  engine::ParameterTable table = engine::DefaultParameterTable();
  engine::SearchState state;
  ScriptedHost host;
  bool effects = false;
  bool watched = true;  // false: the same search without the recorder
  SearchRecorder recorder{false};

  engine::RunOutcome Run(int function) {
    state.FunctionChoice = static_cast<std::uint8_t>(function);
    state.CandidateCount = {};
    engine::SearchContext context{table, state, host, effects, watched ? &recorder : nullptr};
    return engine::RunSearch(context).outcome;
  }

  std::string Trace() const {
    std::string text;
    AppendTrace(text, recorder.record());
    return text;
  }
};

// Seeded odd parameter tables (xorshift, so a seed always makes the same
// ones): limits within 1 to 1000 either side of zero, tolerances from 1e-2
// to 1e-6 with steps 10 to 10^4 times as large; poles, long walks, overflows
// and scans without a bracket among them.
class SeededTables {
 public:
  explicit SeededTables(std::uint64_t seed) : seed_(seed) {}

  std::uint64_t Next() {
    seed_ ^= seed_ << 13, seed_ ^= seed_ >> 7, seed_ ^= seed_ << 17;
    return seed_;
  }

  engine::ParameterTable Table() {
    engine::ParameterTable table = engine::DefaultParameterTable();
    for (int k = 1; k <= 3; ++k) {
      const Extended scale = engine::pow(10.0L, static_cast<Extended>(Next() % 4));
      Extended a = Pick(-scale, scale), b = Pick(-scale, scale);
      if (a > b) std::swap(a, b);
      if (a == b) b = a + 1;
      table.row(k) = {R(a), R(b)};
    }
    const Extended tolerance = engine::pow(10.0L, -static_cast<Extended>(2 + Next() % 5));
    table.row(4) = {R(tolerance * engine::pow(10.0L, static_cast<Extended>(1 + Next() % 4))),
                    R(tolerance)};
    return table;
  }

 private:
  Extended Pick(Extended lo, Extended hi) {
    return lo + (hi - lo) * static_cast<Extended>(Next() % 1'000'000) / 1'000'000;
  }

  std::uint64_t seed_;
};

// The fields of one trace line: each value as its JSON text (strings without
// their quotes, arrays as written).
using Fields = std::map<std::string, std::string>;

inline Fields ParseLine(const std::string& line) {
  Fields fields;
  std::size_t i = 0;
  auto expect = [&](char c) {
    if (i >= line.size() || line[i] != c)
      throw std::runtime_error("expected '" + std::string(1, c) + "' at " + std::to_string(i) +
                               " in " + line);
    ++i;
  };
  auto string = [&]() {
    expect('"');
    const std::size_t end = line.find('"', i);
    if (end == std::string::npos) throw std::runtime_error("unterminated string in " + line);
    std::string text = line.substr(i, end - i);
    i = end + 1;
    return text;
  };
  expect('{');
  while (true) {
    const std::string key = string();
    expect(':');
    std::string value;
    if (line[i] == '"') {
      value = string();
    } else {
      const std::size_t start = i;
      int depth = 0;
      while (i < line.size() && (depth > 0 || (line[i] != ',' && line[i] != '}'))) {
        if (line[i] == '[') ++depth;
        if (line[i] == ']') --depth;
        ++i;
      }
      value = line.substr(start, i - start);
    }
    if (!fields.emplace(key, value).second) throw std::runtime_error("twice: " + key);
    if (line[i] == '}') break;
    expect(',');
  }
  if (i + 1 != line.size()) throw std::runtime_error("text after the object: " + line);
  return fields;
}

inline std::vector<Fields> ParseTrace(const std::string& text) {
  std::vector<Fields> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(ParseLine(line));
  return lines;
}

// A number as the trace writes it, read back.
inline Extended Number(const std::string& text) {
  if (text == "inf") return HUGE_VALL;
  if (text == "-inf") return -HUGE_VALL;
  char* end = nullptr;
  const Extended x = std::strtold(text.c_str(), &end);
  if (end != text.c_str() + text.size()) throw std::runtime_error("not a number: " + text);
  return x;
}

// The numbers of an array "[a,b,c]".
inline std::vector<Extended> Numbers(const std::string& text) {
  std::vector<Extended> out;
  std::string inner = text.substr(1, text.size() - 2);
  std::istringstream in(inner);
  for (std::string item; std::getline(in, item, ',');) out.push_back(Number(item));
  return out;
}

}  // namespace trace::testing

#endif  // SPIRAL_TESTS_TRACE_RECORDED_SEARCH_H_
