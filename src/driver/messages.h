// What the program says on standard error, in the language of its usage
// text: Russian where the locale's language is Russian (RussianMessages),
// English otherwise. The screens stay Russian, and so do the prompts and
// the answers quoted from them. Each text is UTF-8, without the program's
// name before it and without a line end.
#ifndef SPIRAL_DRIVER_MESSAGES_H_
#define SPIRAL_DRIVER_MESSAGES_H_

#include <string>
#include <string_view>

#include "engine/search.h"
#include "trace/file_error.h"

namespace driver {

class Messages {
 public:
  explicit Messages(bool russian) : russian_(russian) {}
  bool russian() const { return russian_; }

  // Standard input ended where an answer or a key was needed.
  std::string InputEnded() const;
  // Standard output could not be written (errno error_number).
  std::string OutputFailed(int error_number) const;
  // The terminal could not be set up: call failed with error_number.
  std::string SetupFailed(std::string_view call, int error_number) const;
  // The terminal's settings could not be restored at the end.
  std::string RestoreFailed(int error_number) const;
  std::string InternalError(std::string_view what) const;
  // An option of the form --trace=FILE given without a file name.
  std::string NoFileName(std::string_view option) const;
  // The effects mode without a terminal on standard input or output.
  std::string EffectsNeedATerminal() const;
  // The effects mode on a terminal that takes no control sequences.
  std::string TerminalCannotShowEffects() const;
  // A file of --trace, --plot or --explain refused at the start, and one
  // that could not be written after a search.
  std::string CannotOpen(const trace::FileError& error) const;
  std::string CannotWrite(const trace::FileError& error) const;
  // An answer from a script refused at prompt (both quoted as on screen).
  std::string AnswerRefused(std::string_view answer, std::string_view prompt) const;
  // count answers in a row refused at prompt: the program ends.
  std::string AnswersRefused(int count, std::string_view prompt) const;
  // A search stopped by a numeric failure: what happened, where, and what
  // to change, on one line.
  std::string SearchStopped(const engine::SearchOutcome& failure) const;

 private:
  // The file and why, or what was given up.
  std::string FileProblem(const trace::FileError& error) const;

  bool russian_;
};

}  // namespace driver

#endif  // SPIRAL_DRIVER_MESSAGES_H_
