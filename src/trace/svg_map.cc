/*
 * Draws the picture's second figure: f over two coordinate planes as coloured images with contour
 * lines, the moves of the runs on top, a colour bar, and two curves of the search's convergence.
 * DrawMapFigure evaluates both grids first and builds one colour scale from their pooled values,
 * so a colour means the same f on both maps. DrawMap then turns a grid into pixels, contours and
 * paths through one Area, which fixes the way from coordinates to pixels. Grid rows and image rows
 * both run from the bottom up, so pixels pass from one to the other without reordering.
 */
#include "trace/svg_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/objective.h"
#include "trace/plot_parts.h"
#include "trace/plot_scale.h"

namespace trace {
namespace {

constexpr double kMapSize = 360;  // pixels, square
constexpr double kMapTop = 84;    // within the figure
constexpr double kMapLefts[] = {92, 560};
constexpr double kBarLeft = 990, kBarWidth = 18;
constexpr double kCurveTop = kMapTop + kMapSize + 96, kCurveHeight = 180;
constexpr double kCurveLefts[] = {92, 700}, kCurveWidths[] = {468, 476};
// Measured from the figure's top, the maps end at 84 + 360 = 444, the curves run from 540 to 720,
// and a margin of 50 below them makes 770.
constexpr int kFigureHeight = static_cast<int>(kCurveTop + kCurveHeight + 50);

// f on the grid of cell centres over the box of axes a and b (1-based), the
// third coordinate held at its value in `point`; row j (along b) by row.
struct Grid {
  int a, b;
  Extended a_lo, a_hi, b_lo, b_hi;
  std::vector<Extended> f;
  Extended at(int i, int j) const { return f[static_cast<std::size_t>(j * kMapCells + i)]; }
  // A fractional i is allowed, which lets DrawContours place a crossing between two centres. On
  // limits 0 to 64 with 64 cells, A(0) is 0.5 and A(63) is 63.5, so the limits themselves are not
  // sampled.
  Extended A(double i) const { return a_lo + (a_hi - a_lo) * (i + 0.5L) / kMapCells; }
  Extended B(double j) const { return b_lo + (b_hi - b_lo) * (j + 0.5L) / kMapCells; }
};

// The a axis runs in the inner loop, so cell (i, j) lands at j * kMapCells + i, the index that
// Grid::at, DrawContours and BmpBase64 all read by. Another loop order would transpose the map.
Grid Evaluate(const SearchRecord& record, int a, int b, const std::array<Real, 3>& point) {
  Grid grid{a, b, record.table.row(a).first, record.table.row(a).second,
            record.table.row(b).first, record.table.row(b).second, {}};
  grid.f.reserve(kMapCells * kMapCells);
  // The loops overwrite two of the three coordinates and leave the third at its held value, so a
  // and b must differ and lie within 1 to 3.
  std::array<Extended, 3> x{point[0], point[1], point[2]};
  for (int j = 0; j < kMapCells; ++j)
    for (int i = 0; i < kMapCells; ++i) {
      x[static_cast<std::size_t>(a - 1)] = grid.A(i);
      x[static_cast<std::size_t>(b - 1)] = grid.B(j);
      grid.f.push_back(engine::Objective(record.function, x[0], x[1], x[2], record.tolerance));
    }
  return grid;
}

// Colours of the map along the colour scale's [0, 1]: a diverging blue-red
// ramp, white at zero, where f changes sign; a sequential one otherwise.
struct Rgb {
  int r, g, b;
};
// With t clamped, a channel stays between those of the two colours, and so within the byte that
// BmpBase64 writes it to.
Rgb Mix(Rgb p, Rgb q, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<int>(std::lround(p.r + (q.r - p.r) * t)),
          static_cast<int>(std::lround(p.g + (q.g - p.g) * t)),
          static_cast<int>(std::lround(p.b + (q.b - p.b) * t))};
}
// The stops are evenly spaced over [0, 1], and there must be at least two. With five stops, t =
// 0.6 becomes 2.4, which is 0.4 of the way from stops[2] to stops[3].
Rgb Ramp(const std::vector<Rgb>& stops, double t) {
  t = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
  // At t = 1 the index would name the last stop, which has no successor. The cap turns that into
  // the far end of the last segment, where Mix gets a share of 1.
  const std::size_t i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], t - static_cast<double>(i));
}

