// Thinning of long sequences so that a trace stays small whatever the search:
// each keeps, for every bucket of neighbours, its lowest and its highest
// value, so that no spike is lost.
#ifndef SPIRAL_TRACE_THINNING_H_
#define SPIRAL_TRACE_THINNING_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "trace/search_record.h"

namespace trace {

// Scan positions from start to limit in steps of step (as the scan makes
// them), into out (which only the thinner writes): every point when there are
// at most max_points of them, else the lowest and highest value of each of
// max_points / 2 buckets of equal width. NaN counts as the highest value, so
// it is kept too.
class LineThinner {
 public:
  LineThinner(Extended start, Extended limit, Extended step, std::size_t max_points);
  void Add(LinePoint point, std::vector<LinePoint>& out) {
    if (buckets_ == 0 && out.size() < max_points_) {
      out.push_back(point);
      return;
    }
    AddToBucket(point, out);
  }
  void AddAll(std::span<const LinePoint> points, std::vector<LinePoint>& out) {
    if (buckets_ == 0 && out.size() + points.size() <= max_points_) {
      out.insert(out.end(), points.begin(), points.end());
      return;
    }
    for (const LinePoint& p : points) Add(p, out);
  }
  // Writes out the bucket still open.
  void Finish(std::vector<LinePoint>& out);

 private:
  struct Bucket {
    std::optional<LinePoint> low, high;
  };
  void Flush(std::vector<LinePoint>& out);
  void AddToBucket(LinePoint point, std::vector<LinePoint>& out);

  std::size_t max_points_;
  Extended start_;
  Extended width_;       // limit - start
  std::size_t buckets_;  // 0: every point is kept
  std::size_t current_ = 0;
  Bucket open_;
};

// The steps of one walk, numbered from 1: the first full_steps in full, then
// up to `buckets` buckets that hold the steps of lowest and highest increment;
// a bucket spans a power of two steps that doubles (neighbours merged) when
// the walk outgrows them, so the walk's length need not be known.
class StepThinner {
 public:
  StepThinner(std::uint64_t full_steps, std::size_t buckets);
  void Add(const WalkStep& step, std::vector<WalkStep>& out);
  void Finish(std::vector<WalkStep>& out);
  // How many steps the walk may keep at most.
  std::uint64_t capacity() const { return full_steps_ + 2 * buckets_.size(); }

 private:
  struct Bucket {
    std::optional<WalkStep> low, high;
    void Take(const WalkStep& step);
    void Merge(const Bucket& other);
  };

  std::uint64_t full_steps_;
  std::uint64_t width_ = 1;  // steps a bucket spans
  std::size_t index_ = 0;    // the bucket being filled
  std::uint64_t left_ = 1;   // steps it takes before the next one begins
  std::vector<Bucket> buckets_;
};

}  // namespace trace

#endif  // SPIRAL_TRACE_THINNING_H_
