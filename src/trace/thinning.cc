#include "trace/thinning.h"

#include <algorithm>
#include <cmath>

namespace trace {
namespace {

// x above y, with NaN above everything else.
bool Above(Extended x, Extended y) {
  if (engine::isnan(x)) return !engine::isnan(y);
  return x > y;
}

}  // namespace

LineThinner::LineThinner(Extended start, Extended limit, Extended step, std::size_t max_points)
    : max_points_(max_points), start_(start), width_(limit - start), buckets_(0) {
  // About floor((limit - start) / step) + 1 positions (rounding may add or
  // take one; a bucket absorbs that); beyond max_points, or when the count is
  // not even finite, they are bucketed.
  const Extended positions = step > 0 ? engine::floor(width_ / step) + 1 : 1;
  if (width_ > 0 && !(positions <= static_cast<Extended>(max_points)))
    buckets_ = std::max<std::size_t>(1, max_points / 2);
}

void LineThinner::AddToBucket(LinePoint point, std::vector<LinePoint>& out) {
  if (buckets_ == 0) {
    // More points than the count foretold: what was kept goes into buckets.
    std::vector<LinePoint> kept;
    kept.swap(out);
    buckets_ = std::max<std::size_t>(1, max_points_ / 2);
    current_ = 0;
    for (const LinePoint& p : kept) AddToBucket(p, out);
  }
  const Extended share = (point.a - start_) / width_ * static_cast<Extended>(buckets_);
  std::size_t bucket = 0;
  if (share >= static_cast<Extended>(buckets_))
    bucket = buckets_ - 1;
  else if (share > 0)
    bucket = static_cast<std::size_t>(share);
  if (bucket != current_) {
    Flush(out);
    current_ = bucket;
  }
  if (!open_.low || Above(open_.low->value, point.value)) open_.low = point;
  if (!open_.high || Above(point.value, open_.high->value)) open_.high = point;
}

void LineThinner::Finish(std::vector<LinePoint>& out) { Flush(out); }

void LineThinner::Flush(std::vector<LinePoint>& out) {
  if (open_.low) {
    LinePoint first = *open_.low, second = *open_.high;
    if (second.a < first.a) std::swap(first, second);
    out.push_back(first);
    if (second.a != first.a) out.push_back(second);
  }
  open_ = Bucket{};
}

StepThinner::StepThinner(std::uint64_t full_steps, std::size_t buckets)
    : full_steps_(full_steps), buckets_(buckets) {}

void StepThinner::Bucket::Take(const WalkStep& step) {
  if (!low || step.increment < low->increment) low = step;
  if (!high || step.increment > high->increment) high = step;
}

void StepThinner::Bucket::Merge(const Bucket& other) {
  if (other.low) Take(*other.low);
  if (other.high) Take(*other.high);
}

void StepThinner::Add(const WalkStep& step, std::vector<WalkStep>& out) {
  if (step.n <= full_steps_) {
    out.push_back(step);
    return;
  }
  if (buckets_.empty()) return;
  // Steps come one by one: count down the current bucket instead of dividing.
  if (left_ == 0) {
    if (++index_ == buckets_.size()) {
      // Twice as wide: bucket j takes over 2j and 2j + 1, in place (j <= 2j,
      // so both are read before they are written); the old buckets covered
      // exactly the first half of the new ones.
      const std::size_t count = buckets_.size();
      for (std::size_t j = 0; j < count; ++j) {
        Bucket merged;
        if (2 * j < count) merged = buckets_[2 * j];
        if (2 * j + 1 < count) merged.Merge(buckets_[2 * j + 1]);
        buckets_[j] = merged;
      }
      width_ *= 2;
      index_ = count / 2;
    }
    left_ = width_;
  }
  --left_;
  buckets_[index_].Take(step);
}

void StepThinner::Finish(std::vector<WalkStep>& out) {
  for (Bucket& bucket : buckets_) {
    if (!bucket.low) continue;
    WalkStep first = *bucket.low, second = *bucket.high;
    if (second.n < first.n) std::swap(first, second);
    out.push_back(first);
    if (second.n != first.n) out.push_back(second);
    bucket = Bucket{};
  }
}

}  // namespace trace
