/*
 * Builds SVG markup by appending straight to one string that the writer owns and its elements
 * refer to. An element writes its start tag on construction and its attributes as they are set;
 * then Text, Open or the destructor ends it. Since nothing is buffered, attributes must come
 * before that end, and one start tag must be finished before the next element begins.
 */
#include "trace/svg_writer.h"

#include <cmath>
#include <exception>

namespace trace {

std::string Px(double v) {
  // The negated test also catches NaN, which becomes -1e9, so llround always gets a value it can
  // represent.
  if (!(std::fabs(v) < 1e9)) v = v > 0 ? 1e9 : -1e9;  // far off the picture
  // Working in whole tenths gives -12.34 as -123, hence "-12.3"; -0.04 rounds to 0 and prints
  // without a sign.
  const long long tenths = std::llround(v * 10);
  const unsigned long long magnitude =
      static_cast<unsigned long long>(tenths < 0 ? -tenths : tenths);
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(magnitude / 10);
  if (magnitude % 10 != 0) {
    text += '.';
    text += static_cast<char>('0' + magnitude % 10);
  }
  return text;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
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

SvgElement::SvgElement(std::string& out, std::string_view name)
    : out_(out), name_(name), exceptions_(std::uncaught_exceptions()) {
  out_ += '<';
  out_ += name;
}

SvgElement::~SvgElement() noexcept(false) {
  // Comparing counts, not testing for zero, lets an element built during unwinding still end
  // normally.
  if (!ended_ && std::uncaught_exceptions() == exceptions_) out_ += "/>\n";
}

SvgElement& SvgElement::Set(std::string_view key, std::string_view value) {
  out_ += ' ';
  out_ += key;
  out_ += "=\"";
  out_ += EscapeXml(value);
  out_ += '"';
  return *this;
}

SvgElement& SvgElement::Px(std::string_view key, double px) {
  out_ += ' ';
  out_ += key;
  out_ += "=\"";
  // Qualified because the member Px hides the free function here.
  out_ += trace::Px(px);
  out_ += '"';
  return *this;
}

SvgElement& SvgElement::Int(std::string_view key, long long n) {
  out_ += ' ';
  out_ += key;
  out_ += "=\"";
  out_ += std::to_string(n);
  out_ += '"';
  return *this;
}

SvgElement& SvgElement::Points(const std::vector<std::pair<double, double>>& points) {
  out_ += " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out_ += ' ';
    out_ += trace::Px(points[i].first);
    out_ += ',';
    out_ += trace::Px(points[i].second);
  }
  out_ += '"';
  return *this;
}

void SvgElement::Text(std::string_view text) {
  out_ += '>';
  out_ += EscapeXml(text);
  out_ += "</";
  out_ += name_;
  out_ += ">\n";
  ended_ = true;
}

void SvgElement::Open() {
  out_ += ">\n";
  // Keeps the destructor from adding "/>" after the start tag.
  ended_ = true;
}

// No stack of open elements is kept: callers must close them innermost first, with matching names.
void SvgWriter::Close(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void SvgWriter::Text(double x, double y, std::string_view text, std::string_view cls,
                     std::string_view anchor) {
  SvgElement e = Add("text");
  e.Px("x", x).Px("y", y).Set("class", cls);
  if (anchor != "start") e.Set("text-anchor", anchor);
  e.Text(text);
}

void SvgWriter::Line(double x1, double y1, double x2, double y2, std::string_view stroke,
                     double width, std::string_view dash) {
  SvgElement e = Add("line");
  e.Px("x1", x1).Px("y1", y1).Px("x2", x2).Px("y2", y2).Set("stroke", stroke);
  // 1 is SVG's default width, so it is left out.
  if (width != 1) e.Px("stroke-width", width);
  if (!dash.empty()) e.Set("stroke-dasharray", dash);
}

}  // namespace trace
