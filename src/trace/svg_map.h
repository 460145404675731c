// The plot's second figure, below the runs: the search's path on contour
// maps of f over (x1, x2) at the final x3 and over (x2, x3) at the final x1,
// on the box of the search's limits, and the convergence of the whole search
// (f at the walking point and the increment against the iteration count).
// The maps' grids are evaluated here, after the search (kMapCells^2
// evaluations a map).
#ifndef SPIRAL_TRACE_SVG_MAP_H_
#define SPIRAL_TRACE_SVG_MAP_H_

#include "trace/search_record.h"
#include "trace/svg_writer.h"

namespace trace {

inline constexpr int kMapCells = 64;  // grid cells along each axis of a map

// The figure's height in pixels (0 when the search has no run to show).
int MapFigureHeight(const SearchRecord& record);

// Draws the figure from the height `top` down, `width` pixels across.
void DrawMapFigure(SvgWriter& svg, const SearchRecord& record, double top, double width);

}  // namespace trace

#endif  // SPIRAL_TRACE_SVG_MAP_H_