class Colours {
 public:
  // scale maps f onto [0, 1].
  explicit Colours(const Scale& scale) : scale_(scale) {
    // A range that merely touches 0 has no change of sign: zero_ then stays at -1, which no share
    // can be, and OfShare takes the sequential ramp.
    if (scale.lo() < 0 && scale.hi() > 0) zero_ = Share(0);
  }
  double Share(Extended v) const { return std::clamp(scale_(v), 0.0, 1.0); }
  Rgb operator()(Extended v) const {
    // NaN has no place on the scale and gets a grey of its own. An infinity takes the colour of
    // the end on its side without going through the scale.
    if (engine::isnan(v)) return {150, 150, 150};
    return OfShare(engine::isinf(v) ? (v > 0 ? 1 : 0) : Share(v));
  }
  Rgb OfShare(double s) const {
    if (zero_ < 0)
      return Ramp({{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}, s);
    // Either side of zero is stretched over its whole ramp, so both ends reach full colour however
    // uneven the range. With zero_ = 0.25, a share of 0.125 gives the middle blue stop and 0.625
    // the middle red one. Getting here means zero_ is above 0, so the division is defined.
    if (s < zero_) return Ramp({{33, 102, 172}, {146, 197, 222}, {247, 247, 247}}, s / zero_);
    // Where zero itself sits at share 1, nothing is left above it to divide by, so the end of the
    // ramp is taken directly.
    return Ramp({{247, 247, 247}, {244, 165, 130}, {178, 24, 43}},
                zero_ < 1 ? (s - zero_) / (1 - zero_) : 1);
  }
  const Scale& scale() const { return scale_; }

 private:
  Scale scale_;
  double zero_ = -1;  // the share of 0 where f changes sign
};

// An uncompressed 24-bit BMP (rows bottom-up, as the map's y axis runs), in
// base64 for a data: URL.
std::string BmpBase64(int width, int height, const std::vector<Rgb>& pixels) {
  // BMP rows are padded to a multiple of four bytes: 64 pixels take 192 bytes as they are, while
  // the colour bar's single pixel takes 3 bytes and is padded to 4.
  const int row = (width * 3 + 3) / 4 * 4;
  // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes in all. A map of
  // 64 by 64 cells comes to 54 + 192 * 64 = 12342 bytes.
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(row * height);
  std::vector<unsigned char> bytes;
  bytes.reserve(size);
  // BMP fields are little-endian, so the low byte is written first whatever the machine's own
  // order.
  auto u16 = [&](std::uint32_t v) {
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
  };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  bytes.push_back('B');
  bytes.push_back('M');
  u32(size), u32(0), u32(54);
  // A positive height declares the rows as bottom-up; a negative one would turn the map upside
  // down.
  u32(40), u32(static_cast<std::uint32_t>(width)), u32(static_cast<std::uint32_t>(height));
  u16(1), u16(24), u32(0), u32(static_cast<std::uint32_t>(row * height));
  u32(2835), u32(2835), u32(0), u32(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb& p = pixels[static_cast<std::size_t>(y * width + x)];
      // BMP stores a pixel as blue, green, red.
      for (int channel : {p.b, p.g, p.r}) bytes.push_back(static_cast<unsigned char>(channel));
    }
    bytes.resize(bytes.size() + static_cast<std::size_t>(row - width * 3), 0);
  }
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // A short last group is filled with zero bits, and its absent bytes show as '='. The colour
    // bar's 54 + 4 * 128 = 566 bytes leave 2 bytes over, which become three digits and one '='.
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < n ? bytes[i + k] : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

void DrawImage(SvgWriter& svg, double x, double y, double width, double height, int columns,
               int rows, const std::vector<Rgb>& pixels) {
  // Without "none" the viewer would keep the image's own proportions. The colour bar needs the
  // stretch, as its 1 by 128 pixels have to fill 18 by 360.
  svg.Add("image")
      .Px("x", x)
      .Px("y", y)
      .Px("width", width)
      .Px("height", height)
      .Set("preserveAspectRatio", "none")
      .Set("href", "data:image/bmp;base64," + BmpBase64(columns, rows, pixels));
}

// Contour lines of the grid at the colour scale's ticks, by marching
// squares over the cell centres, in the shares of the colour scale (so that
// levels near a pole are as far apart as elsewhere).
void DrawContours(SvgWriter& svg, const Area& area, const Grid& grid, const Colours& colours) {
  std::vector<double> s(grid.f.size());
  // A non-finite value becomes NaN, which takes the squares around it out of the contours, so that
  // no line is interpolated towards an infinity.
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = engine::isfinite(grid.f[i]) ? colours.Share(grid.f[i]) : NAN;
  auto at = [&](int i, int j) { return s[static_cast<std::size_t>(j * kMapCells + i)]; };
  auto px = [&](double i, double j) {
    return Px(area.x(grid.A(i))) + "," + Px(area.y(grid.B(j)));
  };
  std::string d;
  for (const Tick& tick : colours.scale().Ticks(8)) {
    const double level = colours.Share(tick.value);
    // Shares are clamped, so a level at either end could not tell values on it from values beyond
    // it.
    if (level <= 0 || level >= 1) continue;
    for (int j = 0; j + 1 < kMapCells; ++j)
      for (int i = 0; i + 1 < kMapCells; ++i) {
        // Corners counter-clockwise from the lower left, and where the
        // level crosses each edge.
        const double c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        if (std::isnan(c[0]) || std::isnan(c[1]) || std::isnan(c[2]) || std::isnan(c[3]))
          continue;
        static constexpr int kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::vector<std::string> crossings;
        for (int e = 0; e < 4; ++e) {
          const double p = c[e], q = c[(e + 1) % 4];
          // The same strict comparison on both ends counts a corner lying exactly on the level as
          // above it. Going round the square the side then changes an even number of times, giving
          // 0, 2 or 4 crossings.
          if ((p < level) == (q < level)) continue;
          // The corners lie on different sides of the level, so q - p is not zero. For p = 0.25, q
          // = 0.75 and a level of 0.375, t is 0.25.
          const double t = (level - p) / (q - p);
          const int* from = kCorner[e];
          const int* to = kCorner[(e + 1) % 4];
          crossings.push_back(px(i + from[0] + (to[0] - from[0]) * t,
                                 j + from[1] + (to[1] - from[1]) * t));
        }
        // Crossings pair up in edge order: bottom, right, top, left. Where two opposite corners
        // lie above the level there are four, and they make two separate segments, bottom to right
        // and top to left.
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
          d += "M" + crossings[k] + "L" + crossings[k + 1];
      }
  }
  if (d.empty()) return;
  svg.Add("path")
      .Set("class", "contour")
      .Set("d", d)
      .Set("fill", "none")
      .Set("stroke", "#000")
      .Set("stroke-opacity", "0.3")
      .Set("stroke-width", "0.8")
      .Set("clip-path", "url(#" + area.clip() + ")");
}

// The run's moves on a map whose axes include its coordinate: the scan
// (dashed) from its start to its first bracket, each walk's path, and the
// move to its result; a run along the third coordinate is only its point.
void DrawRunPath(SvgWriter& svg, const Area& area, const Grid& grid, const Run& run) {
  // A run moves one coordinate and holds the others at run.point, so its path on a map is a
  // straight line along one axis.
  auto point = [&](Extended xk) {
    std::array<Extended, 3> x{run.point[0], run.point[1], run.point[2]};
    x[static_cast<std::size_t>(run.coordinate - 1)] = xk;
    return std::pair<double, double>{area.x(x[static_cast<std::size_t>(grid.a - 1)]),
                                     area.y(x[static_cast<std::size_t>(grid.b - 1)])};
  };
  const bool on_map = run.coordinate == grid.a || run.coordinate == grid.b;
  const std::string clip = "url(#" + area.clip() + ")";
  if (!on_map) {
    // The value passed goes into the coordinate that this map does not show, so the dot's place
    // comes from the other two in run.point.
    const auto [x, y] = point(run.ended ? Extended{run.final_x} : Extended{run.start});
    svg.Add("circle").Px("cx", x).Px("cy", y).Px("r", 3).Set("fill", "#000");
    return;
  }
  // A run without walks is drawn as scanned to its limit.
  const Extended scanned_to = run.walks.empty() ? Extended{run.scan_limit} : run.walks[0].bracket;
  const auto [sx, sy] = point(run.start);
  const auto [bx, by] = point(scanned_to);
  svg.Add("line")
      .Set("class", "map-scan")
      .Px("x1", sx)
      .Px("y1", sy)
      .Px("x2", bx)
      .Px("y2", by)
      .Set("stroke", "#222")
      .Set("stroke-width", "1.5")
      .Set("stroke-dasharray", "5 4")
      .Set("clip-path", clip);
  for (std::size_t w = 0; w < run.walks.size(); ++w) {
    const Walk& walk = run.walks[w];
    // The kept steps may be thinned or absent. The start and end around them give the polyline its
    // two ends in either case.
    std::vector<std::pair<double, double>> path{point(walk.start)};
    for (const WalkStep& s : walk.kept) path.push_back(point(s.v));
    path.push_back(point(walk.end));
    svg.Add("polyline")
        .Set("class", "map-walk")
        .Points(path)
        .Set("fill", "none")
        .Set("stroke", WalkColour(w))
        .Set("stroke-width", "3")
        .Set("clip-path", clip);
  }
  // A run that is under way or stopped for another reason has no result to point at. The arrowhead
  // is the marker with the id "arrow", which RenderPlot defines once for the document.
  if (run.ended && run.outcome == engine::RunOutcome::kCompleted) {
    const auto [ex, ey] = point(run.final_x);
    svg.Add("line")
        .Set("class", "map-move")
        .Px("x1", sx)
        .Px("y1", sy)
        .Px("x2", ex)
        .Px("y2", ey)
        .Set("stroke", "#000")
        .Set("stroke-width", "1.5")
        .Set("marker-end", "url(#arrow)")
        .Set("clip-path", clip);
  }
}

void DrawMap(SvgWriter& svg, const SearchRecord& record, const Grid& grid, const Colours& colours,
             double left, double top, int index) {
  // The b axis maps b_lo to the bottom pixel, since SVG's y grows downwards. The search number and
  // the map's index keep the ids of the two maps apart within one document.
  const Area area{left,
                  top,
                  left + kMapSize,
                  top + kMapSize,
                  Scale::Linear(grid.a_lo, grid.a_hi, left, left + kMapSize),
                  Scale::Linear(grid.b_lo, grid.b_hi, top + kMapSize, top),
                  "map-" + std::to_string(record.number) + "-" + std::to_string(index)};
  std::vector<Rgb> pixels;
  pixels.reserve(grid.f.size());
  for (Extended v : grid.f) pixels.push_back(colours(v));
  DrawArea(svg, area, Coordinate(grid.a), Coordinate(grid.b), 5, 5);
  // SVG paints in document order, so the image has to come before the contours, paths and circles,
  // which it would otherwise cover.
  DrawImage(svg, area.left, area.top, kMapSize, kMapSize, kMapCells, kMapCells, pixels);
  DrawContours(svg, area, grid, colours);
  for (const Run& run : record.runs) DrawRunPath(svg, area, grid, run);
  // Where the search began and where it ended.
  if (!record.runs.empty()) {
    const Run& first = record.runs.front();
    svg.Add("circle")
        .Set("class", "map-start")
        .Px("cx", area.x(first.point[static_cast<std::size_t>(grid.a - 1)]))
        .Px("cy", area.y(first.point[static_cast<std::size_t>(grid.b - 1)]))
        .Px("r", 5)
        .Set("fill", "#fff")
        .Set("stroke", "#000")
        .Set("stroke-width", "2")
        .Set("clip-path", "url(#" + area.clip() + ")");
  }
  svg.Add("circle")
      .Set("class", "map-end")
      .Px("cx", area.x(record.point[static_cast<std::size_t>(grid.a - 1)]))
      .Px("cy", area.y(record.point[static_cast<std::size_t>(grid.b - 1)]))
      .Px("r", 5)
      .Set("fill", kFinalColour)
      .Set("stroke", "#000")
      .Set("stroke-width", "1.5")
      .Set("clip-path", "url(#" + area.clip() + ")");
}

// The colour scale beside the maps, with its ticks.
void DrawColourBar(SvgWriter& svg, const Colours& colours, double top) {
  constexpr int kRows = 128;
  std::vector<Rgb> pixels;
  // Shares are taken at the middle of the rows, from 0.5 / 128 upwards. The first row is the
  // lowest in the image, so the low end of the scale is at the bottom.
  for (int j = 0; j < kRows; ++j) pixels.push_back(colours.OfShare((j + 0.5) / kRows));
  DrawImage(svg, kBarLeft, top, kBarWidth, kMapSize, 1, kRows, pixels);
  svg.Add("rect")
      .Px("x", kBarLeft)
      .Px("y", top)
      .Px("width", kBarWidth)
      .Px("height", kMapSize)
      .Set("fill", "none")
      .Set("stroke", "#666");
  std::vector<double> placed;
  for (const Tick& tick : colours.scale().Ticks(8)) {
    // A share of 0.25 lies 360 * 0.75 = 270 pixels below the top.
    const double y = top + kMapSize * (1 - colours.Share(tick.value));
    // A tick closer than 16 pixels to one already placed is dropped with its label, so the earlier
    // of two crowded ticks stays.
    if (std::any_of(placed.begin(), placed.end(), [y](double p) { return std::fabs(p - y) < 16; }))
      continue;
    placed.push_back(y);
    svg.Line(kBarLeft + kBarWidth, y, kBarLeft + kBarWidth + 5, y, "#666");
    svg.Text(kBarLeft + kBarWidth + 8, y + 4, tick.label, "tick");
  }
}

// f at the walking point and the increment after each walk step, against
// the iteration count of the program run.
struct Progress {
  std::vector<std::pair<Extended, Extended>> f, increment;
};
Progress ProgressOf(const SearchRecord& record) {
  Progress p;
  // The iteration count at which the current walk starts. With 100 iterations before the search
  // and a first walk of 40 steps, that walk spans 100 to 140 and the next starts at 140.
  Extended base = record.iterations_before;
  for (const Run& run : record.runs)
    for (const Walk& walk : run.walks) {
      p.f.emplace_back(base, ObjectiveAlong(record, run, walk.start));
      p.increment.emplace_back(base, walk.first_increment);
      for (const WalkStep& s : walk.kept) {
        const Extended n = base + static_cast<Extended>(s.n);
        p.f.emplace_back(n, ObjectiveAlong(record, run, s.v));
        // A logarithmic axis has no place for zero or less, so NaN stands in for such an
        // increment.
        p.increment.emplace_back(n, s.increment > 0 ? Extended{s.increment} : Extended{NAN});
      }
      // The full number of steps is added, not the number kept, so thinning does not shift the
      // walks that follow.
      base += static_cast<Extended>(walk.steps);
    }
  return p;
}

// Logarithmic while f stays positive, symmetric logarithmic otherwise.
Scale FScale(const std::vector<Extended>& fs, double pixel_lo, double pixel_hi) {
  // Zero means that no value has been taken yet; it cannot be mistaken for a value, since just
  // positive ones get as far as lo and hi.
  Extended lo = 0, hi = 0;
  for (Extended v : fs) {
    if (!engine::isfinite(v)) continue;
    // One finite value at zero or below rules out a plain logarithm, so the answer is settled here
    // whatever the remaining values are.
    if (!(v > 0)) return Scale::ForValues(fs, pixel_lo, pixel_hi, 1);
    lo = lo == 0 ? v : std::min(lo, v), hi = std::max(hi, v);
  }
  // With lo still 0 there was no finite value, and a range of 0 to 1 gives the axis something to
  // show.
  return lo > 0 ? Scale::Log(lo, hi, pixel_lo, pixel_hi) : Scale::Linear(0, 1, pixel_lo, pixel_hi);
}

void DrawConvergence(SvgWriter& svg, const SearchRecord& record, double top) {
  const Progress p = ProgressOf(record);
  // The front() and back() below need at least one point, which a search without walks does not
  // have.
  if (p.f.empty()) {
    svg.Text(kCurveLefts[0], top + kCurveTop - 30, "Сходимость: спусков не было.", "panel");
    return;
  }
  const Extended first = p.f.front().first, last = p.f.back().first;
  auto iterations = [&](double left, double right) {
    // More than 300 iterations are compressed logarithmically. On the linear axis the range is at
    // least 1 wide, so walks that took no steps do not leave it empty.
    return last - first > 300 ? Scale::SymLog(first, last, 1, left, right)
                              : Scale::Linear(first, std::max(last, first + 1), left, right);
  };
  std::vector<Extended> fs, incs;
  for (const auto& [n, v] : p.f) fs.push_back(v);
  Extended lo = 0, hi = 0;
  for (const auto& [n, v] : p.increment)
    if (v > 0 && engine::isfinite(v)) lo = lo == 0 ? v : std::min(lo, v), hi = std::max(hi, v);
  const std::string id = std::to_string(record.number);
  const double bottom = top + kCurveTop + kCurveHeight;
  const Area f_area{kCurveLefts[0],
                    top + kCurveTop,
                    kCurveLefts[0] + kCurveWidths[0],
                    bottom,
                    iterations(kCurveLefts[0], kCurveLefts[0] + kCurveWidths[0]),
                    FScale(fs, bottom, top + kCurveTop),
                    "convergence-f-" + id};
  const Area inc_area{kCurveLefts[1],
                      top + kCurveTop,
                      kCurveLefts[1] + kCurveWidths[1],
                      bottom,
                      iterations(kCurveLefts[1], kCurveLefts[1] + kCurveWidths[1]),
                      Scale::Log(lo > 0 ? lo : 1e-6L, hi > 0 ? hi : 1, bottom, top + kCurveTop),
                      "convergence-increment-" + id};
  svg.Text(f_area.left, top + kCurveTop - 30, "Сходимость: f в текущей точке по итерациям",
           "panel");
  svg.Text(f_area.left, top + kCurveTop - 14, std::string("f").append(ScaleNote(f_area.y)), "note");
  svg.Text(inc_area.left, top + kCurveTop - 30, "|Δx|: приращение по итерациям", "panel");
  svg.Text(inc_area.left, top + kCurveTop - 14, "лог. шкала", "note");
  DrawArea(svg, f_area, "итерация" + ScaleNote(f_area.x), "f", 6, 5);
  DrawArea(svg, inc_area, "итерация" + ScaleNote(inc_area.x), "|Δx|", 6, 5);
  DrawCurve(svg, f_area, p.f, kCurveColour,
            [](SvgElement& g) { g.Set("class", "convergence-f"); });
  DrawCurve(svg, inc_area, p.increment, WalkColour(0),
            [](SvgElement& g) { g.Set("class", "convergence-increment"); });
}

}  // namespace

