// What the plot's figures share: the colours, text measures, plot areas
// with their scales (frame, grid, ticks, axis labels) and curves.
#ifndef SPIRAL_TRACE_PLOT_PARTS_H_
#define SPIRAL_TRACE_PLOT_PARTS_H_

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "trace/plot_scale.h"
#include "trace/search_record.h"
#include "trace/svg_writer.h"

namespace trace {

inline constexpr const char* kCurveColour = "#1f4e9c";
inline constexpr const char* kFinalColour = "#1a8c2e";
inline constexpr const char* kRefusedColour = "#c62828";

// The colour of the run's walk i (they repeat after six).
const char* WalkColour(std::size_t i);

// About how wide a text is at a font size, in pixels.
double TextWidth(std::string_view text, double font_size);

// The exact value as the trace writes it, for data-* attributes; a string
// value ("inf") loses its quotes.
std::string Exact(Extended x);

// "x1", "x2", "x3".
std::string Coordinate(int k);

// Names the run's areas apart from every other run's and search's.
std::string RunId(const SearchRecord& record, const Run& run);

// " (лог. шкала)" and the like: how an axis is scaled, for its label.
std::string ScaleNote(const Scale& scale);

// A plot area with its two scales; its frame carries both scales
// (data-x-scale, data-y-scale) for the step-through page.
struct Area {
  double left, top, right, bottom;
  Scale x, y;
  std::string id;  // of the area; its clip path is "clip-" + id
  std::string clip() const { return "clip-" + id; }
};

// The frame with its clip path, grid, ticks (x_ticks 0: none on x) and axis
// labels (an empty x label: none).
void DrawArea(SvgWriter& svg, const Area& area, std::string_view x_label,
              std::string_view y_label, int x_ticks, int y_ticks);

// A curve through (x, y) pairs, clipped to the area; a non-finite value
// breaks it into pieces (one polyline each). tag(group) names its group.
using Curve = std::vector<std::pair<Extended, Extended>>;
template <typename Tag>
void DrawCurve(SvgWriter& svg, const Area& area, const Curve& data, std::string_view colour,
               Tag&& tag) {
  {
    SvgElement group = svg.Add("g");
    tag(group);
    group.Set("clip-path", "url(#" + area.clip() + ")").Open();
  }
  std::vector<std::pair<double, double>> piece;
  auto flush = [&] {
    if (!piece.empty())
      svg.Add("polyline")
          .Points(piece)
          .Set("fill", "none")
          .Set("stroke", colour)
          .Set("stroke-width", "1.5");
    piece.clear();
  };
  for (const auto& [x, y] : data) {
    if (!engine::isfinite(x) || !engine::isfinite(y)) {
      flush();
      continue;
    }
    piece.emplace_back(area.x(x), area.y(y));
  }
  flush();
  svg.Close("g");
}

}  // namespace trace

#endif  // SPIRAL_TRACE_PLOT_PARTS_H_
