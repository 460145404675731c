// The speaker against ALSA configurations written by the tests: one whose
// devices all fail (as on a machine without sound), one with a null device.
// What the stream plays is checked by tests/audio (a recording of it).
#include "terminal/speaker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace terminal {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every device here fails, each in a way that ALSA reports on standard
// error unless silenced; JACK adds its own lines when no server runs.
constexpr const char* kBrokenDevices =
    "pcm.!default { type bogus }\n"
    "pcm.missing { type hw card 99 }\n"
    "pcm.broken { type plug slave.pcm \"nowhere\" }\n";
constexpr const char* kNullDevice = "pcm.!default { type null }\n";

class SpeakerTest : public testing::Test {
 protected:
  void TearDown() override {
    if (!path_.empty()) std::remove(path_.c_str());
    unsetenv("ALSA_CONFIG_PATH");
  }

  // Makes text the whole ALSA configuration for the next speaker.
  void UseAlsaConfiguration(const char* text) {
    path_ = testing::TempDir() + "speaker_test_alsa_" + std::to_string(getpid()) + ".conf";
    std::ofstream(path_) << text;
    setenv("ALSA_CONFIG_PATH", path_.c_str(), 1);
  }

 private:
  std::string path_;
};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// True once pid has ended and been reaped (by the speaker's own handler or
// here), within 5 s: no zombie left.
bool Reaped(pid_t pid) {
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

bool BecomesReady(const Speaker& speaker) {
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while (!speaker.Ready() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(1));
  return speaker.Ready();
}

TEST_F(SpeakerTest, WithoutADeviceIsSilentAndQuiet) {
  UseAlsaConfiguration(kBrokenDevices);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) {
    Speaker speaker;
    speaker.ToneOn(500);
    // Opening fails within a few milliseconds; the speaker must stay silent.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_FALSE(speaker.Ready());
    speaker.ToneOff();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(SpeakerTest, WithADeviceRunsAndStaysQuiet) {
  UseAlsaConfiguration(kNullDevice);
  testing::internal::CaptureStderr();
  {
    Speaker speaker;
    EXPECT_TRUE(BecomesReady(speaker));
    speaker.ToneOn(1000);
    std::this_thread::sleep_for(milliseconds(20));
    speaker.ToneOn(0);
    speaker.ToneOn(-5);
    speaker.ToneOff();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Ending the program during the first tens of milliseconds must neither hang
// nor crash, whether the device is still being listed or being opened.
TEST_F(SpeakerTest, DestroyedWhileStillOpeningEndsPromptly) {
  for (const char* configuration : {kNullDevice, kBrokenDevices}) {
    UseAlsaConfiguration(configuration);
    for (int delay_ms : {0, 1, 3, 6, 10}) {
      auto speaker = std::make_unique<Speaker>();
      speaker->ToneOn(440);
      std::this_thread::sleep_for(milliseconds(delay_ms));
      Clock::time_point start = Clock::now();
      speaker.reset();
      EXPECT_LT(Milliseconds(Clock::now() - start), 1000.0) << "after " << delay_ms << " ms";
    }
  }
}

// An opening that never ends (a configuration read from a FIFO without a
// writer) delays neither the program's start nor its end: the speaker
// process gives up on it only after its bound of 2 s, far beyond the bounds
// here, which only tell "at once" from "waited for the opening" on a loaded
// machine.
//
// The program's end while the library is still opening does not end the
// speaker process at once: a library stopped inside its opening can leave a
// lock in shared memory held for good (libjack's, under /dev/shm), and every
// later speaker of the user silent. The process waits for the opening up to
// its bound, and then ends by itself.
TEST_F(SpeakerTest, AnOpeningThatHangsDelaysNeitherStartNorEnd) {
  const std::string fifo = testing::TempDir() + "speaker_test_fifo_" + std::to_string(getpid());
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("ALSA_CONFIG_PATH", fifo.c_str(), 1);
  const Clock::time_point constructed = Clock::now();
  auto speaker = std::make_unique<Speaker>();
  EXPECT_LT(Milliseconds(Clock::now() - constructed), 1000.0) << "waited for the opening";
  EXPECT_FALSE(speaker->Ready());
  const pid_t process = speaker->process();
  ASSERT_GT(process, 0);
  std::this_thread::sleep_for(milliseconds(50));
  const Clock::time_point start = Clock::now();
  speaker.reset();
  EXPECT_LT(Milliseconds(Clock::now() - start), 1000.0) << "the end waited for the opening";
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(waitpid(process, nullptr, WNOHANG), 0) << "ended while the library was opening";
  pid_t ended = 0;
  while (ended == 0 && Clock::now() - start < std::chrono::seconds(4)) {
    std::this_thread::sleep_for(milliseconds(10));
    ended = waitpid(process, nullptr, WNOHANG);
  }
  EXPECT_EQ(ended, process) << "still running past the opening's bound";
  std::remove(fifo.c_str());
}

// The audio library lives in the speaker process: its death (a library that
// aborts or crashes) only silences the tones. Writing to the dead process
// must not raise SIGPIPE, which would end the program.
TEST_F(SpeakerTest, SpeakerProcessThatDiesOnlySilencesTones) {
  UseAlsaConfiguration(kNullDevice);
  Speaker speaker;
  ASSERT_TRUE(BecomesReady(speaker));
  ASSERT_GT(speaker.process(), 0);
  ASSERT_EQ(kill(speaker.process(), SIGKILL), 0);
  ASSERT_TRUE(Reaped(speaker.process()));
  for (int hertz : {500, 0, 1000}) speaker.ToneOn(hertz);
  speaker.ToneOff();
  EXPECT_FALSE(speaker.Ready());
}

// With no device the speaker process ends a moment after the start; the
// program lives on and must not keep it as a zombie for the rest of the run.
TEST_F(SpeakerTest, AnEndedSpeakerProcessIsNoZombie) {
  UseAlsaConfiguration(kBrokenDevices);
  Speaker speaker;
  const pid_t process = speaker.process();
  ASSERT_GT(process, 0);
  const std::string stat = "/proc/" + std::to_string(process) + "/stat";
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  bool gone = false;
  while (!gone && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
    gone = access(stat.c_str(), F_OK) != 0;
  }
  EXPECT_TRUE(gone) << "the speaker process is still there, a zombie or running";
  EXPECT_FALSE(speaker.Ready());
}

}  // namespace
}  // namespace terminal
