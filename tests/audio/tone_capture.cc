// Plays tones through terminal::Speaker on the default audio device, with real
// waits, then checks the recording of them that the device wrote as a WAV.
//
// audio_capture_test.sh points the default ALSA device at wav_reader, which
// records what the stream plays in real time. The tones are a 500 Hz and a
// 1000 Hz tone of 50 ms and the rising hum that opens a framed box (ToneOn(60 - s)
// for s = 40 down to 1, 15 ms each, then ToneOff), 100 ms of silence around
// each. Frequencies and durations are measured by zero crossings.
//
// With --silent instead, the audio set-up is broken (audio_capture_test.sh
// breaks it in each way it knows): the same tones must cost the caller
// nothing, whatever the audio library does. Checked: no call blocks, the
// schedule keeps its time, this process stays small, and the speaker process
// is gone soon after the speaker is (the exit status and a quiet standard
// error are checked by the script).
//
// Usage: tone_capture RECORDING.wav | --silent   (exit status 0 when every check passes)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "terminal/speaker.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRate = 48000.0;
constexpr int kHumSteps = 40;
constexpr double kHumStepMs = 15.0;
// A tone starts and stops at the first audio buffer after ToneOn/ToneOff, so
// its length may be off by about a buffer (a few milliseconds) plus the
// wait's overshoot.
constexpr double kDurationToleranceMs = 10.0;
// The short tones that refuse a key: within about a buffer of 50 ms, however
// the frequency travels to the stream.
constexpr double kToneToleranceMs = 2.0;
constexpr double kFrequencyTolerance = 0.02;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The longest that one ToneOn or ToneOff took in Play.
double g_slowest_call_ms = 0.0;

// The speaker's calls, each timed.
class TimedSpeaker {
 public:
  explicit TimedSpeaker(terminal::Speaker& speaker) : speaker_(speaker) {}
  void ToneOn(int hertz) {
    Time([&] { speaker_.ToneOn(hertz); });
  }
  void ToneOff() {
    Time([&] { speaker_.ToneOff(); });
  }

 private:
  template <class Call>
  static void Time(Call call) {
    const Clock::time_point before = Clock::now();
    call();
    g_slowest_call_ms = std::max(g_slowest_call_ms, MsBetween(before, Clock::now()));
  }
  terminal::Speaker& speaker_;
};

// Plays the tones; takes 1100 ms of waits. Each tone and silence is timed
// from its own start, so that a late wake-up never shortens one; the hum's
// steps come at their times from the hum's start, so that late wake-ups do
// not add up over its 40 steps.
void Play(terminal::Speaker& real_speaker) {
  TimedSpeaker speaker(real_speaker);
  auto tone = [&](int hertz, int ms) {
    speaker.ToneOn(hertz);
    Sleep(ms);
    speaker.ToneOff();
  };
  Sleep(100);
  tone(500, 50);
  Sleep(100);
  tone(1000, 50);
  Sleep(100);
  Clock::time_point step_end = Clock::now();
  for (int s = kHumSteps; s >= 1; --s) {
    speaker.ToneOn(60 - s);
    step_end += std::chrono::milliseconds(static_cast<int>(kHumStepMs));
    std::this_thread::sleep_until(step_end);
  }
  speaker.ToneOff();
  Sleep(100);
}

// Samples of a 16-bit mono WAV as wav_reader writes it; empty when unreadable.
std::vector<std::int16_t> ReadWav(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return samples;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return samples;
}

// The recording once wav_reader has written it whole (its header's size
// matches the file's); empty after 3 s without.
std::vector<std::int16_t> WaitForWav(const char* path) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
  for (;;) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    unsigned char field[4] = {};
    if (size >= 44 && file.seekg(4).read(reinterpret_cast<char*>(field), 4)) {
      const std::uint32_t riff = field[0] | field[1] << 8 | field[2] << 16 | field[3] << 24;
      if (riff + 8 == static_cast<std::uint64_t>(size)) return ReadWav(path);
    }
    if (Clock::now() >= deadline) return {};
    Sleep(5);
  }
}

double Ms(double samples) { return samples * 1000.0 / kRate; }

// A stretch of sound between silences, with the sample indices where the
// square wave changes sign.
struct Segment {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<std::size_t> crossings;
  int peak = 0;
};

