// The system-error boxes, the error box, the out-of-memory halt and the start defaults.
#include "services/message_boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/config_flags.h"
#include "cycle/cycle_variables.h"
#include "cycle/printer_output.h"
#include "machine/flow_cards.h"
#include "platform/backend/backend.h"
#include "platform/kit/keys.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"
#include "services/variant.h"
#include "tests/support/pc_test.h"

namespace {

using namespace services;
using platform::KeyScriptExhausted;

using platform::kit::kKeyEsc;

// Drives the boxes through scripted keys and reads the result back from screen memory, the speaker
// log, the bus trace and the key buffer. A test that wants to see a box pushes no key: the wait
// for Esc then throws KeyScriptExhausted and the box is still drawn. A test that wants the box
// closed pushes Esc first, since the call does not return without it. Logs and traces are started
// just before the call under test, so that set-up writes and tones do not count.
class MessageBoxTest : public testsupport::PcTest {
 protected:
  void TearDown() override {
    // A Spanish case changes ProgramVariant, which is module state and outlives the test object,
    // so it is set back whatever the test did.
    ProgramVariant = Variant::English;
    PcTest::TearDown();
  }
  // Reads count cells rightwards from column: Row(10, 11, 59) covers columns 11 to 69, the inside
  // of a frame whose corners stand in columns 10 and 70.
  std::string Row(int row, int column, int count) {
    std::string s;
    for (int c = column; c < column + count; ++c)
      s += static_cast<char>(Pc().screen->CharAt(row, c));
    return s;
  }
  // Each key is a BIOS key word, scan code in the high byte and ASCII in the low one: 0x1E61 is
  // 'a'.
  void PushKeys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) Pc().keyboard->Push(k);
  }
};

struct SystemErrorCase {
  uint8_t number;
  bool spanish;
  const char* line;  // what row 12 holds from column 11
  // Looked for anywhere inside row 10, so its exact column is not pinned.
  const char* header;
};

class SystemErrorTextTest : public MessageBoxTest,
                            public ::testing::WithParamInterface<SystemErrorCase> {};

// The box stays on the screen while it waits for Esc; with no key left the wait ends the
// test run there, so the screen shows the box.
TEST_P(SystemErrorTextTest, ShowsNumberAndText) {
  const SystemErrorCase& c = GetParam();
  if (c.spanish) ProgramVariant = Variant::Spanish;
  EXPECT_THROW(ShowSystemError(c.number), KeyScriptExhausted);
  std::string line(c.line);
  // One cell more than the text is read and must be blank; otherwise a longer text with the same
  // beginning would pass.
  EXPECT_EQ(Row(12, 11, static_cast<int>(line.size()) + 1), line + " ");
  EXPECT_NE(Row(10, 11, 59).find(c.header), std::string::npos);
  // White on red for the text, white on blue for the frame; 0xD5 and 0xBE are the top left and
  // bottom right frame corners.
  EXPECT_EQ(Pc().screen->AttrAt(12, 11), 0x4F);
  EXPECT_EQ(Pc().screen->AttrAt(10, 10), 0x1F);
  EXPECT_EQ(Pc().screen->CharAt(10, 10), 0xD5);
  EXPECT_EQ(Pc().screen->CharAt(15, 70), 0xBE);
}

// Numbers 9, 0 and 19 show no text after the number. The Spanish literal is split after \xA4
// because the 'a' that follows is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Numbers, SystemErrorTextTest,
    ::testing::Values(
        SystemErrorCase{9, false, "SystemError No. 9", " Error "},
        SystemErrorCase{0, false, "SystemError No. 0", " Error "},
        SystemErrorCase{19, false, "SystemError No. 19", " Error "},
        SystemErrorCase{2, false, "SystemError No. 2  PLC strobe", " Error "},
        SystemErrorCase{18, false, "SystemError No. 18  Flowcard dos'n answer (Card 2)", " Error "},
        SystemErrorCase{2, true,
                        "Error sist. N\xA7. 2  Se\xA4"
                        "al PLC",
                        "Alarma "},
        SystemErrorCase{3, true, "Error sist. N\xA7. 3  PLC. Posicion no permitida       > 1999",
                        "Alarma "}),
    [](const ::testing::TestParamInfo<SystemErrorCase>& info) {
      // Number 2 occurs in both languages, so the prefix keeps the names unique: English2 and
      // Spanish2.
      return (info.param.spanish ? "Spanish" : "English") + std::to_string(info.param.number);
    });

// The caller's text takes the place of number and text: the 3 does not appear, and two blanks
// stand after "No.".
TEST_F(MessageBoxTest, SystemErrorTextBoxShowsTheCallersText) {
  EXPECT_THROW(ShowSystemErrorText(3, "Position 2345"), KeyScriptExhausted);
  EXPECT_EQ(Row(12, 11, 31), "SystemError No.  Position 2345 ");
}