// RenderPlot adds this to the picture's height, so it has to be 0 in the same case in which
// DrawMapFigure draws nothing.
int MapFigureHeight(const SearchRecord& record) {
  return record.runs.empty() ? 0 : kFigureHeight;
}

void DrawMapFigure(SvgWriter& svg, const SearchRecord& record, double top, double width) {
  if (record.runs.empty()) return;
  // The group is opened after the early return, so whenever it is opened the Close at the end is
  // reached.
  svg.Add("g").Set("class", "map-figure").Open();
  svg.Line(10, top + 2, width - 10, top + 2, "#bbb");
  svg.Text(kMapLefts[0], top + 24, "Путь поиска на карте f", "panel");
  svg.Text(kMapLefts[0], top + 42,
           "f на сетке " + std::to_string(kMapCells) + "×" + std::to_string(kMapCells) +
               " в пределах поиска (вычислена после поиска); пунктир — сканирование, цвет — "
               "спуски, стрелка — ход прохода, белый круг — начало, зелёный — итог",
           "note");
  // Both maps are cut through the final point. Together they take 2 * 64 * 64 = 8192 evaluations
  // of f.
  const Grid grids[] = {Evaluate(record, 1, 2, record.point), Evaluate(record, 2, 3, record.point)};
  std::vector<Extended> values;
  for (const Grid& g : grids) values.insert(values.end(), g.f.begin(), g.f.end());
  // The scale's target range is 0 to 1 instead of pixels, because Colours reads its results as
  // shares.
  const Colours colours(Scale::ForValues(values, 0, 1, 30));
  const char* titles[] = {"f(x1, x2) при x3 = ", "f(x2, x3) при x1 = "};
  // These arrays run parallel to grids: the first map spans x1 and x2 and holds coordinate 3, the
  // second holds coordinate 1.
  const int fixed[] = {3, 1};
  for (int m = 0; m < 2; ++m) {
    svg.Text(kMapLefts[m], top + kMapTop - 10,
             titles[m] + LabelNumber(record.point[static_cast<std::size_t>(fixed[m] - 1)], 10),
             "note");
    DrawMap(svg, record, grids[m], colours, kMapLefts[m], top + kMapTop, m + 1);
  }
  svg.Text(kBarLeft, top + kMapTop - 10, "f", "note");
  svg.Text(kMapLefts[0], top + 58, "цвет: f" + ScaleNote(colours.scale()) +
                                       "; линии — уровни у делений шкалы",
           "note");
  DrawColourBar(svg, colours, top + kMapTop);
  DrawConvergence(svg, record, top);
  svg.Close("g");
}

}  // namespace trace
