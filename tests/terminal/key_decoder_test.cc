/*
 * Checks how terminal input bytes become DOS-style key codes, where a plain key is one code and an
 * extended key is 0 followed by its scan code. A table of sequences runs through two helpers, one
 * pushing all the bytes at once and one pushing them singly, and both must give the same codes.
 * The remaining tests drive a decoder by hand with made-up times in milliseconds. Push and Tick
 * receive the time as an argument and append to the caller's vector, so nothing sleeps and the
 * timeout can be tested to the exact millisecond.
 */
#include "terminal/key_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terminal {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The name appears only in failure messages. An empty codes list means that the bytes must produce
// no key at all.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
  bool one_burst_only = false;  // depends on the bytes arriving together
};

// Every sequence arrives within one burst at t=0; the decoder is then given
// time for anything pending.
std::vector<int> DecodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<int> out;
  decoder.Push(bytes, 0, out);
  // 1000 ms is far past the timeout, so an unfinished sequence is settled here, as keys or as
  // nothing, before the result is compared.
  decoder.Tick(1000, out);
  return out;
}

// The same bytes one Push at a time, well inside the timeout.
std::vector<int> DecodeByteByByte(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<int> out;
  // The index doubles as the time, so bytes come 1 ms apart and no gap reaches the timeout.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    decoder.Push(bytes.substr(i, 1), static_cast<std::int64_t>(i), out);
  }
  decoder.Tick(100'000, out);
  return out;
}

