// Fuzz target: the key decoder. The input drives a scenario: random bytes
// pushed in chunks at advancing times, a tick past the Escape timeout, one
// complete known key sequence (an arrow, Home/End, a function key, an editing
// key, a kitty CSI u key, a modifyOtherKeys key, a plain byte, a Cyrillic
// letter) pushed in chunks less than the timeout apart, then more random
// bytes. Properties:
// - every code out is 0..255, and an extended key is always a 0 followed by
//   a scan code 1..255 (a 0 never stands alone or last);
// - after the tick nothing is pending (PendingTimeoutMs is -1);
// - the known sequence gives nothing until its last byte and then exactly
//   its key codes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

struct Known {
  std::string bytes;
  std::vector<int> codes;
};

const std::string kCsi = "\x1b[";
const std::string kSs3 = "\x1bO";

// A known sequence chosen and varied by the provider.
Known PickKnown(FuzzedDataProvider& in) {
  const int mods = in.ConsumeIntegralInRange(2, 8);  // xterm: 1 + shift/alt/ctrl bits
  const std::string m = std::to_string(mods);
  struct Letter {
    char final_byte;
    int scan;
  };
  static const Letter kLetters[] = {{'A', 72}, {'B', 80}, {'C', 77},
                                    {'D', 75}, {'H', 71}, {'F', 79}};
  static const Letter kSs3Function[] = {{'P', 59}, {'Q', 60}, {'R', 61}, {'S', 62}};
  struct Tilde {
    int number;
    int scan;
  };
  static const Tilde kTildes[] = {{1, 71},  {2, 82},  {3, 83},  {4, 79},   {5, 73},
                                  {6, 81},  {7, 71},  {8, 79},  {11, 59},  {12, 60},
                                  {13, 61}, {14, 62}, {15, 63}, {17, 64},  {18, 65},
                                  {19, 66}, {20, 67}, {21, 68}, {23, 133}, {24, 134}};
  switch (in.ConsumeIntegralInRange(0, 13)) {
    case 0: {  // CSI letter, SS3 letter, CSI 1;mods letter
      const Letter& l = kLetters[in.ConsumeIntegralInRange<std::size_t>(0, 5)];
      const int form = in.ConsumeIntegralInRange(0, 2);
      const std::string s = form == 0   ? kCsi + l.final_byte
                            : form == 1 ? kSs3 + l.final_byte
                                        : kCsi + "1;" + m + l.final_byte;
      return {s, {0, l.scan}};
    }
    case 1: {  // F1-F4: SS3 P-S, CSI 1;mods P-S
      const Letter& l = kSs3Function[in.ConsumeIntegralInRange<std::size_t>(0, 3)];
      return {in.ConsumeBool() ? kSs3 + l.final_byte : kCsi + "1;" + m + l.final_byte, {0, l.scan}};
    }
    case 2: {  // CSI n ~ and CSI n;mods ~
      const Tilde& t = kTildes[in.ConsumeIntegralInRange<std::size_t>(0, 19)];
      const std::string n = std::to_string(t.number);
      return {kCsi + n + (in.ConsumeBool() ? ";" + m : "") + "~", {0, t.scan}};
    }
    case 3: {  // the Linux console's F1-F5
      const int k = in.ConsumeIntegralInRange(0, 4);
      return {kCsi + "[" + static_cast<char>('A' + k), {0, 59 + k}};
    }
    case 4:  // kitty Ctrl+Enter, with and without the press event type
      return {in.ConsumeBool() ? kCsi + "13;5u" : kCsi + "13;5:1u", {10}};
    case 5:  // kitty Enter, Escape, Tab, Backspace
      switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
          return {kCsi + "13u", {13}};
        case 1:
          return {kCsi + "27u", {27}};
        case 2:
          return {kCsi + "9u", {9}};
        default:
          return {kCsi + "127u", {8}};
      }
    case 6: {  // kitty Ctrl+letter
      const char letter = static_cast<char>('a' + in.ConsumeIntegralInRange(0, 25));
      return {kCsi + std::to_string(letter) + ";5u", {letter & 0x1F}};
    }
    case 7: {  // kitty plain and shifted letters, press or repeat events
      const char letter = static_cast<char>('a' + in.ConsumeIntegralInRange(0, 25));
      const bool shift = in.ConsumeBool();
      const std::string event = in.ConsumeBool() ? ":2" : "";
      return {kCsi + std::to_string(letter) + (shift ? ";2" : ";1") + event + "u",
              {shift ? letter - 32 : letter}};
    }
    case 8: {  // kitty keypad digits
      const int digit = in.ConsumeIntegralInRange(0, 9);
      return {kCsi + std::to_string(57399 + digit) + "u", {'0' + digit}};
    }
    case 9:  // modifyOtherKeys Ctrl+Enter and Ctrl+C
      return in.ConsumeBool() ? Known{kCsi + "27;5;13~", {10}} : Known{kCsi + "27;5;99~", {3}};
    case 10:  // Shift+Tab
      return {kCsi + "Z", {0, 15}};
    case 11:  // single bytes: Enter, Ctrl+J, Backspace in both forms
      switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
          return {"\r", {13}};
        case 1:
          return {"\n", {10}};
        case 2:
          return {"\x7f", {8}};
        default:
          return {"\b", {8}};
      }
    case 12: {  // printable ASCII
      const char c = static_cast<char>(in.ConsumeIntegralInRange(0x20, 0x7E));
      return {std::string(1, c), {c}};
    }
    default: {  // Cyrillic letters (UTF-8) to code page 866
      static const Known kCyrillic[] = {{"\xd0\x90", {0x80}},   // А
                                        {"\xd0\xaf", {0x9F}},   // Я
                                        {"\xd0\xb0", {0xA0}},   // а
                                        {"\xd0\xbf", {0xAF}},   // п
                                        {"\xd1\x80", {0xE0}},   // р
                                        {"\xd1\x8f", {0xEF}},   // я
                                        {"\xd0\x81", {0xF0}},   // Ё
                                        {"\xd1\x91", {0xF1}}};  // ё
      return kCyrillic[in.ConsumeIntegralInRange<std::size_t>(0, 7)];
    }
  }
}

