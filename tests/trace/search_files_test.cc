#include "trace/search_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "trace/file_error_print.h"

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
      {"P.SVG", 2, "P-2.SVG"},
      {"out/p.Svg", 3, "out/p-3.Svg"},
      {".svg", 2, "plot-2.svg"},
      {"dir/.svg", 2, "dir/plot-2.svg"},
      {"dir/.svg", 1, "dir/.svg"},
      {"svg", 2, "svg-2"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlotPathFor(c.path, c.search), c.expected) << c.path;
  // The page's names follow the same rule with its own extension.
  EXPECT_EQ(ExplainPathFor("out/page.HTML", 3), "out/page-3.HTML");
  EXPECT_EQ(ExplainPathFor("dir/.html", 2), "dir/page-2.html");
  EXPECT_EQ(ExplainPathFor("page.svg", 2), "page.svg-2");
}

TEST(SearchFilesTest, AFileThatCannotBeCreatedIsSaidAtOnce) {
  FileError error;
  for (int option = 0; option < 3; ++option) {
    std::optional<std::string> paths[3];
    paths[option] = "/nonexistent-dir/file";
    EXPECT_EQ(SearchFiles::Open(paths[0], paths[1], paths[2], false, error), nullptr);
    EXPECT_EQ(error, FileError::System("/nonexistent-dir/file", ENOENT)) << option;
  }
}

// Files named at the start are checked, not emptied: with no search, an
// earlier run's trace and plot stay as they were.
TEST(SearchFilesTest, NothingIsTouchedBeforeASearchEnds) {
  char dir_template[] = "/tmp/spiral-files-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  const std::string trace = dir + "/old.jsonl", plot = dir + "/old.svg";
  for (const std::string& path : {trace, plot}) std::ofstream(path) << "earlier run";
  FileError error;
  std::unique_ptr<SearchFiles> files = SearchFiles::Open(trace, plot, std::nullopt, false, error);
  ASSERT_NE(files, nullptr) << testing::PrintToString(error);
  EXPECT_EQ(files->Close(), FileError());
  for (const std::string& path : {trace, plot}) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "earlier run") << path;
    std::remove(path.c_str());
  }
  ::rmdir(dir.c_str());
}

// One file for both (under any spelling) is refused at the start: the plot
// would replace the trace.
TEST(SearchFilesTest, OneFileForTraceAndPlotIsRefused) {
  for (const char* plot : {"/tmp/spiral-same.out", "/tmp/./spiral-same.out"}) {
    FileError error;
    EXPECT_EQ(SearchFiles::Open(std::string("/tmp/spiral-same.out"), std::string(plot),
                                std::nullopt, false, error),
              nullptr);
    EXPECT_EQ(error, FileError::SameFile(plot, FileOption::kTrace, FileOption::kPlot));
  }
  // And the page on either of them.
  const std::string same = "/tmp/spiral-same.out";
  FileError error;
  EXPECT_EQ(SearchFiles::Open(same, std::nullopt, same, false, error), nullptr);
  EXPECT_EQ(error, FileError::SameFile(same, FileOption::kTrace, FileOption::kExplain));
  EXPECT_EQ(SearchFiles::Open(std::nullopt, same, same, false, error), nullptr);
  EXPECT_EQ(error, FileError::SameFile(same, FileOption::kPlot, FileOption::kExplain));
}

}  // namespace
}  // namespace trace
