// Running text for a person at a terminal that cannot draw: what goes out
// after each step of a plain-mode dialogue, and that the whole of it is the
// screens' text pages.
#include "terminal/teletype_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "console/cp866.h"
#include "console/screen_model.h"
#include "terminal/terminal_page_writer.h"

namespace terminal {
namespace {

class Teletype : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0);
    writer_ = std::make_unique<TeletypeWriter>(fds_[1]);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  // What the writer sent since the last call.
  std::string Sent() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }
  void Write(std::string_view utf8) { screen_.WriteText(console::ToCp866(utf8)); }

  int fds_[2] = {-1, -1};
  std::unique_ptr<TeletypeWriter> writer_;
  console::Screen screen_;
};

TEST_F(Teletype, PromptsAndTypingShowAsTheyHappenAndAddUpToThePage) {
  std::string all;
  screen_.MoveCursor(3, 3);
  Write("Начальное значение x1... ");
  writer_->Follow(screen_);
  std::string sent = Sent();
  // Blank rows above and the prompt, its final blank held back.
  EXPECT_EQ(sent, "\n\n  Начальное значение x1...");
  all += sent;
  // Each typed character as it comes; the held blank goes with the first.
  for (auto [typed, expected] : {std::pair{"-", " -"}, {"1", "1"}, {"0", "0"}}) {
    Write(typed);
    writer_->Follow(screen_);
    sent = Sent();
    EXPECT_EQ(sent, expected);
    all += sent;
  }
  // Backspace on the screen (cursor back, blank written, cursor back).
  screen_.MoveCursor(screen_.cursor_column() - 1, 3);
  screen_.WriteChar(' ');
  screen_.MoveCursor(screen_.cursor_column() - 1, 3);
  writer_->Follow(screen_);
  sent = Sent();
  EXPECT_EQ(sent, "\b \b");
  all += sent;
  Write("5");
  screen_.WriteLineEnd();
  screen_.MoveCursor(3, 4);
  Write("Конечное значение x1.... ");
  writer_->Follow(screen_);
  sent = Sent();
  EXPECT_EQ(sent, "5\n  Конечное значение x1....");
  all += sent;
  Write("10");
  screen_.WriteLineEnd();
  writer_->EndPage(screen_);
  all += Sent();
  // Without the edit, the text is the page.
  std::string page = PageText(screen_);
  std::string edited = all;
  edited.erase(edited.find("0\b \b"), 4);
  EXPECT_EQ(edited, page);
}

TEST_F(Teletype, AnAnswerAskedAgainOnAFinishedRowIsSentOnANewLine) {
  screen_.MoveCursor(3, 17);
  Write("Ваш выбор...");
  Write("7");
  screen_.WriteLineEnd();
  writer_->Follow(screen_);
  EXPECT_EQ(Sent(), std::string(16, '\n') + "  Ваш выбор...7\n");
  // Refused: the prompt again on its row, the old answer cleared.
  screen_.MoveCursor(3, 17);
  Write("Ваш выбор...");
  screen_.ClearToEndOfRow();
  writer_->Follow(screen_);
  EXPECT_EQ(Sent(), "  Ваш выбор...");
  Write("2");
  screen_.WriteLineEnd();
  writer_->EndPage(screen_);
  EXPECT_EQ(Sent(), "2\n");
}

TEST_F(Teletype, ScrolledRowsAreSentOnceAndPagesAreSeparated) {
  std::string expected;
  for (int line = 1; line <= 40; ++line) {
    Write("line " + std::to_string(line));
    expected += "line " + std::to_string(line) + "\n";
    screen_.WriteLineEnd();
    if (line % 7 == 0) writer_->Follow(screen_);
  }
  writer_->EndPage(screen_);
  EXPECT_EQ(Sent(), expected);
  // A blank page sends nothing; the next page with text starts after a
  // form-feed line.
  screen_.Clear();
  writer_->EndPage(screen_);
  EXPECT_EQ(Sent(), "");
  Write("next");
  writer_->Follow(screen_);
  EXPECT_EQ(Sent(), "\f\nnext");
  writer_->EndPage(screen_);
  EXPECT_EQ(Sent(), "\n");
}

}  // namespace
}  // namespace terminal
