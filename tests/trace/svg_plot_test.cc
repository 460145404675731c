/*
 * Runs recorded searches, renders each as an SVG plot and checks that the drawing says the same as
 * the textual trace of that search. Parse turns the plot into an XML tree, Marked pulls out the
 * elements of one class with their data-* attributes, and ExpectPlotAgreesWithTrace compares those
 * lists with the ones it builds from the trace events. A search needs its table set before Run,
 * and Run comes before its record is rendered. The last test takes the axis scales alone and
 * checks their ticks, labels and choice of kind.
 */
#include "trace/svg_plot.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "trace/plot_scale.h"
#include "trace/recorded_search.h"

namespace trace {
namespace {

using engine::RunOutcome;
using testing::Fields;
using testing::ParseTrace;
using testing::R;
using testing::RecordedSearch;
using testing::SeededTables;

// The plot parsed as strict XML (no recovery, no network, no entities from
// outside); null when it is not well-formed.
using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
// The returned Document owns the whole tree: node pointers taken from it dangle once it is
// destroyed, so callers keep it in a local for as long as they read nodes.
Document Parse(const std::string& svg) {
  return Document(xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "plot.svg", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                  &xmlFreeDoc);
}

// A missing attribute and an empty one both come back as "". xmlGetProp hands over an allocated
// copy, hence the copy into a string before xmlFree.
std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return "";
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// The elements with the given class, each as its data-* attributes, in
// document order, with the coordinate of the run that holds them.
std::vector<std::map<std::string, std::string>> Marked(xmlNode* root, const std::string& cls) {
  std::vector<std::map<std::string, std::string>> out;
  // Siblings are taken by the loop and children by recursion, which gives document order. The
  // lambda calls itself through the std::function, so it has to capture walk by reference.
  std::function<void(xmlNode*, const std::string&)> walk = [&](xmlNode* node,
                                                               const std::string& run) {
    for (; node != nullptr; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      // A fresh copy for each element, so a run's coordinate reaches its descendants but not the
      // siblings that follow it.
      std::string inner = run;
      if (Attribute(node, "class") == "run") inner = Attribute(node, "data-coordinate");
      // The whole attribute is compared: an element carrying two class names matches neither of
      // them.
      if (Attribute(node, "class") == cls) {
        std::map<std::string, std::string> data{{"run", inner}};
        for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
          const std::string name(reinterpret_cast<const char*>(a->name));
          // The prefix of five characters is cut off, so data-taken="true" becomes {"taken",
          // "true"}, the key the trace uses.
          if (name.rfind("data-", 0) == 0) data[name.substr(5)] = Attribute(node, name.c_str());
        }
        out.push_back(data);
      }
      walk(node->children, inner);
    }
  };
  walk(root, "");
  return out;
}

// Checks the plot's markers against the trace of the same search.
void ExpectPlotAgreesWithTrace(const RecordedSearch& search) {
  // The ASSERTs below leave this helper alone, not the test that called it. They stop it before a
  // null document or root is used.
  const std::string svg = RenderPlot(search.recorder.record());
  Document doc = Parse(svg);
  ASSERT_NE(doc, nullptr) << "not well-formed XML";
  xmlNode* root = xmlDocGetRootElement(doc.get());
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(root->name)), "svg");

  std::vector<std::map<std::string, std::string>> brackets, candidates, finals, walks;
  std::string run;
  // Trace events are flat, while the plot nests its markers inside runs. Remembering the
  // coordinate of the latest "run" event gives each later event the same "run" value that Marked
  // takes from the enclosing element.
  for (const Fields& f : ParseTrace(search.Trace())) {
    const std::string& event = f.at("event");
    if (event == "run") run = f.at("coordinate");
    if (event == "bracket") brackets.push_back({{"run", run}, {"a", f.at("a")}});
    if (event == "candidate")
      candidates.push_back(
          {{"run", run}, {"v", f.at("v")}, {"f", f.at("f")}, {"taken", f.at("taken")}});
    if (event == "walk_end")
      walks.push_back({{"run", run}, {"steps", f.at("steps")}, {"end", f.at("end")}});
    // A run that ended in another way adds nothing here, so a final marker drawn for it would fail
    // the comparison.
    if (event == "run_end" && f.at("outcome") == "completed")
      finals.push_back({{"run", run}, {"x", f.at("x")}});
  }
  // Whole maps are compared, in order: a missing, extra or swapped marker fails, and so does an
  // additional data-* attribute on one of these three classes.
  EXPECT_EQ(Marked(root, "bracket"), brackets);
  EXPECT_EQ(Marked(root, "candidate"), candidates);
  EXPECT_EQ(Marked(root, "final"), finals);
  // Walk elements are cut down to the three keys the trace list has, so other data-* attributes on
  // them do not matter. A key that is absent reads as "" and shows up as a mismatch.
  std::vector<std::map<std::string, std::string>> drawn;
  for (auto w : Marked(root, "walk"))
    drawn.push_back({{"run", w["run"]}, {"steps", w["steps"]}, {"end", w["end"]}});
  EXPECT_EQ(drawn, walks);
}

