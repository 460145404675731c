// What the program says on standard error, in Russian and in English.
#include "driver/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace driver {
namespace {

using trace::FileError;
using trace::FileOption;

// Each reason why a file of --trace, --plot or --explain is refused at the
// start or not written after a search, in both languages. The Russian
// texts are those users and scripts have read so far.
TEST(Messages, FileReasonsInBothLanguages) {
  struct Case {
    FileError error;
    bool at_start;  // refused at the start (else: not written after a search)
    const char* russian;
    const char* english;
  };
  const Case cases[] = {
      {FileError::System("/no/t.jsonl", ENOENT), true,
       "не удалось открыть /no/t.jsonl: No such file or directory",
       "cannot open /no/t.jsonl: No such file or directory"},
      {FileError::System("t.jsonl", ENOSPC), false,
       "не удалось записать t.jsonl: No space left on device",
       "cannot write t.jsonl: No space left on device"},
      {FileError::NotRegular("/dev/null"), true, "не удалось открыть /dev/null: не обычный файл",
       "cannot open /dev/null: not a regular file"},
      {FileError::NotRegular("p-2.svg"), false, "не удалось записать p-2.svg: не обычный файл",
       "cannot write p-2.svg: not a regular file"},
      {FileError::SameFile("./same", FileOption::kTrace, FileOption::kPlot), true,
       "не удалось открыть ./same: один файл для --trace и --plot",
       "cannot open ./same: one file for --trace and --plot"},
      {FileError::SameFile("p-2.html", FileOption::kPlot, FileOption::kExplain), false,
       "не удалось записать p-2.html: один файл для --plot и --explain",
       "cannot write p-2.html: one file for --plot and --explain"},
      {FileError::SameFile("t", FileOption::kTrace, FileOption::kExplain), true,
       "не удалось открыть t: один файл для --trace и --explain",
       "cannot open t: one file for --trace and --explain"},
      {FileError::OutOfMemory(), false, "не удалось записать файлы поиска: не хватило памяти",
       "cannot write the search files: out of memory"},
  };
  for (const Case& c : cases) {
    for (bool russian : {true, false}) {
      const Messages messages(russian);
      EXPECT_EQ(c.at_start ? messages.CannotOpen(c.error) : messages.CannotWrite(c.error),
                russian ? c.russian : c.english);
    }
  }
}

}  // namespace
}  // namespace driver
