#include "trace/search_files.h"

#include <signal.h>
#include <strings.h>

#include <new>
#include <utility>

#include "trace/json_trace.h"
#include "trace/svg_plot.h"

namespace trace {
namespace {

// The writer formats numbers and strings, nothing deep: a small stack lets
// it start under a memory limit that the default stack would exceed.
constexpr std::size_t kWriterStack = 512 * 1024;

std::string OneFileForBoth(const std::string& path) {
  return path + ": один файл для --trace и --plot";
}

}  // namespace

std::string PlotPathFor(std::string_view path, int search) {
  if (search <= 1) return std::string(path);
  std::string suffix = std::to_string(search);
  suffix.insert(suffix.begin(), '-');
  const std::size_t slash = path.rfind('/');
  const std::size_t name_begin = slash == std::string_view::npos ? 0 : slash + 1;
  constexpr std::size_t kSvg = 4;  // ".svg"
  if (path.size() >= name_begin + kSvg &&
      ::strncasecmp(path.data() + path.size() - kSvg, ".svg", kSvg) == 0) {
    const std::string_view stem = path.substr(0, path.size() - kSvg);
    const std::string_view extension = path.substr(path.size() - kSvg);
    // "dir/.svg": a stem of its own, not a name beginning with a dash.
    const std::string own_stem = stem.size() == name_begin ? "plot" : "";
    return std::string(stem) + own_stem + suffix + std::string(extension);
  }
  return std::string(path) + suffix;
}

std::unique_ptr<SearchFiles> SearchFiles::Open(const std::optional<std::string>& trace_path,
                                               const std::optional<std::string>& plot_path,
                                               bool effects_mode, std::string& error) {
  for (const std::optional<std::string>& path : {trace_path, plot_path}) {
    if (!path) continue;
    error = CheckTarget(*path);
    if (!error.empty()) return nullptr;
  }
  if (trace_path && plot_path && SameTarget(*trace_path, *plot_path)) {
    error = OneFileForBoth(*plot_path);
    return nullptr;
  }
  return std::unique_ptr<SearchFiles>(new SearchFiles(effects_mode, trace_path, plot_path));
}

SearchFiles::SearchFiles(bool effects_mode, const std::optional<std::string>& trace_path,
                         std::optional<std::string> plot_path)
    : SearchRecorder(effects_mode), plot_path_(std::move(plot_path)) {
  if (trace_path) trace_.emplace(*trace_path);
}

SearchFiles::~SearchFiles() { Close(); }

void SearchFiles::Wait() {
  if (!writer_running_) return;
  ::pthread_join(writer_, nullptr);
  writer_running_ = false;
  writing_.clear();
}

std::string SearchFiles::Close() {
  Wait();
  // Files whose writer could not start: written here, after the report.
  WriteAll(waiting_);
  waiting_.clear();
  trace_.reset();
  if (out_of_memory_) Fail("--trace, --plot: не хватило памяти");
  return error_;
}

void SearchFiles::Fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
}

void SearchFiles::SearchEnded(engine::RunOutcome outcome, const engine::SearchState& state) {
  SearchRecorder::SearchEnded(outcome, state);
  Wait();  // the files of the search before
  waiting_.push_back(TakeRecord());
  StartWriter();
}

void SearchFiles::StartWriter() {
  // Formatting the numbers in full costs several times the search itself, so
  // the files are written beside whatever the program shows next. The
  // writer takes no signal: those belong to the main thread.
  writing_ = std::move(waiting_);
  waiting_.clear();
  pthread_attr_t attributes;
  bool started = false;
  if (::pthread_attr_init(&attributes) == 0) {
    ::pthread_attr_setstacksize(&attributes, kWriterStack);
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    started = ::pthread_create(&writer_, &attributes, &SearchFiles::RunWriter, this) == 0;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::pthread_attr_destroy(&attributes);
  }
  writer_running_ = started;
  if (!started) waiting_ = std::move(writing_);
}

void* SearchFiles::RunWriter(void* self) {
  auto* files = static_cast<SearchFiles*>(self);
  files->WriteAll(files->writing_);
  return nullptr;
}

void SearchFiles::WriteAll(const std::vector<SearchRecord>& records) {
  for (const SearchRecord& record : records) {
    try {
      Write(record);
    } catch (const std::bad_alloc&) {
      // Out of memory while formatting (a tight memory limit): this search's
      // files are given up, and said once the memory is free again.
      out_of_memory_ = true;
    }
  }
}

void SearchFiles::Write(const SearchRecord& record) {
  if (trace_) {
    std::string lines;
    AppendTrace(lines, record);
    if (std::string error = trace_->Append(lines); !error.empty()) Fail(std::move(error));
  }
  if (plot_path_) {
    const std::string path = PlotPathFor(*plot_path_, record.number);
    if (trace_ && SameTarget(path, trace_->path())) {
      // A later search's plot name that is the trace's.
      Fail(OneFileForBoth(path));
    } else if (std::string error = ReplaceFile(path, RenderPlot(record)); !error.empty()) {
      Fail(std::move(error));
    }
  }
}

}  // namespace trace
