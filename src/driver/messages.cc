/*
 * Builds the program's messages as single strings without a line end, choosing Russian or English
 * by russian_. Most are a fixed lead-in joined to details from the caller; the two file messages
 * share FileProblem for everything after their lead-in. Reasons for system errors come from
 * strerror, whose wording follows the process locale and not russian_, so a Russian lead-in can be
 * followed by an English reason.
 */
#include "driver/messages.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "driver/console_host.h"

namespace driver {
namespace {

// The parts one after the other (appended, which GCC 12 does not take for
// overlapping copies as it does some sums of literals and strings).
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  // The parts are copied during the call, so a caller may pass views of temporaries such as
  // Quoted(prompt), which live until its full expression ends.
  for (std::string_view part : parts) text.append(part);
  return text;
}

std::string Quoted(std::string_view text) { return Joined({"\"", text, "\""}); }

}  // namespace

std::string Messages::InputEnded() const { return russian_ ? "ввод закончился" : "input ended"; }

std::string Messages::OutputFailed(int error_number) const {
  return Joined({russian_ ? "не удалось записать вывод: " : "cannot write the output: ",
                 std::strerror(error_number)});
}

std::string Messages::SetupFailed(std::string_view call, int error_number) const {
  return Joined({russian_ ? "не удалось настроить терминал: " : "cannot set up the terminal: ",
                 call, ": ", std::strerror(error_number)});
}

std::string Messages::RestoreFailed(int error_number) const {
  return Joined({russian_ ? "не удалось восстановить режим терминала: "
                          : "cannot restore the terminal's settings: ",
                 std::strerror(error_number)});
}

std::string Messages::InternalError(std::string_view what) const {
  return Joined({russian_ ? "внутренняя ошибка: " : "internal error: ", what});
}

std::string Messages::NoFileName(std::string_view option) const {
  return Joined({option, russian_ ? " без имени файла" : " without a file name"});
}

std::string Messages::EffectsNeedATerminal() const {
  return russian_ ? "для эффектов нужен терминал; запустите spiral nocool"
                  : "the effects mode needs a terminal; run spiral nocool";
}

std::string Messages::TerminalCannotShowEffects() const {
  return russian_ ? "этот терминал (TERM=dumb или TERM не задан) не может показать режим "
                    "эффектов; запустите spiral nocool"
                  : "this terminal (TERM=dumb or TERM unset) cannot show the effects mode; "
                    "run spiral nocool";
}

// Returns only the end of a sentence, path first where one is concerned, so that it reads on from
// "cannot open " or "cannot write ". With kNone it is empty and only the lead-in would remain, so
// callers check for a failure beforehand.
std::string Messages::FileProblem(const trace::FileError& error) const {
  switch (error.fault) {
    case trace::FileFault::kSystem:
      return Joined({error.path, ": ", std::strerror(error.error_number)});
    case trace::FileFault::kNotRegular:
      return Joined({error.path, russian_ ? ": не обычный файл" : ": not a regular file"});
    // Two options led to one file: both are named, the earlier one first, since the path alone
    // would not tell which to change.
    case trace::FileFault::kSameFile:
      return Joined({error.path, russian_ ? ": один файл для " : ": one file for ",
                     trace::OptionName(error.earlier_option), russian_ ? " и " : " and ",
                     trace::OptionName(error.option)});
    case trace::FileFault::kOutOfMemory:
      return russian_ ? "файлы поиска: не хватило памяти" : "the search files: out of memory";
    case trace::FileFault::kNone:
      break;
  }
  return {};
}

std::string Messages::CannotOpen(const trace::FileError& error) const {
  return Joined({russian_ ? "не удалось открыть " : "cannot open ", FileProblem(error)});
}

std::string Messages::CannotWrite(const trace::FileError& error) const {
  return Joined({russian_ ? "не удалось записать " : "cannot write ", FileProblem(error)});
}

std::string Messages::AnswerRefused(std::string_view answer, std::string_view prompt) const {
  return russian_ ? Joined({"не принят ответ ", Quoted(answer), " на вопрос ", Quoted(prompt)})
                  : Joined({"answer ", Quoted(answer), " to ", Quoted(prompt), " refused"});
}

std::string Messages::AnswersRefused(int count, std::string_view prompt) const {
  const std::string n = std::to_string(count);
  return russian_ ? Joined({"не принято ", n, " ответов подряд на вопрос ", Quoted(prompt)})
                  : Joined({n, " answers in a row to ", Quoted(prompt), " refused"});
}

std::string Messages::SearchStopped(const engine::SearchOutcome& failure) const {
  // The same words as the effects-mode notice, whose two screen lines become one here.
  if (russian_) {
    const std::array<std::string, 2> lines = NumericFailureLines(failure);
    return Joined({lines[0], " ", lines[1]});
  }
  // Carries its own leading space and closing full stop, so it ends the first sentence and the
  // advice starts with a space: kScanStalled at coordinate 2 gives "the scan does not advance
  // while searching along x2. Increase the tolerance".
  const std::string where =
      Joined({" while searching along x", std::to_string(failure.coordinate), "."});
  switch (failure.outcome) {
    case engine::RunOutcome::kWalkCycle:
      return Joined({"Search stopped: the refinement of the minimum went round in a cycle", where,
                     " Increase the tolerance or narrow the limits."});
    case engine::RunOutcome::kScanStalled:
      return Joined({"Search stopped: the scan does not advance", where,
                     " Increase the tolerance or narrow the limits."});
    // Any other outcome is worded as an overflow, so this must be called only for a numeric
    // failure.
    default:
      return Joined({"Search stopped: overflow", where, " Reduce the initial step or the limits."});
  }
}

}  // namespace driver