TEST_F(MessageBoxTest, EscapesPutBackAndOtherKeysDropped) {
  PushKeys({0x1E61, 0x1C0D, kKeyEsc, 0x1071});
  ShowSystemError(4);
  // 'a' and Enter were taken and lost; the 'q' after Esc stays; one Esc is put back.
  EXPECT_EQ(std::vector<uint16_t>(Pc().keyboard->Waiting().begin(), Pc().keyboard->Waiting().end()),
            (std::vector<uint16_t>{0x1071, kKeyEsc}));
  // Without this the Esc put back would close the next box too and upset the count below.
  Pc().keyboard->Clear();
  PushKeys({kKeyEsc});
  ShowSystemErrorText(3, "x");
  // ShowSystemErrorText puts back two Esc where ShowSystemError puts back one; ShowErrorBox below
  // puts back none.
  EXPECT_EQ(Pc().keyboard->Waiting().size(), 2u);
  Pc().keyboard->Clear();
  PushKeys({0x1E61, kKeyEsc});
  ShowErrorBox("text");
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
}

TEST_F(MessageBoxTest, SystemErrorSwitchesCardOutputsAndBeeps) {
  machine::InitFlowCards();
  machine::SetFlowCardOutput5(true);
  machine::SetFlowCardOutput4(true);
  Pc().speaker->ClearLog();
  Pc().bus.StartTrace();
  PushKeys({kKeyEsc});
  ShowSystemError(1);
  std::vector<std::string> cardWrites;
  // rfind with position 0 is a prefix test, keeping the writes to segments from D000h up.
  for (const std::string& line : TraceLines())
    if (line.rfind("memw D", 0) == 0) cardWrites.push_back(line);
  // The order counts: on D800 bit 5 is off in the first write (10h) and on again in the last
  // (30h), while bit 4 stays on; D900 is written between the two.
  EXPECT_EQ(cardWrites, (std::vector<std::string>{"memw D800:0400 10", "memw D900:0400 00",
                                                  "memw D800:0400 30"}));
  auto tones = Pc().speaker->Tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].frequency, 400);
  EXPECT_NEAR(tones[0].durationNs, 500 * platform::kNsPerMs, 100 * platform::kNsPerUs);
  // The screen beneath comes back.
  EXPECT_EQ(Pc().screen->CharAt(10, 10), ' ');
}

// InitFlowCards is not called here, unlike in the test above.
TEST_F(MessageBoxTest, WithoutCardsTheBoxWritesNoCard) {
  Pc().bus.StartTrace();
  PushKeys({kKeyEsc});
  ShowSystemError(1);
  for (const std::string& line : TraceLines()) EXPECT_NE(line.rfind("memw D", 0), 0u) << line;
}

// The text fills columns 6 to 77, two cells follow, and the right edge lands in column 80, the
// last of the screen.
TEST_F(MessageBoxTest, ErrorBoxOfSeventyTwoCharactersReachesColumnEighty) {
  std::string text(72, 'x');
  Pc().speaker->ClearLog();
  EXPECT_THROW(ShowErrorBox(text), KeyScriptExhausted);
  EXPECT_EQ(Pc().screen->CharAt(5, 80), 0xB8);
  EXPECT_EQ(Pc().screen->CharAt(7, 80), 0xBE);
  EXPECT_EQ(Row(6, 6, 72), text);
  EXPECT_EQ(Pc().screen->AttrAt(6, 6), 0x4F);
  auto tones = Pc().speaker->Tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].frequency, 200);
  EXPECT_NEAR(tones[0].durationNs, 100 * platform::kNsPerMs, 100 * platform::kNsPerUs);
}

// Of 75 characters 72 remain, so the edge stays in column 80 and column 78 is already blank.
TEST_F(MessageBoxTest, LongerErrorTextIsCutToFit) {
  EXPECT_THROW(ShowErrorBox(std::string(75, 'y')), KeyScriptExhausted);
  EXPECT_EQ(Pc().screen->CharAt(5, 80), 0xB8);
  EXPECT_EQ(Pc().screen->CharAt(6, 77), 'y');
  EXPECT_EQ(Pc().screen->CharAt(6, 78), ' ');
}

TEST_F(MessageBoxTest, NoMemoryForTheBoxEndsWithCodeOne) {
  // Leaves 100 bytes of heap, too few for the box, so the call halts the program instead of
  // returning.
  Pc().heap->SetBudget(Pc().heap->Used() + 100);
  EXPECT_EQ(RunUntilHalt([] { ShowSystemError(1); }), 1);
  std::string text = "Not enough memory (Call Kolvex Phone ";
  EXPECT_EQ(Row(1, 1, static_cast<int>(text.size())), text);
}

TEST_F(MessageBoxTest, InitDefaultsSetsTheStartValues) {
  // Values that differ from the defaults go in first, so the checks prove that InitDefaults
  // overwrites them.
  cycle::CurrentMould = 17;
  cycle::ConfigWritten = 1;
  cycle::PrintLineCount = 30;
  InitDefaults();
  EXPECT_EQ(cycle::CurrentMould, 1);
  EXPECT_EQ(cycle::ConfigWritten, 0);
  EXPECT_EQ(cycle::PrintLineCount, 1);
  EXPECT_EQ(UnitsStartFlag, 1);
  EXPECT_EQ(HelpIndexTitle.str(), " Index ");
  EXPECT_EQ(LineEditorOption, 2);
}

}  // namespace
