// A small writer of SVG text: elements built attribute by attribute (values
// escaped, pixel positions to a tenth), so that drawing code says what it
// draws rather than how SVG spells it.
//   svg.Add("circle").Px("cx", x).Px("cy", y).Px("r", 6).Set("fill", colour);
// ends the element when the temporary goes; .Text("...") gives it text,
// .Open() children up to svg.Close("g").
#ifndef SPIRAL_TRACE_SVG_WRITER_H_
#define SPIRAL_TRACE_SVG_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

namespace trace {

// A pixel position to a tenth (formatted by hand: a plot has thousands).
std::string Px(double v);

// Text with &, <, > and " escaped.
std::string EscapeXml(std::string_view text);

class SvgElement {
 public:
  SvgElement(std::string& out, std::string_view name);
  // An element still open for attributes ends empty. Ending it may run out
  // of memory as any attribute may: the exception goes to the caller, and
  // nothing is added while one is already on its way.
  ~SvgElement() noexcept(false);
  SvgElement(const SvgElement&) = delete;
  SvgElement& operator=(const SvgElement&) = delete;

  SvgElement& Set(std::string_view key, std::string_view value);
  SvgElement& Px(std::string_view key, double px);
  SvgElement& Int(std::string_view key, long long n);
  // Polyline points from pixel pairs.
  SvgElement& Points(const std::vector<std::pair<double, double>>& points);
  // Ends the element with this text as its content.
  void Text(std::string_view text);
  // Ends the start tag; the children follow, then SvgWriter::Close.
  void Open();

 private:
  std::string& out_;
  std::string_view name_;
  bool ended_ = false;
  int exceptions_;  // those on their way when the element began
};

class SvgWriter {
 public:
  SvgElement Add(std::string_view name) { return SvgElement(out_, name); }
  void Close(std::string_view name);
  void Raw(std::string_view text) { out_ += text; }

  // Shorthands for the commonest elements.
  void Text(double x, double y, std::string_view text, std::string_view cls,
            std::string_view anchor = "start");
  void Line(double x1, double y1, double x2, double y2, std::string_view stroke,
            double width = 1, std::string_view dash = {});

  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace trace

#endif  // SPIRAL_TRACE_SVG_WRITER_H_