std::vector<Segment> FindSegments(const std::vector<std::int16_t>& samples) {
  std::vector<Segment> segments;
  bool in_sound = false;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    bool sound = samples[i] != 0;
    if (sound && !in_sound) segments.push_back({i, i, {}, 0});
    if (sound) {
      Segment& segment = segments.back();
      segment.end = i + 1;
      segment.peak = std::max(segment.peak, std::abs(static_cast<int>(samples[i])));
      if (in_sound && (samples[i] > 0) != (samples[i - 1] > 0)) segment.crossings.push_back(i);
    }
    in_sound = sound;
  }
  return segments;
}

int failures = 0;

void Check(bool ok, const char* what, double measured, double expected, const char* unit) {
  std::printf("  %-44s %9.2f %s (expected %.2f)%s\n", what, measured, unit, expected,
              ok ? "" : "   <-- FAIL");
  if (!ok) ++failures;
}

// A steady tone: its length, its frequency over the whole crossings, and the
// evenness of its half periods.
void CheckTone(const Segment& segment, double hertz) {
  std::printf("%.0f Hz tone of 50 ms:\n", hertz);
  double duration = Ms(static_cast<double>(segment.end - segment.begin));
  Check(std::abs(duration - 50.0) <= kToneToleranceMs, "duration", duration, 50.0, "ms");
  const auto& c = segment.crossings;
  if (c.size() < 3) {
    Check(false, "zero crossings", static_cast<double>(c.size()), hertz / 10.0, "");
    return;
  }
  double measured = kRate * static_cast<double>(c.size() - 1) / (2.0 * (c.back() - c.front()));
  Check(std::abs(measured - hertz) <= kFrequencyTolerance * hertz, "frequency", measured, hertz,
        "Hz");
  double half = kRate / (2.0 * hertz);
  double worst = 0.0;
  for (std::size_t k = 1; k < c.size(); ++k) {
    worst = std::max(worst, std::abs(static_cast<double>(c[k] - c[k - 1]) - half));
  }
  Check(worst <= 1.0, "worst half period deviation", worst, 0.0, "samples");
}

// The hum's frequency as the program schedules it, t ms after it starts.
double HumHertz(double t_ms) {
  int step = std::min(static_cast<int>(t_ms / kHumStepMs), kHumSteps - 1);
  return 20.0 + step;
}

// Periods of the scheduled hum between a_ms and b_ms (the integral of its
// frequency), by 0.1 ms steps.
double HumPeriods(double a_ms, double b_ms) {
  double periods = 0.0;
  for (double t = a_ms; t < b_ms; t += 0.1) {
    periods += HumHertz(t + 0.05) * std::min(0.1, b_ms - t) / 1000.0;
  }
  return periods;
}

// The hum's steps last less than one period of its wave, so single steps
// cannot be measured; but with the phase carried from step to step, each half
// period of the recording must span half a period of the scheduled frequency.
// Were the phase restarted at each step, the low steps would never cross zero.
void CheckHum(const Segment& segment) {
  const double expected_ms = kHumSteps * kHumStepMs;
  std::printf("rising hum, 40 steps of 15 ms from 20 Hz to 59 Hz:\n");
  double duration = Ms(static_cast<double>(segment.end - segment.begin));
  Check(std::abs(duration - expected_ms) <= kDurationToleranceMs, "duration", duration, expected_ms,
        "ms");
  double expected_crossings = std::floor(2.0 * HumPeriods(0.0, expected_ms));
  double crossings = static_cast<double>(segment.crossings.size());
  Check(std::abs(crossings - expected_crossings) <= 1.0, "zero crossings", crossings,
        expected_crossings, "");
  // Each tone starts at the top of its wave, so the segment's start counts as
  // a crossing.
  std::vector<std::size_t> edges = {segment.begin};
  edges.insert(edges.end(), segment.crossings.begin(), segment.crossings.end());
  double worst = 0.0;
  for (std::size_t k = 1; k < edges.size(); ++k) {
    double a = Ms(static_cast<double>(edges[k - 1] - segment.begin));
    double b = Ms(static_cast<double>(edges[k] - segment.begin));
    worst = std::max(worst, std::abs(HumPeriods(a, b) - 0.5) / 0.5);
  }
  Check(worst <= 0.05, "worst half period against schedule", 100.0 * worst, 0.0, "%");
  if (edges.size() >= 3) {
    auto local = [&](std::size_t k) { return kRate / (2.0 * (edges[k] - edges[k - 1])); };
    Check(std::abs(local(1) - 20.0) <= 1.0, "first half period as frequency", local(1), 20.0, "Hz");
    Check(std::abs(local(edges.size() - 1) - 58.5) <= 2.0, "last half period as frequency",
          local(edges.size() - 1), 58.5, "Hz");
  }
}

}  // namespace

