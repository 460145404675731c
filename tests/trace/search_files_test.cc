#include "trace/search_files.h"

#include <gtest/gtest.h>

#include <string>

namespace trace {
namespace {

TEST(PlotPathTest, EachSearchAfterTheFirstGetsItsNumber) {
  struct Case {
    const char* path;
    int search;
    const char* expected;
  };
  const Case cases[] = {
      {"p.svg", 1, "p.svg"},
      {"p.svg", 2, "p-2.svg"},
      {"out/plot.svg", 12, "out/plot-12.svg"},
      {"plot", 3, "plot-3"},
      {"a.svg.d/plot", 2, "a.svg.d/plot-2"},
      {".svg", 2, ".svg-2"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlotPathFor(c.path, c.search), c.expected) << c.path;
}

TEST(SearchFilesTest, AFileThatCannotBeCreatedIsSaidAtOnce) {
  std::string error;
  EXPECT_EQ(SearchFiles::Open(std::string("/nonexistent-dir/t.jsonl"), std::nullopt, false, error),
            nullptr);
  EXPECT_NE(error.find("/nonexistent-dir/t.jsonl"), std::string::npos);
}

}  // namespace
}  // namespace trace
