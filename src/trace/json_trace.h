// The trace of a search as JSON Lines: one object a line, each with an
// "event" field, in the order of the search (setup; then for each run: run,
// the scan points with each bracket, walk, walk steps, walk_end and
// candidate where the scan found the bracket, run_end; finally end).
// docs/trace.schema.json describes every line, field and value.
#ifndef SPIRAL_TRACE_JSON_TRACE_H_
#define SPIRAL_TRACE_JSON_TRACE_H_

#include <string>

#include "trace/search_record.h"

namespace trace {

// Appends x in the shortest decimal form that reads back (strtold) as the
// same long double; infinities and NaN, which JSON cannot hold as numbers, as
// the strings "inf", "-inf" and "nan".
void AppendNumber(std::string& out, Extended x);

// Appends the lines of the record's search.
void AppendTrace(std::string& out, const SearchRecord& record);

}  // namespace trace

#endif  // SPIRAL_TRACE_JSON_TRACE_H_
