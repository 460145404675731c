/*
 * Sorts the arguments in one pass: an option's text after its prefix is copied as its path, and
 * anything else stays in order as a view into the caller's text, which must outlive the result.
 */
#include "driver/command_line.h"

namespace driver {

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::string_view argument : arguments) {
    std::optional<std::string>* target = nullptr;
    std::string_view option;
    const std::pair<std::string_view, std::optional<std::string>*> options[] = {
        {"--trace=", &line.trace_path},
        {"--plot=", &line.plot_path},
        {"--explain=", &line.explain_path}};
    for (const auto& [prefix, path] : options) {
      if (argument.substr(0, prefix.size()) == prefix) {
        target = path;
        option = prefix;
      }
    }
    if (target == nullptr) {
      line.parameters.push_back(argument);
      continue;
    }
    const std::string_view path = argument.substr(option.size());
    // A nameless option still sets its path, to an empty string, so callers must check error
    // first.
    if (path.empty() && line.error.empty()) line.error = std::string(option);
    *target = std::string(path);
  }
  return line;
}

}  // namespace driver
