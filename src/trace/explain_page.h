// The step-through page of one search (--explain=FILE.html): one
// self-contained HTML file that needs nothing from outside (its
// Content-Security-Policy allows no network at all), in Russian. It holds
// the plot's figures inline, the trace's lines, the report's figures, and a
// player that steps through the trace: Space plays and pauses, the arrows
// step, Home and End jump.
#ifndef SPIRAL_TRACE_EXPLAIN_PAGE_H_
#define SPIRAL_TRACE_EXPLAIN_PAGE_H_

#include <string>
#include <string_view>

#include "trace/search_record.h"

namespace trace {

// trace_lines: the search's trace (AppendTrace); plot_svg: its plot
// (RenderPlot), both as the files hold them.
std::string RenderExplainPage(const SearchRecord& record, std::string_view trace_lines,
                              std::string_view plot_svg);

// The player (JavaScript).
extern const char kExplainScript[];

}  // namespace trace

#endif  // SPIRAL_TRACE_EXPLAIN_PAGE_H_
