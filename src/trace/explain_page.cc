/*
 * Builds the page as one string, in document order: style, heading and controls, the inline
 * figure, then three script elements. The first two carry data as JSON, which the browser does not
 * run: the trace lines joined into an array, and the final figures. The third is the player, which
 * looks the others up by id as soon as it is parsed, so it has to come last.
 */
#include "trace/explain_page.h"

#include <cstdio>
#include <string>

#include "trace/svg_writer.h"

namespace trace {
namespace {

// Text for a <script> element: "</" could end it early.
std::string ScriptSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // "</b>" becomes "<\/b>". Inside a JSON string "\/" is an escape for "/", so the parsed text
    // is unchanged.
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') out += "\\";
  }
  return out;
}

// The trace's lines as one JSON array.
std::string LinesAsArray(std::string_view lines) {
  std::string out = "[";
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    // Empty lines are skipped, as they would leave an empty array element: "A\n\nB" gives
    // "[A,\nB]". A last line without a newline still counts.
    if (end > start) {
      if (out.size() > 1) out += ",\n";
      out += lines.substr(start, end - start);
    }
    start = end + 1;
  }
  return out + "]";
}

// The cast makes the argument match %Lf whatever type Extended is.
std::string Fixed(Extended v, int decimals) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, static_cast<long double>(v));
  return text;
}

// The report's figures as the plain mode writes them (x_min and y_min with
// 9 decimals, dx and e with 12), for the page's last step; null without a
// result.
std::string ReportFigures(const SearchRecord& record) {
  if (!record.ended || record.outcome != engine::RunOutcome::kCompleted) return "null";
  std::string out = "{\"x\":[";
  // The figures are JSON strings, not numbers, so trailing zeros survive parsing: 0.5 shows as
  // 0.500000000.
  for (int k = 0; k < 3; ++k) out += (k ? ",\"" : "\"") + Fixed(record.point[k], 9) + "\"";
  out += "],\"y\":\"" + Fixed(record.value, 9) + "\",\"dx\":\"" + Fixed(record.increment, 12) +
         "\",\"e\":\"" + Fixed(record.tolerance, 12) +
         "\",\"iterations\":\"" + std::to_string(record.iteration_count) + "\"}";
  return out;
}

// The player toggles "current" and "later" and creates the "cursor" circles, so these class names
// must match its script.
constexpr const char* kStyle = R"css(
body{margin:0;font-family:"DejaVu Sans",Arial,sans-serif;background:#fff;color:#111}
header{position:sticky;top:0;z-index:1;background:#f6f6f2;border-bottom:1px solid #bbb;
  padding:8px 16px;min-height:118px;box-sizing:border-box}
h1{font-size:18px;margin:0 0 6px}
#controls{display:flex;gap:6px;align-items:center;font-size:14px}
#controls button{font:inherit;padding:2px 8px}
#slider{flex:1;max-width:520px}
#step-title{font-weight:bold;font-size:16px;margin:6px 0 2px}
#step-text{font-size:15px;margin:0;max-width:1180px}
#keys{font-size:12px;color:#555;margin-left:auto}
#figure{padding:0 16px}
.cursor{fill:none;stroke:#d40000;stroke-width:3}
.candidate.current,.inset-candidate.current{stroke:#d40000;stroke-width:4}
.bracket.current{stroke-width:4}
.later{visibility:hidden}
)css";

}  // namespace

std::string RenderExplainPage(const SearchRecord& record, std::string_view trace_lines,
                              std::string_view plot_svg) {
  // The figure inline, without its XML declaration.
  const std::size_t svg_start = plot_svg.find("<svg");
  // Without an "<svg" tag the whole text goes in as it is.
  const std::string_view figure =
      svg_start == std::string_view::npos ? plot_svg : plot_svg.substr(svg_start);
  const std::string title = "Поиск шаг за шагом: функция " + std::to_string(record.function) +
                            ", f(x) = " + FormulaText(record.function);
  std::string page;
  page.reserve(trace_lines.size() + plot_svg.size() + 40000);
  page +=
      "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n<title>";
  // Escaped because a formula may hold characters that are markup in HTML.
  page += EscapeXml(title);
  page += "</title>\n<style>";
  page += kStyle;
  page += "</style>\n</head>\n<body>\n<header>\n<h1>";
  page += EscapeXml(title);
  page +=
      "</h1>\n<div id=\"controls\">"
      "<button id=\"first\" title=\"Home\">|◀</button>"
      "<button id=\"back\" title=\"←\">◀</button>"
      "<button id=\"play\" title=\"пробел\">▶ пуск</button>"
      "<button id=\"forward\" title=\"→\">▶</button>"
      "<button id=\"last\" title=\"End\">▶|</button>"
      "<input id=\"slider\" type=\"range\" min=\"0\" value=\"0\">"
      "<span id=\"step-count\"></span>"
      "<span id=\"keys\">пробел — пуск и пауза, ← → — шаг, Home и End — в начало и в конец</span>"
      "</div>\n<p id=\"step-title\"></p>\n<p id=\"step-text\"></p>\n</header>\n"
      "<div id=\"figure\">\n";
  page += figure;
  page += "</div>\n<script type=\"application/json\" id=\"trace\">";
  // The array is built first and then escaped as a whole, so every line is covered.
  page += ScriptSafe(LinesAsArray(trace_lines));
  page += "</script>\n<script type=\"application/json\" id=\"report\">";
  // No escaping is needed: the text holds only fixed keys and formatted numbers, or null.
  page += ReportFigures(record);
  page += "</script>\n<script>";
  // Inserted unescaped, so the player's source must not contain a closing script tag.
  page += kExplainScript;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace trace
