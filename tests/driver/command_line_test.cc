/*
 * Checks how ParseCommandLine splits the arguments into file options and remaining parameters, and
 * how DecideEffectsMode then reads those parameters. The order matters: the mode depends on the
 * first parameter left once the options are removed.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program_state.h"

namespace driver {
namespace {

TEST(CommandLineTest, TraceAndPlotOptionsAreTakenOutBeforeTheModeIsDecided) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool effects;
    // Defaults to no value, so that cases without an explain option can omit it.
    std::optional<std::string> trace, plot, explain = std::nullopt;
  };
  const Case cases[] = {
      {{"nocool", "--trace=t.jsonl"}, false, "t.jsonl", std::nullopt},
      {{"--trace=t.jsonl", "nocool"}, false, "t.jsonl", std::nullopt},
      {{"--plot=p.svg", "--trace=t", "nocool", "x"}, false, "t", "p.svg"},
      {{"--trace=t.jsonl"}, true, "t.jsonl", std::nullopt},
      {{"--plot=p.svg", "NOCOOL"}, true, std::nullopt, "p.svg"},
      {{"--plot=a.svg", "--plot=b.svg"}, true, std::nullopt, "b.svg"},
      {{"--explain=e.html", "nocool"}, false, std::nullopt, std::nullopt, "e.html"},
      // Not of the form --trace=FILE: an ordinary first parameter.
      {{"--trace", "nocool"}, true, std::nullopt, std::nullopt},
      {{"--tracefile=t", "nocool"}, true, std::nullopt, std::nullopt},
      {{"nocool=--trace=t"}, true, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // Effects go off for an exact lowercase "nocool" in first place; "NOCOOL" leaves them on, and
    // so does a bare "--trace" that stays ahead of it.
    EXPECT_EQ(DecideEffectsMode(line.parameters), c.effects) << c.arguments.front();
    // A repeated option keeps its last value, as b.svg does for plot.
    EXPECT_EQ(line.trace_path, c.trace) << c.arguments.front();
    EXPECT_EQ(line.plot_path, c.plot) << c.arguments.front();
    EXPECT_EQ(line.explain_path, c.explain) << c.arguments.front();
    EXPECT_TRUE(line.error.empty());
  }
}

// An empty name after "=" is reported through error, even behind a valid parameter.
TEST(CommandLineTest, AnOptionWithoutAFileNameIsAnError) {
  const std::vector<std::string_view> arguments = {"nocool", "--plot="};
  EXPECT_FALSE(ParseCommandLine(arguments).error.empty());
}

}  // namespace
}  // namespace driver
