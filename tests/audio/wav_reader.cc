// Reads raw audio frames (S32_LE, 8 channels, 48 kHz) from standard input no
// faster than real time and writes the first channel as a 16-bit mono WAV.
//
// Run by ALSA's file plugin through a pipe, it stands in for a sound card:
// the plugin's writes block on the full pipe, so the audio stream upstream is
// paced by this reader's clock as it would be by a device's.
//
// Usage: wav_reader OUTPUT.wav
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 8;
constexpr int kRate = 48000;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int32_t);
// One millisecond of frames per read: the pacing step.
constexpr std::size_t kChunkFrames = kRate / 1000;

void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

bool WriteWav(const char* path, const std::vector<std::int16_t>& samples) {
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<unsigned char> header;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  PutLittleEndian(header, 36 + data_bytes, 4);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLittleEndian(header, 16, 4);
  PutLittleEndian(header, 1, 2);  // PCM
  PutLittleEndian(header, 1, 2);  // mono
  PutLittleEndian(header, kRate, 4);
  PutLittleEndian(header, kRate * 2, 4);
  PutLittleEndian(header, 2, 2);
  PutLittleEndian(header, 16, 2);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  PutLittleEndian(header, data_bytes, 4);
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  for (std::int16_t sample : samples) {
    unsigned char bytes[2] = {static_cast<unsigned char>(sample & 0xFF),
                              static_cast<unsigned char>((sample >> 8) & 0xFF)};
    ok = ok && std::fwrite(bytes, 1, 2, file) == 2;
  }
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
    return 2;
  }
  // The smallest pipe buffer keeps the writer within a few milliseconds of
  // this reader's clock. Not a pipe: nothing to shrink.
  fcntl(STDIN_FILENO, F_SETPIPE_SZ, 4096);

  std::vector<std::int16_t> samples;
  std::vector<unsigned char> chunk(kChunkFrames * kFrameBytes);
  std::size_t pending = 0;  // bytes of an incomplete chunk
  std::uint64_t frames = 0;
  bool started = false;
  std::chrono::steady_clock::time_point start;
  for (;;) {
    ssize_t got = read(STDIN_FILENO, chunk.data() + pending, chunk.size() - pending);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (!started) {
      started = true;
      start = std::chrono::steady_clock::now();
    }
    pending += static_cast<std::size_t>(got);
    std::size_t whole = pending / kFrameBytes;
    for (std::size_t i = 0; i < whole; ++i) {
      std::int32_t first;
      std::memcpy(&first, chunk.data() + i * kFrameBytes, sizeof first);
      samples.push_back(static_cast<std::int16_t>(first >> 16));
    }
    std::memmove(chunk.data(), chunk.data() + whole * kFrameBytes, pending - whole * kFrameBytes);
    pending -= whole * kFrameBytes;
    frames += whole;
    // Take no more until the clock has caught up with what was consumed.
    std::this_thread::sleep_until(start + std::chrono::microseconds(frames * 1000000 / kRate));
  }
  return WriteWav(argv[1], samples) ? 0 : 1;
}
