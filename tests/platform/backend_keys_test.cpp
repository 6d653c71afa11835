// Terminal input decoding and key scripts: bytes and script words against the BIOS key
// words of the US keyboard.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/backend/key_decoder.h"
#include "platform/backend/key_script.h"
#include "platform/pc/clock.h"

namespace platform {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of ScriptKey; elsewhere a failed comparison would not use it. The key word comes out in hex and
// the delay in decimal nanoseconds: B after 500 ms reads 3062@500000000.
void PrintTo(const ScriptKey& k, std::ostream* os) {
  *os << std::hex << k.keyWord << "@" << std::dec << k.delayNs;
}
}  // namespace platform

namespace {

using namespace platform;
using Keys = std::vector<uint16_t>;
using namespace std::string_literals;

// The bytes are built from string literals, which end at their first NUL, so a case written this
// way cannot contain a 00h byte.
struct DecodeCase {
  const char* what;
  std::string bytes;
  Keys keys;
};

// Feeds each case in a single Decode call and compares the whole list of keys, so an extra,
// missing or reordered key fails it.
void ExpectDecoded(const char* terminal, std::initializer_list<DecodeCase> cases) {
  for (const DecodeCase& c : cases) {
    // A new decoder for each case keeps bytes held back by one case from running into the next.
    KeyDecoder d(terminal);
    EXPECT_EQ(d.Decode(c.bytes), c.keys) << terminal << ": " << c.what;
    // Matching keys are not enough: a decoder still holding bytes would join them to the next
    // input. A lone ESC must therefore come out at once.
    EXPECT_FALSE(d.Holding()) << terminal << ": " << c.what;
  }
}

// What every terminal sends alike: characters, control keys, Alt as an ESC in front.
TEST(KeyDecoder, CharactersAndControlKeysInEveryTerminal) {
  for (const char* terminal : {"xterm-256color", "linux", "screen", "tmux-256color", "unknown"}) {
    // A key word has the scan code in its high byte and the character in its low byte: 1E61h is
    // scan code 1Eh with 'a'. Alt leaves the low byte 0, and characters above ASCII carry scan
    // code 0. The Alt-1 literal is split after \x1b because the digit 1 would otherwise be read as
    // part of the hex escape.
    ExpectDecoded(
        terminal,
        {
            {"letters and digits", "aQ1!", {0x1E61, 0x1051, 0x0231, 0x0221}},
            {"Enter as CR and as LF", "\r\n", {0x1C0D, 0x1C0D}},
            {"Backspace as 7Fh and 08h, Tab", "\x7f\x08\t", {0x0E08, 0x0E08, 0x0F09}},
            {"lone ESC", "\x1b", {0x011B}},
            {"ESC twice", "\x1b\x1b", {0x011B, 0x011B}},
            {"Ctrl-C and Ctrl-Z are keys, Ctrl-A, Ctrl-\\",
             "\x03\x1a\x01\x1c",
             {0x2E03, 0x2C1A, 0x1E01, 0x2B1C}},
            {"Alt-letters and digits, Alt-Enter, Alt-Backspace",
             "\x1bx\x1bX\x1b"
             "1\x1b\r\x1b\x7f",
             {0x2D00, 0x2D00, 0x7800, 0x1C00, 0x0E00}},
            {"Alt with Ctrl-A", "\x1b\x01", {0x1E00}},
            {"quitting keys pasted at once", "qq\r", {0x1071, 0x1071, 0x1C0D}},
            {"UTF-8 into code page 437", "ñÑé½", {0x00A4, 0x00A5, 0x0082, 0x00AB}},
            {"characters outside the code page are dropped", "€a", {0x1E61}},
            {"sequences nobody asked for are skipped", "\x1b[?1;2cx\x1b[200~y", {0x2D78, 0x1579}},
            {"keys mixed in one read", "ab\x1b[Bc", {0x1E61, 0x3062, 0x5000, 0x2E63}},
        });
  }
}

TEST(KeyDecoder, CharactersOfTheNordicPageForTheGames) {
  KeyDecoder nordic("xterm-256color", 865);
  // Six characters give five keys, because ¢ has no place in page 865 and is dropped. The
  // parentheses around the list keep the macro from splitting it at its commas.
  EXPECT_EQ(nordic.Decode("øØ¤æå¢"), (Keys{0x009B, 0x009D, 0x00AF, 0x0091, 0x0086}));
  KeyDecoder plain("xterm-256color");
  // The default page gives 9Bh to ¢, the code that is ø in page 865; ø, Ø and ¤ are dropped here.
  EXPECT_EQ(plain.Decode("øØ¤æ¢"), (Keys{0x0091, 0x009B}));
}

TEST(KeyDecoder, XtermFunctionAndEditingKeys) {
  // The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4. With two modifiers Shift gives
  // way: 1;6R is Ctrl-Shift-F3 and yields Ctrl-F3 (6000h), 17;4~ yields Alt-F6 (6D00h). Shift-Up
  // has no word of its own and stays 4800h.
  ExpectDecoded(
      "xterm-256color",
      {
          {"F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
          {"F5-F12",
           "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
           {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
          {"F1-F4 with Shift, Ctrl, Alt",
           "\x1b[1;2P\x1b[1;5Q\x1b[1;3S\x1b[1;6R",
           {0x5400, 0x5F00, 0x6B00, 0x6000}},
          {"F5-F12 with modifiers",
           "\x1b[15;5~\x1b[21;2~\x1b[24;3~\x1b[23;5~\x1b[17;4~\x1b[24;2~",
           {0x6200, 0x5D00, 0x8C00, 0x8900, 0x6D00, 0x8800}},
          {"the old F1-F4 of the VT keypad", "\x1b[11~\x1b[14~", {0x3B00, 0x3E00}},
          {"arrows, both forms", "\x1b[A\x1bOB\x1b[C\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
          {"arrows with modifiers",
           "\x1b[1;5D\x1b[1;3C\x1b[1;2A\x1b\x1b[B",
           {0x7300, 0x9D00, 0x4800, 0xA000}},
          {"Home End",
           "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
           {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
          {"Ctrl-Home Ctrl-End", "\x1b[1;5H\x1b[1;5F", {0x7700, 0x7500}},
          {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
          {"PgUp PgDn Ins Del with Ctrl and Alt",
           "\x1b[5;5~\x1b[6;5~\x1b[2;5~\x1b[3;3~",
           {0x8400, 0x7600, 0x9200, 0xA300}},
          {"Shift-Tab, keypad Enter", "\x1b[Z\x1bOM", {0x0F00, 0x1C0D}},
          {"the Linux console's F1-F5 under another name", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      });
}

// The Linux console: F1-F5 as ESC [ [ A..E, VT220 editing keys, and Shift-F1..F10 sending
// F11..F20 (so Shift-F3 comes as F13).
TEST(KeyDecoder, LinuxConsoleFunctionAndEditingKeys) {
  // 23~ and 24~ stay F11 and F12, although Shift-F1 and Shift-F2 send the same bytes here. From
  // 25~ (F13) on, the key counts as the shifted one ten lower, giving 5600h for Shift-F3.
  ExpectDecoded("linux",
                {
                    {"F1-F5",
                     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
                     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
                    {"F6-F12",
                     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
                     {0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
                    {"Shift-F3..Shift-F10",
                     "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34~",
                     {0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5D00}},
                    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
                    {"Home End Ins Del PgUp PgDn",
                     "\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
                     {0x4700, 0x4F00, 0x5200, 0x5300, 0x4900, 0x5100}},
                    {"keypad Enter", "\x1bOM", {0x1C0D}},
                    {"Alt-letters, Alt with Ctrl-A", "\x1bq\x1b\x01", {0x1000, 0x1E00}},
                    {"xterm's modified keys still count", "\x1b[1;5A\x1b[1;2P", {0x8D00, 0x5400}},
                });
}

// tmux and screen speak their own description: VT220 Home and End, xterm's modified keys.
TEST(KeyDecoder, TmuxAndScreenKeys) {
  for (const char* terminal : {"tmux-256color", "screen"}) {
    ExpectDecoded(
        terminal,
        {
            {"F1 F5 F12", "\x1bOP\x1b[15~\x1b[24~", {0x3B00, 0x3F00, 0x8600}},
            {"Home End", "\x1b[1~\x1b[4~", {0x4700, 0x4F00}},
            {"Shift-F1 Ctrl-F5 Alt-F12", "\x1b[1;2P\x1b[15;5~\x1b[24;3~", {0x5400, 0x6200, 0x8C00}},
            {"Ctrl-Up Alt-Left", "\x1b[1;5A\x1b[1;3D", {0x8D00, 0x9B00}},
        });
  }
}

TEST(KeyDecoder, SequenceCutByTheReadIsCompletedByTheNext) {
  KeyDecoder d("xterm-256color");
  EXPECT_EQ(d.Decode("x\x1b[1"), Keys{0x2D78});
  EXPECT_TRUE(d.Holding());
  EXPECT_EQ(d.Decode("5;5~"), Keys{0x6200});
  EXPECT_EQ(d.Decode("\xc3"), Keys{});
  EXPECT_EQ(d.Decode("\xb1"), Keys{0x00A4});
  // ESCs at the end of a read, however many, are taken there: what the next read brings is
  // typed on its own, not the rest of a sequence.
  d.Decode("\x1b\x1b\x1b");
  EXPECT_FALSE(d.Holding());
  EXPECT_EQ(d.Decode("[=5%D"), (Keys{TypedKeyWord('['), TypedKeyWord('='), TypedKeyWord('5'),
                                     TypedKeyWord('%'), TypedKeyWord('D')}));
  // Nothing completed "ESC [": it was Alt with the [ key.
  EXPECT_EQ(d.Decode("\x1b["), Keys{});
  EXPECT_EQ(d.Flush(), Keys{0x1A00});
  EXPECT_FALSE(d.Holding());
}

// Control sequences no key sends: the ones that made the key library end the program (a CSI
// with an intermediate byte), and others no key has. Each gives no key, holds nothing back,
// and the next key comes through.
TEST(KeyDecoder, SequencesNoKeySendsAreDropped) {
  const std::string longParameters = "\x1b[" + std::string(40, '1') + "A";
  const std::string manyParameters = "\x1b[1" + std::string(20, ';') + "~";
  const DecodeCase cases[] = {
      {"ESC [ SP A", "\x1b[ A", {}},
      {"9B 21 41", "\x9b!A", {}},
      {"ESC [ ; . F", "\x1b[;.F", {}},
      {"ESC [ - P", "\x1b[-P", {}},
      {"an intermediate after parameters", "\x1b[1;5 ~", {}},
      {"with Alt in front", "\x1b\x1b[ A", {}},
      {"over-long parameters", longParameters, {}},
      {"too many parameters", manyParameters, {}},
      {"a private marker after a digit", "\x1b[1?A", {}},
      {"parameters after SS3", "\x1bO1;2P", {}},
      {"a device control string", "\x1bP1$r0m\x1b\\", {}},
      {"an operating-system string ended by BEL", "\x1b]11;rgb:00/00/00\x07", {}},
      {"a broken UTF-8 character before a C1 CSI", "\xe0\x9b!A", {}},
      {"a continuation byte alone", "\x80\xbf", {}},
      // Reports and broken keys the library answered with keys of bytes it never filled in,
      // or with a crash.
      {"a report with a cursor key's final", "\x1b[?1;5A\x9b<C\x1b[>Z", {}},
      {"a mouse report", "\x1b[<0;1;1M", {}},
      {"a bare CSI M", "\x1b[M", {}},
      {"ESC and a byte UTF-8 never has before a CSI's intermediate", "\x1b\xff[$:P", {}},
  };
  for (const char* terminal : {"xterm-256color", "linux"}) {
    for (const DecodeCase& c : cases) {
      KeyDecoder d(terminal);
      EXPECT_EQ(d.Decode(c.bytes + "x"), (Keys{0x2D78})) << terminal << ": " << c.what;
      EXPECT_FALSE(d.Holding()) << terminal << ": " << c.what;
    }
  }
  KeyDecoder d("xterm-256color");
  // A CSI u or ~ without its first number (the character's code, the key's number): the
  // library made it the key before.
  EXPECT_EQ(d.Decode("\x1b[97u\x1b[u\x1b[;5u\x1b[2;3~\x1b[~\x9b~x"),
            (Keys{0x1E61, 0xA200, 0x2D78}));
  // The same, cut across two reads.
  EXPECT_EQ(d.Decode("\x1b[1;"), Keys{});
  EXPECT_EQ(d.Decode(" Ax"), Keys{0x2D78});
  // A string that never ends was Alt with its key, then what was typed.
  EXPECT_EQ(d.Decode("\x1bPq"), Keys{});
  EXPECT_EQ(d.Flush(), (Keys{0x1900, 0x1071}));
}

// Every short byte string around ESC, CSI (7-bit and 8-bit) and SS3, and random strings: the
// decoder takes them all, and after them holds nothing and decodes the next key.
TEST(KeyDecoder, AnyBytesAtAllLeaveTheDecoderWorking) {
  // The bytes that matter to a sequence: controls, ESC, intermediates, parameters, finals,
  // DEL, C1 and UTF-8 lead and continuation bytes.
  const std::string sample =
      "\x00\x07\x0d\x18\x1b\x1a\x20\x21\x24\x2d\x2f\x30\x31\x39\x3a\x3b\x3c\x3f\x40\x41"
      "\x4d\x4f\x50\x5b\x5c\x5d\x5e\x7e\x7f\x80\x8f\x90\x9b\x9c\x9d\xa0\xbf\xc2\xc3\xe0"
      "\xed\xf0\xf4\xff"s;
  std::vector<std::string> strings;
  // Each introducer (ESC alone, 7-bit and 8-bit CSI, SS3, the string introducers) with any
  // two bytes after it, and with three sampled ones; ESC ESC [ and ESC ESC O with any byte.
  for (const std::string& prefix : {"\x1b"s, "\x9b"s, "\x1b["s, "\x1bO"s, "\x1bP"s, "\x1b]"s}) {
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) strings.push_back(prefix + char(a) + char(b));
    for (char a : sample)
      for (char b : sample)
        for (char c : sample) strings.push_back(prefix + a + b + c);
  }
  for (const std::string& prefix : {"\x1b\x1b["s, "\x1b\x1bO"s})
    for (int a = 0; a < 256; ++a) strings.push_back(prefix + char(a));
  // Random strings, mostly of the sampled bytes.
  std::mt19937 random(31);
  for (int n = 0; n < 20000; ++n) {
    std::string s(random() % 24 + 1, '\0');
    for (char& c : s) c = random() % 4 ? sample[random() % sample.size()] : char(random() % 256);
    strings.push_back(s);
  }
  for (const char* terminal : {"xterm-256color", "linux"}) {
    KeyDecoder d(terminal);
    for (const std::string& s : strings) {
      d.Decode(s);
      d.Flush();
      ASSERT_FALSE(d.Holding()) << terminal << ": " << testing::PrintToString(s);
      ASSERT_EQ(d.Decode("x"), Keys{0x2D78}) << terminal << ": " << testing::PrintToString(s);
    }
  }
}

struct ScriptCase {
  const char* text;
  std::vector<ScriptKey> keys;
};

TEST(KeyScript, WordsBecomeKeysWithTheirDelays) {
  // A delay belongs to the key after it and counts from the key before, not from the start. Delays
  // in a row add up: +2s +1.5s gives c 3500 ms, while a trailing +1s has no key and vanishes. A
  // lone * or + is a key, so **2 means the star twice.
  const ScriptCase cases[] = {
      {"x q Enter", {{0x2D78, 0}, {0x1071, 0}, {0x1C0D, 0}}},
      {"  \"ab c\"\t", {{0x1E61, 0}, {0x3062, 0}, {0x3920, 0}, {0x2E63, 0}}},
      {R"("\\\"")", {{0x2B5C, 0}, {0x2822, 0}}},
      {"F1 Shift-F1 ctrl-f10 Alt-F12 Shift-F11",
       {{0x3B00, 0}, {0x5400, 0}, {0x6700, 0}, {0x8C00, 0}, {0x8700, 0}}},
      {"Ctrl-C Alt-x Alt-1 Esc Tab Shift-Tab Backspace Space",
       {{0x2E03, 0},
        {0x2D00, 0},
        {0x7800, 0},
        {0x011B, 0},
        {0x0F09, 0},
        {0x0F00, 0},
        {0x0E08, 0},
        {0x3920, 0}}},
      {"Up Down*3 PgDn Ctrl-Home Alt-Del Ins",
       {{0x4800, 0},
        {0x5000, 0},
        {0x5000, 0},
        {0x5000, 0},
        {0x5100, 0},
        {0x7700, 0},
        {0xA300, 0},
        {0x5200, 0}}},
      {"0x1071 ñ * + **2",
       {{0x1071, 0}, {0x00A4, 0}, {0x092A, 0}, {0x0D2B, 0}, {0x092A, 0}, {0x092A, 0}}},
      {"a +500ms b +2s +1.5s c +250us d +1s",
       {{0x1E61, 0},
        {0x3062, 500 * kNsPerMs},
        {0x2E63, 3500 * kNsPerMs},
        {0x2064, 250 * kNsPerUs}}},
      {"ctrl-break Ctrl-Break*2", {{0x0000, 0}, {0x0000, 0}, {0x0000, 0}}},
      {"", {}},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(ParseKeyScript(c.text), c.keys) << c.text;
  // A faulty word throws instead of being skipped: an unknown name, an unclosed quote, an unknown
  // unit, a modifier without a key, a function key past F12 and a repeat without a count.
  for (const char* bad : {"Foo", "\"open", "+5x", "Ctrl-", "F13", "a*"})
    EXPECT_THROW(ParseKeyScript(bad), KeyScriptError) << bad;
}

}  // namespace
