#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/cp866.h"

namespace terminal {
namespace {

using console::kBackspace;
using console::kCtrlEnter;
using console::kEnter;
using console::kEscape;
using console::kExtendedPrefix;
using console::kScanDown;
using console::kScanLeft;
using console::kScanRight;
using console::kScanUp;

constexpr char kEsc = '\x1b';
// A sequence this long without its final byte is garbage, not a key.
constexpr std::size_t kMaxSequence = 64;
constexpr std::size_t kMaxStringSequence = 4096;

// What the bytes at the front of the pending buffer amount to.
struct Match {
  enum Kind { kIncomplete, kKey, kDrop } kind = kIncomplete;
  std::size_t length = 0;  // bytes consumed (kKey, kDrop)
  std::array<int, 2> codes{};
  int count = 0;

  static Match Incomplete() { return {}; }
  static Match Drop(std::size_t length) { return {kDrop, length, {}, 0}; }
  static Match Char(std::size_t length, int code) {
    if (code <= 0 || code > 255) return Drop(length);  // 0 would read as a prefix
    return {kKey, length, {code, 0}, 1};
  }
  static Match Extended(std::size_t length, int scan) {
    return {kKey, length, {kExtendedPrefix, scan}, 2};
  }
};

// The code page 866 byte of a character outside ASCII, or 0 when the code
// page lacks it. Bytes below 0x80 are not taken: code page 866 maps some
// symbols (the font pictures) to control codes, which must not arrive as keys.
int KeyCodeOf(char32_t cp) {
  if (cp < 0x80) return 0;
  const std::optional<std::uint8_t> byte = console::Cp866Of(cp);
  return byte && *byte >= 0x80 ? *byte : 0;
}

// A character key reported by code point with kitty-style modifiers
// (1 + bits: 1 shift, 2 alt, 4 ctrl; caps and num lock above them).
Match KeyFromCodepoint(std::size_t length, long code, long mods) {
  const long bits = mods >= 1 ? mods - 1 : 0;
  const bool shift = bits & 1;
  const bool ctrl = bits & 4;
  switch (code) {
    case 13:
      return Match::Char(length, ctrl ? kCtrlEnter : kEnter);
    case 9:
      return shift ? Match::Extended(length, kScanShiftTab) : Match::Char(length, 9);
    case 8:
    case 127:
      return Match::Char(length, kBackspace);
    default:
      break;
  }
  if (code > 0 && code < 0x20) return Match::Char(length, static_cast<int>(code));
  if (code >= 0x20 && code < 0x7F) {
    const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    if (ctrl && (letter || (code >= '@' && code <= '_'))) {
      return Match::Char(length, static_cast<int>(code & 0x1F));
    }
    if (shift && code >= 'a' && code <= 'z') code -= 'a' - 'A';
    return Match::Char(length, static_cast<int>(code));
  }
  // The kitty protocol's keypad keys (private use code points).
  constexpr long kKeypad0 = 57399;
  constexpr std::string_view kKeypadText = "0123456789./*-+";  // KP_0 .. KP_ADD
  if (code >= kKeypad0 && code < kKeypad0 + static_cast<long>(kKeypadText.size())) {
    return Match::Char(length, kKeypadText[static_cast<std::size_t>(code - kKeypad0)]);
  }
  switch (code) {
    case 57414:  // KP_ENTER
      return Match::Char(length, ctrl ? kCtrlEnter : kEnter);
    case 57415:  // KP_EQUAL
      return Match::Char(length, '=');
    case 57417:
      return Match::Extended(length, kScanLeft);
    case 57418:
      return Match::Extended(length, kScanRight);
    case 57419:
      return Match::Extended(length, kScanUp);
    case 57420:
      return Match::Extended(length, kScanDown);
    case 57421:
      return Match::Extended(length, kScanPageUp);
    case 57422:
      return Match::Extended(length, kScanPageDown);
    case 57423:
      return Match::Extended(length, kScanHome);
    case 57424:
      return Match::Extended(length, kScanEnd);
    case 57425:
      return Match::Extended(length, kScanInsert);
    case 57426:
      return Match::Extended(length, kScanDelete);
    default:
      break;
  }
  if (code >= 0xE000 && code < 0xF900) return Match::Drop(length);  // other functional keys
  return Match::Char(length, KeyCodeOf(static_cast<char32_t>(code)));
}

// Parameters of a CSI sequence: fields separated by ';', each with
// sub-parameters separated by ':'. Missing values read as -1.
struct Params {
  std::array<std::array<long, 3>, 4> fields{};
  int count = 0;

