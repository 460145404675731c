// The command line: options of the form --trace=FILE, --plot=FILE and
// --explain=FILE, taken
// out wherever they stand, and the parameters that remain (the first of them
// decides the mode).
#ifndef SPIRAL_DRIVER_COMMAND_LINE_H_
#define SPIRAL_DRIVER_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace driver {

struct CommandLine {
  std::vector<std::string_view> parameters;  // without the options
  std::optional<std::string> trace_path;     // --trace=FILE (the last one given)
  std::optional<std::string> plot_path;      // --plot=FILE (the last one given)
  std::optional<std::string> explain_path;   // --explain=FILE (the last one given)
  // The first option given without a file name ("--trace=" and the like),
  // or empty.
  std::string error;
};

// arguments excludes the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

}  // namespace driver

#endif  // SPIRAL_DRIVER_COMMAND_LINE_H_