const std::vector<Case>& Cases() {
  // A hex escape in a literal takes in every hex digit after it, which is why an "a" after a byte
  // such as \x80 stands in a literal of its own. In the kitty and modifyOtherKeys rows the
  // modifier is 1 plus a bit mask of shift 1, alt 2, ctrl 4 and caps lock 64: 5 is ctrl, 6 is
  // ctrl+shift, and 69 is ctrl with caps lock on. Ctrl with a letter keeps the low five bits, so
  // 99 ("c") becomes 3.
  static const std::vector<Case> cases = {
      {"plain text", "a1-.", {'a', '1', '-', '.'}},
      {"enter", "\r", {13}},
      {"ctrl+j is ctrl+enter", "\n", {10}},
      {"cr lf in one burst is one enter", "5\r\n6", {'5', 13, '6'}, true},
      {"lf cr stays two keys", "\n\r", {10, 13}},
      {"backspace 08", "\x08", {8}},
      {"backspace 7f", "\x7f", {8}},
      {"tab", "\t", {9}},
      {"nul dropped", std::string("x\0y", 3), {'x', 'y'}},
      {"up", "\x1b[A", {0, 72}},
      {"down", "\x1b[B", {0, 80}},
      {"right", "\x1b[C", {0, 77}},
      {"left", "\x1b[D", {0, 75}},
      {"home", "\x1b[H", {0, 71}},
      {"end", "\x1b[F", {0, 79}},
      {"ss3 up", "\x1bOA", {0, 72}},
      {"ss3 home", "\x1bOH", {0, 71}},
      {"ss3 end", "\x1bOF", {0, 79}},
      {"ctrl+up", "\x1b[1;5A", {0, 72}},
      {"shift+end", "\x1b[1;2F", {0, 79}},
      {"home ~", "\x1b[1~", {0, 71}},
      {"ins", "\x1b[2~", {0, 82}},
      {"del", "\x1b[3~", {0, 83}},
      {"ctrl+del", "\x1b[3;5~", {0, 83}},
      {"end ~", "\x1b[4~", {0, 79}},
      {"pgup", "\x1b[5~", {0, 73}},
      {"pgdn", "\x1b[6~", {0, 81}},
      {"rxvt home", "\x1b[7~", {0, 71}},
      {"rxvt end", "\x1b[8~", {0, 79}},
      {"f1 ss3", "\x1bOP", {0, 59}},
      {"f4 ss3", "\x1bOS", {0, 62}},
      {"f1 csi modified", "\x1b[1;5P", {0, 59}},
      {"f3 csi modified", "\x1b[1;2R", {0, 61}},
      {"f1 ~", "\x1b[11~", {0, 59}},
      {"f5 ~", "\x1b[15~", {0, 63}},
      {"f6 ~", "\x1b[17~", {0, 64}},
      {"f10 ~", "\x1b[21~", {0, 68}},
      {"f10 shift", "\x1b[21;2~", {0, 68}},
      {"linux f1", "\x1b[[A", {0, 59}},
      {"linux f5", "\x1b[[E", {0, 63}},
      {"keypad enter ss3", "\x1bOM", {13}},
      {"keypad digit ss3", "\x1bOq", {'1'}},
      // kitty keyboard protocol
      {"kitty ctrl+enter", "\x1b[13;5u", {10}},
      {"kitty enter", "\x1b[13u", {13}},
      {"kitty escape", "\x1b[27u", {27}},
      {"kitty tab", "\x1b[9u", {9}},
      {"kitty backspace", "\x1b[127u", {8}},
      {"kitty ctrl+c", "\x1b[99;5u", {3}},
      {"kitty ctrl+shift+a", "\x1b[97;6u", {1}},
      {"kitty shift+letter", "\x1b[97;2u", {'A'}},
      {"kitty alt+digit", "\x1b[49;3u", {'1'}},
      {"kitty caps lock on", "\x1b[13;69u", {10}},
      {"kitty release ignored", "\x1b[13;5:3u", {}},
      {"kitty press event", "\x1b[13;5:1u", {10}},
      {"kitty alternate keys", "\x1b[97:65;5u", {1}},
      {"kitty cyrillic", "\x1b[1092u", {0xE4}},  // ф
      {"kitty keypad 7", "\x1b[57406u", {'7'}},
      {"kitty keypad enter", "\x1b[57414u", {13}},
      {"kitty keypad up", "\x1b[57419u", {0, 72}},
      {"kitty shift+tab", "\x1b[9;2u", {0, 15}},
      {"kitty unknown functional", "\x1b[57441;2u", {}},
      {"kitty f3", "\x1b[13~", {0, 61}},
      // modifyOtherKeys
      {"mok ctrl+enter", "\x1b[27;5;13~", {10}},
      {"mok shift+enter", "\x1b[27;2;13~", {13}},
      {"mok ctrl+tab", "\x1b[27;5;9~", {9}},
      // replies and other sequences that are no key
      {"primary attributes reply", "\x1b[?62;22c", {}},
      {"kitty flags reply", "\x1b[?1u", {}},
      {"private mode reply", "\x1b[?2026;2$y", {}},
      {"secondary attributes reply", "\x1b[>41;380;0c", {}},
      {"cursor position report", "\x1b[12;40R", {}},
      {"sgr mouse", "\x1b[<0;10;5M", {}},
      {"osc reply bel", "\x1b]11;rgb:0000/0000/0000\x07z", {'z'}},
      {"dcs reply st", "\x1bP1$r0m\x1b\\z", {'z'}},
      {"unknown csi dropped whole", "\x1b[99Xz", {'z'}},
      {"unknown tilde dropped whole", "\x1b[99~z", {'z'}},
      {"reply between keys", "1\x1b[?62c2", {'1', '2'}},
      {"broken csi then key", "\x1b[1\r", {13}},
      {"escape then sequence", "\x1b\x1b[A", {27, 0, 72}},
      {"alt+letter", "\x1bx", {27, 'x'}},
      // UTF-8
      {"cyrillic lower", "\xd0\xb0\xd1\x8f", {0xA0, 0xEF}},  // а я
      {"cyrillic upper", "\xd0\x90\xd0\xaf", {0x80, 0x9F}},  // А Я
      {"yo", "\xd1\x91", {0xF1}},                            // ё
      {"non-cp866 dropped",
       "\xe2\x82\xac"
       "a",
       {'a'}},  // €
      {"emoji dropped",
       "\xf0\x9f\x98\x80"
       "a",
       {'a'}},
      {"font picture not a control code",
       "\xe2\x98\xba"
       "a",
       {'a'}},  // ☺
      {"stray continuation",
       "\x80"
       "a",
       {'a'}},
      {"overlong",
       "\xc0\xaf"
       "a",
       {'a'}},
      {"cut utf-8 then ascii",
       "\xd0"
       "a",
       {'a'}},
  };
  return cases;
}

