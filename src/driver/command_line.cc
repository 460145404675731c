#include "driver/command_line.h"

namespace driver {

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::string_view argument : arguments) {
    std::optional<std::string>* target = nullptr;
    std::string_view option;
    for (std::string_view prefix : {std::string_view("--trace="), std::string_view("--plot=")}) {
      if (argument.substr(0, prefix.size()) == prefix) {
        target = prefix == "--trace=" ? &line.trace_path : &line.plot_path;
        option = prefix;
      }
    }
    if (target == nullptr) {
      line.parameters.push_back(argument);
      continue;
    }
    const std::string_view path = argument.substr(option.size());
    if (path.empty() && line.error.empty()) line.error = std::string(option) + " без имени файла";
    *target = std::string(path);
  }
  return line;
}

}  // namespace driver
