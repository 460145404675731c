// Terminal bytes to PC key codes: a pure push parser. Time is passed in, so
// the lone-Escape timeout is testable without sleeping.
//
// What comes out is what a PC keyboard delivers: a character as its code page
// 866 code (1..255), an extended key as 0 followed by its scan code. Enter is
// 13, CTRL+ENTER 10, Backspace 8. Understood on input: plain bytes, UTF-8
// characters (those that code page 866 has), CSI and SS3 key sequences with or
// without modifier parameters, the Linux console's function keys, the kitty
// keyboard protocol (CSI code;mods u) and xterm's modifyOtherKeys
// (CSI 27;mods;code ~). Terminal replies (CSI with a private marker such as
// CSI ?...c), string sequences (DCS, OSC, APC, PM, SOS) and complete sequences
// that mean no key here are dropped whole; a sequence that is still incomplete
// waits for more bytes until the timeout.
#ifndef SPIRAL_TERMINAL_KEY_DECODER_H_
#define SPIRAL_TERMINAL_KEY_DECODER_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// Scan codes of the extended keys (after the 0 prefix).
inline constexpr int kScanHome = 71;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;
inline constexpr int kScanShiftTab = 15;

// What the bytes come from: a terminal's keyboard (with its escape
// sequences), or text (a pipe or a file: lines of characters, where an
// Escape is only the Escape key, so that a stray ESC ] or ESC P cannot hold
// back the lines after it; a NUL is read as DOS reads it from a file, an
// extended key, here with scan code 0, which edits nothing but is a key, so
// that endless NULs still reach a bound on the keys of a line).
enum class KeyInput { kTerminal, kText };

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyInput input = KeyInput::kTerminal) : input_(input) {}

  // How long a lone Escape (or a sequence cut short) waits for the rest of a
  // sequence after its last byte, in ms.
  static constexpr int kTimeoutMs = 40;

  // Feeds bytes that arrived at now_ms; complete keys are appended to out as
  // codes (an extended key as 0 and its scan code). What was pending from an
  // earlier call and has timed out by now_ms is completed first.
  void Push(std::string_view bytes, std::int64_t now_ms, std::vector<int>& out);
  // Completes what is pending once its timeout has passed: a lone Escape
  // becomes 27, an incomplete sequence is dropped.
  void Tick(std::int64_t now_ms, std::vector<int>& out);
  // Milliseconds until Tick has work at now_ms (0 when it has work now), or
  // -1 when nothing is pending.
  int PendingTimeoutMs(std::int64_t now_ms) const;

  // For a terminal in an 8-bit character set: from now on each byte
  // 0x80-0xFF outside a sequence is one character, code page 866 byte
  // cp866_of[byte - 0x80] (0: none, dropped), instead of a part of UTF-8.
  void SetSingleByteInput(const std::array<std::uint8_t, 128>& cp866_of) {
    single_byte_ = true;
    cp866_of_high_ = cp866_of;
  }

 private:
  void Decode(std::vector<int>& out);
  void Expire(std::vector<int>& out);

  KeyInput input_;
  std::string pending_;
  std::int64_t pending_since_ms_ = 0;  // time of the last byte added
  bool single_byte_ = false;
  std::array<std::uint8_t, 128> cp866_of_high_{};
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_KEY_DECODER_H_
