#include "trace/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "trace/json_trace.h"
#include "trace/plot_scale.h"

namespace trace {
namespace {

using engine::CandidateVerdict;
using engine::RunOutcome;

constexpr int kWidth = 1200;
constexpr int kHeaderHeight = 142;
constexpr int kRowHeight = 350;

// Left panel (the objective along the line) and the two walk panels.
constexpr double kLineLeft = 92, kLineRight = 748;
constexpr double kWalkLeft = 860, kWalkRight = 1176;
constexpr double kPlotTop = 70, kPlotBottom = 290;  // within a row
constexpr double kPointBottom = 150, kIncrementTop = 196;

constexpr const char* kCurveColour = "#1f4e9c";
constexpr const char* kFinalColour = "#1a8c2e";
constexpr const char* kRefusedColour = "#c62828";
constexpr const char* kWalkColours[] = {"#e07000", "#8e24aa", "#00838f",
                                        "#6d4c41", "#c2185b", "#558b2f"};

const char* WalkColour(std::size_t i) { return kWalkColours[i % std::size(kWalkColours)]; }

std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A pixel coordinate to a tenth (formatted by hand: a plot has thousands).
std::string Px(double v) {
  if (!(std::fabs(v) < 1e9)) v = v > 0 ? 1e9 : -1e9;  // far off the picture
  const long long tenths = std::llround(v * 10);
  const unsigned long long magnitude =
      static_cast<unsigned long long>(tenths < 0 ? -tenths : tenths);
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(magnitude / 10);
  text += '.';
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

// The exact value as the trace writes it, for data-* attributes; a string
// value ("inf") loses its quotes.
std::string Exact(Extended x) {
  std::string text;
  AppendNumber(text, x);
  if (!text.empty() && text.front() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

std::string Coordinate(int k) {
  std::string name = "x";
  name += static_cast<char>('0' + k);
  return name;
}

class Svg {
 public:
  void Text(double x, double y, std::string_view text, std::string_view attributes = {}) {
    out_ += "<text x=\"" + Px(x) + "\" y=\"" + Px(y) + "\"";
    if (!attributes.empty()) out_ += " " + std::string(attributes);
    out_ += ">" + Escape(text) + "</text>\n";
  }
  void Line(double x1, double y1, double x2, double y2, std::string_view attributes) {
    out_ += "<line x1=\"" + Px(x1) + "\" y1=\"" + Px(y1) + "\" x2=\"" + Px(x2) + "\" y2=\"" +
            Px(y2) + "\" " + std::string(attributes) + "/>\n";
  }
  void Raw(std::string_view text) { out_ += text; }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// A plot area with its two scales, frame, grid, ticks and axis labels.
struct Area {
  double left, top, right, bottom;
  Scale x, y;
  std::string clip;  // id of its clip path
};

void DrawArea(Svg& svg, const Area& area, std::string_view x_label, std::string_view y_label,
              int x_ticks, int y_ticks) {
  svg.Raw("<clipPath id=\"" + area.clip + "\"><rect x=\"" + Px(area.left) + "\" y=\"" +
          Px(area.top) + "\" width=\"" + Px(area.right - area.left) + "\" height=\"" +
          Px(area.bottom - area.top) + "\"/></clipPath>\n");
  svg.Raw("<rect x=\"" + Px(area.left) + "\" y=\"" + Px(area.top) + "\" width=\"" +
          Px(area.right - area.left) + "\" height=\"" + Px(area.bottom - area.top) +
          "\" fill=\"#fbfbfb\" stroke=\"#666\"/>\n");
  std::vector<double> taken;
  // A tick whose label would touch one already placed is left out; 0 first.
  auto room = [&taken](double p, double gap) {
    for (double t : taken)
      if (std::fabs(t - p) < gap) return false;
    taken.push_back(p);
    return true;
  };
  for (const Tick& tick : area.x.Ticks(x_ticks)) {
    const double px = area.x(tick.value);
    if (px < area.left - 0.5 || px > area.right + 0.5) continue;
    if (!room(px, 7.0 * static_cast<double>(tick.label.size()) / 1.6 + 12)) continue;
    svg.Line(px, area.top, px, area.bottom, "stroke=\"#e2e2e2\"");
    svg.Line(px, area.bottom, px, area.bottom + 5, "stroke=\"#666\"");
    svg.Text(px, area.bottom + 18, tick.label, "class=\"tick\" text-anchor=\"middle\"");
  }
  taken.clear();
  std::vector<Tick> y_marks = area.y.Ticks(y_ticks);
  std::stable_partition(y_marks.begin(), y_marks.end(), [](const Tick& t) { return t.value == 0; });
  for (const Tick& tick : y_marks) {
    const double py = area.y(tick.value);
    if (py < area.top - 0.5 || py > area.bottom + 0.5) continue;
    if (!room(py, 15)) continue;
    svg.Line(area.left, py, area.right, py, "stroke=\"#e2e2e2\"");
    svg.Line(area.left - 5, py, area.left, py, "stroke=\"#666\"");
    svg.Text(area.left - 8, py + 4, tick.label, "class=\"tick\" text-anchor=\"end\"");
  }
  svg.Text((area.left + area.right) / 2, area.bottom + 36, x_label,
           "class=\"axis\" text-anchor=\"middle\"");
  const double mid = (area.top + area.bottom) / 2;
  svg.Text(area.left - 62, mid, y_label,
           "class=\"axis\" text-anchor=\"middle\" transform=\"rotate(-90 " + Px(area.left - 62) +
               " " + Px(mid) + ")\"");
}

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
  return "";
}

// A polyline's points from (x, y) pairs; a non-finite y breaks the line into
// pieces (one <polyline> each).
struct Piece {
  std::string points;
  std::size_t count = 0;
};
std::vector<Piece> Pieces(const std::vector<std::pair<Extended, Extended>>& data,
                          const Area& area) {
  std::vector<Piece> pieces(1);
  for (const auto& [x, y] : data) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
      if (pieces.back().count > 0) pieces.emplace_back();
      continue;
    }
    Piece& piece = pieces.back();
    if (piece.count > 0) piece.points += ' ';
    piece.points += Px(area.x(x)) + "," + Px(area.y(y));
    ++piece.count;
  }
  if (pieces.back().count == 0) pieces.pop_back();
  return pieces;
}

void DrawLinePanel(Svg& svg, const SearchRecord& record, const Run& run, double top) {
  const int k = run.coordinate;
  const std::string xk = Coordinate(k);
  const Extended left = run.start, right = run.scan_limit;
  // The domain: the limits, widened to every walk end and candidate beyond
  // them (a walk is not bound to the limits).
  Extended lo = std::min(left, right), hi = std::max(left, right);
  std::vector<Extended> values;
  for (const LinePoint& p : run.line) values.push_back(p.value);
  for (const Walk& walk : run.walks) {
    lo = std::min({lo, Extended{walk.start}, Extended{walk.end}});
    hi = std::max({hi, Extended{walk.start}, Extended{walk.end}});
    if (walk.candidate) values.push_back(walk.candidate->value);
  }
  if (run.ended) lo = std::min(lo, Extended{run.final_x}), hi = std::max(hi, Extended{run.final_x});
  Area area{kLineLeft,
            top + kPlotTop,
            kLineRight,
            top + kPlotBottom,
            Scale::Linear(lo, hi, kLineLeft, kLineRight),
            Scale::ForValues(values, top + kPlotBottom, top + kPlotTop),
            "clip-line-" + std::to_string(record.number) + "-" + std::to_string(k)};

  // Titles: what is scanned, then the candidates in words.
  std::string others;
  for (int j = 1; j <= 3; ++j)
    if (j != k) others += ", " + Coordinate(j) + " = " + LabelNumber(run.point[j - 1], 8);
  const std::string title = "Поиск по " + xk + ": f(" + xk + others + ")";
  svg.Text(kLineLeft, top + 18, title, "class=\"panel\"");
  // Notes: the scan, then the candidates two to a line (at most four).
  std::string note;
  if (run.started)
    note = "шаг сканирования " + LabelNumber(run.scan_step, 10) + ", позиций " +
           std::to_string(run.positions) + ", ";
  note += "скобок: " + std::to_string(run.walks.size());
  if (run.line.size() < run.positions)
    note += "; кривая прорежена до " + std::to_string(run.line.size()) +
            " точек (мин. и макс. каждого участка)";
  svg.Text(kLineLeft, top + 34, note, "class=\"note\"");
  std::vector<std::string> offers;
  for (const Walk& walk : run.walks)
    if (walk.candidate)
      offers.push_back(xk + " = " + LabelNumber(walk.candidate->v, 8) + " — " +
                       VerdictText(walk.candidate->verdict));
  for (std::size_t line = 0; line < 2 && 2 * line < offers.size(); ++line) {
    std::string text = line == 0 ? "кандидаты: " : "";
    for (std::size_t i = 2 * line; i < offers.size() && i < 2 * line + 2; ++i)
      text += (i % 2 ? "; " : "") + offers[i];
    if (line == 1 && offers.size() > 4) text += "; и ещё " + std::to_string(offers.size() - 4);
    svg.Text(kLineLeft, top + 48 + 14 * static_cast<double>(line), text, "class=\"note\"");
  }

  DrawArea(svg, area, xk, "f" + ScaleNote(area.y), 8, 8);
  // The limits, where the domain reaches beyond them.
  for (Extended limit : {left, right})
    if (limit > lo && limit < hi)
      svg.Line(area.x(limit), area.top, area.x(limit), area.bottom,
               "class=\"limit\" stroke=\"#999\" stroke-dasharray=\"2 3\"");

  std::vector<std::pair<Extended, Extended>> curve;
  std::size_t off_scale = 0;
  for (const LinePoint& p : run.line) {
    curve.emplace_back(p.a, p.value);
    if (!std::isfinite(p.value)) ++off_scale;
  }
  svg.Raw("<g class=\"objective\" data-points=\"" + std::to_string(run.line.size()) +
          "\" clip-path=\"url(#" + area.clip + ")\">\n");
  for (const Piece& piece : Pieces(curve, area))
    svg.Raw("<polyline points=\"" + piece.points + "\" fill=\"none\" stroke=\"" + kCurveColour +
            "\" stroke-width=\"1.5\"/>\n");
  svg.Raw("</g>\n");
  if (off_scale > 0)
    svg.Text(area.right - 4, area.top + 14,
             std::to_string(off_scale) + " значений бесконечны или не числа: не показаны",
             "class=\"note\" text-anchor=\"end\"");

  for (std::size_t i = 0; i < run.walks.size(); ++i) {
    const Walk& walk = run.walks[i];
    const double px = area.x(walk.bracket);
    svg.Line(px, area.top, px, area.bottom,
             "class=\"bracket\" data-a=\"" + Exact(walk.bracket) + "\" stroke=\"" + WalkColour(i) +
                 "\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\"");
    // The walk's span along the coordinate, as an arrow near the bottom.
    const double y = area.bottom - 10 - 8 * static_cast<double>(i % 4);
    svg.Line(area.x(walk.start), y, area.x(walk.end), y,
             "class=\"walk-span\" stroke=\"" + std::string(WalkColour(i)) +
                 "\" stroke-width=\"3\" marker-end=\"url(#arrow)\"");
  }
  for (std::size_t i = 0; i < run.walks.size(); ++i) {
    const Walk& walk = run.walks[i];
    if (!walk.candidate) continue;
    const Candidate& c = *walk.candidate;
    const std::string data = "class=\"candidate\" data-v=\"" + Exact(c.v) + "\" data-f=\"" +
                             Exact(c.value) + "\" data-taken=\"" + (c.taken() ? "true" : "false") +
                             "\"";
    const double cx = area.x(c.v);
    if (!std::isfinite(c.value)) {
      // Off the scale: a triangle on the edge, pointing where the value lies.
      const bool below = c.value < 0;
      const double edge = below ? area.bottom : area.top, tip = below ? 9 : -9;
      svg.Raw("<polygon " + data + " points=\"" + Px(cx - 7) + "," + Px(edge - tip) + " " +
              Px(cx + 7) + "," + Px(edge - tip) + " " + Px(cx) + "," + Px(edge) + "\" fill=\"" +
              (c.taken() ? kFinalColour : "#fff") + "\" stroke=\"" +
              (c.taken() ? "#000" : kRefusedColour) + "\" stroke-width=\"1.5\"/>\n");
      continue;
    }
    const double cy = area.y(c.value);
    if (c.taken())
      svg.Raw("<circle " + data + " cx=\"" + Px(cx) + "\" cy=\"" + Px(cy) + "\" r=\"6\" fill=\"" +
              kFinalColour + "\" stroke=\"#000\" stroke-width=\"1.5\"/>\n");
    else
      svg.Raw("<circle " + data + " cx=\"" + Px(cx) + "\" cy=\"" + Px(cy) +
              "\" r=\"6\" fill=\"#fff\" stroke=\"" + kRefusedColour + "\" stroke-width=\"2\"/>\n");
  }
  if (run.ended && run.outcome == RunOutcome::kCompleted) {
    const double px = area.x(run.final_x);
    svg.Line(px, area.top, px, area.bottom,
             "class=\"final\" data-x=\"" + Exact(run.final_x) + "\" stroke=\"" + kFinalColour +
                 "\" stroke-width=\"2\"");
    const bool right_side = px < (area.left + area.right) / 2;
    svg.Text(px + (right_side ? 6 : -6), area.top + 16, xk + " = " + LabelNumber(run.final_x, 12),
             std::string("class=\"final-label\" fill=\"") + kFinalColour + "\" text-anchor=\"" +
                 (right_side ? "start" : "end") + "\"");
  }
}

void DrawWalkPanels(Svg& svg, const SearchRecord& record, const Run& run, double top) {
  const std::string xk = Coordinate(run.coordinate);
  if (run.walks.empty()) {
    svg.Text(kWalkLeft, top + kPlotTop + 20, "Скобок нет: спусков не было.", "class=\"note\"");
    return;
  }
  std::uint64_t most_steps = 0;
  Extended v_lo = run.walks[0].start, v_hi = v_lo;
  Extended inc_lo = 0, inc_hi = 0;
  const Extended quarter = Extended{record.tolerance} / 4;
  auto take_increment = [&](Extended inc) {
    if (!(inc > 0)) return;
    if (inc_lo == 0 || inc < inc_lo) inc_lo = inc;
    if (inc > inc_hi) inc_hi = inc;
  };
  for (const Walk& walk : run.walks) {
    most_steps = std::max(most_steps, walk.steps);
    for (Extended v : {Extended{walk.start}, Extended{walk.end}})
      v_lo = std::min(v_lo, v), v_hi = std::max(v_hi, v);
    take_increment(walk.first_increment);
    take_increment(walk.last_increment);
    for (const WalkStep& s : walk.kept) {
      v_lo = std::min(v_lo, Extended{s.v}), v_hi = std::max(v_hi, Extended{s.v});
      take_increment(s.increment);
    }
  }
  take_increment(quarter);
  const double left = kWalkLeft, right = kWalkRight;
  const Scale steps =
      most_steps > 300
          ? Scale::SymLog(0, static_cast<Extended>(most_steps), 1, left, right)
          : Scale::Linear(0, static_cast<Extended>(std::max<std::uint64_t>(most_steps, 1)), left,
                          right);
  const std::string id = std::to_string(record.number) + "-" + std::to_string(run.coordinate);
  Area points{left,
              top + kPlotTop,
              right,
              top + kPointBottom,
              steps,
              Scale::Linear(v_lo, v_hi, top + kPointBottom, top + kPlotTop),
              "clip-walk-" + id};
  Area increments{left,
                  top + kIncrementTop,
                  right,
                  top + kPlotBottom,
                  steps,
                  Scale::Log(inc_lo, inc_hi, top + kPlotBottom, top + kIncrementTop),
                  "clip-increment-" + id};

  std::string title = run.walks.size() == 1 ? "Спуск от скобки: " + xk + " по шагам"
                                            : "Спуски от скобок: " + xk + " по шагам";
  svg.Text(left - 70, top + 18, title, "class=\"panel\"");
  // One line per walk in its colour (at most three).
  for (std::size_t i = 0; i < run.walks.size() && i < 3; ++i) {
    const Walk& walk = run.walks[i];
    std::string text =
        (i == 2 && run.walks.size() > 3)
            ? "и ещё " + std::to_string(run.walks.size() - 2) + " спусков"
            : std::to_string(walk.steps) + " шагов" +
                  (walk.kept.size() < walk.steps ? " (выборка после 1000)" : "") + ": " +
                  LabelNumber(walk.start, 7) + " → " + LabelNumber(walk.end, 7) +
                  (walk.finished                                 ? ""
                   : walk.stopped_by == RunOutcome::kInterrupted ? ", прерван клавишей"
                                                                 : ", остановлен сбоем");
    svg.Text(left - 70, top + 34 + 14 * static_cast<double>(i), text,
             std::string("class=\"note\" fill=\"") + WalkColour(i) + "\"");
  }
  DrawArea(svg, points, "", xk, 4, 4);
  svg.Text(left - 70, top + kIncrementTop - 8, "приращение (лог. шкала), пунктир — e/4",
           "class=\"note\"");
  DrawArea(svg, increments, "шаг" + ScaleNote(steps), "приращение", 4, 3);

  svg.Line(left, increments.y(quarter), right, increments.y(quarter),
           "class=\"quarter-tolerance\" stroke=\"#444\" stroke-dasharray=\"4 3\"");
  for (std::size_t i = 0; i < run.walks.size(); ++i) {
    const Walk& walk = run.walks[i];
    std::vector<std::pair<Extended, Extended>> path, sizes;
    path.emplace_back(0, walk.start);
    sizes.emplace_back(0, walk.first_increment);
    for (const WalkStep& s : walk.kept) {
      path.emplace_back(static_cast<Extended>(s.n), s.v);
      sizes.emplace_back(static_cast<Extended>(s.n),
                         s.increment > 0 ? Extended{s.increment} : Extended{NAN});
    }
    if (walk.kept.empty() || walk.kept.back().n != walk.steps) {
      path.emplace_back(static_cast<Extended>(walk.steps), walk.end);
      sizes.emplace_back(static_cast<Extended>(walk.steps), walk.last_increment);
    }
    const std::string data = "data-walk=\"" + std::to_string(i + 1) + "\" data-steps=\"" +
                             std::to_string(walk.steps) + "\" data-start=\"" + Exact(walk.start) +
                             "\" data-end=\"" + Exact(walk.end) + "\"";
    svg.Raw("<g class=\"walk\" " + data + " clip-path=\"url(#" + points.clip + ")\">\n");
    for (const Piece& piece : Pieces(path, points))
      svg.Raw("<polyline points=\"" + piece.points + "\" fill=\"none\" stroke=\"" + WalkColour(i) +
              "\" stroke-width=\"1.5\"/>\n");
    svg.Raw("</g>\n<g class=\"walk-increment\" " + data + " clip-path=\"url(#" + increments.clip +
            ")\">\n");
    for (const Piece& piece : Pieces(sizes, increments))
      svg.Raw("<polyline points=\"" + piece.points + "\" fill=\"none\" stroke=\"" + WalkColour(i) +
              "\" stroke-width=\"1.5\"/>\n");
    svg.Raw("</g>\n");
  }
}

std::string ResultText(const SearchRecord& record) {
  if (!record.ended) return "Поиск не закончен.";
  switch (record.outcome) {
    case RunOutcome::kCompleted: {
      std::string text = "Результат:";
      for (int k = 1; k <= 3; ++k)
        text += std::string(k > 1 ? "," : "") + " " + Coordinate(k) + " = " +
                LabelNumber(record.point[k - 1], 12);
      text += "; y = " + LabelNumber(record.value, 12) +
              "\ndx = " + LabelNumber(record.increment, 6) +
              "; итераций: " + std::to_string(record.iteration_count) + " (за этот поиск " +
              std::to_string(static_cast<std::int64_t>(record.iteration_count) -
                             record.iterations_before) +
              ")";
      char time[48];
      std::snprintf(time, sizeof time, "; время %.3f с", record.elapsed_seconds);
      return text + time;
    }
    case RunOutcome::kInterrupted:
      return "Поиск прерван клавишей при поиске по " + Coordinate(record.coordinate) +
             ": результата нет.";
    case RunOutcome::kNumericFailure:
      return "Поиск остановлен: переполнение при поиске по " + Coordinate(record.coordinate) +
             ": результата нет.";
  }
  return "";
}

void DrawLegend(Svg& svg, double y) {
  double x = kLineLeft;
  svg.Line(x, y - 4, x + 24, y - 4,
           std::string("stroke=\"") + kCurveColour + "\" stroke-width=\"2\"");
  svg.Text(x + 30, y, "f вдоль координаты", "class=\"legend\"");
  x += 190;
  svg.Line(x, y - 12, x, y + 4, "stroke=\"#e07000\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\"");
  svg.Text(x + 8, y, "скобка", "class=\"legend\"");
  x += 90;
  svg.Line(x, y - 4, x + 24, y - 4,
           "stroke=\"#e07000\" stroke-width=\"3\" marker-end=\"url(#arrow)\"");
  svg.Text(x + 34, y, "путь спуска", "class=\"legend\"");
  x += 140;
  svg.Raw("<circle cx=\"" + Px(x + 6) + "\" cy=\"" + Px(y - 4) + "\" r=\"6\" fill=\"" +
          kFinalColour + "\" stroke=\"#000\" stroke-width=\"1.5\"/>\n");
  svg.Text(x + 18, y, "кандидат принят", "class=\"legend\"");
  x += 160;
  svg.Raw("<circle cx=\"" + Px(x + 6) + "\" cy=\"" + Px(y - 4) +
          "\" r=\"6\" fill=\"#fff\" stroke=\"" + kRefusedColour + "\" stroke-width=\"2\"/>\n");
  svg.Text(x + 18, y, "кандидат отклонён", "class=\"legend\"");
  x += 175;
  svg.Line(x, y - 12, x, y + 4, std::string("stroke=\"") + kFinalColour + "\" stroke-width=\"2\"");
  svg.Text(x + 8, y, "итоговое значение координаты", "class=\"legend\"");
}

}  // namespace

std::string RenderPlot(const SearchRecord& record) {
  const int height =
      kHeaderHeight + kRowHeight * static_cast<int>(std::max<std::size_t>(record.runs.size(), 1));
  Svg svg;
  svg.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  svg.Raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
          "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
          " " + std::to_string(height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n");
  const std::string title =
      "Функция " + std::to_string(record.function) + ": f(x) = " + FormulaText(record.function);
  svg.Raw("<title>" + Escape(title) + "</title>\n");
  svg.Raw(
      "<style>.title{font-size:20px;font-weight:bold}.params,.result{font-size:14px}"
      ".panel{font-size:15px;font-weight:bold}.note{font-size:12px;fill:#333}"
      ".tick{font-size:11px;fill:#333}.axis{font-size:13px}.legend{font-size:13px}"
      ".final-label{font-size:12px;font-weight:bold}</style>\n");
  svg.Raw(
      "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"5\" refY=\"5\" markerWidth=\"4\" "
      "markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
      "fill=\"context-stroke\"/></marker></defs>\n");
  svg.Raw("<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n");
  svg.Text(20, 30, title, "class=\"title\"");
  std::string params;
  for (int r = 1; r <= 3; ++r)
    params += Coordinate(r) + " от " + LabelNumber(record.table.row(r).first, 12) + " до " +
              LabelNumber(record.table.row(r).second, 12) + ", ";
  params += "начальный шаг " + LabelNumber(record.table.row(4).first, 12) +
            ", погрешность e = " + LabelNumber(record.tolerance, 12) + "; " +
            (record.effects_mode ? "режим с эффектами" : "простой режим") + ", поиск " +
            std::to_string(record.number);
  svg.Text(20, 54, params, "class=\"params\"");
  const std::string result = ResultText(record);
  const std::size_t split = result.find('\n');
  svg.Text(20, 76, result.substr(0, split), "class=\"result\"");
  if (split != std::string::npos) svg.Text(20, 96, result.substr(split + 1), "class=\"result\"");
  DrawLegend(svg, 124);
  for (std::size_t i = 0; i < record.runs.size(); ++i) {
    const Run& run = record.runs[i];
    const double top = kHeaderHeight + kRowHeight * static_cast<double>(i);
    svg.Raw("<g class=\"run\" data-coordinate=\"" + std::to_string(run.coordinate) + "\">\n");
    svg.Line(10, top + 2, kWidth - 10, top + 2, "stroke=\"#bbb\"");
    DrawLinePanel(svg, record, run, top);
    DrawWalkPanels(svg, record, run, top);
    svg.Raw("</g>\n");
  }
  svg.Raw("</svg>\n");
  return std::move(svg.out());
}

}  // namespace trace