TEST(KeyDecoderTest, DecodesEverySequenceWholeAndByteByByte) {
  for (const Case& c : Cases()) {
    EXPECT_THAT(DecodeAll(c.bytes), ElementsAreArray(c.codes)) << c.name;
    // Split up, the line feed no longer arrives in the same push as the carriage return, so the
    // expected single Enter does not apply.
    if (c.one_burst_only) continue;
    EXPECT_THAT(DecodeByteByByte(c.bytes), ElementsAreArray(c.codes)) << c.name << " (split)";
  }
}

TEST(KeyDecoderTest, EveryCodeIsAByteAndZeroOnlyPrefixesAScanCode) {
  // All two-byte inputs and a spread of CSI u code points.
  std::string bytes;
  for (int a = 0; a < 256; ++a) {
    // The second byte takes 37 values, 0 to 252, giving 9,472 pairs. They form one stream, so a
    // sequence opened by one pair can run on into the next.
    for (int b = 0; b < 256; b += 7) {
      bytes += static_cast<char>(a);
      bytes += static_cast<char>(b);
    }
  }
  // The stride of 997 samples 1,118 code points across the whole Unicode range, each sent with
  // ctrl held.
  for (long code = 0; code < 0x110000; code += 997) {
    bytes += "\x1b[" + std::to_string(code) + ";5u";
  }
  std::vector<int> out = DecodeAll(bytes);
  // Without this check an empty result would pass, because the loop below would have nothing to
  // look at.
  ASSERT_THAT(out, ::testing::Not(IsEmpty()));
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_GE(out[i], 0);
    ASSERT_LE(out[i], 255);
    if (out[i] == 0) {
      // Must come before the next line, which would read past the end if a 0 were the last code.
      ASSERT_LT(i + 1, out.size());
      ASSERT_GT(out[i + 1], 0) << "a 0 must be followed by a scan code";
      // Steps over the scan code so that it is not judged as a key of its own.
      ++i;
    }
  }
}

// The tests below lean on these bounds: pauses of 20 ms must fall inside the timeout and one of
// 500 ms outside it.
static_assert(KeyDecoder::kTimeoutMs >= 25 && KeyDecoder::kTimeoutMs <= 50);

// In text (a pipe or a file) a NUL is a key that edits nothing, the extended
// key of scan code 0; at a terminal it is dropped (the case table).
TEST(KeyDecoderTest, NulInTextIsAKeyOfItsOwn) {
  KeyDecoder decoder(KeyInput::kText);
  std::vector<int> out;
  // The explicit length keeps the NULs, since a string built from the bare literal would end after
  // "x". Each NUL yields the pair 0, 0, so four bytes give six codes.
  decoder.Push(std::string("x\0\0y", 4), 0, out);
  EXPECT_EQ(out, (std::vector<int>{'x', 0, 0, 0, 0, 'y'}));
}

TEST(KeyDecoderTest, LoneEscapeWaitsForItsTimeout) {
  KeyDecoder decoder;
  std::vector<int> out;
  // -1 means that nothing is pending, so a caller has no deadline to wait for.
  EXPECT_EQ(decoder.PendingTimeoutMs(0), -1);
  decoder.Push("\x1b", 100, out);
  EXPECT_THAT(out, IsEmpty());
  EXPECT_EQ(decoder.PendingTimeoutMs(100), KeyDecoder::kTimeoutMs);
  EXPECT_EQ(decoder.PendingTimeoutMs(120), KeyDecoder::kTimeoutMs - 20);
  // One millisecond before the deadline nothing may come out; at exactly the timeout the Escape
  // must.
  decoder.Tick(100 + KeyDecoder::kTimeoutMs - 1, out);
  EXPECT_THAT(out, IsEmpty());
  decoder.Tick(100 + KeyDecoder::kTimeoutMs, out);
  EXPECT_THAT(out, ElementsAre(27));
  EXPECT_EQ(decoder.PendingTimeoutMs(200), -1);
}

