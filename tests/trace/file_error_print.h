// A FileError as gtest shows it in a failure: its fault, path and errno.
#ifndef SPIRAL_TESTS_TRACE_FILE_ERROR_PRINT_H_
#define SPIRAL_TESTS_TRACE_FILE_ERROR_PRINT_H_

#include <cstring>
#include <ostream>

#include "trace/file_error.h"

namespace trace {

inline void PrintTo(const FileError& error, std::ostream* out) {
  static constexpr const char* kFaults[] = {"none", "system", "not regular", "same file",
                                            "out of memory"};
  *out << "{" << kFaults[static_cast<int>(error.fault)] << " \"" << error.path << "\"";
  if (error.fault == FileFault::kSystem) *out << " " << std::strerror(error.error_number);
  if (error.fault == FileFault::kSameFile) {
    *out << " " << OptionName(error.earlier_option) << " " << OptionName(error.option);
  }
  *out << "}";
}

}  // namespace trace

#endif  // SPIRAL_TESTS_TRACE_FILE_ERROR_PRINT_H_