TEST(SvgPlotTest, MarkersAgreeWithTheTrace) {
  struct Case {
    const char* name;
    int function;
    Extended left_x1;
  };
  for (const Case& c : {Case{"function 1", 1, -10}, Case{"function 2", 2, -10},
                        Case{"function 3", 3, -10}, Case{"pole walk", 1, -10.000001L}}) {
    SCOPED_TRACE(c.name);
    RecordedSearch search;
    search.table.row(1).first = R(c.left_x1);
    ASSERT_EQ(search.Run(c.function), RunOutcome::kCompleted);
    ExpectPlotAgreesWithTrace(search);
  }
}

TEST(SvgPlotTest, PoleWalkShowsTheRefusedCandidate) {
  RecordedSearch search;
  search.table.row(1).first = R(-10.000001L);
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  Document doc = Parse(RenderPlot(search.recorder.record()));
  ASSERT_NE(doc, nullptr);
  const auto candidates = Marked(xmlDocGetRootElement(doc.get()), "candidate");
  // The exact count is asserted first because the next lines index into the list.
  ASSERT_EQ(candidates.size(), 4u);
  EXPECT_EQ(candidates[0].at("taken"), "true");   // the pole walk's end, the first
  EXPECT_EQ(candidates[1].at("taken"), "false");  // the true minimum fails the slope test
}

TEST(SvgPlotTest, MapsShowEachRunsWalksOnTheMapsOfItsCoordinate) {
  // x1's walk lies on the (x1, x2) map only, x2's on both, x3's on the
  // (x2, x3) map only: four walk paths, and each map a contour.
  RecordedSearch search;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  Document doc = Parse(RenderPlot(search.recorder.record()));
  ASSERT_NE(doc, nullptr);
  xmlNode* root = xmlDocGetRootElement(doc.get());
  // One path for x1, two for x2 and one for x3 make 4; the scans and moves follow the same sum,
  // while contours and end marks come once per map.
  EXPECT_EQ(Marked(root, "map-walk").size(), 4u);
  EXPECT_EQ(Marked(root, "map-scan").size(), 4u);
  EXPECT_EQ(Marked(root, "map-move").size(), 4u);
  EXPECT_EQ(Marked(root, "contour").size(), 2u);
  EXPECT_EQ(Marked(root, "map-end").size(), 2u);
  EXPECT_EQ(Marked(root, "convergence-f").size(), 1u);
}

TEST(SvgPlotTest, ElapsedTimeShownFromAMillisecondWithItsUnit) {
  RecordedSearch search;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  struct Case {
    double seconds;
    const char* shown;  // null: no time at all
  };
  // 0.0004 s is 0.4 ms, below the first millisecond, so nothing is shown; 0.0142 s is 14.2 ms and
  // appears as 14; 2.5 s switches to seconds with two decimals.
  for (const Case& c : {Case{0.0004, nullptr}, Case{0.0142, "; время 14 мс"},
                        Case{2.5, "; время 2.50 с"}}) {
    // Each case changes its own copy of the record, so the one search serves all three.
    SearchRecord record = search.recorder.record();
    record.elapsed_seconds = c.seconds;
    const std::string svg = RenderPlot(record);
    if (c.shown == nullptr)
      EXPECT_EQ(svg.find("время"), std::string::npos) << c.seconds;
    else
      EXPECT_NE(svg.find(c.shown), std::string::npos) << c.seconds;
  }
}

