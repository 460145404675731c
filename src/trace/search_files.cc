#include "trace/search_files.h"

#include <signal.h>
#include <strings.h>

#include <new>
#include <utility>

#include "trace/explain_page.h"
#include "trace/json_trace.h"
#include "trace/svg_plot.h"

namespace trace {
namespace {

// The writer formats numbers and strings, nothing deep: a small stack lets
// it start under a memory limit that the default stack would exceed.
constexpr std::size_t kWriterStack = 512 * 1024;

}  // namespace

std::string NumberedPath(std::string_view path, int search, std::string_view extension,
                         std::string_view lone_stem) {
  if (search <= 1) return std::string(path);
  std::string suffix = std::to_string(search);
  suffix.insert(suffix.begin(), '-');
  const std::size_t slash = path.rfind('/');
  const std::size_t name_begin = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t length = extension.size();
  if (path.size() >= name_begin + length &&
      ::strncasecmp(path.data() + path.size() - length, extension.data(), length) == 0) {
    const std::string_view stem = path.substr(0, path.size() - length);
    const std::string_view own_extension = path.substr(path.size() - length);
    // "dir/.svg": a stem of its own, not a name beginning with a dash.
    const std::string_view own_stem = stem.size() == name_begin ? lone_stem : "";
    return std::string(stem) + std::string(own_stem) + suffix + std::string(own_extension);
  }
  return std::string(path) + suffix;
}

std::unique_ptr<SearchFiles> SearchFiles::Open(const std::optional<std::string>& trace_path,
                                               const std::optional<std::string>& plot_path,
                                               const std::optional<std::string>& explain_path,
                                               bool effects_mode, FileError& error) {
  // In the order of FileOption.
  const std::optional<std::string>* paths[] = {&trace_path, &plot_path, &explain_path};
  for (const std::optional<std::string>* path : paths) {
    if (!*path) continue;
    error = CheckTarget(**path);
    if (error.failed()) return nullptr;
  }
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i + 1; j < 3; ++j)
      if (*paths[i] && *paths[j] && SameTarget(**paths[i], **paths[j])) {
        error =
            FileError::SameFile(**paths[j], static_cast<FileOption>(i), static_cast<FileOption>(j));
        return nullptr;
      }
  return std::unique_ptr<SearchFiles>(
      new SearchFiles(effects_mode, trace_path, plot_path, explain_path));
}

SearchFiles::SearchFiles(bool effects_mode, const std::optional<std::string>& trace_path,
                         std::optional<std::string> plot_path,
                         std::optional<std::string> explain_path)
    : SearchRecorder(effects_mode),
      plot_path_(std::move(plot_path)),
      explain_path_(std::move(explain_path)) {
  if (trace_path) trace_.emplace(*trace_path);
}

SearchFiles::~SearchFiles() { Close(); }

void SearchFiles::Wait() {
  if (!writer_running_) return;
  ::pthread_join(writer_, nullptr);
  writer_running_ = false;
  writing_.clear();
}

FileError SearchFiles::Close() {
  Wait();
  // Files whose writer could not start: written here, after the report.
  WriteAll(waiting_);
  waiting_.clear();
  trace_.reset();
  if (out_of_memory_) Fail(FileError::OutOfMemory());
  return error_;
}

void SearchFiles::Fail(FileError error) {
  if (!error_.failed()) error_ = std::move(error);
}

void SearchFiles::SearchStarted(const engine::ParameterTable& table,
                                const engine::SearchState& state) {
  Guarded([&] { SearchRecorder::SearchStarted(table, state); });
}
void SearchFiles::RunStarted(const engine::SearchState& state, Real start) {
  Guarded([&] { SearchRecorder::RunStarted(state, start); });
}
void SearchFiles::Scanned(std::span<const engine::ScanValue> values) {
  Guarded([&] { SearchRecorder::Scanned(values); });
}
void SearchFiles::BracketFound(Extended a) {
  Guarded([&] { SearchRecorder::BracketFound(a); });
}
void SearchFiles::WalkStarted(Real v, Real increment) {
  Guarded([&] { SearchRecorder::WalkStarted(v, increment); });
}
void SearchFiles::WalkStepped(Real v, Real increment) {
  Guarded([&] { SearchRecorder::WalkStepped(v, increment); });
}
void SearchFiles::WalkEnded(Real v) {
  Guarded([&] { SearchRecorder::WalkEnded(v); });
}
void SearchFiles::CandidateOffered(Real v, Extended value, engine::CandidateVerdict verdict) {
  Guarded([&] { SearchRecorder::CandidateOffered(v, value, verdict); });
}
void SearchFiles::RunEnded(engine::RunOutcome outcome, const engine::SearchState& state) {
  Guarded([&] { SearchRecorder::RunEnded(outcome, state); });
}

void SearchFiles::SearchEnded(engine::RunOutcome outcome, const engine::SearchState& state) {
  Guarded([&] {
    SearchRecorder::SearchEnded(outcome, state);
    Wait();  // the files of the search before
    waiting_.push_back(TakeRecord());
    StartWriter();
  });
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
  // The page holds the trace's lines and the plot: each is made once.
  std::string lines, plot;
  if (trace_ || explain_path_) AppendTrace(lines, record);
  if (plot_path_ || explain_path_) plot = RenderPlot(record);
  if (trace_) {
    if (FileError error = trace_->Append(lines); error.failed()) Fail(std::move(error));
  }
  const std::string* trace = trace_ ? &trace_->path() : nullptr;
  std::string plot_file;
  if (plot_path_) {
    plot_file = PlotPathFor(*plot_path_, record.number);
    Replace(plot_file, plot, FileOption::kPlot, {trace});
  }
  if (explain_path_)
    Replace(ExplainPathFor(*explain_path_, record.number), RenderExplainPage(record, lines, plot),
            FileOption::kExplain, {trace, plot_path_ ? &plot_file : nullptr});
}

void SearchFiles::Replace(const std::string& path, std::string_view text, FileOption option,
                          std::initializer_list<const std::string*> written) {
  // written holds the trace's file, then the plot's: FileOption's order.
  int other_option = 0;
  for (const std::string* other : written) {
    if (other != nullptr && SameTarget(path, *other)) {
      // A later search's name that is another file's.
      Fail(FileError::SameFile(path, static_cast<FileOption>(other_option), option));
      return;
    }
    ++other_option;
  }
  if (FileError error = ReplaceFile(path, text); error.failed()) Fail(std::move(error));
}

}  // namespace trace