TEST(KeyDecoderTest, SequenceSplitWithinTheTimeoutIsOneKey) {
  KeyDecoder decoder;
  std::vector<int> out;
  decoder.Push("\x1b", 0, out);
  decoder.Push("[", 20, out);
  // The timeout is at most 50 ms, so if it ran from the Escape at 0 it would have expired by now.
  // It therefore has to restart with every byte.
  decoder.Tick(50, out);  // 30 ms after the last byte: still waiting
  // This byte comes 35 ms after the previous one, so the test needs a timeout above 35 ms, a
  // tighter bound than the 25 in the static assertion.
  decoder.Push("1;5", 55, out);
  decoder.Push("A", 60, out);
  EXPECT_THAT(out, ElementsAre(0, 72));
}

TEST(KeyDecoderTest, EscapeTypedBeforeALetterAfterTheTimeout) {
  KeyDecoder decoder;
  std::vector<int> out;
  decoder.Push("\x1b", 0, out);
  // No Tick in between: the late byte completes the Escape first.
  decoder.Push("[", 500, out);
  // The bracket comes out at once as an ordinary character, because the Escape before it was
  // already finished and no longer introduces a sequence.
  EXPECT_THAT(out, ElementsAre(27, '['));
}

TEST(KeyDecoderTest, EscapeAndIntroducerAloneAreTypedKeys) {
  KeyDecoder decoder;
  std::vector<int> out;
  decoder.Push("\x1bO", 0, out);
  EXPECT_THAT(out, IsEmpty());
  decoder.Tick(KeyDecoder::kTimeoutMs, out);
  // Nothing followed the introducer, so both bytes are returned as typed, whereas a sequence cut
  // after its parameters is dropped.
  EXPECT_THAT(out, ElementsAre(27, 'O'));
}

TEST(KeyDecoderTest, CutSequenceIsDroppedAtTheTimeout) {
  KeyDecoder decoder;
  std::vector<int> out;
  decoder.Push("\x1b[1;5", 0, out);
  decoder.Tick(KeyDecoder::kTimeoutMs, out);
  EXPECT_THAT(out, IsEmpty());
  EXPECT_EQ(decoder.PendingTimeoutMs(KeyDecoder::kTimeoutMs), -1);
  // Had the cut sequence been kept, this letter would complete it as ctrl+up and give 0, 72
  // instead of a plain "A".
  decoder.Push("A", KeyDecoder::kTimeoutMs + 1, out);
  EXPECT_THAT(out, ElementsAre('A'));
}

TEST(KeyDecoderTest, IncompleteUtf8WaitsAcrossPushes) {
  KeyDecoder decoder;
  std::vector<int> out;
  decoder.Push("\xd0", 0, out);
  EXPECT_THAT(out, IsEmpty());
  // Only the presence of a deadline is checked here, not its length.
  EXPECT_GE(decoder.PendingTimeoutMs(0), 0);
  decoder.Push("\xb1", 1, out);  // б
  // The two bytes make U+0431, which is 0xA1 in code page 866.
  EXPECT_THAT(out, ElementsAre(0xA1));
}

TEST(KeyDecoderTest, GarbageWithoutFinalByteDoesNotGrowForever) {
  KeyDecoder decoder;
  std::vector<int> out;
  // Digits are parameter bytes and never end a CSI sequence, so the decoder has to give up on its
  // own.
  std::string endless = "\x1b[" + std::string(1000, '1');
  decoder.Push(endless, 0, out);
  // An "x" is itself a valid final byte, so a decoder still collecting would swallow it. Getting
  // exactly one "x" shows that the sequence was abandoned earlier and that none of its digits
  // leaked out as keys.
  decoder.Push("x", 1, out);
  EXPECT_THAT(out, ElementsAre('x'));
}

}  // namespace
}  // namespace terminal