  long Get(int field, int sub = 0) const {
    if (field >= count) return -1;
    return fields[static_cast<std::size_t>(field)][static_cast<std::size_t>(sub)];
  }
};

Params ParseParams(std::string_view text) {
  Params p;
  for (auto& field : p.fields) field.fill(-1);
  if (text.empty()) return p;
  int field = 0;
  int sub = 0;
  p.count = 1;
  for (char c : text) {
    if (c == ';') {
      ++field;
      sub = 0;
      if (field < static_cast<int>(p.fields.size())) p.count = field + 1;
    } else if (c == ':') {
      ++sub;
    } else if (c >= '0' && c <= '9' && field < static_cast<int>(p.fields.size()) &&
               sub < static_cast<int>(p.fields[0].size())) {
      long& v = p.fields[static_cast<std::size_t>(field)][static_cast<std::size_t>(sub)];
      if (v < 0) v = 0;
      if (v < 10'000'000) v = v * 10 + (c - '0');
    }
  }
  return p;
}

// A key named by a letter final byte (arrows, Home, End, F1-F4). xterm puts
// the modifiers behind a first parameter of 1; any other first parameter is
// not a key (a cursor position report is CSI row;column R).
Match LetterKey(std::size_t length, char final_byte, const Params& p) {
  const long first = p.Get(0);
  if (first != -1 && first != 1) return Match::Drop(length);
  switch (final_byte) {
    case 'A':
      return Match::Extended(length, kScanUp);
    case 'B':
      return Match::Extended(length, kScanDown);
    case 'C':
      return Match::Extended(length, kScanRight);
    case 'D':
      return Match::Extended(length, kScanLeft);
    case 'H':
      return Match::Extended(length, kScanHome);
    case 'F':
      return Match::Extended(length, kScanEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Match::Extended(length, kScanF1 + (final_byte - 'P'));
    default:
      return Match::Drop(length);
  }
}

Match TildeKey(std::size_t length, const Params& p) {
  const long n = p.Get(0);
  switch (n) {
    case 1:
    case 7:
      return Match::Extended(length, kScanHome);
    case 2:
      return Match::Extended(length, kScanInsert);
    case 3:
      return Match::Extended(length, kScanDelete);
    case 4:
    case 8:
      return Match::Extended(length, kScanEnd);
    case 5:
      return Match::Extended(length, kScanPageUp);
    case 6:
      return Match::Extended(length, kScanPageDown);
    case 23:
      return Match::Extended(length, kScanF11);
    case 24:
      return Match::Extended(length, kScanF12);
    case 27:  // modifyOtherKeys: CSI 27 ; mods ; code ~
      if (p.Get(2) < 0) return Match::Drop(length);
      return KeyFromCodepoint(length, p.Get(2), p.Get(1));
    default:
      break;
  }
  if (n >= 11 && n <= 15) return Match::Extended(length, kScanF1 + static_cast<int>(n - 11));
  if (n >= 17 && n <= 21) return Match::Extended(length, kScanF1 + 5 + static_cast<int>(n - 17));
  return Match::Drop(length);
}

// ESC [ params intermediates final.
Match MatchCsi(std::string_view p) {
  std::size_t i = 2;
  const std::size_t params_begin = i;
  while (i < p.size() && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
  const std::size_t params_end = i;
  while (i < p.size() && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
  if (i == p.size()) return p.size() > kMaxSequence ? Match::Drop(p.size()) : Match::Incomplete();
  const char final_byte = p[i];
  // A byte that cannot continue a sequence ends the broken one; the byte
  // itself is decoded afresh.
  if (final_byte < 0x40 || final_byte > 0x7E) return Match::Drop(i);
  const std::size_t length = i + 1;
  const std::string_view params = p.substr(params_begin, params_end - params_begin);
  const bool intermediates = i != params_end;

  // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
  if (final_byte == '[' && params.empty() && !intermediates) {
    if (p.size() == length) return Match::Incomplete();
    const char key = p[length];
    if (key >= 'A' && key <= 'E') return Match::Extended(length + 1, kScanF1 + (key - 'A'));
    return Match::Drop(length + 1);
  }
  // Private markers start terminal replies (CSI ?...c, CSI ?...u) and mouse
  // reports; none is a key.
  if (intermediates || (!params.empty() && params[0] >= 0x3C)) return Match::Drop(length);

  const Params fields = ParseParams(params);
  switch (final_byte) {
    case '~':
      return TildeKey(length, fields);
    case 'u': {
      if (fields.Get(0) < 0) return Match::Drop(length);
      if (fields.Get(1, 1) == 3) return Match::Drop(length);  // a key release
      return KeyFromCodepoint(length, fields.Get(0), fields.Get(1));
    }
    case 'Z':
      return Match::Extended(length, kScanShiftTab);
    default:
      return LetterKey(length, final_byte, fields);
  }
}

// ESC O final, with digits (modifiers) before the final byte on some terminals.
Match MatchSs3(std::string_view p) {
  std::size_t i = 2;
  while (i < p.size() && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
  if (i == p.size()) return p.size() > kMaxSequence ? Match::Drop(p.size()) : Match::Incomplete();
  const char final_byte = p[i];
  if (final_byte < 0x40 || final_byte > 0x7E) return Match::Drop(i);
  const std::size_t length = i + 1;
  const Params fields = ParseParams(p.substr(2, i - 2));
  const long last = fields.count > 0 ? fields.Get(fields.count - 1) : -1;
  // The application keypad.
  if (final_byte == 'M') return KeyFromCodepoint(length, 13, last);
  if (final_byte == 'X') return Match::Char(length, '=');
  if (final_byte >= 'j' && final_byte <= 'y') {
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    return Match::Char(length, kKeypad[static_cast<std::size_t>(final_byte - 'j')]);
  }
  return LetterKey(length, final_byte, Params{});
}

// ESC P (DCS), ESC ] (OSC), ESC X, ESC ^, ESC _ : strings that end with BEL or
// ESC \. They are replies or notices, never keys.
Match MatchStringSequence(std::string_view p) {
  for (std::size_t i = 2; i < p.size(); ++i) {
    if (p[i] == '\a') return Match::Drop(i + 1);
    if (p[i] == kEsc) {
      if (i + 1 == p.size()) return Match::Incomplete();
      return Match::Drop(p[i + 1] == '\\' ? i + 2 : i);
    }
  }
  return p.size() > kMaxStringSequence ? Match::Drop(p.size()) : Match::Incomplete();
}

Match MatchUtf8(std::string_view p) {
  const console::Utf8Front front = console::DecodeUtf8Front(p);
  switch (front.kind) {
    case console::Utf8Front::kIncomplete:
      return Match::Incomplete();
    case console::Utf8Front::kInvalid:
      return Match::Drop(front.length);
    case console::Utf8Front::kChar:
      break;
  }
  return Match::Char(front.length, KeyCodeOf(front.code));
}

Match MatchFront(std::string_view p, KeyInput input) {
  const auto b = static_cast<unsigned char>(p[0]);
  // Text has no sequences: an Escape in it is the Escape key, and what
  // follows it is text again.
  if (b == 0x1B && input == KeyInput::kText) return Match::Char(1, kEscape);
  if (b == 0x00 && input == KeyInput::kText) return Match::Extended(1, 0);
  if (b == 0x1B) {
    if (p.size() == 1) return Match::Incomplete();
    switch (p[1]) {
      case '[':
        return MatchCsi(p);
      case 'O':
        return MatchSs3(p);
      case 'P':
      case ']':
      case 'X':
      case '^':
      case '_':
        return MatchStringSequence(p);
      default:
        // Escape itself; what follows is decoded afresh (Alt+key, or the
        // start of another sequence).
        return Match::Char(1, kEscape);
    }
  }
  switch (b) {
    case 0x0D:
      return Match::Char(1, kEnter);
    case 0x0A:
      return Match::Char(1, kCtrlEnter);
    case 0x08:
    case 0x7F:
      return Match::Char(1, kBackspace);
    default:
      break;
  }
  if (b < 0x80) return Match::Char(1, b);  // 0 is dropped there
  return MatchUtf8(p);
}

}  // namespace

void KeyDecoder::Push(std::string_view bytes, std::int64_t now_ms, std::vector<int>& out) {
  Tick(now_ms, out);
  if (bytes.empty()) return;
  pending_.reserve(pending_.size() + bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // CR LF in one burst is one line end (text piped or pasted from a file
    // with DOS line ends); a lone LF is Ctrl+J, that is CTRL+ENTER.
    if (bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r') continue;
    pending_ += bytes[i];
  }
  pending_since_ms_ = now_ms;
  Decode(out);
}

void KeyDecoder::Tick(std::int64_t now_ms, std::vector<int>& out) {
  if (pending_.empty() || now_ms - pending_since_ms_ < kTimeoutMs) return;
  Expire(out);
}

int KeyDecoder::PendingTimeoutMs(std::int64_t now_ms) const {
  if (pending_.empty()) return -1;
  const std::int64_t left = pending_since_ms_ + kTimeoutMs - now_ms;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kTimeoutMs));
}

void KeyDecoder::Decode(std::vector<int>& out) {
  std::size_t begin = 0;
  while (begin < pending_.size()) {
    const auto byte = static_cast<unsigned char>(pending_[begin]);
    if (single_byte_ && byte >= 0x80) {
      const std::uint8_t ch = cp866_of_high_[byte - 0x80];
      if (ch != 0) out.push_back(ch);
      ++begin;
      continue;
    }
    const Match m = MatchFront(std::string_view(pending_).substr(begin), input_);
    if (m.kind == Match::kIncomplete) break;
    out.insert(out.end(), m.codes.begin(), m.codes.begin() + m.count);
    begin += m.length;
  }
  pending_.erase(0, begin);
}

void KeyDecoder::Expire(std::vector<int>& out) {
  // A lone Escape, or Escape and one byte that could have begun a sequence
  // (Alt+[ and the like), were typed keys.
  if (pending_[0] == kEsc && pending_.size() <= 2) {
    out.push_back(kEscape);
    pending_.erase(0, 1);
    Decode(out);
  }
  // Anything else that never completed is a cut sequence: dropped.
  pending_.clear();
}

}  // namespace terminal
