#include "trace/search_files.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "trace/json_trace.h"
#include "trace/svg_plot.h"

namespace trace {
namespace {

std::string Reason(const std::string& path) { return path + ": " + std::strerror(errno); }

bool WriteWhole(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

std::string PlotPathFor(std::string_view path, int search) {
  if (search <= 1) return std::string(path);
  std::string suffix = std::to_string(search);
  suffix.insert(suffix.begin(), '-');
  constexpr std::string_view kSvg = ".svg";
  if (path.size() > kSvg.size() && path.substr(path.size() - kSvg.size()) == kSvg)
    return std::string(path.substr(0, path.size() - kSvg.size())) + suffix + std::string(kSvg);
  return std::string(path) + suffix;
}

std::unique_ptr<SearchFiles> SearchFiles::Open(const std::optional<std::string>& trace_path,
                                               const std::optional<std::string>& plot_path,
                                               bool effects_mode, std::string& error) {
  std::FILE* trace = nullptr;
  if (trace_path) {
    trace = std::fopen(trace_path->c_str(), "wb");
    if (trace == nullptr) {
      error = Reason(*trace_path);
      return nullptr;
    }
  }
  if (plot_path) {
    // Created now, so that a path that cannot be written is said at once;
    // the first search fills it.
    std::FILE* plot = std::fopen(plot_path->c_str(), "wb");
    if (plot == nullptr) {
      error = Reason(*plot_path);
      if (trace) std::fclose(trace);
      return nullptr;
    }
    std::fclose(plot);
  }
  return std::unique_ptr<SearchFiles>(new SearchFiles(effects_mode, trace, trace_path, plot_path));
}

SearchFiles::SearchFiles(bool effects_mode, std::FILE* trace, std::optional<std::string> trace_path,
                         std::optional<std::string> plot_path)
    : SearchRecorder(effects_mode),
      trace_(trace),
      trace_path_(std::move(trace_path)),
      plot_path_(std::move(plot_path)) {}

SearchFiles::~SearchFiles() { Close(); }

void SearchFiles::Wait() {
  if (writer_.joinable()) writer_.join();
}

std::string SearchFiles::Close() {
  Wait();
  if (trace_ != nullptr && std::fclose(trace_) != 0) Fail(*trace_path_);
  trace_ = nullptr;
  return error_;
}

void SearchFiles::Fail(const std::string& path) {
  if (error_.empty()) error_ = Reason(path);
}

void SearchFiles::SearchEnded(engine::RunOutcome outcome, const engine::SearchState& state) {
  SearchRecorder::SearchEnded(outcome, state);
  Wait();  // the files of the search before
  // Formatting the numbers in full costs several times the search itself, so
  // the files are written beside whatever the program shows next. The
  // writer takes no signal: those belong to the main thread.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  writer_ = std::thread([this, record = TakeRecord()] { Write(record); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void SearchFiles::Write(const SearchRecord& record) {
  if (trace_ != nullptr) {
    std::string lines;
    AppendTrace(lines, record);
    if (std::fwrite(lines.data(), 1, lines.size(), trace_) != lines.size() ||
        std::fflush(trace_) != 0)
      Fail(*trace_path_);
  }
  if (plot_path_) {
    const std::string path = PlotPathFor(*plot_path_, record.number);
    if (!WriteWhole(path, RenderPlot(record))) Fail(path);
  }
}

}  // namespace trace
