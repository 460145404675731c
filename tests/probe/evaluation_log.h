// A log of the objective's evaluations, filled by the logging Objective of
// the evaluation-count test: how many there were, and how many had the
// arguments, bit for bit, of one of the few evaluations just before or of
// any earlier one.
#ifndef SPIRAL_TESTS_PROBE_EVALUATION_LOG_H_
#define SPIRAL_TESTS_PROBE_EVALUATION_LOG_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

namespace probe {

class EvaluationLog {
 public:
  // How far back a repeat counts as one "just before": a walk step makes
  // four evaluations and a candidate test five.
  static constexpr int kRecent = 8;

  void Add(int n, long double x1, long double x2, long double x3, long double tolerance) {
    std::string key(sizeof n + 4 * 10, '\0');
    std::memcpy(key.data(), &n, sizeof n);
    const long double values[] = {x1, x2, x3, tolerance};
    for (int i = 0; i < 4; ++i) std::memcpy(key.data() + sizeof n + 10 * i, &values[i], 10);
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

// The log that evaluations go to; none while it is null.
inline EvaluationLog*& CurrentLog() {
  static EvaluationLog* log = nullptr;
  return log;
}

inline void Log(int n, long double x1, long double x2, long double x3, long double tolerance) {
  if (EvaluationLog* log = CurrentLog()) log->Add(n, x1, x2, x3, tolerance);
}

}  // namespace probe

#endif  // SPIRAL_TESTS_PROBE_EVALUATION_LOG_H_
