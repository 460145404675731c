// The files that --trace=FILE and --plot=FILE ask for: the trace of every
// search appended to one file, and one plot per search (FILE for the first,
// FILE-2.svg for the second, and so on). Each search's files are written on
// a thread of their own once the search has ended; the next search's end
// and Close wait for them.
#ifndef SPIRAL_TRACE_SEARCH_FILES_H_
#define SPIRAL_TRACE_SEARCH_FILES_H_

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "trace/search_recorder.h"

namespace trace {

// The plot file of the search with this number (from 1): path itself for the
// first, then "-N" before a final ".svg" (or at the end when there is none).
std::string PlotPathFor(std::string_view path, int search);

class SearchFiles : public SearchRecorder {
 public:
  // Opens the trace file (emptied) and checks that the plot file can be
  // created; null with a message in error when either cannot.
  static std::unique_ptr<SearchFiles> Open(const std::optional<std::string>& trace_path,
                                           const std::optional<std::string>& plot_path,
                                           bool effects_mode, std::string& error);
  ~SearchFiles() override;

  // Records the end, then starts writing the search's trace and plot.
  void SearchEnded(engine::RunOutcome outcome, const engine::SearchState& state) override;

  // Waits for the files, closes the trace file; answers the first write that
  // failed, in words (empty when all went well).
  std::string Close();

 private:
  SearchFiles(bool effects_mode, std::FILE* trace, std::optional<std::string> trace_path,
              std::optional<std::string> plot_path);
  void Wait();
  void Write(const SearchRecord& record);
  // Only the writer thread, while it runs.
  void Fail(const std::string& path);

  std::FILE* trace_;
  std::optional<std::string> trace_path_;
  std::optional<std::string> plot_path_;
  std::string error_;
  std::thread writer_;
};

}  // namespace trace

#endif  // SPIRAL_TRACE_SEARCH_FILES_H_
