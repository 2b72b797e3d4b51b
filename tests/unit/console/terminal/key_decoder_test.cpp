// The key decoder: every family of terminal input against the PC key texts it must give.
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In a script, Pause stands for the escape window running out with no further byte.
constexpr char32_t Pause = 0x110000;

// A typed key is a text of one character, so ch(13) is Enter and ch(75) would be the capital K,
// not a cursor key.
KeyText ch(char32_t c) { return KeyText(1, c); }
// An extended key is two characters, a zero and then the scan code. The zero is what keeps
// ext(75), the Left key, apart from the typed character 75.
KeyText ext(char32_t scanCode) { return extendedKey(scanCode); }

// Feeds the script, then lets the window run out once more, as when input stops.
std::vector<KeyText> decode(const std::u32string& script) {
  // Each script gets a decoder of its own, so a sequence left open by one case cannot reach into
  // the next.
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  // One call may give no key, one or several, so the results are joined in order. After two Escs
  // the decoder still holds both, since an rxvt Alt+F5 may follow; if the window runs out instead,
  // that single timeout gives 27 twice.
  auto take = [&keys](std::vector<KeyText> more) {
    keys.insert(keys.end(), more.begin(), more.end());
  };
  // Pause lies one above the last Unicode code point, 0x10FFFF, so no character of a script can be
  // mistaken for it. It is never fed; it only calls timeout() at that place.
  for (const char32_t c : script) take(c == Pause ? decoder.timeout() : decoder.feed(c));
  // Without this a script ending in a lone Esc would give nothing, as the key comes out only when
  // the window passes. It also drops an unfinished end such as ESC [.
  take(decoder.timeout());
  // One timeout must settle whatever state the script left. The check is an EXPECT because the
  // fatal ASSERT forms cannot be used in a function that returns a value.
  EXPECT_FALSE(decoder.pending());
  return keys;
}

// Writes keys as numbers in brackets, since Esc and the leading zero of an extended key would not
// show as text: an x followed by Left reads "[120 ][0 75 ]". No keys at all give an empty text.
std::string describe(const std::vector<KeyText>& keys) {
  std::string text;
  for (const KeyText& key : keys) {
    text += '[';
    for (const char32_t c : key) text += std::to_string(static_cast<unsigned long>(c)) + ' ';
    text += ']';
  }
  return text;
}

// One row of the table: the input goes through decode() and the complete list of keys must match,
// in order, so a key too many fails as surely as a missing one.
struct DecodeCase {
  const char* name;
  std::u32string input;
  std::vector<KeyText> expected;
};

