// The trace and plot files through whole search cycles, as main wires them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "driver/program_state.h"
#include "driver/search_cycle.h"
#include "engine/search_state.h"
#include "trace/file_error_print.h"
#include "trace/search_files.h"

namespace driver {
namespace {

// With no key ever waiting, a search can end only by itself.
class QuietHost : public engine::SearchHost {
 public:
  bool KeyWaiting() override { return false; }
  void FlushKeyboard() override {}
  void ReportProgress(const engine::ProgressReport&) override {}
};

// Default parameters for function 1, then `searches` searches in a row.
class RepeatingStages : public ModeStages {
 public:
  explicit RepeatingStages(int searches) : left_(searches) {}
  void Input(ProgramState& state) override {
    state.SearchState.FunctionChoice = 1;
    state.ParameterTable = engine::DefaultParameterTable();
  }
  void SearchScreen(ProgramState&) override {}
  // Decrements first: with 2 searches the first call leaves 1 and asks for another cycle, and the
  // second leaves 0 and ends with 0. A starting value of 0 or less still gives one search.
  StageEnd AfterSearch(ProgramState&) override { return --left_ > 0 ? StageEnd{} : StageEnd{0}; }
  // 9 differs from the 0 the test expects, so an interruption or a numeric failure shows up in the
  // return value.
  StageEnd AfterInterruption(ProgramState&) override { return 9; }
  StageEnd AfterNumericFailure(ProgramState&, const engine::SearchOutcome&) override { return 9; }
  engine::SearchHost& Host() override { return host_; }
  engine::ClockReading Clock() override { return {}; }

 private:
  int left_;
  QuietHost host_;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SearchFilesCycleTest, EachSearchAppendsItsTraceAndWritesItsOwnPlot) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir_template[] = "/tmp/spiral-files-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  const std::string trace = dir + "/t.jsonl", plot = dir + "/p.svg", page = dir + "/p.html";
  trace::FileError error;
  std::unique_ptr<trace::SearchFiles> files =
      trace::SearchFiles::Open(trace, plot, page, true, error);
  ASSERT_NE(files, nullptr) << testing::PrintToString(error);
  ProgramState state;
  RepeatingStages stages(2);
  EXPECT_EQ(RunSearchCycle(state, stages, files.get()), 0);
  // Closed before the files are read back, so that no output is still waiting in a buffer; a
  // default FileError means no error.
  EXPECT_EQ(files->Close(), trace::FileError());

  const std::string lines = Slurp(trace);
  EXPECT_NE(lines.find("{\"event\":\"setup\",\"search\":1,\"mode\":\"effects\""),
            std::string::npos);
  EXPECT_NE(lines.find("{\"event\":\"setup\",\"search\":2,\"mode\":\"effects\""),
            std::string::npos);
  // The second search counts on from the first one's 141 walk steps.
  EXPECT_NE(lines.find("\"iteration_count\":141}\n"), std::string::npos);
  // First and last match differ only if there are at least two. With none, both are npos and the
  // check fails as well.
  EXPECT_NE(lines.find("\"outcome\":\"result\""), lines.rfind("\"outcome\":\"result\""));
  // The first search writes to the given name, the second to one with -2 before the extension.
  const std::string first = Slurp(plot), second = Slurp(dir + "/p-2.svg");
  EXPECT_NE(first.find("поиск 1"), std::string::npos);
  EXPECT_NE(second.find("поиск 2"), std::string::npos);
  // The count covers both searches: 2 * 141 = 282.
  EXPECT_NE(second.find("итераций: 282"), std::string::npos);
  // Each page holds its search's plot and its trace's lines.
  const std::string first_page = Slurp(page), second_page = Slurp(dir + "/p-2.html");
  // Compared from the svg element on, since anything before it in the plot file need not be in the
  // page.
  EXPECT_NE(first_page.find(first.substr(first.find("<svg"))), std::string::npos);
  EXPECT_NE(second_page.find(second.substr(second.find("<svg"))), std::string::npos);
  EXPECT_NE(second_page.find("{\"event\":\"setup\",\"search\":2,"), std::string::npos);
  // The trace file holds both searches, but the first page must not show the second one's lines.
  EXPECT_EQ(first_page.find("\"search\":2,"), std::string::npos);
  // rmdir removes only an empty directory, so all five files have to go first.
  for (const std::string& name : {trace, plot, dir + "/p-2.svg", page, dir + "/p-2.html"})
    std::remove(name.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace driver
