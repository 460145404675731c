// Why a file that the program writes (the trace, a plot, a page) cannot be
// written, as a value: the program's messages put it into words, in the
// language of the usage text. The errno of a failed call is kept, not its
// description (strerror is not for the writer's thread).
#ifndef SPIRAL_TRACE_FILE_ERROR_H_
#define SPIRAL_TRACE_FILE_ERROR_H_

#include <string>
#include <string_view>
#include <utility>

namespace trace {

enum class FileFault {
  kNone,
  kSystem,       // a system call failed with error_number
  kNotRegular,   // a FIFO, a device or a directory: never replaced
  kSameFile,     // the file of option is already that of earlier_option
  kOutOfMemory,  // the searches' files given up for want of memory (no path)
};

// The options that name the files, in the order in which they are checked.
enum class FileOption { kTrace, kPlot, kExplain };

// As typed on the command line: "--trace", "--plot", "--explain".
std::string_view OptionName(FileOption option);

struct FileError {
  static FileError System(std::string path, int error_number) {
    FileError error = Of(FileFault::kSystem, std::move(path));
    error.error_number = error_number;
    return error;
  }
  static FileError NotRegular(std::string path) {
    return Of(FileFault::kNotRegular, std::move(path));
  }
  static FileError SameFile(std::string path, FileOption earlier_option, FileOption option) {
    FileError error = Of(FileFault::kSameFile, std::move(path));
    error.earlier_option = earlier_option;
    error.option = option;
    return error;
  }
  static FileError OutOfMemory() { return Of(FileFault::kOutOfMemory, ""); }

  bool failed() const { return fault != FileFault::kNone; }
  friend bool operator==(const FileError&, const FileError&) = default;

  FileFault fault = FileFault::kNone;
  std::string path;
  int error_number = 0;                            // kSystem
  FileOption earlier_option = FileOption::kTrace;  // kSameFile
  FileOption option = FileOption::kTrace;          // kSameFile

 private:
  static FileError Of(FileFault fault, std::string path) {
    FileError error;
    error.fault = fault;
    error.path = std::move(path);
    return error;
  }
};

}  // namespace trace

#endif  // SPIRAL_TRACE_FILE_ERROR_H_
