#include "trace/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "trace/file_error_print.h"

namespace trace {
namespace {

class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/spiral-replace-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    for (const std::string& entry : Entries()) std::remove((dir_ + "/" + entry).c_str());
    ::rmdir(dir_.c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    DIR* dir = ::opendir(dir_.c_str());
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
    return names;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  std::string dir_;
};

// What can be replaced later is said at the start without touching it: an
// existing file keeps its content, a new name is not created, and what is
// not a regular file (where an open or a write could wait on a reader) is
// refused as such.
TEST_F(FileReplacementTest, CheckTargetLooksOnly) {
  Put(Path("old"), "old content");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(Path("old").c_str(), Path("link").c_str()), 0);
  struct Case {
    std::string path;
    FileError error;
  };
  const Case cases[] = {
      {Path("old"), {}},
      {Path("new"), {}},
      {Path("link"), {}},
      {Path("fifo"), FileError::NotRegular(Path("fifo"))},
      {Path("sub"), FileError::NotRegular(Path("sub"))},
      {"/dev/null", FileError::NotRegular("/dev/null")},
      {Path("none/t.jsonl"), FileError::System(Path("none/t.jsonl"), ENOENT)},
      {Path("old/t.jsonl"), FileError::System(Path("old/t.jsonl"), ENOTDIR)},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckTarget(c.path), c.error) << c.path;
  EXPECT_EQ(Slurp(Path("old")), "old content");
  EXPECT_EQ(Entries(), (std::set<std::string>{"old", "fifo", "sub", "link"}));
}

// The new content takes the target's place whole: a reader that had the old
// file open keeps reading the old content, the target keeps its
// permissions, a link keeps pointing at it, and no other file is left.
TEST_F(FileReplacementTest, ReplaceFilePutsTheWholeContentInPlaceAtOnce) {
  Put(Path("p.svg"), "old plot");
  ASSERT_EQ(::chmod(Path("p.svg").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("p.svg", Path("link.svg").c_str()), 0);
  std::ifstream reader(Path("p.svg"));
  EXPECT_EQ(ReplaceFile(Path("link.svg"), "new plot"), FileError());
  EXPECT_EQ(Slurp(Path("p.svg")), "new plot");
  std::string old;
  std::getline(reader, old);
  EXPECT_EQ(old, "old plot");
  struct stat status {};
  ASSERT_EQ(::lstat(Path("p.svg").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  ASSERT_EQ(::lstat(Path("link.svg").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.svg", "link.svg"}));
}

// A FIFO is refused at the write too (a per-search name made one after the
// start), at once and without replacing it.
TEST_F(FileReplacementTest, ReplaceFileRefusesAFifoWithoutWaiting) {
  ASSERT_EQ(::mkfifo(Path("p-2.svg").c_str(), 0600), 0);
  EXPECT_EQ(ReplaceFile(Path("p-2.svg"), "plot"), FileError::NotRegular(Path("p-2.svg")));
  struct stat status {};
  ASSERT_EQ(::stat(Path("p-2.svg").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(Entries(), (std::set<std::string>{"p-2.svg"}));
}

// The trace grows a search at a time; what it held before the program started
// is replaced by the first search, not appended to.
TEST_F(FileReplacementTest, GrowingFileHoldsEveryPartInOrder) {
  Put(Path("t.jsonl"), "from an earlier run\n");
  GrowingFile trace(Path("t.jsonl"));
  EXPECT_EQ(trace.Append("search 1\n"), FileError());
  EXPECT_EQ(Slurp(Path("t.jsonl")), "search 1\n");
  EXPECT_EQ(trace.Append("search 2\n"), FileError());
  EXPECT_EQ(Slurp(Path("t.jsonl")), "search 1\nsearch 2\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"t.jsonl"}));
}

TEST_F(FileReplacementTest, SameTargetSeesOneFileUnderItsNames) {
  Put(Path("a"), "a");
  ASSERT_EQ(::link(Path("a").c_str(), Path("hard").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
  EXPECT_TRUE(SameTarget(Path("a"), Path("a")));
  EXPECT_TRUE(SameTarget(Path("a"), dir_ + "/./a"));
  EXPECT_TRUE(SameTarget(Path("new"), Path("sub/../new")));  // not there yet
  EXPECT_TRUE(SameTarget(Path("a"), Path("hard")));
  EXPECT_FALSE(SameTarget(Path("a"), Path("b")));
  EXPECT_FALSE(SameTarget(Path("new"), Path("sub/new")));
}

}  // namespace
}  // namespace trace
