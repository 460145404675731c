// The files that --trace=FILE, --plot=FILE and --explain=FILE ask for: the
// trace of every search in one file, and one plot and one step-through page
// per search (FILE for the first, FILE-2.svg or FILE-2.html for the second,
// and so on). Each file is replaced whole once it is
// complete (trace/file_replacement.h): nothing is touched before the first
// search ends, and a kill leaves the files of the searches before. Each
// search's files are written on a thread of their own once the search has
// ended; the next search's end and Close wait for them. When no thread can
// be started (a tight memory limit), the files wait for the next search's
// end or for Close, which writes them on the calling thread.
#ifndef SPIRAL_TRACE_SEARCH_FILES_H_
#define SPIRAL_TRACE_SEARCH_FILES_H_

#include <pthread.h>

#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "trace/file_error.h"
#include "trace/file_replacement.h"
#include "trace/search_recorder.h"

namespace trace {

// The file of the search with this number (from 1): path itself for the
// first, then "-N" before a final extension (in any case of letters; at the
// end when there is none). A name that is only the extension gets the stem
// lone_stem: "dir/.svg" is followed by "dir/plot-2.svg".
std::string NumberedPath(std::string_view path, int search, std::string_view extension,
                         std::string_view lone_stem);
inline std::string PlotPathFor(std::string_view path, int search) {
  return NumberedPath(path, search, ".svg", "plot");
}
inline std::string ExplainPathFor(std::string_view path, int search) {
  return NumberedPath(path, search, ".html", "page");
}

class SearchFiles : public SearchRecorder {
 public:
  // Checks that the files can be written later (trace/file_replacement.h:
  // CheckTarget) and that no two are one file; null with the first fault in
  // error when not. Nothing is created or emptied.
  static std::unique_ptr<SearchFiles> Open(const std::optional<std::string>& trace_path,
                                           const std::optional<std::string>& plot_path,
                                           const std::optional<std::string>& explain_path,
                                           bool effects_mode, FileError& error);
  ~SearchFiles() override;

  // What the recorder records, unless memory ran out while recording (a
  // tight memory limit): the files are then given up, said at Close, and the
  // searches go on unwatched.
  void SearchStarted(const engine::ParameterTable& table,
                     const engine::SearchState& state) override;
  void RunStarted(const engine::SearchState& state, Real start) override;
  void Scanned(std::span<const engine::ScanValue> values) override;
  void BracketFound(Extended a) override;
  void WalkStarted(Real v, Real increment) override;
  void WalkStepped(Real v, Real increment) override;
  void WalkEnded(Real v) override;
  void CandidateOffered(Real v, Extended value, engine::CandidateVerdict verdict) override;
  void RunEnded(engine::RunOutcome outcome, const engine::SearchState& state) override;
  // Records the end, then starts writing the search's files.
  void SearchEnded(engine::RunOutcome outcome, const engine::SearchState& state) override;

  // Waits for the files and writes those still waiting; answers the first
  // write that failed (no fault when all went well).
  FileError Close();

 private:
  SearchFiles(bool effects_mode, const std::optional<std::string>& trace_path,
              std::optional<std::string> plot_path, std::optional<std::string> explain_path);
  // Replaces path (the file of option: the plot or the page) by text unless
  // it names a file this search already wrote (written: the trace's, the
  // plot's; null where there is none).
  void Replace(const std::string& path, std::string_view text, FileOption option,
               std::initializer_list<const std::string*> written);
  // Runs record unless the files were given up; gives them up when it runs
  // out of memory.
  template <typename Record>
  void Guarded(Record record) {
    if (given_up_) return;
    try {
      record();
    } catch (const std::bad_alloc&) {
      given_up_ = true;
      out_of_memory_ = true;
    }
  }
  void Wait();
  // Starts the writer on the waiting records; they keep waiting when no
  // thread can be started.
  void StartWriter();
  static void* RunWriter(void* self);
  void WriteAll(const std::vector<SearchRecord>& records);
  void Write(const SearchRecord& record);
  // Only the writer (or Close, with no writer running).
  void Fail(FileError error);

  std::optional<GrowingFile> trace_;
  std::optional<std::string> plot_path_;
  std::optional<std::string> explain_path_;
  FileError error_;
  std::vector<SearchRecord> waiting_;  // ended searches whose files are not started
  std::vector<SearchRecord> writing_;  // the writer's, while it runs
  bool out_of_memory_ = false;  // a search's files given up for want of memory
  bool given_up_ = false;       // recording stopped for want of memory
  pthread_t writer_{};
  bool writer_running_ = false;
};

}  // namespace trace

#endif  // SPIRAL_TRACE_SEARCH_FILES_H_