TEST(SvgPlotTest, EndsWithoutResultStayWellFormed) {
  RecordedSearch interrupted;
  interrupted.effects = true;
  // The key goes down from inside the search, at a report for coordinate 2 with a positive value,
  // so the record ends with a run that is cut short.
  interrupted.host.on_report = [&](const engine::ProgressReport& report) {
    if (report.coordinate == 2 && report.value > 0) interrupted.host.key = true;
  };
  ASSERT_EQ(interrupted.Run(1), RunOutcome::kInterrupted);
  ExpectPlotAgreesWithTrace(interrupted);
  EXPECT_NE(RenderPlot(interrupted.recorder.record()).find("Поиск прерван"), std::string::npos);

  RecordedSearch failed;
  failed.table.row(1) = {R(-3), R(3)};
  failed.table.row(2) = {R(-2), R(2)};
  failed.table.row(3) = {R(-1), R(4)};
  ASSERT_EQ(failed.Run(3), RunOutcome::kUnstorableValue);
  ExpectPlotAgreesWithTrace(failed);
  EXPECT_NE(RenderPlot(failed.recorder.record()).find("переполнение при поиске по x3"),
            std::string::npos);

  RecordedSearch cycled;
  cycled.table.row(1) = cycled.table.row(2) = {R(1e-6L), R(2e-6L)};
  // The limits of x3 lie 5000 to either side of 10^12, while x1 and x2 stay around 10^-6.
  cycled.table.row(3) = {R(999999995000), R(1000000005000)};
  cycled.table.row(4) = {R(0.1L), R(1e-7L)};
  ASSERT_EQ(cycled.Run(3), RunOutcome::kWalkCycle);
  ExpectPlotAgreesWithTrace(cycled);
  const std::string plot = RenderPlot(cycled.recorder.record());
  EXPECT_NE(plot.find("уточнение минимума зациклилось при поиске по x3"), std::string::npos);
  EXPECT_NE(plot.find(", зациклился"), std::string::npos);  // the walk's own line
}

TEST(SvgPlotTest, SeededSearchesGiveWellFormedPlotsThatAgreeWithTheirTraces) {
  // Odd limits, steps and tolerances: poles, long walks, overflows, no
  // brackets at all.
  SeededTables seeded(20261222);
  // The fixed seed gives the same 24 searches each time, and SCOPED_TRACE names the failing one by
  // its index.
  for (int i = 0; i < 24; ++i) {
    RecordedSearch search;
    search.table = seeded.Table();
    SCOPED_TRACE(i);
    // The remainder 0 to 2 plus 1 picks function 1, 2 or 3. The outcome is left unchecked, since
    // plot and trace have to agree however the search ends.
    search.Run(static_cast<int>(1 + seeded.Next() % 3));
    ExpectPlotAgreesWithTrace(search);
  }
}

TEST(PlotScaleTest, TicksLieInTheirRangeInOrderWithTheirLabels) {
  struct Case {
    Scale scale;
    int target;
    std::vector<std::string> labels;
  };
  // The target is a wish, not a count: with 5, the second scale yields four ticks, as the next
  // one, 1, lies beyond 0.99998, and the third yields three, as 10⁻⁶ and 10⁻² fall outside its
  // range.
  const Case cases[] = {
      {Scale::Linear(-10, 10, 0, 100), 5, {"−10", "−5", "0", "5", "10"}},
      {Scale::Linear(0.98L, 0.99998L, 0, 100), 5, {"0.98", "0.985", "0.99", "0.995"}},
      {Scale::Log(2e-6L, 5e-3L, 0, 100), 5, {"10⁻⁵", "10⁻⁴", "10⁻³"}},
      // Every decade on the short side, every third on the long one.
      {Scale::SymLog(-1e3L, 1e12L, 1, 0, 100),
       12,
       {"−10³", "−10²", "−10", "−1", "0", "1", "10³", "10⁶", "10⁹", "10¹²"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    // Lies below the lowest position accepted, -1e-9, so the first tick passes the strict
    // comparison; after that, two ticks on one position fail.
    double last = -1;
    for (const Tick& tick : c.scale.Ticks(c.target)) {
      labels.push_back(tick.label);
      const double px = c.scale(tick.value);
      EXPECT_GE(px, -1e-9);
      EXPECT_LE(px, 100 + 1e-9);
      EXPECT_GT(px, last);
      last = px;
    }
    EXPECT_EQ(labels, c.labels);
  }
  // A narrow range far from zero still ends, inside the range.
  for (const Scale& narrow : {Scale::Linear(1e20L, 1e20L + 1, 0, 100),
                              Scale::Log(1e30L, std::nextafter(1e30L, 2e30L), 0, 100)}) {
    // With an 80-bit long double, neighbours near 10^20 are 8 apart, so adding a small step
    // changes nothing and a loop that relies on it would never finish. An empty list of ticks
    // passes too.
    for (const Tick& tick : narrow.Ticks(6)) {
      EXPECT_GE(narrow(tick.value), -1e-9);
      EXPECT_LE(narrow(tick.value), 100 + 1e-9);
    }
  }
  // Values from -3e-5 to 1.5e12 span decades: symmetric logarithmic.
  EXPECT_EQ(Scale::ForValues({-3e-5L, 20, 16275, 1.5e12L}, 0, 1).kind(), Scale::Kind::kSymLog);
  // From 3.7 to 40 is a factor of about 11, too little to leave the linear scale.
  EXPECT_EQ(Scale::ForValues({3.7L, 20, 40}, 0, 1).kind(), Scale::Kind::kLinear);
}

}  // namespace
}  // namespace trace
