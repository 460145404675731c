/*
 * Spells a file option for messages; kExplain breaks out to the final return, which out-of-range
 * values also reach.
 */
#include "trace/file_error.h"

namespace trace {

std::string_view OptionName(FileOption option) {
  switch (option) {
    case FileOption::kTrace:
      return "--trace";
    case FileOption::kPlot:
      return "--plot";
    case FileOption::kExplain:
      break;
  }
  return "--explain";
}

}  // namespace trace
