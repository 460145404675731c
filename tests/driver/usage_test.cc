// The first parameter's own words (--help, -h, --version) and the language of
// the usage.
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace driver {
namespace {

TEST(Usage, OnlyTheExactWordsAsFirstParameterAskForUsageOrVersion) {
  struct Case {
    std::vector<std::string_view> arguments;
    Request request;
  };
  const Case cases[] = {
      {{}, Request::kRun},
      {{"--help"}, Request::kUsage},
      {{"-h"}, Request::kUsage},
      {{"--version"}, Request::kVersion},
      {{"--help", "nocool"}, Request::kUsage},
      {{"nocool", "--help"}, Request::kRun},  // only the first parameter counts
      {{"--HELP"}, Request::kRun},
      {{"-help"}, Request::kRun},
      {{"--version="}, Request::kRun},
      {{"-H"}, Request::kRun},
      {{"-hv"}, Request::kRun},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RequestOf(c.arguments), c.request)
        << (c.arguments.empty() ? "(none)" : std::string(c.arguments.front()));
  }
}

TEST(Usage, UsageIsRussianWhenTheMessagesLocaleIsRussian) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool russian;
  };
  const Case cases[] = {
      {nullptr, nullptr, "ru_RU.UTF-8", true},        {nullptr, nullptr, "ru_RU.KOI8-R", true},
      {nullptr, nullptr, "en_US.UTF-8", false},       {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "ru_RU.UTF-8", false},      // LC_ALL comes first
      {"", "ru_UA.UTF-8", "en_GB.UTF-8", true},  // an empty value counts as unset
      {nullptr, "en_US.UTF-8", "ru_RU.UTF-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RussianMessages(c.lc_all, c.lc_messages, c.lang), c.russian)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(Usage, UsageNamesModesKeysAndExitCodesInBothLanguages) {
  for (bool russian : {true, false}) {
    const std::string text(UsageText(russian));
    for (std::string_view word : {"spiral nocool", "--help", "--version", "Ctrl+J", "Ctrl+Z",
                                  "TERM=dumb", "NO_COLOR", "KOI8-R", "--trace=", "--plot="}) {
      EXPECT_NE(text.find(word), std::string::npos) << word << (russian ? " (ru)" : " (en)");
    }
    for (std::string_view code :
         {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  4  ", "\n  5  ", "\n  6  ", "\n  7  "}) {
      EXPECT_NE(text.find(code), std::string::npos) << "exit code" << code;
    }
    // Fits the 80 columns it is read in.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(text.data() + start, end - start);
      std::size_t characters = 0;
      for (char ch : line) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      EXPECT_LE(characters, 80u) << line;
    }
  }
  EXPECT_NE(UsageText(true).find("Использование"), std::string_view::npos);
  EXPECT_NE(UsageText(false).find("Usage"), std::string_view::npos);
}

TEST(Usage, VersionIsTheNameAndThreeNumbers) {
  EXPECT_TRUE(std::regex_match(VersionText(), std::regex("spiral [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << VersionText();
}

}  // namespace
}  // namespace driver