// The xterm modifier is 1 plus Shift 1, Alt 2, Ctrl 4 and Meta 8, so 5 is Ctrl and 7 is Ctrl+Alt.
// Function keys F1 to F10 count up from 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt:
// ESC [21;2~ is Shift+F10, 84 + 9 = 93. The x behind a dropped sequence shows that its end was
// found: stopping early would let stray characters through, running on would swallow the x.
const std::vector<DecodeCase> Cases = {
    // Characters
    {"letter", U"a", {ch('a')}},
    {"shifted letter", U"Q", {ch('Q')}},
    {"several characters", U"x1 ", {ch('x'), ch('1'), ch(' ')}},
    {"Latin-1 code point", U"\u00e9", {ch(0xE9)}},
    {"code point beyond Latin-1", U"\u20ac\u4e2d", {ch(0x20AC), ch(0x4E2D)}},
    {"Enter as carriage return", U"\r", {ch(13)}},
    {"Enter as line feed", U"\n", {ch(13)}},
    {"Backspace as DEL", U"\x7f", {ch(8)}},
    {"Backspace as BS", U"\b", {ch(8)}},
    {"Tab", U"\t", {ch(9)}},
    {"Ctrl+C", U"\x03", {ch(3)}},
    {"NUL is no key", {0, 'a'}, {ch('a')}},
    {"C1 control is a key the entry rings for", U"\u0085a", {ch(0x85), ch('a')}},
    {"replacement mark of a malformed byte", U"\ufffd", {ch(0xFFFD)}},
    {"surrogate is no key", {0xD800, 'a'}, {ch('a')}},

    // Esc alone and Alt
    {"lone Esc", U"\x1b", {ch(27)}},
    {"Esc, pause, letter", {0x1B, Pause, 'a'}, {ch(27), ch('a')}},
    {"Esc twice", U"\x1b\x1b", {ch(27), ch(27)}},
    {"Esc three times", U"\x1b\x1b\x1b", {ch(27), ch(27), ch(27)}},
    {"Alt+Q", U"\x1bq", {ext(16)}},
    {"Alt+P", U"\x1bp", {ext(25)}},
    {"Alt+A", U"\x1b" U"a", {ext(30)}},
    {"Alt+L", U"\x1bl", {ext(38)}},
    {"Alt+Z", U"\x1bz", {ext(44)}},
    {"Alt+M", U"\x1bm", {ext(50)}},
    {"Alt+Shift+W", U"\x1bW", {ext(17)}},
    {"Alt+Shift+O (ESC O and nothing more)", U"\x1bO", {ext(24)}},
    {"Alt+1", U"\x1b" U"1", {ext(120)}},
    {"Alt+9", U"\x1b" U"9", {ext(128)}},
    {"Alt+0", U"\x1b" U"0", {ext(129)}},
    {"Alt+minus", U"\x1b-", {ext(130)}},
    {"Alt+equals", U"\x1b=", {ext(131)}},
    {"Alt+comma has no code", U"\x1b,x", {ch('x')}},
    {"Alt+Enter has no code", U"\x1b\rx", {ch('x')}},
    {"Esc, then Alt+letter", U"\x1b\x1bq", {ch(27), ext(16)}},

    // Cursor block, in both cursor-key modes
    {"Up", U"\x1b[A", {ext(72)}},
    {"Down", U"\x1b[B", {ext(80)}},
    {"Right", U"\x1b[C", {ext(77)}},
    {"Left", U"\x1b[D", {ext(75)}},
    {"Home", U"\x1b[H", {ext(71)}},
    {"End", U"\x1b[F", {ext(79)}},
    {"application Up", U"\x1bOA", {ext(72)}},
    {"application Down", U"\x1bOB", {ext(80)}},
    {"application Right", U"\x1bOC", {ext(77)}},
    {"application Left", U"\x1bOD", {ext(75)}},
    {"application Home", U"\x1bOH", {ext(71)}},
    {"application End", U"\x1bOF", {ext(79)}},
    {"8-bit CSI Up", U"\u009bA", {ext(72)}},
    {"keys back to back", U"\x1b[A\x1bOBx\x1b[D", {ext(72), ext(80), ch('x'), ext(75)}},

    // xterm modifiers
    {"Ctrl+Left", U"\x1b[1;5D", {ext(115)}},
    {"Ctrl+Right", U"\x1b[1;5C", {ext(116)}},
    {"Ctrl+Home", U"\x1b[1;5H", {ext(119)}},
    {"Ctrl+End", U"\x1b[1;5F", {ext(117)}},
    {"Ctrl+PgUp", U"\x1b[5;5~", {ext(132)}},
    {"Ctrl+PgDn", U"\x1b[6;5~", {ext(118)}},
    {"Ctrl+Shift+Left counts as Ctrl+Left", U"\x1b[1;6D", {ext(115)}},
    {"Shift+Up counts as Up", U"\x1b[1;2A", {ext(72)}},
    {"Shift+Del counts as Del", U"\x1b[3;2~", {ext(83)}},
    {"Ctrl+Up has no code", U"\x1b[1;5Ax", {ch('x')}},
    {"Alt+Left has no code", U"\x1b[1;3Dx", {ch('x')}},
    {"Ctrl+Del has no code", U"\x1b[3;5~x", {ch('x')}},
    {"old modifier form, ESC O 5 D", U"\x1bO5D", {ext(115)}},
    {"out-of-range modifier", U"\x1b[1;99Dx", {ch('x')}},

    // VT220 numbered keys
    {"Home 1~", U"\x1b[1~", {ext(71)}},
    {"Ins 2~", U"\x1b[2~", {ext(82)}},
    {"Del 3~", U"\x1b[3~", {ext(83)}},
    {"End 4~", U"\x1b[4~", {ext(79)}},
    {"PgUp 5~", U"\x1b[5~", {ext(73)}},
    {"PgDn 6~", U"\x1b[6~", {ext(81)}},
    {"Home 7~", U"\x1b[7~", {ext(71)}},
    {"End 8~", U"\x1b[8~", {ext(79)}},

    // Function keys
    {"F1 to F4, SS3", U"\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
    {"F1 to F4, numbered", U"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {ext(59), ext(60), ext(61), ext(62)}},
    {"F5 to F10", U"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68)}},
    {"F11, F12", U"\x1b[23~\x1b[24~", {ext(133), ext(134)}},
    {"gaps in the numbering are no keys", U"\x1b[16~\x1b[22~\x1b[27~x", {ch('x')}},
    {"Shift+F1", U"\x1b[1;2P", {ext(84)}},
    {"Shift+F4", U"\x1b[1;2S", {ext(87)}},
    {"Ctrl+F1", U"\x1b[1;5P", {ext(94)}},
    {"Alt+F1", U"\x1b[1;3P", {ext(104)}},
    {"Alt+F5", U"\x1b[15;3~", {ext(108)}},
    {"Shift+F10", U"\x1b[21;2~", {ext(93)}},
    {"Ctrl+F10", U"\x1b[21;5~", {ext(103)}},
    {"Alt+F10", U"\x1b[21;3~", {ext(113)}},
    {"Meta+F5 counts as Alt", U"\x1b[15;9~", {ext(108)}},
    {"Ctrl+Alt+F5 counts as Alt", U"\x1b[15;7~", {ext(108)}},
    {"Shift+F11, Shift+F12", U"\x1b[23;2~\x1b[24;2~", {ext(135), ext(136)}},
    {"Ctrl+F11, Ctrl+F12", U"\x1b[23;5~\x1b[24;5~", {ext(137), ext(138)}},
    {"Alt+F11, Alt+F12", U"\x1b[23;3~\x1b[24;3~", {ext(139), ext(140)}},
    {"Shift+Tab", U"\x1b[Z", {ext(15)}},

    // Linux console
    {"Linux F1 to F5", U"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {ext(59), ext(60), ext(61), ext(62), ext(63)}},
    {"Linux F-key form with another letter", U"\x1b[[Zx", {ch('x')}},
    {"Linux and rxvt Shift+F3, Shift+F10", U"\x1b[25~\x1b[34~", {ext(86), ext(93)}},
    {"keypad centre is no key", U"\x1b[G\x1b[E\x1bOEx", {ch('x')}},

    // rxvt
    {"rxvt Ctrl+PgUp, Ctrl+PgDn", U"\x1b[5^\x1b[6^", {ext(132), ext(118)}},
    {"rxvt Ctrl+Home, Ctrl+End", U"\x1b[7^\x1b[8^", {ext(119), ext(117)}},
    {"rxvt Shift+Ins counts as Ins", U"\x1b[2$", {ext(82)}},
    {"rxvt Ctrl+Ins has no code", U"\x1b[2^x", {ch('x')}},
    {"rxvt Ctrl+F1", U"\x1b[11^", {ext(94)}},
    {"rxvt Shift+F11", U"\x1b[23$", {ext(135)}},
    {"rxvt Ctrl+Shift+F5 counts as Ctrl", U"\x1b[15@", {ext(98)}},
    {"rxvt Ctrl+Left, Ctrl+Right", U"\x1bOd\x1bOc", {ext(115), ext(116)}},
    {"rxvt Shift+Left counts as Left", U"\x1b[d", {ext(75)}},
    {"rxvt Alt+F5", U"\x1b\x1b[15~", {ext(108)}},
    {"rxvt Alt+Up has no code", U"\x1b\x1b[Ax", {ch('x')}},

    // Keypad in application mode
    {"keypad Enter", U"\x1bOM", {ch(13)}},
    {"keypad digits", U"\x1bOp\x1bOy", {ch('0'), ch('9')}},
    {"keypad operators", U"\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn", {ch('+'), ch('-'), ch('*'), ch('/'), ch('.')}},

    // Dropped whole, the next key intact
    {"X10 mouse report", U"\x1b[M !!x", {ch('x')}},
    {"X10 mouse report with key-like bytes", U"\x1b[M\x1b[Ax", {ch('x')}},
    {"SGR mouse press", U"\x1b[<0;10;5Mx", {ch('x')}},
    {"SGR mouse release", U"\x1b[<0;10;5mx", {ch('x')}},
    {"urxvt mouse report", U"\x1b[32;10;5Mx", {ch('x')}},
    {"bracketed paste keeps the pasted text", U"\x1b[200~hi\x1b[201~", {ch('h'), ch('i')}},
    {"focus report", U"\x1b[I\x1b[Ox", {ch('x')}},
    {"device attributes reply", U"\x1b[?1;2cx", {ch('x')}},
    {"status answer", U"\x1b[0nx", {ch('x')}},
    {"status answer right behind a lone Esc, then the window runs out",
     {27, 27, '[', '0', 'n', Pause, 'x'},
     {ch(27), ch('x')}},
    {"status answer between Esc and a letter: Alt+letter", U"\x1b\x1b[0nq", {ext(16)}},
    {"numbered key with three numbers", U"\x1b[27;5;9~x", {ch('x')}},
    {"unknown numbered key", U"\x1b[99~x", {ch('x')}},
    {"unknown final letter", U"\x1b[1;5Yx", {ch('x')}},
    {"unknown SS3 letter", U"\x1bOZx", {ch('x')}},
    {"sequence with an intermediate", U"\x1b[1 qx", {ch('x')}},
    {"overlong parameters",
     U"\x1b[1111111111111111111111111111111111111111111111111111111111111111~x", {ch('x')}},
    {"huge number", U"\x1b[99999999999999999999;5Dx", {ch('x')}},
    {"cut off by the window", {0x1B, '[', '1', ';', Pause, 'x'}, {ch('x')}},
    {"SS3 cut off by the window", {0x1B, 'O', '5', Pause, 'x'}, {ch('x')}},
    {"Linux form cut off by the window", {0x1B, '[', '[', Pause, 'x'}, {ch('x')}},
    {"mouse report cut off by the window", {0x1B, '[', 'M', ' ', Pause, 'x'}, {ch('x')}},
    {"Enter breaks off a sequence", U"\x1b[1\r", {ch(13)}},
    {"Enter breaks off an SS3 sequence", U"\x1bO\r", {ch(13)}},
    {"a new Esc starts over", U"\x1b[1;\x1b[A", {ext(72)}},
    {"a code point breaks off a sequence", U"\x1b[\u00e9", {ch(0xE9)}},
    {"the incomplete end waits, then drops", U"x\x1b[", {ch('x')}},
};

TEST(KeyDecoder, DecodesEveryFamily) {
  for (const DecodeCase& c : Cases) {
    // Puts the case's name on every failure inside the loop body, including the pending check
    // within decode().
    SCOPED_TRACE(c.name);
    const std::vector<KeyText> keys = decode(c.input);
    // Not fatal, so one wrong family does not hide the results of the cases after it.
    EXPECT_EQ(keys, c.expected) << "got " << describe(keys) << ", want " << describe(c.expected);
  }
}

// A lone Esc must not be delivered before the window has passed, or every sequence would
// fall apart into Esc and typed characters.
TEST(KeyDecoder, EscWaitsForTheWindow) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed(27).empty());
  // pending() is what tells that something is held back and a timeout can still bring it out.
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.timeout(), std::vector<KeyText>{ch(27)});
  EXPECT_FALSE(decoder.pending());
  // A second timeout must not repeat the Esc. decode() depends on this, as it adds a timeout even
  // after scripts whose keys are already out.
  EXPECT_TRUE(decoder.timeout().empty());
}

// Inside a sequence nothing may come out early, or the rest would arrive as typed text.
TEST(KeyDecoder, SequenceGivesNothingUntilComplete) {
  KeyDecoder decoder;
  // Alt+F5 without its final ~. Each prefix must stay silent, from the bare Esc to the modifier's
  // digit.
  const std::u32string sequence = U"\x1b[15;3";
  for (const char32_t c : sequence) {
    EXPECT_TRUE(decoder.feed(c).empty());
    EXPECT_TRUE(decoder.pending());
  }
  // The final byte alone completes the key, with no timeout: 15 is F5 and modifier 3 is Alt, so
  // 104 + 4 = 108.
  EXPECT_EQ(decoder.feed('~'), std::vector<KeyText>{ext(108)});
  EXPECT_FALSE(decoder.pending());
}

// Answers to a status request are counted, never delivered as keys, whatever comes around.
TEST(KeyDecoder, CountsTheTerminalsStatusAnswers) {
  KeyDecoder decoder;
  // Three reports between two letters, of which only the two with parameter 0 are answers that
  // count. The returned keys are ignored here; the table's status answer cases check those.
  for (const char32_t c : std::u32string(U"a\x1b[0n\x1b[5n\x1b[0nb")) decoder.feed(c);
  // Two, not three: ESC [5n ends in the same letter but must leave the count alone.
  EXPECT_EQ(decoder.statusAnswers(), 2u);
}

}  // namespace
