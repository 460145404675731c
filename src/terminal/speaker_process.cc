#include "terminal/speaker_process.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <portaudio.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace terminal {
namespace {

constexpr double kSampleRate = 48000.0;
// A square wave at full scale is harsh; this is about -14 dBFS.
constexpr float kAmplitude = 0.2f;
// Opening takes 5-55 ms here; a device that is not running after this never
// will (a configuration read from an endless file, a server that hangs), and
// the process ends rather than hold memory the library keeps taking.
constexpr auto kOpenBound = std::chrono::seconds(2);
// After the program's end, the stream may play out its last buffer and
// close cleanly (a recording device writes its end) for this long at most.
constexpr auto kCloseBound = std::chrono::milliseconds(500);
constexpr int kSocket = 3;

// The shared page, read by the audio callback once per buffer.
const SpeakerControl* g_control = nullptr;
// Position in the current period, 0 <= phase < 1; the callback's alone.
double g_phase = 0.0;

enum class OpenState { kOpening, kRunning, kFailed };
std::atomic<OpenState> g_open_state{OpenState::kOpening};

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_closing = false;  // guarded by g_mutex
bool g_closed = false;   // guarded by g_mutex

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// Standard error is /dev/null here already; the handlers spare the libraries
// the work of formatting dozens of lines about devices they cannot open.
void SilenceAudioLibraries() {
  snd_lib_error_set_handler(&IgnoreAlsaError);
  // libjack is loaded only when PortAudio was built with its JACK host API.
  using SetMessageFunction = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* symbol = dlsym(RTLD_DEFAULT, name)) {
      reinterpret_cast<SetMessageFunction>(symbol)(&IgnoreJackMessage);
    }
  }
}

int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void*) {
  float* out = static_cast<float*>(output);
  const int hertz = g_control->hertz.load(std::memory_order_relaxed);
  if (hertz <= 0) {
    // Every tone after a silence starts at the top of its first period.
    g_phase = 0.0;
    for (unsigned long i = 0; i < frames; ++i) out[i] = 0.0f;
    return paContinue;
  }
  const double step = hertz / kSampleRate;
  double phase = g_phase;
  for (unsigned long i = 0; i < frames; ++i) {
    out[i] = phase < 0.5 ? kAmplitude : -kAmplitude;
    phase += step;
    if (phase >= 1.0) phase -= std::floor(phase);
  }
  g_phase = phase;
  return paContinue;
}

// Opens and starts the default output stream; nullptr when that fails.
PaStream* OpenStream() {
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  if (device == paNoDevice) return nullptr;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  if (info == nullptr) return nullptr;
  PaStreamParameters parameters{};
  parameters.device = device;
  parameters.channelCount = 1;
  parameters.sampleFormat = paFloat32;
  // The default (high) latency buffers so much that a 50 ms tone is smeared
  // over the buffer boundaries; low latency keeps tones as long as the waits.
  parameters.suggestedLatency = info->defaultLowOutputLatency;
  PaStream* stream = nullptr;
  if (Pa_OpenStream(&stream, nullptr, &parameters, kSampleRate, paFramesPerBufferUnspecified,
                    paNoFlag, &Callback, nullptr) != paNoError) {
    return nullptr;
  }
  if (Pa_StartStream(stream) != paNoError) {
    Pa_CloseStream(stream);
    return nullptr;
  }
  return stream;
}

// The audio thread: everything that touches the library.
void PlayUntilClosing() {
  SilenceAudioLibraries();
  PaStream* stream = Pa_Initialize() == paNoError ? OpenStream() : nullptr;
  if (stream == nullptr) {
    g_open_state.store(OpenState::kFailed);
    return;
  }
  g_open_state.store(OpenState::kRunning);
  [[maybe_unused]] ssize_t ignored =
      ::send(kSocket, &kSpeakerReady, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
  {
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [] { return g_closing; });
  }
  Pa_StopStream(stream);
  Pa_CloseStream(stream);
  Pa_Terminate();
  {
    std::lock_guard lock(g_mutex);
    g_closed = true;
  }
  g_changed.notify_all();
}

// Cuts the process off from the program: the socket moved to descriptor 3,
// every other descriptor closed, 0-2 on /dev/null, no core file, and no sound
// server started on the program's behalf. The program's death closes its end
// of the socket, which ends this process as the program's own end does (no
// death signal: it could strike while the library holds a lock).
void Detach(int socket) {
  // Told apart from the program in ps and top.
  ::prctl(PR_SET_NAME, "spiral-speaker");
  if (socket != kSocket && ::dup2(socket, kSocket) != kSocket) ::_exit(0);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null >= 0 && null != fd) ::dup2(null, fd);
  }
  if (::close_range(kSocket + 1, UINT_MAX, 0) != 0) {
    for (int fd = kSocket + 1; fd < 1024; ++fd) ::close(fd);
  }
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
}

}  // namespace

void RunSpeakerProcess(int socket, const SpeakerControl& control) {
  g_control = &control;
  Detach(socket);
  // The library's threads (this one and those it starts) take no signal:
  // the process's signals are for this thread, which ends it.
  sigset_t all;
  sigfillset(&all);
  sigset_t previous;
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread audio(&PlayUntilClosing);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  audio.detach();

  // The program's end (its socket closed, or the program gone) does not end
  // this process while the library is still opening: libjack holds a lock in
  // shared memory then, and a process that dies holding it leaves every later
  // client of that user waiting on it. The opening ends on its own or at the
  // bound.
  const auto opened_by = std::chrono::steady_clock::now() + kOpenBound;
  bool program_gone = false;
  for (;;) {
    const OpenState state = g_open_state.load();
    if (state == OpenState::kFailed) ::_exit(0);
    if (state == OpenState::kRunning && program_gone) break;
    int timeout_ms = -1;
    if (state == OpenState::kOpening) {
      if (std::chrono::steady_clock::now() >= opened_by) ::_exit(0);
      timeout_ms = 10;  // look at the audio thread's progress now and then
    }
    if (program_gone) {
      ::poll(nullptr, 0, timeout_ms);
      continue;
    }
    pollfd in{kSocket, POLLIN, 0};
    if (::poll(&in, 1, timeout_ms) <= 0) continue;
    char ignored;
    const ssize_t got = ::recv(kSocket, &ignored, 1, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) program_gone = true;  // the program closed its end (or went away)
  }
  if (g_open_state.load() == OpenState::kRunning) {
    std::unique_lock lock(g_mutex);
    g_closing = true;
    g_changed.notify_all();
    g_changed.wait_for(lock, kCloseBound, [] { return g_closed; });
  }
  ::_exit(0);
}

}  // namespace terminal
