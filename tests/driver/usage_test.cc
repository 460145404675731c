// The first parameter's own words (--help, -h, --version) and the language of
// the usage.
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <cctype>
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
    // front() on an empty vector is undefined, so the case without arguments prints a fixed text
    // instead.
    EXPECT_EQ(RequestOf(c.arguments), c.request)
        << (c.arguments.empty() ? "(none)" : std::string(c.arguments.front()));
  }
}

TEST(Usage, UsageIsRussianWhenTheMessagesLocaleIsRussian) {
  struct Case {
    // The three values stand in order of precedence, and the first that is neither null nor empty
    // decides: in the fifth row "C" settles it although lang is Russian.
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
    // Streaming a null const char* is not allowed, so the failure message shows "-" for it.
    EXPECT_EQ(RussianMessages(c.lc_all, c.lc_messages, c.lang), c.russian)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(Usage, UsageNamesModesKeysAndExitCodesInBothLanguages) {
  for (bool russian : {true, false}) {
    const std::string text(UsageText(russian));
    for (std::string_view word : {"spiral nocool", "--help", "--version", "Ctrl+J", "Ctrl+Z",
                                  "TERM=dumb", "NO_COLOR", "KOI8-R", "--trace=", "--plot=",
                                  "--explain="}) {
      EXPECT_NE(text.find(word), std::string::npos) << word << (russian ? " (ru)" : " (en)");
    }
    // The line break and the spaces around each digit tie it to a table row of its own, so a digit
    // in running text or in "KOI8-R" does not count.
    for (std::string_view code :
         {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  4  ", "\n  5  ", "\n  6  ", "\n  7  "}) {
      EXPECT_NE(text.find(code), std::string::npos) << "exit code" << code;
    }
    // Fits the 80 columns it is read in.
    std::size_t start = 0;
    // Each pass measures the text between two line breaks, without the break itself: "ab\ncd\n"
    // gives the ranges 0 to 2 and 3 to 5.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(text.data() + start, end - start);
      std::size_t characters = 0;
      // The limit is in characters, not bytes. UTF-8 continuation bytes have the form 10xxxxxx and
      // are skipped, so a Cyrillic letter such as D0 98 adds one, not two.
      for (char ch : line) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      EXPECT_LE(characters, 80u) << line;
    }
  }
  EXPECT_NE(UsageText(true).find("Использование"), std::string_view::npos);
  EXPECT_NE(UsageText(false).find("Usage"), std::string_view::npos);
}

// "spiral ", three runs of digits joined by points, the line's end; by hand,
// as <regex> alone would take most of this file's build.
bool IsNameAndThreeNumbers(std::string_view text) {
  // Passing both tests means at least 8 characters, since the prefix ends in a space and not in a
  // line break; the subtraction below therefore cannot wrap.
  if (!text.starts_with("spiral ") || !text.ends_with('\n')) return false;
  // Drops the 7 characters of the prefix and the final line break: "spiral 10.20.300\n" has 17
  // characters and leaves the 9 of "10.20.300".
  text = text.substr(7, text.size() - 8);
  for (int number = 0; number < 3; ++number) {
    if (number > 0) {
      if (!text.starts_with('.')) return false;
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    // isdigit is undefined for negative values other than EOF, which a plain char above 127 may
    // be, hence the cast.
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
      ++digits;
    }
    // An empty run refuses "1..0" at the second number and "1.0.x" at the third.
    if (digits == 0) return false;
    text.remove_prefix(digits);
  }
  // Anything after the third number, such as the last point of "1.0.0.", is still here and refuses
  // the text.
  return text.empty();
}

TEST(Usage, VersionIsTheNameAndThreeNumbers) {
  // The matcher is tried on near misses first, so that its acceptance of VersionText() below means
  // something.
  for (std::string_view wrong : {"spiral 1.0\n", "spiral 1.0.0", "spiral 1..0\n", "spiral 1.0.0.\n",
                                 "spiral 1.0.0 \n", "spiral 1.0.x\n", "spiral\n1.0.0\n"}) {
    EXPECT_FALSE(IsNameAndThreeNumbers(wrong)) << wrong;
  }
  EXPECT_TRUE(IsNameAndThreeNumbers("spiral 10.20.300\n"));
  EXPECT_TRUE(IsNameAndThreeNumbers(VersionText())) << VersionText();
}

}  // namespace
}  // namespace driver
