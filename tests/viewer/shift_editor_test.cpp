// The shift windows: the overlap test over the minutes of the day (whole minutes, end minute
// free, over midnight, damaged times outside the day), and the shift file read at start.
#include "viewer/shift_editor.h"

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/keys.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/log_scan_tools.h"

namespace {

using viewertest::Hex;
using namespace viewer;

// Sets the global ShiftTable and checks what the shift routines make of it. ShiftsOverlap turns
// the four From/To pairs into marks in MinuteMap and reports through its result and two flags,
// while ReadShiftFile and WriteShiftFile move the same table from and to SKIFTEH.DAT. Both file
// routines show a box on failure and wait for a key, so a test queues that key before the call.
class ShiftEditorTest : public viewertest::ViewerTest {};

// Seconds since midnight, the unit of ShiftTable: H(22) is 79200.
constexpr int32_t H(int hours, int minutes = 0, int seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}

TEST_F(ShiftEditorTest, OverlapsAreFoundInWholeMinutes) {
  struct Case {
    const char* name;
    int32_t times[8];  // From and To of shifts 1..4
    bool invalid, overlap;
  };
  // Times are cut to whole minutes and the end minute is free. An end at 14:00:59 becomes minute
  // 840, which a shift from 14:00 may take, but an end at 12:01 still covers minute 720 and
  // clashes with a start at 12:00. The cut goes towards zero, so -59 seconds is minute 0 and
  // valid, while -60 is minute -1 and invalid.
  const Case cases[] = {
      {"three shifts round the clock",
       {H(6), H(14), H(14), H(22), H(22), H(6), 0, 0},
       false,
       false},
      {"night shift into the morning shift", {H(22), H(6), H(5), H(13), 0, 0, 0, 0}, false, true},
      {"seconds of the end are dropped",
       {H(6), H(14, 0, 59), H(14), H(22), 0, 0, 0, 0},
       false,
       false},
      {"an empty shift inside another", {H(6), H(14), H(10), H(10), 0, 0, 0, 0}, false, false},
      {"one minute shared", {H(8), H(12, 1), H(12), H(13), 0, 0, 0, 0}, false, true},
      {"shift 4 over shift 1", {H(8), H(9), 0, 0, 0, 0, H(7), H(8, 30)}, false, true},
      {"from-time at 24:00", {H(24), H(6), 0, 0, 0, 0, 0, 0}, true, false},
      {"to-time of a damaged file past the day", {H(1), 90000, 0, 0, 0, 0, 0, 0}, true, false},
      {"negative from-time", {-60, H(6), 0, 0, 0, 0, 0, 0}, true, false},
      {"negative to-time", {H(6), -3600, 0, 0, 0, 0, 0, 0}, true, false},
      {"less than a minute below zero is minute 0", {-59, H(6), 0, 0, 0, 0, 0, 0}, false, false},
      {"a huge negative time", {INT32_MIN, INT32_MIN + 60, 0, 0, 0, 0, 0, 0}, true, false},
  };
  for (const Case& c : cases) {
    // All four shifts are rewritten, so no times remain from the previous case.
    for (int s = 1; s <= 4; ++s) {
      ShiftTable[s].From = c.times[2 * (s - 1)];
      ShiftTable[s].To = c.times[2 * (s - 1) + 1];
    }
    // The result is true for either reason; the flags tell a bad time from an overlap.
    EXPECT_EQ(ShiftsOverlap(), c.invalid || c.overlap) << c.name;
    EXPECT_EQ(ShiftTimeInvalid, c.invalid) << c.name;
    EXPECT_EQ(ShiftOverlap, c.overlap) << c.name;
  }
}

TEST_F(ShiftEditorTest, ANightShiftMarksToMidnightAndOnFromMinuteZero) {
  ShiftTable[1] = {H(22), H(6)};
  ShiftTable[2] = {H(6), H(7)};
  // This call fills MinuteMap, so it must come before the checks on it.
  EXPECT_FALSE(ShiftsOverlap());
  EXPECT_EQ(MinuteMap[1319], 0);
  // Each minute holds the number of its shift. 22:00 is minute 1320 and 06:00 is 360, where shift
  // 2 takes over without a clash.
  EXPECT_EQ(MinuteMap[1320], 1);
  EXPECT_EQ(MinuteMap[1439], 1);
  EXPECT_EQ(MinuteMap[0], 1);
  EXPECT_EQ(MinuteMap[359], 1);
  EXPECT_EQ(MinuteMap[360], 2);
  EXPECT_EQ(MinuteMap[420], 0);
  // One past the last minute of the day; a shift over midnight must go on at 0 and leave this
  // entry alone.
  EXPECT_EQ(MinuteMap[1440], 0);
}

TEST_F(ShiftEditorTest, TheShiftFileIsReadOrReplacedByTheZeroTable) {
  const std::string table =
      Hex("60 54 00 00  80 C5 00 00  80 C5 00 00  A0 36 01 00"
          "A0 36 01 00  60 54 00 00  00 00 00 00  00 00 00 00");
  struct Case {
    const char* name;
    int bytes;  // -1: no file
    bool read;
  };
  // The table needs 32 bytes: 31 count as no file, and of 40 the first 32 are used.
  for (const Case& c :
       {Case{"missing", -1, false}, Case{"31 bytes", 31, false}, Case{"40 bytes", 40, true}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(workDir() / "SKIFTEH.DAT");
    std::string file = (table + "12345678").substr(0, std::size_t(std::max(c.bytes, 0)));
    if (c.bytes >= 0) WriteFile("SKIFTEH.DAT", file);
    // Both the file and the zero table have zeros here, so a shift 4 that was not replaced would
    // show.
    ShiftTable[4] = {1, 2};
    platform::kit::PushKey(platform::kit::kKeyEnter);
    ReadShiftFile();
    if (c.read) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ShiftTable), 32), table);
      EXPECT_EQ(ReadFile("SKIFTEH.DAT"), file);  // left as it was
      EXPECT_FALSE(testsupport::ScreenContains("Skiftehold"));
    } else {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ShiftTable), 32), std::string(32, '\0'));
      // The zero table also goes to disk, in place of the missing or short file.
      EXPECT_EQ(ReadFile("SKIFTEH.DAT"), std::string(32, '\0'));
      EXPECT_TRUE(testsupport::ScreenContains(" Skiftehold ikke laest / er slettet (SKIFTEH.DAT)"));
    }
    // The message would otherwise stay on the screen and fail the next case's check that it is
    // absent.
    platform::kit::ClrScr();
  }
}

TEST_F(ShiftEditorTest, AFailedWriteIsReportedAndTheTableStays) {
  ShiftTable[1] = {H(6), H(14)};
  // Makes the next file creation fail; the Esc queued below closes the box that reports it.
  platform::dos::FailNth(platform::dos::DosOp::Create, 1, 5);
  platform::kit::PushKey(platform::kit::kKeyEsc);
  WriteShiftFile();
  EXPECT_FALSE(FileExists("SKIFTEH.DAT"));
  EXPECT_EQ(int32_t(ShiftTable[1].To), H(14));
  // The box is gone after Esc; its text was on the screen while it waited.
  platform::dos::FailNth(platform::dos::DosOp::Create, 1, 5);
  // With no key queued, the wait throws while the box is still up, so its text can be read.
  EXPECT_THROW(WriteShiftFile(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("Shift file not written  Press ESC"));
}

}  // namespace
