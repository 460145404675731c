// What the first parameter asks for before any mode starts: the usage, the
// version, or a run of the program.
#ifndef SPIRAL_DRIVER_USAGE_H_
#define SPIRAL_DRIVER_USAGE_H_

#include <span>
#include <string>
#include <string_view>

namespace driver {

enum class Request { kRun, kUsage, kVersion };

// A first parameter of exactly --help or -h asks for the usage, --version for
// the version; anything else is a run (and the first parameter then decides
// the mode). arguments excludes the program name.
Request RequestOf(std::span<const std::string_view> arguments);

// True when the locale's language for messages is Russian: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty begins with "ru".
// The values may be null.
bool RussianMessages(const char* lc_all, const char* lc_messages, const char* lang);

// The usage as UTF-8 text, Russian or English: the modes, the keys, the exit
// codes and the environment.
std::string_view UsageText(bool russian);

// "spiral" and the version, one line.
std::string VersionText();

}  // namespace driver

#endif  // SPIRAL_DRIVER_USAGE_H_
