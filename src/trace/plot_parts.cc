/*
 * Draws the fixed parts of a plot into an SvgWriter and formats the short texts around them.
 * DrawArea paints the filled frame first, then grid and ticks, then axis labels, because later SVG
 * elements cover earlier ones. Area supplies both the pixel rectangle and the scales that turn
 * values into pixels. Exact numbers go through the JSON trace's AppendNumber, so plot and trace
 * show the same digits.
 */
#include "trace/plot_parts.h"

#include <algorithm>

#include "trace/json_trace.h"

namespace trace {
namespace {

constexpr const char* kWalkColours[] = {"#e07000", "#8e24aa", "#00838f",
                                        "#6d4c41", "#c2185b", "#558b2f"};

// The clip path and the visible frame repeat one rectangle: change both together.
void DrawFrame(SvgWriter& svg, const Area& area) {
  svg.Add("clipPath").Set("id", area.clip()).Open();
  svg.Add("rect")
      .Px("x", area.left)
      .Px("y", area.top)
      .Px("width", area.right - area.left)
      .Px("height", area.bottom - area.top);
  svg.Close("clipPath");
  svg.Add("rect")
      .Set("class", "frame")
      .Set("id", area.id)
      .Px("x", area.left)
      .Px("y", area.top)
      .Px("width", area.right - area.left)
      .Px("height", area.bottom - area.top)
      .Set("fill", "#fbfbfb")
      .Set("stroke", "#666")
      .Set("data-x-scale", area.x.Describe())
      .Set("data-y-scale", area.y.Describe());
}

// Grid lines, ticks and their labels; a tick whose label would touch one
// already placed is left out (0 first on the y axis).
void DrawTicks(SvgWriter& svg, const Area& area, int x_ticks, int y_ticks) {
  std::vector<double> taken;
  // Accepting a position also records it, so ask only once a tick is otherwise sure to be drawn.
  // With gap 16, 110 is refused after 100.
  auto room = [&taken](double p, double gap) {
    for (double t : taken)
      if (std::fabs(t - p) < gap) return false;
    taken.push_back(p);
    return true;
  };
  for (const Tick& tick : x_ticks > 0 ? area.x.Ticks(x_ticks) : std::vector<Tick>{}) {
    const double px = area.x(tick.value);
    // Half a pixel of slack keeps an edge tick that rounding moved just outside.
    if (px < area.left - 0.5 || px > area.right + 0.5) continue;
    // Labels are centred, so the gap is a label's width plus 14: three glyphs need 3 * 12 * 0.58 +
    // 14 = 34.88.
    if (!room(px, TextWidth(tick.label, 12) + 14)) continue;
    svg.Line(px, area.top, px, area.bottom, "#e2e2e2");
    svg.Line(px, area.bottom, px, area.bottom + 5, "#666");
    svg.Text(px, area.bottom + 18, tick.label, "tick", "middle");
  }
  // The list now serves y positions; leftover x ones would wrongly refuse ticks.
  taken.clear();
  std::vector<Tick> y_marks = area.y.Ticks(y_ticks);
  // The first tick placed wins its room, so 0 goes in front; the others keep their order.
  std::stable_partition(y_marks.begin(), y_marks.end(), [](const Tick& t) { return t.value == 0; });
  for (const Tick& tick : y_marks) {
    const double py = area.y(tick.value);
    if (py < area.top - 0.5 || py > area.bottom + 0.5) continue;
    if (!room(py, 16)) continue;
    svg.Line(area.left, py, area.right, py, "#e2e2e2");
    svg.Line(area.left - 5, py, area.left, py, "#666");
    svg.Text(area.left - 8, py + 4, tick.label, "tick", "end");
  }
}

void DrawAxisLabels(SvgWriter& svg, const Area& area, std::string_view x_label,
                    std::string_view y_label) {
  if (!x_label.empty())
    svg.Text((area.left + area.right) / 2, area.bottom + 36, x_label, "axis", "middle");
  // The rotation is centred on the text's own anchor; otherwise it would swing about the SVG
  // origin.
  const double mid = (area.top + area.bottom) / 2, x = area.left - 64;
  svg.Add("text")
      .Px("x", x)
      .Px("y", mid)
      .Set("class", "axis")
      .Set("text-anchor", "middle")
      .Set("transform", "rotate(-90 " + Px(x) + " " + Px(mid) + ")")
      .Text(y_label);
}

}  // namespace

// Colours repeat after six: index 6 gets the colour of index 0.
const char* WalkColour(std::size_t i) { return kWalkColours[i % std::size(kWalkColours)]; }

// Cyrillic letters take two bytes of UTF-8: glyphs are counted, at a little
// over half an em each.
double TextWidth(std::string_view text, double font_size) {
  std::size_t glyphs = 0;
  // Continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++glyphs;
  return static_cast<double>(glyphs) * font_size * 0.58;
}

std::string Exact(Extended x) {
  std::string text;
  AppendNumber(text, x);
  // NaN and infinities arrive quoted for JSON; here the quotes come off.
  if (!text.empty() && text.front() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// Search 2, coordinate 3 gives "2-3"; runs of one search along the same coordinate would share an
// id.
std::string RunId(const SearchRecord& record, const Run& run) {
  return std::to_string(record.number) + "-" + std::to_string(run.coordinate);
}

std::string Coordinate(int k) {
  std::string name = "x";
  // One character is added, so k must be 0 to 9.
  name += static_cast<char>('0' + k);
  return name;
}

void DrawArea(SvgWriter& svg, const Area& area, std::string_view x_label,
              std::string_view y_label, int x_ticks, int y_ticks) {
  DrawFrame(svg, area);
  DrawTicks(svg, area, x_ticks, y_ticks);
  DrawAxisLabels(svg, area, x_label, y_label);
}

// Non-linear notes start with a space, ready to follow a label directly.
std::string ScaleNote(const Scale& scale) {
  switch (scale.kind()) {
    case Scale::Kind::kLinear:
      return "";
    case Scale::Kind::kLog:
      return " (лог. шкала)";
    case Scale::Kind::kSymLog:
      return " (симм. лог. шкала, линейно в ±" + LabelNumber(scale.threshold()) + ")";
  }
  return "";
}

}  // namespace trace