// The peak resident memory of this process, in MB (VmHWM).
double PeakResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1.0;
}

// True once the process has ended (reaped here or by the speaker).
bool EndsWithin(pid_t pid, std::chrono::milliseconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  for (;;) {
    const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno == ECHILD)) return true;
    if (Clock::now() >= deadline) return false;
    Sleep(5);
  }
}

int PlaySilent() {
  constexpr double kScheduleMs = 1100.0;
  // Neither the start nor the end may wait for the library's opening, which
  // a broken set-up holds up to its bound of 2 s. The runs of the broken
  // set-ups go side by side at one real-time priority, so that on two cores
  // one waits behind the others' work: 11.2 ms seen for a construction.
  constexpr double kAtOnceMs = 100.0;
  std::optional<terminal::Speaker> speaker;
  const Clock::time_point start = Clock::now();
  speaker.emplace();
  const Clock::time_point constructed = Clock::now();
  const pid_t speaker_process = speaker->process();
  Play(*speaker);
  const Clock::time_point played = Clock::now();
  std::printf("stream %s\n", speaker->Ready() ? "running" : "not running");
  const Clock::time_point before = Clock::now();
  speaker.reset();
  const Clock::time_point destroyed = Clock::now();

  Check(MsBetween(start, constructed) < kAtOnceMs, "construction", MsBetween(start, constructed),
        0.0, "ms");
  Check(g_slowest_call_ms < 1.0, "slowest ToneOn or ToneOff", g_slowest_call_ms, 0.0, "ms");
  const double played_ms = MsBetween(constructed, played);
  Check(std::abs(played_ms - kScheduleMs) < 50.0, "tones and waits", played_ms, kScheduleMs, "ms");
  Check(MsBetween(before, destroyed) < kAtOnceMs, "destruction", MsBetween(before, destroyed), 0.0,
        "ms");
  const bool gone =
      speaker_process > 0 && EndsWithin(speaker_process, std::chrono::milliseconds(1000));
  Check(gone, "speaker process gone within 1 s (1 = yes)", gone ? 1.0 : 0.0, 1.0, "");
  // Without the library in it, this process needs a few MB.
  Check(PeakResidentMb() < 40.0, "peak resident memory", PeakResidentMb(), 10.0, "MB");
  return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--silent") return PlaySilent();
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RECORDING.wav\n", argv[0]);
    return 2;
  }
  {
    Clock::time_point start = Clock::now();
    terminal::Speaker speaker;
    Clock::time_point constructed = Clock::now();
    while (!speaker.Ready() && Clock::now() - start < std::chrono::seconds(5)) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    Clock::time_point ready = Clock::now();
    if (!speaker.Ready()) {
      std::printf("FAIL: no audio stream after 5 s (is the capture device configured?)\n");
      return 1;
    }
    std::printf("speaker constructed in %.3f ms, stream running after %.1f ms\n",
                std::chrono::duration<double, std::milli>(constructed - start).count(),
                std::chrono::duration<double, std::milli>(ready - start).count());
    Play(speaker);
  }  // Closing the socket ends the speaker process, its stream and the recording.

  std::vector<std::int16_t> samples = WaitForWav(argv[1]);
  std::printf("recording: %.1f ms\n", Ms(static_cast<double>(samples.size())));
  std::vector<Segment> segments = FindSegments(samples);
  if (segments.size() != 3) {
    std::printf("FAIL: %zu stretches of sound, expected 3 (a gap or a missing tone)\n",
                segments.size());
    for (const Segment& s : segments) {
      std::printf("  %.1f ms to %.1f ms\n", Ms(s.begin), Ms(s.end));
    }
    return 1;
  }
  for (std::size_t k = 1; k < segments.size(); ++k) {
    double gap = Ms(static_cast<double>(segments[k].begin - segments[k - 1].end));
    std::printf("silence before tone %zu:\n", k + 1);
    Check(std::abs(gap - 100.0) <= kDurationToleranceMs, "duration", gap, 100.0, "ms");
  }
  // The speaker plays at a fifth of full scale.
  for (const Segment& s : segments) {
    if (std::abs(s.peak - 6553) > 400) {
      std::printf("FAIL: peak %d, expected about 6553\n", s.peak);
      ++failures;
    }
  }
  CheckTone(segments[0], 500.0);
  CheckTone(segments[1], 1000.0);
  CheckHum(segments[2]);
  if (failures == 0) {
    std::printf("all checks passed\n");
  } else {
    std::printf("%d checks failed\n", failures);
  }
  return failures == 0 ? 0 : 1;
}