[[noreturn]] void Fail(const char* what, const std::vector<int>& out) {
  std::fprintf(stderr, "%s; codes out:", what);
  for (int c : out) std::fprintf(stderr, " %d", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

void CheckCodes(const std::vector<int>& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] < 0 || out[i] > 255) Fail("a code outside 0..255", out);
    if (out[i] == 0) {
      if (i + 1 == out.size() || out[i + 1] < 1 || out[i + 1] > 255) {
        Fail("a 0 without a scan code behind it", out);
      }
      ++i;
    }
  }
}

// Pushes random bytes in chunks at advancing times.
void PushRandom(FuzzedDataProvider& in, terminal::KeyDecoder& decoder, std::int64_t& now,
                std::vector<int>& out) {
  const int chunks = in.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < chunks; ++i) {
    const std::string bytes = in.ConsumeRandomLengthString(32);
    now += in.ConsumeIntegralInRange(0, 100);
    if (in.ConsumeBool()) decoder.Tick(now, out);
    decoder.Push(bytes, now, out);
    CheckCodes(out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  terminal::KeyDecoder decoder;
  std::vector<int> out;
  std::int64_t now = in.ConsumeIntegralInRange<std::int64_t>(0, 1'000'000);

  PushRandom(in, decoder, now, out);
  now += terminal::KeyDecoder::kTimeoutMs + in.ConsumeIntegralInRange(0, 1000);
  decoder.Tick(now, out);
  CheckCodes(out);
  if (decoder.PendingTimeoutMs(now) != -1) Fail("bytes still pending after the timeout", out);

  const Known known = PickKnown(in);
  const std::size_t mark = out.size();
  std::size_t at = 0;
  while (at < known.bytes.size()) {
    const std::size_t left = known.bytes.size() - at;
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, left);
    decoder.Push(std::string_view(known.bytes).substr(at, n), now, out);
    at += n;
    if (at < known.bytes.size()) {
      if (out.size() != mark) Fail("codes before the known sequence was complete", out);
      // The next piece arrives before the Escape timeout runs out.
      now += in.ConsumeIntegralInRange(0, terminal::KeyDecoder::kTimeoutMs - 1);
    }
  }
  const std::vector<int> got(out.begin() + static_cast<std::ptrdiff_t>(mark), out.end());
  if (got != known.codes) {
    std::fprintf(stderr, "known sequence:");
    for (unsigned char c : known.bytes) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "; expected:");
    for (int c : known.codes) std::fprintf(stderr, " %d", c);
    std::fprintf(stderr, "\n");
    Fail("the known sequence decoded otherwise", got);
  }

  PushRandom(in, decoder, now, out);
  decoder.Tick(now + terminal::KeyDecoder::kTimeoutMs, out);
  CheckCodes(out);
  return 0;
}
