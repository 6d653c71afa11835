// Overlay start-up, the vector-restore table, extended keys, the divider line and the beep.
#include "services/startup_units.h"

#include <gtest/gtest.h>

#include "platform/dos/overlay.h"
#include "platform/kit/crt.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"

namespace {

using namespace services;

// Exercises the start-up services against a simulated PC: effects are read back from its overlay
// manager, interrupt vectors, screen, keyboard and speaker. Options() gives that PC a program
// path, from which InitOverlays must derive the overlay file's name. Row() reads screen text with
// rows and columns counted from 1. Errors that end the program are caught by RunUntilHalt, which
// returns the exit code.
class StartupUnitsTest : public testsupport::PcTest {
 protected:
  platform::PcOptions Options() override {
    platform::PcOptions o = PcTest::Options();
    o.programPath = "C:\\PROGS\\TROVALD.EXE";
    return o;
  }
  std::string Row(int row, int column, int count) {
    std::string s;
    for (int c = column; c < column + count; ++c)
      s += static_cast<char>(Pc().screen->CharAt(row, c));
    return s;
  }
};

TEST_F(StartupUnitsTest, OverlayFileIsNamedAfterTheProgram) {
  InitOverlays();
  EXPECT_EQ(Pc().overlay->FileName(), "TROVALD.OVR");
  EXPECT_EQ(platform::OvrGetBuf(), 2 * platform::kOvrDefaultBufferSize);
  // The retry area is two thirds of the buffer, and the division comes before the last doubling.
  // With a default size of 100 the result would be 200 / 3 * 2 = 132, not 133, so the order
  // matters.
  EXPECT_EQ(platform::OvrGetRetry(), 2 * platform::kOvrDefaultBufferSize / 3 * 2);
}

TEST_F(StartupUnitsTest, OverlayFailuresEndWithCodeOne) {
  Pc().overlay->FailInit(platform::kOvrNotFound);
  EXPECT_EQ(RunUntilHalt([] { InitOverlays(); }), 1);
  EXPECT_EQ(Row(1, 1, 23), "Overlay init error: -2 ");
  // A restarted PC has a fresh screen, so the second message is again expected on row 1, and the
  // first planned failure no longer applies.
  Restart();
  Pc().overlay->FailSetBuf(platform::kOvrNoMemory);
  EXPECT_EQ(RunUntilHalt([] { InitOverlays(); }), 1);
  EXPECT_EQ(Row(1, 1, 25), "Overlay setbuf error: -3 ");
}

void NewVector() {}

TEST_F(StartupUnitsTest, VectorSlotsRestoreNothingWhenNoneCaptured) {
  platform::FarPointer before = platform::GetIntVec(0x1C);
  VectorSlotsInit();
  ReleaseVectorSlot(0);
  ReleaseVectorSlot(21);
  // The vector is changed after the releases, so that a wrong restore in the exit chain would
  // show.
  platform::SetIntVec(0x1C, platform::InterruptProcAddress(NewVector));
  platform::RunExitChain();
  // No slot held vector 1Ch, so the exit leaves it as it is.
  EXPECT_EQ(platform::GetIntVec(0x1C), platform::InterruptProcAddress(NewVector));
  EXPECT_NE(before, platform::GetIntVec(0x1C));
  EXPECT_EQ(platform::ExitProc, nullptr);
}

TEST_F(StartupUnitsTest, ACapturedSlotPutsItsVectorBackAtTheEnd) {
  platform::FarPointer original = platform::GetIntVec(0x1C);
  platform::FarPointer mine = platform::InterruptProcAddress(NewVector);
  VectorSlotsInit();
  // A module captures vector 1Ch into slot 7, as one that hooks the timer tick would.
  VectorSlots[7] = {0x1C, original, mine, true};
  // Filling the slot only records the capture; the vector itself has to be set separately.
  platform::SetIntVec(0x1C, mine);
  platform::RunExitChain();
  EXPECT_EQ(platform::GetIntVec(0x1C), original);
  // The release clears both the flag and the saved vector, which is why the later
  // ReleaseVectorSlot(7) changes nothing.
  EXPECT_FALSE(VectorSlots[7].captured);
  EXPECT_EQ(VectorSlots[7].savedVector, platform::FarPointer{});
  // A released slot restores nothing a second time.
  platform::SetIntVec(0x1C, mine);
  ReleaseVectorSlot(7);
  EXPECT_EQ(platform::GetIntVec(0x1C), mine);
}

struct KeyCase {
  std::vector<uint16_t> keys;
  uint8_t result;
};

// A key word holds the scan code in its high byte and the character in its low byte. A non-zero
// character is returned as it is; otherwise the result is 128 + scan code, for F1 128 + 0x3B =
// 187. In the F11 case the 'a' that follows gives 128 + 0x61 = 0xE1.
TEST_F(StartupUnitsTest, GetKeyGivesExtendedKeysAbove128) {
  const KeyCase cases[] = {
      {{0x3B00}, 187},           // F1
      {{0x1E61}, 0x61},          // 'a'
      {{0x4800}, 128 + 0x48},    // Up
      {{0x8500, 0x1E61}, 0xE1},  // F11: its code 85h is dropped, the next code is the second code
  };
  for (const KeyCase& c : cases) {
    // Keys left over from one case must not be read by the next.
    Pc().keyboard->Clear();
    for (uint16_t k : c.keys) Pc().keyboard->Push(k);
    EXPECT_EQ(GetKey(), c.result);
  }
}

TEST_F(StartupUnitsTest, ClearToWindowEndClearsBelowTheCursorInTheWindow) {
  using namespace platform::kit;
  for (int r = 1; r <= 25; ++r) FastFill(80, '#', r, 1, 0x07);
  Window(10, 5, 30, 10);
  GotoXY(4, 3);  // screen row 7, column 13
  ClearToWindowEnd();
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 3);
  // Columns 10 to 12 lie left of the cursor and keep their marks; the 18 columns from 13 to 30 are
  // cleared.
  EXPECT_EQ(Row(7, 10, 21), "###                  ");
  EXPECT_EQ(Row(6, 10, 21), std::string(21, '#'));
  // The text starts and ends one column outside the window, so the marks at columns 9 and 31 show
  // that the clearing stops at its edges.
  EXPECT_EQ(Row(10, 9, 23), "#                     #");
  EXPECT_EQ(Row(11, 10, 21), std::string(21, '#'));
}

TEST_F(StartupUnitsTest, DividerLineFillsTheRow) {
  DrawDividerLine(80, 1, 5, 0x0E);
  // One end piece on each side and 78 line characters make the width of 80.
  EXPECT_EQ(Row(5, 1, 80), "\xC6" + std::string(78, '\xCD') + "\xB5");
  EXPECT_EQ(Pc().screen->AttrAt(5, 40), 0x0E);
}

TEST_F(StartupUnitsTest, BeepSoundsForItsDuration) {
  // Empties the log so that the tone counted below can only be Beep's.
  Pc().speaker->ClearLog();
  int64_t t0 = Pc().clock.Now();
  Beep(1000, 250);
  auto tones = Pc().speaker->Tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].frequency, 1000);
  EXPECT_NEAR(tones[0].durationNs, 250 * platform::kNsPerMs, 100 * platform::kNsPerUs);
  // The clock has moved on by the full duration, so Beep returns only after the tone has ended.
  EXPECT_GE(Pc().clock.Now() - t0, 250 * platform::kNsPerMs);
}

}  // namespace
