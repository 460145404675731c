/*
 * Renders a whole search record as one SVG document held in a string. RenderPlot writes the header
 * and the legend, then a row for each run, then the map figure. Within a row ZoomsOf picks the
 * spans of x_k once: DrawLinePanel marks them on the whole line, DrawInset enlarges them, and
 * DrawWalkPanels shows the same walks against the step number. A walk is coloured by its index in
 * run.walks, so it looks the same across these panels. Elements are painted in the order they are
 * written, so backgrounds have to come before curves, and marks after them.
 */
#include "trace/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "trace/json_trace.h"
#include "trace/plot_parts.h"
#include "trace/plot_scale.h"
#include "trace/svg_map.h"
#include "trace/svg_writer.h"

namespace trace {
namespace {

using engine::CandidateVerdict;
using engine::RunOutcome;

constexpr int kWidth = 1200;
constexpr int kHeaderHeight = 162;
// The vertical positions below are offsets from the row's top. The lowest panels end at 600, which
// leaves 50 pixels for the text of their axes.
constexpr int kRowHeight = 650;

// Within a row: the titles, then the objective along the whole line; below
// it the zoom on the brackets and walks (left) and the walks step by step
// (right).
constexpr double kLineLeft = 92, kLineRight = 1176;
constexpr double kLineTop = 96, kLineBottom = 296;
constexpr double kLowerTop = 360;  // titles of the lower panels
constexpr double kInsetLeft = 92, kInsetRight = 560;
constexpr double kWalkLeft = 760, kWalkRight = 1176;
constexpr double kLowerAreaTop = kLowerTop + 60, kLowerBottom = kLowerTop + 240;
// The right column divides the zoom's height of 420 to 600 between two panels: the walking point
// from 420 to 490 and the increment from 522 to 600.
constexpr double kPointBottom = kLowerTop + 130, kIncrementTop = kLowerTop + 162;
constexpr int kInsetSamples = 240;  // F_k evaluations a zoom draws its curve from

constexpr const char* kZoomColour = "#f4ead2";

std::string VerdictText(CandidateVerdict verdict) {
  switch (verdict) {
    case CandidateVerdict::kFirst:
      return "принят (первый)";
    case CandidateVerdict::kTaken:
      return "принят";
    case CandidateVerdict::kNotLower:
      return "отклонён: не ниже текущего";
    case CandidateVerdict::kNotFlat:
      return "отклонён: наклон вне ±e/5";
    case CandidateVerdict::kNotRising:
      return "отклонён: дальше не растёт";
  }
  // The switch has no default, so a compiler can warn when a new verdict lacks its words. This
  // line serves values outside the enumerators.
  return "";
}

// A curve through (x, y) pairs, clipped to the area; a non-finite value
// breaks it into pieces (one polyline each).
// A candidate's mark: taken filled green, refused a red ring; a value off
// the scale is a triangle on the edge that points where it lies. The marks
// of the whole line carry the candidate's values (class "candidate").
void DrawCandidateMark(SvgWriter& svg, const Area& area, const Candidate& c, double cx, double cy,
                       std::string_view cls, double r) {
  // The zooms draw the same candidates again under another class. Leaving the data attributes out
  // there keeps one set of values for each candidate in the document.
  const bool data = cls == "candidate";
  auto with_data = [&](SvgElement& e) {
    e.Set("class", cls);
    if (data)
      e.Set("data-v", Exact(c.v)).Set("data-f", Exact(c.value)).Set("data-taken",
                                                                      c.taken() ? "true" : "false");
    e.Set("fill", c.taken() ? kFinalColour : "#fff")
        .Set("stroke", c.taken() ? "#000" : kRefusedColour)
        .Set("stroke-width", c.taken() ? "1.5" : "2");
  };
  // A value off the scale has no height of its own, so cy and r are ignored here and callers may
  // pass any number for cy.
  if (!engine::isfinite(c.value)) {
    // NaN compares false with 0, so it is marked at the top edge together with plus infinity.
    const bool below = c.value < 0;
    // The triangle lies inside the area with its point on the edge. With the bottom edge at 296
    // its base is at 287; with the top edge at 96 its base is at 105.
    const double edge = below ? area.bottom : area.top, tip = below ? 9 : -9;
    SvgElement e = svg.Add("polygon");
    e.Points({{cx - 7, edge - tip}, {cx + 7, edge - tip}, {cx, edge}});
    with_data(e);
    return;
  }
  SvgElement e = svg.Add("circle");
  e.Px("cx", cx).Px("cy", cy).Px("r", r);
  with_data(e);
}

// Where a candidate's mark goes on an axis where neighbours may overlap: at
// its value, or moved up (down near the top) until it touches no mark
// placed before; a moved mark gets a leader to a dot at its value.
struct Placed {
  double x, y;
};
double Dodge(std::vector<Placed>& placed, double x, double y, double top, double gap) {
  // Two marks collide when they are closer than gap both across and down, so marks far enough
  // apart across may share a height.
  auto clear = [&](double at) {
    for (const Placed& p : placed)
      if (std::fabs(p.x - x) < gap && std::fabs(p.y - at) < gap) return false;
    return true;
  };
  double at = y;
  // With gap 13, a second mark at the same place as one at height 200 moves up to 186 and a third
  // to 172. The search stops after twelve moves, clear or not.
  for (int i = 0; i < 12 && !clear(at); ++i) at -= gap + 1;
  // A place too close to the area's top is given up, and the search starts again downwards from
  // the true height. With top 96 and gap 13 the limit is 102.5: a mark at 105 that would move up
  // to 91 goes down to 119.
  if (!clear(at) || at < top + gap / 2) {
    at = y;
    for (int i = 0; i < 12 && !clear(at); ++i) at += gap + 1;
  }
  // The place taken is remembered, not the true height, so later marks avoid where this one really
  // is. Earlier candidates therefore keep their places and later ones give way.
  placed.push_back({x, at});
  return at;
}

// The span of x_k that a zoom shows: every bracket, walk point and candidate
// of its walks (first to last, exclusive), with a margin.
struct Zoom {
  Extended lo = 0, hi = 0;
  bool any = false;
  std::size_t first = 0, last = 0;
  // The flag any tells an empty span from one that begins at 0. NaN and infinities are skipped,
  // since one of them would leave the zoom without a usable scale.
  void Take(Extended v) {
    if (!engine::isfinite(v)) return;
    if (!any || v < lo) lo = v;
    if (!any || v > hi) hi = v;
    any = true;
  }
};
Zoom ZoomOf(const Run& run, std::size_t first, std::size_t last) {
  Zoom zoom;
  zoom.first = first, zoom.last = last;
  for (std::size_t i = first; i < last; ++i) {
    const Walk& walk = run.walks[i];
    zoom.Take(walk.bracket);
    zoom.Take(walk.start);
    zoom.Take(walk.end);
    for (const WalkStep& s : walk.kept) zoom.Take(s.v);
    if (walk.candidate) zoom.Take(walk.candidate->v);
  }
  if (zoom.any) {
    // A twelfth of the span is added on both sides: 2.0 to 2.6 becomes 1.95 to 2.65.
    Extended margin = (zoom.hi - zoom.lo) / 12;
    // A span of a single point would give a scale of no width. The margin is then a millionth of
    // the value, 5e-6 around 5, with a floor of 1e-12 for values at or near 0.
    if (margin == 0) margin = std::max<Extended>(engine::fabs(zoom.lo) * 1e-6L, 1e-12L);
    zoom.lo -= margin, zoom.hi += margin;
  }
  return zoom;
}
// One zoom on all the run's walks; two walks of which one would be lost in a
// zoom on both (their span eight times its own) get a zoom each.
std::vector<Zoom> ZoomsOf(const Run& run) {
  // A run without walks gives one zoom whose any is false, so the result has at least one element
  // and DrawInset can look at front() first.
  const Zoom all = ZoomOf(run, 0, run.walks.size());
  if (run.walks.size() != 2) return {all};
  const Zoom one = ZoomOf(run, 0, 1), two = ZoomOf(run, 1, 2);
  const Extended narrowest = std::min(one.hi - one.lo, two.hi - two.lo);
  // Walks over 0 to 0.1 and 5 to 5.1 span 5.1 together, more than 8 * 0.1, so they are split. The
  // margins change nothing in that case, as they widen the spans in the same proportion.
  if (!(all.hi - all.lo > 8 * narrowest)) return {all};
  return {one, two};
}

// The whole line's x range: the limits, widened to every walk end and
// candidate beyond them (a walk is not bound to the limits).
std::pair<Extended, Extended> LineDomain(const Run& run) {
  // The two ends are put in order here, so a start above the scan limit still gives an axis that
  // grows to the right.
  Extended lo = std::min<Extended>(run.start, run.scan_limit);
  Extended hi = std::max<Extended>(run.start, run.scan_limit);
  for (const Walk& walk : run.walks) {
    lo = std::min({lo, Extended{walk.start}, Extended{walk.end}});
    hi = std::max({hi, Extended{walk.start}, Extended{walk.end}});
  }
  // The final value is taken into account once the run has ended.
  if (run.ended) lo = std::min(lo, Extended{run.final_x}), hi = std::max(hi, Extended{run.final_x});
  return {lo, hi};
}

std::size_t OffScale(const Run& run) {
  // Counts NaN and both infinities; DrawRunTitles reports the number, since the curve cannot show
  // these values.
  std::size_t n = 0;
  for (const LinePoint& p : run.line)
    if (!engine::isfinite(p.value)) ++n;
  return n;
}

// The row's titles: what is scanned, the scan, then the candidates in words.
void DrawRunTitles(SvgWriter& svg, const Run& run, double top) {
  const int k = run.coordinate;
  const std::string xk = Coordinate(k);
  std::string others;
  for (int j = 1; j <= 3; ++j)
    if (j != k) others += ", " + Coordinate(j) + " = " + LabelNumber(run.point[j - 1], 8);
  svg.Text(kLineLeft, top + 20, "Поиск по " + xk + ": f(" + xk + others + ")", "panel");
  std::string note;
  // The step and the number of positions are given once the run has started. The text ends in a
  // comma because the number of brackets follows it in either case.
  if (run.started)
    note = "шаг сканирования " + LabelNumber(run.scan_step, 10) + ", позиций " +
           std::to_string(run.positions) + ", ";
  // Walks that were counted but not described are added, so the number covers the brackets beyond
  // those drawn.
  note += "скобок: " + std::to_string(run.walks.size() + run.walks_not_described);
  // Fewer stored points than scanned positions means that the curve was thinned, and the reader is
  // told how many points remain.
  if (run.line.size() < run.positions)
    note += "; кривая прорежена до " + std::to_string(run.line.size()) +
            " точек (мин. и макс. каждого участка)";
  if (const std::size_t off = OffScale(run); off > 0)
    note += "; " + std::to_string(off) + " значений бесконечны или не числа: не показаны";
  svg.Text(kLineLeft, top + 38, note, "note");
  std::vector<std::string> offers;
  for (const Walk& walk : run.walks)
    if (walk.candidate)
      offers.push_back(xk + " = " + LabelNumber(walk.candidate->v, 8) + " — " +
                       VerdictText(walk.candidate->verdict));
  // Candidates are listed two to a line on at most two lines. Of five, the first line takes two,
  // the second two more, and the fifth is just counted at its end.
  for (std::size_t line = 0; line < 2 && 2 * line < offers.size(); ++line) {
    std::string text = line == 0 ? "кандидаты: " : "";
    for (std::size_t i = 2 * line; i < offers.size() && i < 2 * line + 2; ++i)
      text += (i % 2 ? "; " : "") + offers[i];
    if (line == 1 && offers.size() > 4) text += "; и ещё " + std::to_string(offers.size() - 4);
    svg.Text(kLineLeft, top + 54 + 14 * static_cast<double>(line), text, "note");
  }
}

void DrawBracketLine(SvgWriter& svg, const Area& area, Extended a, std::size_t walk,
                     std::string_view cls) {
  const double px = area.x(a);
  SvgElement e = svg.Add("line");
  e.Set("class", cls);
  // The exact position is written on the whole line's brackets and not repeated on those of the
  // zooms.
  if (cls == "bracket") e.Set("data-a", Exact(a));
  e.Px("x1", px)
      .Px("y1", area.top)
      .Px("x2", px)
      .Px("y2", area.bottom)
      .Set("stroke", WalkColour(walk))
      .Set("stroke-width", "1.5")
      .Set("stroke-dasharray", "6 3");
}

// The run's result on the line, labelled above the area (never over the
// curve).
void DrawFinal(SvgWriter& svg, const Area& area, const Run& run, bool label) {
  // A run that is not completed has no result, so neither the line panel nor the zooms get this
  // mark.
  if (!run.ended || run.outcome != RunOutcome::kCompleted) return;
  const double px = area.x(run.final_x);
  {
    SvgElement line = svg.Add("line");
    if (label)
      line.Set("class", "final").Set("data-x", Exact(run.final_x));
    else
      line.Set("class", "inset-final");
    line.Px("x1", px)
        .Px("y1", area.top)
        .Px("x2", px)
        .Px("y2", area.bottom)
        .Set("stroke", kFinalColour)
        .Set("stroke-width", "2");
  }
  if (!label) return;
  const std::string text = Coordinate(run.coordinate) + " = " + LabelNumber(run.final_x, 12);
  const double width = TextWidth(text, 12);
  // The label goes to the right of the line where it fits. With the right edge at 1176 and a text
  // 100 wide, a line at 1080 would need 1186, so the text ends at 1076 instead. The max below
  // keeps such a text from starting left of the area.
  const bool right_side = px + width + 6 <= area.right;
  svg.Add("text")
      .Px("x", right_side ? px + 4 : std::max(px - 4, area.left + width))
      .Px("y", area.top - 7)
      .Set("class", "final-label")
      .Set("fill", kFinalColour)
      .Set("text-anchor", right_side ? "start" : "end")
      .Text(text);
}

void DrawLinePanel(SvgWriter& svg, const SearchRecord& record, const Run& run, double top,
                   const std::vector<Zoom>& zooms) {
  const std::string xk = Coordinate(run.coordinate);
  const auto [lo, hi] = LineDomain(run);
  std::vector<Extended> values;
  for (const LinePoint& p : run.line) values.push_back(p.value);
  // The candidates' values join the scale's range along with the scanned ones, so a walk that
  // ended lower than the scan ever got still has its mark inside the area.
  for (const Walk& walk : run.walks)
    if (walk.candidate) values.push_back(walk.candidate->value);
  const std::string id = RunId(record, run);
  const Area area{kLineLeft,
                  top + kLineTop,
                  kLineRight,
                  top + kLineBottom,
                  Scale::Linear(lo, hi, kLineLeft, kLineRight),
                  Scale::ForValues(values, top + kLineBottom, top + kLineTop),
                  "line-" + id};
  DrawArea(svg, area, xk, "f" + ScaleNote(area.y), 10, 8);

  // The spans that the zooms below show.
  for (const Zoom& zoom : zooms) {
    if (!zoom.any) continue;
    // The window is cut to the area first and then widened about its middle if it is under 6
    // pixels: 100 to 102 becomes 98 to 104.
    double from = std::max(area.x(zoom.lo), area.left);
    const double to = std::min(area.x(zoom.hi), area.right);
    if (to - from < 6) from = (from + to) / 2 - 3;  // seen however narrow
    svg.Add("rect")
        .Set("class", "zoom-window")
        .Px("x", from)
        .Px("y", area.top + 0.5)
        .Px("width", std::max(to - from, 6.0))
        .Px("height", area.bottom - area.top - 1)
        .Set("fill", kZoomColour)
        .Set("stroke", "#d9b96e");
  }
  // The limits, where the domain reaches beyond them.
  for (Extended limit : {Extended{run.start}, Extended{run.scan_limit}})
    if (limit > lo && limit < hi)
      svg.Add("line")
          .Set("class", "limit")
          .Px("x1", area.x(limit))
          .Px("y1", area.top)
          .Px("x2", area.x(limit))
          .Px("y2", area.bottom)
          .Set("stroke", "#999")
          .Set("stroke-dasharray", "2 3");

  // The curve comes after the zoom windows, whose fill would hide it.
  Curve curve;
  for (const LinePoint& p : run.line) curve.emplace_back(p.a, p.value);
  DrawCurve(svg, area, curve, kCurveColour, [&](SvgElement& g) {
    g.Set("class", "objective").Int("data-points", static_cast<long long>(run.line.size()));
  });
  for (std::size_t i = 0; i < run.walks.size(); ++i)
    DrawBracketLine(svg, area, run.walks[i].bracket, i, "bracket");

  std::vector<Placed> placed;
  for (const Walk& walk : run.walks) {
    if (!walk.candidate) continue;
    const Candidate& c = *walk.candidate;
    const double cx = area.x(c.v);
    if (!engine::isfinite(c.value)) {
      // A mark on the edge is not moved itself, but its place is recorded so that later finite
      // marks keep clear of it.
      placed.push_back({cx, c.value < 0 ? area.bottom - 5 : area.top + 5});
      DrawCandidateMark(svg, area, c, cx, 0, "candidate", 6);
      continue;
    }
    const double cy = area.y(c.value);
    const double at = Dodge(placed, cx, cy, area.top, 13);
    // Dodge returns the very height it was given when nothing is in the way, so an exact
    // comparison tells whether the mark was moved.
    if (at != cy) {
      svg.Line(cx, cy, cx, at, "#555");
      svg.Add("circle").Px("cx", cx).Px("cy", cy).Px("r", 2).Set("fill", "#555");
    }
    DrawCandidateMark(svg, area, c, cx, at, "candidate", 6);
  }
  DrawFinal(svg, area, run, true);
}

// A zoom on some of the run's brackets and walks, from left to right: F_k on
// a fine grid of its own (evaluated here, after the search), each walk's path
// through its steps, and the candidates.
void DrawZoom(SvgWriter& svg, const SearchRecord& record, const Run& run, double top,
              const Zoom& zoom, double left, double right, const std::string& id) {
  Curve curve;
  std::vector<Extended> values;
  for (int i = 0; i < kInsetSamples; ++i) {
    // The 240 samples have 239 gaps between them, so the first falls on zoom.lo and the last on
    // zoom.hi.
    const Extended t = zoom.lo + (zoom.hi - zoom.lo) * i / (kInsetSamples - 1);
    curve.emplace_back(t, ObjectiveAlong(record, run, t));
    values.push_back(curve.back().second);
  }
  std::vector<Curve> paths;
  for (std::size_t i = zoom.first; i < zoom.last; ++i) {
    const Walk& walk = run.walks[i];
    // The reference holds until the next emplace_back may move the vector's elements, so the path
    // is filled completely within this turn of the loop.
    Curve& path = paths.emplace_back();
    path.emplace_back(walk.start, ObjectiveAlong(record, run, walk.start));
    for (const WalkStep& s : walk.kept) path.emplace_back(s.v, ObjectiveAlong(record, run, s.v));
    // Thinning may leave out the last step. The end is then added by hand; when the last kept step
    // is the walk's last, its point is there already.
    if (walk.kept.empty() || walk.kept.back().n != walk.steps)
      path.emplace_back(walk.end, ObjectiveAlong(record, run, walk.end));
    // A walk may reach values that fall between the samples of the curve, so its own points count
    // towards the scale too.
    for (const auto& p : path) values.push_back(p.second);
    if (walk.candidate) values.push_back(walk.candidate->value);
  }
  const Area area{left,
                  top + kLowerAreaTop,
                  right,
                  top + kLowerBottom,
                  Scale::Linear(zoom.lo, zoom.hi, left, right),
                  // Near a pole the walk's own values span decades: shown
                  // on a symmetric logarithmic scale sooner than the line.
                  Scale::ForValues(values, top + kLowerBottom, top + kLowerAreaTop, 30),
                  id};
  const std::string xk = Coordinate(run.coordinate);
  // One zoom is 468 pixels wide and asks for 5 ticks; two side by side are 196 each and ask for 3,
  // which leaves room for the labels.
  DrawArea(svg, area, xk, "f" + ScaleNote(area.y), right - left < 300 ? 3 : 5, 5);
  DrawCurve(svg, area, curve, kCurveColour, [](SvgElement& g) { g.Set("class", "inset-curve"); });
  for (std::size_t i = zoom.first; i < zoom.last; ++i) {
    // The paths are counted from this zoom's first walk, while i is the index within the whole
    // run. The colour and data-walk use i, so they match the other panels.
    const Curve& path = paths[i - zoom.first];
    DrawBracketLine(svg, area, run.walks[i].bracket, i, "inset-bracket");
    DrawCurve(svg, area, path, WalkColour(i), [i](SvgElement& g) {
      g.Set("class", "inset-walk").Int("data-walk", static_cast<long long>(i + 1));
    });
    // Dots mark single steps on paths of up to 60 points; on longer ones they would crowd together
    // over the line.
    if (path.size() <= 60)
      for (const auto& [v, f] : path)
        if (engine::isfinite(f))
          svg.Add("circle")
              .Set("class", "inset-step")
              .Int("data-walk", static_cast<long long>(i + 1))
              .Px("cx", area.x(v))
              .Px("cy", area.y(f))
              .Px("r", 2.6)
              .Set("fill", WalkColour(i));
  }
  // The result may lie outside this zoom's span, for instance in the other zoom, and would then be
  // drawn beside the area.
  if (run.ended && run.final_x >= zoom.lo && run.final_x <= zoom.hi) DrawFinal(svg, area, run, false);
  std::vector<Placed> placed;
  for (std::size_t i = zoom.first; i < zoom.last; ++i) {
    if (!run.walks[i].candidate) continue;
    const Candidate& c = *run.walks[i].candidate;
    const double cx = area.x(c.v);
    const double cy = engine::isfinite(c.value) ? area.y(c.value) : 0;
    // For a value off the scale both heights are 0 and go unused, and Dodge is not called, so such
    // a mark takes up no place among the others.
    DrawCandidateMark(svg, area, c, cx,
                      engine::isfinite(c.value) ? Dodge(placed, cx, cy, area.top, 11) : 0,
                      "inset-candidate", 5);
  }
}

// The zooms below the line, one across the panel or one a walk side by side.
void DrawInset(SvgWriter& svg, const SearchRecord& record, const Run& run, double top,
               const std::vector<Zoom>& zooms) {
  const double title_y = top + kLowerTop;
  // No walk gave a finite value to show, and the spans are not usable as scales, so words take the
  // place of the zoom.
  if (!zooms.front().any) {
    svg.Text(kInsetLeft, title_y, "Вблизи скобок", "panel");
    svg.Text(kInsetLeft, title_y + 20, "Скобок нет: спусков не было.", "note");
    return;
  }
  const std::string xk = Coordinate(run.coordinate);
  const std::string id = "inset-" + RunId(record, run);
  if (zooms.size() == 1) {
    const Zoom& zoom = zooms.front();
    svg.Text(kInsetLeft, title_y, "Вблизи скобок: " + xk + " от " + LabelNumber(zoom.lo, 7) +
                                      " до " + LabelNumber(zoom.hi, 7),
             "panel");
    svg.Text(kInsetLeft, title_y + 16, "кривая f по " + std::to_string(kInsetSamples) +
                                           " точкам, путь каждого спуска по его шагам",
             "note");
    DrawZoom(svg, record, run, top, zoom, kInsetLeft, kInsetRight, id);
    return;
  }
  svg.Text(kInsetLeft, title_y, "Вблизи скобок: каждый спуск в своём масштабе", "panel");
  svg.Text(kInsetLeft, title_y + 16, "кривая f по " + std::to_string(kInsetSamples) +
                                         " точкам, путь спуска по его шагам",
           "note");
  // Room between the two for the second's tick labels and axis title.
  constexpr double kGap = 76;
  // Each of the two gets (468 - 76) / 2 = 196 pixels: the first runs from 92 to 288, the second
  // from 364 to 560.
  const double width = (kInsetRight - kInsetLeft - kGap) / 2;
  for (std::size_t z = 0; z < zooms.size(); ++z) {
    const double left = kInsetLeft + static_cast<double>(z) * (width + kGap);
    svg.Add("text")
        .Px("x", left)
        .Px("y", title_y + 36)
        .Set("class", "note")
        .Set("fill", WalkColour(zooms[z].first))
        .Text("спуск " + std::to_string(z + 1) + ": " + xk + " от " +
              LabelNumber(zooms[z].lo, 6) + " до " + LabelNumber(zooms[z].hi, 6));
    // The suffix keeps the ids of the two areas apart, as both belong to the same run.
    DrawZoom(svg, record, run, top, zooms[z], left, left + width, id + "-" + std::to_string(z + 1));
  }
}

// The walks' point and increment against the step number.
struct WalkDomain {
  std::uint64_t most_steps = 0;
  Extended v_lo = 0, v_hi = 0;
  Extended inc_lo = 0, inc_hi = 0;
  // The test is written so that NaN fails it along with zero and negative values, none of which a
  // logarithmic axis can show. An inc_lo of 0 therefore means that nothing has been taken yet.
  void TakeIncrement(Extended inc) {
    if (!(inc > 0)) return;
    if (inc_lo == 0 || inc < inc_lo) inc_lo = inc;
    if (inc > inc_hi) inc_hi = inc;
  }
  void TakePoint(Extended v) { v_lo = std::min(v_lo, v), v_hi = std::max(v_hi, v); }
};
WalkDomain WalkDomainOf(const Run& run, Extended quarter) {
  WalkDomain d;
  // The range starts from a real point, because starting from 0 would stretch it down or up to 0.
  // The run must have at least one walk, which DrawWalkPanels checks before the call.
  d.v_lo = d.v_hi = run.walks[0].start;
  for (const Walk& walk : run.walks) {
    d.most_steps = std::max(d.most_steps, walk.steps);
    d.TakePoint(walk.start);
    d.TakePoint(walk.end);
    d.TakeIncrement(walk.first_increment);
    d.TakeIncrement(walk.last_increment);
    for (const WalkStep& s : walk.kept) {
      d.TakePoint(s.v);
      d.TakeIncrement(s.increment);
    }
  }
  // The dashed line at a quarter of the tolerance is drawn on the same scale, so its value has to
  // lie within the range even when no increment came near it.
  d.TakeIncrement(quarter);
  return d;
}

// One line per walk in its colour (at most three).
void DrawWalkNotes(SvgWriter& svg, const Run& run, double top) {
  const std::string xk = Coordinate(run.coordinate);
  const double left = kWalkLeft - 70;
  svg.Text(left, top + kLowerTop,
           run.walks.size() == 1 ? "Спуск от скобки: " + xk + " по шагам"
                                 : "Спуски от скобок: " + xk + " по шагам",
           "panel");
  // With more than three walks the third line counts the rest. Of five, two are described and the
  // line says that three more follow.
  for (std::size_t i = 0; i < run.walks.size() && i < 3; ++i) {
    const Walk& walk = run.walks[i];
    // Fewer kept steps than steps taken means that the walk was thinned. The 1000 in the words is
    // a literal that does not follow kFullWalkSteps by itself. A walk that did not finish also
    // gets the reason it stopped.
    const std::string text =
        (i == 2 && run.walks.size() > 3)
            ? "и ещё " + std::to_string(run.walks.size() - 2) + " спусков"
            : std::to_string(walk.steps) + " шагов" +
                  (walk.kept.size() < walk.steps ? " (выборка после 1000)" : "") + ": " +
                  LabelNumber(walk.start, 7) + " → " + LabelNumber(walk.end, 7) +
                  (walk.finished                                 ? ""
                   : walk.stopped_by == RunOutcome::kInterrupted ? ", прерван клавишей"
                   : walk.stopped_by == RunOutcome::kWalkCycle   ? ", зациклился"
                                                                 : ", остановлен переполнением");
    svg.Add("text")
        .Px("x", left)
        .Px("y", top + kLowerTop + 16 + 14 * static_cast<double>(i))
        .Set("class", "note")
        .Set("fill", WalkColour(i))
        .Text(text);
  }
}

void DrawWalkPanels(SvgWriter& svg, const SearchRecord& record, const Run& run, double top) {
  if (run.walks.empty()) return;  // the zoom beside says so
  const Extended quarter = Extended{record.tolerance} / 4;
  const WalkDomain d = WalkDomainOf(run, quarter);
  // Both panels use this one scale, so a step lies at the same x in the two of them. Beyond 300
  // steps it is compressed, and the linear range is at least 1 wide for walks that took no step.
  const Scale steps =
      d.most_steps > 300
          ? Scale::SymLog(0, static_cast<Extended>(d.most_steps), 1, kWalkLeft, kWalkRight)
          : Scale::Linear(0, static_cast<Extended>(std::max<std::uint64_t>(d.most_steps, 1)),
                          kWalkLeft, kWalkRight);
  const std::string id = RunId(record, run);
  const Area points{kWalkLeft,
                    top + kLowerAreaTop,
                    kWalkRight,
                    top + kPointBottom,
                    steps,
                    Scale::Linear(d.v_lo, d.v_hi, top + kPointBottom, top + kLowerAreaTop),
                    "walk-" + id};
  const Area increments{kWalkLeft,
                        top + kIncrementTop,
                        kWalkRight,
                        top + kLowerBottom,
                        steps,
                        Scale::Log(d.inc_lo, d.inc_hi, top + kLowerBottom, top + kIncrementTop),
                        "increment-" + id};
  DrawWalkNotes(svg, run, top);
  DrawArea(svg, points, "", Coordinate(run.coordinate), 0, 3);  // steps: on the axis below
  svg.Text(kWalkLeft, top + kIncrementTop - 8, "приращение (лог. шкала), пунктир — e/4", "note");
  DrawArea(svg, increments, "шаг" + ScaleNote(steps), "приращение", 4, 3);
  svg.Add("line")
      .Set("class", "quarter-tolerance")
      .Px("x1", kWalkLeft)
      .Px("y1", increments.y(quarter))
      .Px("x2", kWalkRight)
      .Px("y2", increments.y(quarter))
      .Set("stroke", "#444")
      .Set("stroke-dasharray", "4 3");
  for (std::size_t i = 0; i < run.walks.size(); ++i) {
    const Walk& walk = run.walks[i];
    Curve path, sizes;
    // Step 0 is the walk's start with its first increment, before any step was taken.
    path.emplace_back(0, walk.start);
    sizes.emplace_back(0, walk.first_increment);
    for (const WalkStep& s : walk.kept) {
      path.emplace_back(static_cast<Extended>(s.n), s.v);
      sizes.emplace_back(static_cast<Extended>(s.n),
                         s.increment > 0 ? Extended{s.increment} : Extended{NAN});
    }
    // When the last step was not kept, the end is added so that both curves reach the full number
    // of steps.
    if (walk.kept.empty() || walk.kept.back().n != walk.steps) {
      path.emplace_back(static_cast<Extended>(walk.steps), walk.end);
      sizes.emplace_back(static_cast<Extended>(walk.steps), walk.last_increment);
    }
    // Builds the function that labels a curve's group. The class is copied into it because the
    // parameter is gone once group returns, while walk and i last until the curves are drawn.
    auto group = [&](std::string_view cls) {
      return [&, cls](SvgElement& g) {
        g.Set("class", cls)
            .Int("data-walk", static_cast<long long>(i + 1))
            .Int("data-steps", static_cast<long long>(walk.steps))
            .Set("data-start", Exact(walk.start))
            .Set("data-end", Exact(walk.end));
      };
    };
    DrawCurve(svg, points, path, WalkColour(i), group("walk"));
    DrawCurve(svg, increments, sizes, WalkColour(i), group("walk-increment"));
  }
}

// The search's time where it says something: from a millisecond up.
std::string ElapsedText(double seconds) {
  char text[48];
  // The text brings its own separator, so an empty one leaves nothing behind in the result line.
  // Half a second reads as 500 ms and 2.5 seconds as 2.50 s.
  if (seconds < 0.001) return "";
  if (seconds < 1)
    std::snprintf(text, sizeof text, "; время %.0f мс", seconds * 1000);
  else
    std::snprintf(text, sizeof text, "; время %.2f с", seconds);
  return text;
}

std::string ResultText(const SearchRecord& record) {
  // The outcome is looked at once the search has ended; until then the header says that it has
  // not.
  if (!record.ended) return "Поиск не закончен.";
  switch (record.outcome) {
    case RunOutcome::kCompleted: {
      std::string text = "Результат:";
      for (int k = 1; k <= 3; ++k)
        text += std::string(k > 1 ? "," : "") + " " + Coordinate(k) + " = " +
                LabelNumber(record.point[k - 1], 12);
      // The newline divides the result into the header's two lines, where DrawHeader splits it.
      // The number in brackets is this search's own share: a count of 140 with 100 before it gives
      // 40.
      return text + "; y = " + LabelNumber(record.value, 12) +
             "\ndx = " + LabelNumber(record.increment, 6) +
             "; итераций: " + std::to_string(record.iteration_count) + " (за этот поиск " +
             std::to_string(static_cast<std::int64_t>(record.iteration_count) -
                            record.iterations_before) +
             ")" + ElapsedText(record.elapsed_seconds);
    }
    // The remaining outcomes give no result. Their text names the coordinate that was being
    // searched when the search stopped, and has no second line.
    case RunOutcome::kInterrupted:
      return "Поиск прерван клавишей при поиске по " + Coordinate(record.coordinate) +
             ": результата нет.";
    case RunOutcome::kUnstorableValue:
      return "Поиск остановлен: переполнение при поиске по " + Coordinate(record.coordinate) +
             ": результата нет.";
    case RunOutcome::kWalkCycle:
      return "Поиск остановлен: уточнение минимума зациклилось при поиске по " +
             Coordinate(record.coordinate) + ": результата нет.";
    case RunOutcome::kScanStalled:
      return "Поиск остановлен: сканирование не продвигается при поиске по " +
             Coordinate(record.coordinate) + ": результата нет.";
  }
  return "";
}

void DrawHeader(SvgWriter& svg, const SearchRecord& record, std::string_view title) {
  svg.Text(20, 30, title, "title");
  std::string params;
  // Rows 1 to 3 of the table hold the limits of the three coordinates; the first value of row 4 is
  // the initial step.
  for (int r = 1; r <= 3; ++r)
    params += Coordinate(r) + " от " + LabelNumber(record.table.row(r).first, 12) + " до " +
              LabelNumber(record.table.row(r).second, 12) + ", ";
  params += "начальный шаг " + LabelNumber(record.table.row(4).first, 12) +
            ", погрешность e = " + LabelNumber(record.tolerance, 12) + "; " +
            (record.effects_mode ? "режим с эффектами" : "простой режим") + ", поиск " +
            std::to_string(record.number);
  svg.Text(20, 54, params, "params");
  const std::string result = ResultText(record);
  // Without a newline split is npos, so substr returns the whole text for the first line and the
  // second is skipped.
  const std::size_t split = result.find('\n');
  svg.Text(20, 76, result.substr(0, split), "result");
  if (split != std::string::npos) svg.Text(20, 96, result.substr(split + 1), "result");
}

// The legend's entries side by side, each a sample and its words; a line
// that would run past the picture goes on below.
void DrawLegend(SvgWriter& svg, double y) {
  double x = kLineLeft;
  // An entry takes its sample, a gap of 8, its words and 26 pixels of space before the next.
  // Moving on by the measured text width means the words can change without new positions.
  auto entry = [&](double sample_width, std::string_view words, auto&& sample) {
    const double width = sample_width + 8 + TextWidth(words, 13) + 26;
    if (x + width > kWidth - 10) x = kLineLeft, y += 20;
    // The samples read y by reference, so they have to be called after the wrap above, or a sample
    // would stay on the line that its words have left.
    sample(x);
    svg.Text(x + sample_width + 8, y, words, "legend");
    x += width;
  };
  entry(24, "f вдоль координаты",
        [&](double at) { svg.Line(at, y - 4, at + 24, y - 4, kCurveColour, 2); });
  entry(14, "окно увеличения", [&](double at) {
    svg.Add("rect").Px("x", at).Px("y", y - 12).Px("width", 14).Px("height", 14).Set(
        "fill", kZoomColour).Set("stroke", "#ccc");
  });
  entry(2, "скобка", [&](double at) {
    svg.Line(at + 1, y - 12, at + 1, y + 3, WalkColour(0), 1.5, "6 3");
  });
  entry(24, "путь спуска", [&](double at) {
    svg.Line(at, y - 4, at + 24, y - 4, WalkColour(0), 1.5);
    for (double dx : {0.0, 8.0, 16.0, 24.0})
      svg.Add("circle").Px("cx", at + dx).Px("cy", y - 4).Px("r", 1.8).Set("fill",
                                                                            WalkColour(0));
  });
  entry(12, "кандидат принят", [&](double at) {
    svg.Add("circle").Px("cx", at + 6).Px("cy", y - 4).Px("r", 6).Set("fill", kFinalColour).Set(
        "stroke", "#000").Set("stroke-width", "1.5");
  });
  entry(12, "кандидат отклонён", [&](double at) {
    svg.Add("circle").Px("cx", at + 6).Px("cy", y - 4).Px("r", 6).Set("fill", "#fff").Set(
        "stroke", kRefusedColour).Set("stroke-width", "2");
  });
  entry(2, "итоговое значение координаты",
        [&](double at) { svg.Line(at + 1, y - 12, at + 1, y + 3, kFinalColour, 2); });
}

}  // namespace

std::string RenderPlot(const SearchRecord& record) {
  // A search without runs still gets the height of one row, so the picture is at least 162 + 650 =
  // 812 high.
  const int rows_height =
      kHeaderHeight + kRowHeight * static_cast<int>(std::max<std::size_t>(record.runs.size(), 1));
  // With three runs the rows end at 162 + 3 * 650 = 2112, and the map figure's 770 make the
  // picture 2882 high.
  const int height = rows_height + MapFigureHeight(record);
  SvgWriter svg;
  svg.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  svg.Add("svg")
      .Set("xmlns", "http://www.w3.org/2000/svg")
      .Int("width", kWidth)
      .Int("height", height)
      .Set("viewBox", "0 0 " + std::to_string(kWidth) + " " + std::to_string(height))
      .Set("font-family", "DejaVu Sans, Arial, sans-serif")
      .Open();
  const std::string title =
      "Функция " + std::to_string(record.function) + ": f(x) = " + FormulaText(record.function);
  svg.Add("title").Text(title);
  // These classes are the ones passed to svg.Text by the drawing functions here and in svg_map.cc.
  // A class without a rule here falls back to the viewer's default size.
  svg.Raw(
      "<style>.title{font-size:20px;font-weight:bold}.params,.result{font-size:14px}"
      ".panel{font-size:15px;font-weight:bold}.note{font-size:12px;fill:#333}"
      ".tick{font-size:12px;fill:#333}.axis{font-size:13px}.legend{font-size:13px}"
      ".final-label{font-size:12px;font-weight:bold}</style>\n");
  // The arrowhead that the map figure refers to by its id. The fill context-stroke gives it the
  // colour of the line that it ends.
  svg.Raw(
      "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"6\" "
      "markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
      "fill=\"context-stroke\"/></marker></defs>\n");
  // The white background is painted before anything else that shows, as it would cover whatever
  // came earlier.
  svg.Add("rect").Set("width", "100%").Set("height", "100%").Set("fill", "#fff");
  DrawHeader(svg, record, title);
  DrawLegend(svg, 126);
  for (std::size_t i = 0; i < record.runs.size(); ++i) {
    const Run& run = record.runs[i];
    // The first run's row starts at 162, the second's at 812. The offsets in the drawing functions
    // are all added to this top.
    const double top = kHeaderHeight + kRowHeight * static_cast<double>(i);
    svg.Add("g").Set("class", "run").Int("data-coordinate", run.coordinate).Open();
    svg.Line(10, top + 2, kWidth - 10, top + 2, "#bbb");
    DrawRunTitles(svg, run, top);
    // Chosen once for both panels, so the windows marked on the line are exactly the spans that
    // the zooms below show.
    const std::vector<Zoom> zooms = ZoomsOf(run);
    DrawLinePanel(svg, record, run, top, zooms);
    DrawInset(svg, record, run, top, zooms);
    DrawWalkPanels(svg, record, run, top);
    svg.Close("g");
  }
  // Starts where the last row ends and draws nothing when there are no runs, in keeping with the
  // height reserved above.
  DrawMapFigure(svg, record, rows_height, kWidth);
  svg.Close("svg");
  return svg.Take();
}

}  // namespace trace
