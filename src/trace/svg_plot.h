// A picture of one search as a self-contained SVG (UTF-8, no scripts, no
// external resources): a title with the formula, the parameters and the
// result, then one row per coordinate run: the objective along the whole
// line with the brackets, the candidates (the taken one filled) and the
// final coordinate; below it a zoom on the run's brackets and walks (F_k on
// a fine grid of its own, each walk's path and the candidates), and beside
// that each walk's point and increment step by step. Below the rows, the
// path on contour maps and the convergence of the search (svg_map.h).
//
// Every marker carries its value as the trace writes it (data-a, data-v,
// data-x, ...), so a reader can match the picture against the trace, and
// every plot area its scales (data-x-scale, data-y-scale: Scale::Describe).
#ifndef SPIRAL_TRACE_SVG_PLOT_H_
#define SPIRAL_TRACE_SVG_PLOT_H_

#include <string>

#include "trace/search_record.h"

namespace trace {

std::string RenderPlot(const SearchRecord& record);

}  // namespace trace

#endif  // SPIRAL_TRACE_SVG_PLOT_H_
