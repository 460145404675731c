#include "terminal/speaker.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace screen {
namespace {

constexpr double kSampleRate = 48000.0;
// A square wave at full scale is harsh; this is about -14 dBFS.
constexpr float kAmplitude = 0.2f;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// ALSA reports every device it cannot open while PortAudio lists them, and
// JACK every server it cannot reach: dozens of lines on a machine without a
// sound server. The program's standard error is not theirs to write.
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

}  // namespace

struct Speaker::Impl {
  // Set by ToneOn/ToneOff, read by the audio callback once per buffer.
  std::atomic<int> hertz{0};
  std::atomic<bool> ready{false};
  // Position in the current period, 0 <= phase < 1; touched by the callback
  // only.
  double phase = 0.0;

  std::mutex mutex;
  std::condition_variable closing_changed;
  bool closing = false;  // guarded by mutex
  std::thread thread;

  void Run();
  // Opens and starts the default output stream; nullptr when that fails.
  PaStream* OpenStream();
  bool Closing() {
    std::lock_guard lock(mutex);
    return closing;
  }

  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                      void* user);
};

int Speaker::Impl::Callback(const void*, void* output, unsigned long frames,
                            const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
  Impl& self = *static_cast<Impl*>(user);
  float* out = static_cast<float*>(output);
  int hertz = self.hertz.load(std::memory_order_relaxed);
  if (hertz <= 0) {
    // Every tone after a silence starts at the top of its first period.
    self.phase = 0.0;
    for (unsigned long i = 0; i < frames; ++i) out[i] = 0.0f;
    return paContinue;
  }
  const double step = hertz / kSampleRate;
  double phase = self.phase;
  for (unsigned long i = 0; i < frames; ++i) {
    out[i] = phase < 0.5 ? kAmplitude : -kAmplitude;
    phase += step;
    if (phase >= 1.0) phase -= std::floor(phase);
  }
  self.phase = phase;
  return paContinue;
}

PaStream* Speaker::Impl::OpenStream() {
  PaDeviceIndex device = Pa_GetDefaultOutputDevice();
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
                    paNoFlag, &Callback, this) != paNoError) {
    return nullptr;
  }
  if (Pa_StartStream(stream) != paNoError) {
    Pa_CloseStream(stream);
    return nullptr;
  }
  return stream;
}

void Speaker::Impl::Run() {
  // A new thread often starts on its creator's CPU and, measured here, keeps
  // the creator off it for milliseconds until the scheduler moves one of them;
  // a short sleep first lets the constructor return at once, and the wake-up
  // lands on an idle CPU.
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  SilenceAudioLibraries();
  // Pa_Initialize lists every ALSA device, which takes tens of milliseconds;
  // that is why this runs here and not in the constructor.
  if (Pa_Initialize() != paNoError) return;
  PaStream* stream = Closing() ? nullptr : OpenStream();
  if (stream != nullptr) ready.store(true);
  {
    std::unique_lock lock(mutex);
    closing_changed.wait(lock, [this] { return closing; });
  }
  ready.store(false);
  if (stream != nullptr) {
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
  }
  Pa_Terminate();
}

Speaker::Speaker() : impl_(std::make_unique<Impl>()) {
  // JACK reads this in whichever thread initializes it; setenv must not race
  // with other threads reading the environment, so it happens here, first.
  setenv("JACK_NO_START_SERVER", "1", 1);
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

Speaker::~Speaker() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->closing = true;
  }
  impl_->closing_changed.notify_one();
  impl_->thread.join();
}

void Speaker::ToneOn(int hertz) { impl_->hertz.store(hertz > 0 ? hertz : 0); }

void Speaker::ToneOff() { impl_->hertz.store(0); }

bool Speaker::Ready() const { return impl_->ready.load(); }

}  // namespace screen
