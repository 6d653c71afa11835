// The calendar's fields of a time, CMOS clock, BIOS signature and printer data, the printer stream,
// the speaker log, the overlay manager and text written to video memory in one run.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/overlay.h"
#include "platform/pc/bios.h"
#include "platform/pc/calendar.h"
#include "platform/pc/cmos.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using testsupport::PcTest;

// Selects the register through port 70h and reads it through port 71h. Each port access takes PC
// time, 1 us, so one call moves the clock on by 2 us; the tests near the end of a second count on
// this.
uint8_t CmosRead(uint8_t index) {
  Out8(0x70, index);
  return In8(0x71);
}

TEST(CalendarTest, FieldsChangeAtTheFirstNanosecondOfEachHundredth) {
  // In the order a program asks, forwards and back across a hundredth, a second and a
  // new year, and again.
  const int64_t newYear = FromDateTime(DateTime{2027, 1, 1, 0, 0, 0, 0});
  // A hundredth is 10 ms, so newYear - 10 ms is the first nanosecond of hundredth 99, and one
  // nanosecond earlier still belongs to 98.
  struct Case {
    int64_t at;
    DateTime t;
  } cases[] = {
      {newYear - 10 * kNsPerMs - 1, {2026, 12, 31, 23, 59, 59, 98}},
      {newYear - 10 * kNsPerMs, {2026, 12, 31, 23, 59, 59, 99}},
      {newYear - 1, {2026, 12, 31, 23, 59, 59, 99}},
      {newYear, {2027, 1, 1, 0, 0, 0, 0}},
      {newYear - 1, {2026, 12, 31, 23, 59, 59, 99}},
      {newYear + 10 * kNsPerMs - 1, {2027, 1, 1, 0, 0, 0, 0}},
      {newYear + 10 * kNsPerMs, {2027, 1, 1, 0, 0, 0, 1}},
      {newYear + kNsPerSecond, {2027, 1, 1, 0, 0, 1, 0}},
      {newYear + kNsPerSecond - 1, {2027, 1, 1, 0, 0, 0, 99}},
  };
  for (const Case& c : cases) {
    const DateTime t = ToDateTime(c.at);
    // All seven fields are compared as one vector, so a failure shows the whole time at once,
    // followed by its distance from the new year in ns.
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths}),
              std::vector<int>(
                  {c.t.year, c.t.month, c.t.day, c.t.hour, c.t.minute, c.t.second, c.t.hundredths}))
        << c.at - newYear;
  }
  // Days count from Sunday = 0 here, so the Friday after it is 5.
  EXPECT_EQ(ToDateTime(newYear - 1).dayOfWeek, 4);  // a Thursday
  EXPECT_EQ(ToDateTime(newYear).dayOfWeek, 5);
}

using CmosTest = PcTest;

TEST_F(CmosTest, TimeAndDateRegistersInBcd) {
  // PC start Monday 2026-03-02 08:00:00; the index bit 7 (NMI mask) is ignored.
  EXPECT_EQ(CmosRead(0x04), 0x08);
  EXPECT_EQ(CmosRead(0x84), 0x08);
  // Half a second is left before the year turns, far more than the 2 us that each register read
  // below takes, so the expected values hold for the whole loop.
  SetCmosNow(FromDateTime(DateTime{2049, 12, 31, 23, 59, 59, 50}));
  struct Case {
    uint8_t index, value;
  };
  // The values are BCD: 2049 is split into year 49h and century 20h (register 32h). Register 06h
  // counts from Sunday = 1, so this Friday is 6, where DateTime's dayOfWeek would be 5. 0Bh and
  // 0Dh are status registers: 24-hour BCD mode, and valid RAM and time.
  for (Case c : {Case{0x00, 0x59},
                 {0x02, 0x59},
                 {0x04, 0x23},
                 {0x06, 0x06},
                 {0x07, 0x31},
                 {0x08, 0x12},
                 {0x09, 0x49},
                 {0x32, 0x20},
                 {0x0B, 0x02},
                 {0x0D, 0x80}})
    EXPECT_EQ(CmosRead(c.index), c.value) << std::hex << int(c.index);
  // The DOS clock is a clock of its own.
  EXPECT_EQ(DosNow().year, 2026);
}

TEST_F(CmosTest, UpdateInProgressInTheLast244UsOfTheSecond) {
  SetCmosNow(FromDateTime(DateTime{2026, 3, 2, 8, 0, 0}));
  int64_t secondStart = Pc().clock.Now();  // the second began here
  Pc().clock.AdvanceTo(secondStart + kNsPerSecond - 250 * kNsPerUs);
  EXPECT_EQ(CmosRead(0x0A) & 0x80, 0);  // read 2 us later: 248 us before the second
  // The status read ends 98 us before the second, inside the 244 us window, and the seconds read
  // after it still gives the old second.
  Pc().clock.AdvanceTo(secondStart + kNsPerSecond - 100 * kNsPerUs);
  EXPECT_EQ(CmosRead(0x0A) & 0x80, 0x80);
  EXPECT_EQ(CmosRead(0x00), 0x00);
  Pc().clock.AdvanceTo(secondStart + kNsPerSecond + 10 * kNsPerUs);
  EXPECT_EQ(CmosRead(0x0A), 0x26);
  EXPECT_EQ(CmosRead(0x00), 0x01);
  // Half a second on, the clock is far from its real update window, so the busy bits below come
  // only from the forced settings.
  Pc().clock.Advance(kNsPerSecond / 2);
  // Three reads of status A report an update, and the fourth shows the real state again.
  Pc().cmos->SetUpdateStuckReads(3);
  for (uint8_t expected : {0x80, 0x80, 0x80, 0x00}) EXPECT_EQ(CmosRead(0x0A) & 0x80, expected);
  Pc().cmos->SetUpdateStuck(true);
  EXPECT_EQ(CmosRead(0x0A) & 0x80, 0x80);
  // Only reads of register 0Ah count: three before the forcing, four in the loop and one while
  // stuck. The reads of the seconds are not among them.
  EXPECT_EQ(Pc().cmos->StatusAReads(), 8);
}

TEST_F(CmosTest, WritesMoveTheClockAndRawBytesReadAsSet) {
  Out8(0x70, 0x02);
  Out8(0x71, 0x45);
  Out8(0x70, 0x09);
  Out8(0x71, 0x51);
  // The century register completes the year: 19h with 51h gives 1951. Minute and year change while
  // the hour stays at 8.
  Out8(0x70, 0x32);
  Out8(0x71, 0x19);
  DateTime t = ToDateTime(CmosNowNs());
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.hour, 8);
  EXPECT_EQ(t.year, 1951);
  EXPECT_EQ(DosNow().minute, 0);
  Out8(0x70, 0x40);  // plain RAM
  Out8(0x71, 0xA5);
  EXPECT_EQ(CmosRead(0x40), 0xA5);
  // A raw value takes the place of the clock's seconds. 5Ah is not valid BCD, so the clock itself
  // could not have given it.
  Pc().cmos->SetRawRegister(0x00, 0x5A);
  EXPECT_EQ(CmosRead(0x00), 0x5A);
  Pc().cmos->SetRawRegister(0x00, -1);
  EXPECT_LT(CmosRead(0x00), 0x60);
}

TEST_F(PcTest, BiosSignatureIsSixBytesFromTheSetting) {
  struct Case {
    const char* setting;
    const char* bytes;
  };
  for (Case c : {Case{nullptr, "PC-BIO"},
                 {"COMPAQ", "COMPAQ"},
                 {"AB", "AB    "},
                 {"LONGERNAME", "LONGER"}}) {
    // The null case must come first: it reads the PC as the fixture built it, while each restart
    // leaves its own signature behind.
    if (c.setting) Restart({{"BIOS_SIGNATURE", c.setting}});
    std::string got;
    // The six bytes lie at F000:FFEA to F000:FFEF. A short setting is padded with spaces and a
    // long one is cut.
    for (int i = 0; i < 6; ++i) got += static_cast<char>(MemRead8(0xF000, 0xFFEA + i));
    EXPECT_EQ(got, c.bytes);
  }
}

using PrinterTest = PcTest;

TEST_F(PrinterTest, BytesGoRawToTheFileOfDriveC) {
  Printer& p = *Pc().printer;
  EXPECT_TRUE(p.Open());
  EXPECT_TRUE(p.Write("        LINE\r\n"));
  // The length is given because the data holds a zero byte, at which a plain C string would end.
  // The 14 bytes of the first write and these 6 make the 20 expected below.
  EXPECT_TRUE(
      p.Write(std::string("\x1B"
                          "L\x00\x01\xFF\x0C",
                          6)));
  std::string expected = std::string(
      "        LINE\r\n\x1B"
      "L\x00\x01\xFF\x0C",
      20);
  EXPECT_EQ(p.Printed(), expected);
  EXPECT_EQ(ReadFile("LPT1.PRN"), expected);

  // The printer is fetched again through Pc() after the restart. With an empty setting the bytes
  // are still recorded, in a log that starts empty, but reach no file.
  Restart({{"PRINTER", ""}});
  EXPECT_TRUE(Pc().printer->Open());
  EXPECT_TRUE(Pc().printer->Write("X"));
  EXPECT_EQ(Pc().printer->Printed(), "X");
  EXPECT_EQ(ReadFile("LPT1.PRN"), expected);  // untouched
}

TEST_F(PrinterTest, StatusAndFailures) {
  Printer& p = *Pc().printer;
  EXPECT_EQ(MemRead8(kBiosDataSegment, kBiosPrinterTimeoutOffset), 20);
  EXPECT_EQ(p.BiosStatus(), 0x90);
  struct Case {
    uint8_t status;
  };
  // 80h lacks the selected bit (10h), B0h adds paper out (20h) and 98h adds the error bit (08h). A
  // write fails in each state and leaves nothing in the printed data.
  for (uint8_t s : {uint8_t{0x80}, uint8_t{0xB0}, uint8_t{0x98}}) {  // off line, no paper, error
    p.SetStatus(s);
    EXPECT_EQ(p.BiosStatus(), s);
    EXPECT_FALSE(p.Write("A"));
  }
  EXPECT_EQ(p.Printed(), "");

  // Busy: the BIOS waits out its time-out and reports it.
  MemWrite8(kBiosDataSegment, kBiosPrinterTimeoutOffset, 40);
  // Selected, but without the not-busy bit 80h. The time-out was raised from 20 to 40 units, so
  // the exact wait shows that the byte in BIOS data is what counts.
  p.SetStatus(0x10);
  int64_t t0 = Pc().clock.Now();
  EXPECT_FALSE(p.Write("A"));
  EXPECT_EQ(Pc().clock.Now() - t0, 40 * kPrinterTimeoutUnitNs);
  // Bit 0, the time-out, is added to the status that was set.
  EXPECT_EQ(p.BiosStatus(), 0x11);

  p.SetStatus(kPrinterReady);
  // One write fails and its byte is lost; the next goes through with the status ready again.
  p.FailWrites(1);
  EXPECT_FALSE(p.Write("A"));
  EXPECT_TRUE(p.Write("B"));
  EXPECT_EQ(p.BiosStatus(), 0x90);
  EXPECT_EQ(p.Printed(), "B");
}

using SpeakerTest = PcTest;

TEST_F(SpeakerTest, TonesAreLoggedFromSoundCallsAndFromTheHardware) {
  Speaker& s = *Pc().speaker;
  int64_t t0 = Pc().clock.Now();
  s.On(400);
  Pc().clock.Wait(500 * kNsPerMs);
  // A new tone ends the one sounding, which is logged with its full 500 ms. The second Off below
  // finds no tone and logs nothing.
  s.On(1500);
  Pc().clock.Wait(100 * kNsPerMs);
  s.Off();
  s.Off();
  EXPECT_EQ(s.Tones(), (std::deque<Tone>{{t0, 400, 500 * kNsPerMs},
                                         {t0 + 500 * kNsPerMs, 1500, 100 * kNsPerMs}}));

  s.ClearLog();
  Out8(0x43, 0xB6);  // timer 2, square wave, 1193 -> 1000 Hz
  Out8(0x42, 1193 & 0xFF);
  Out8(0x42, 1193 >> 8);
  // Bits 0 and 1 open the timer's gate and let its output through to the speaker; the other bits
  // of the port are kept.
  Out8(0x61, In8(0x61) | 3);
  EXPECT_EQ(s.Frequency(), 1000);
  Pc().clock.Wait(200 * kNsPerMs);
  Out8(0x61, In8(0x61) & ~3);
  ASSERT_EQ(s.Tones().size(), 1u);
  EXPECT_EQ(s.Tones()[0].frequency, 1000);
  // The read and the write that switch the speaker off each take a port access, and the tone
  // sounds through both.
  EXPECT_EQ(s.Tones()[0].durationNs, 200 * kNsPerMs + 2 * kPortAccessNs);
}

using OverlayTest = PcTest;

TEST_F(OverlayTest, ResidentManagerAndInjectedFailures) {
  OvrInit("TROVALD.OVR");
  EXPECT_EQ(OvrResult, 0);
  EXPECT_EQ(Pc().overlay->FileName(), "TROVALD.OVR");
  EXPECT_EQ(OvrGetBuf(), kOvrDefaultBufferSize);
  OvrSetBuf(OvrGetBuf() * 2);
  EXPECT_EQ(OvrResult, 0);
  EXPECT_EQ(OvrGetBuf(), 49152);
  // 49152 / 3 * 2 = 32768, two thirds of the doubled buffer.
  OvrSetRetry(OvrGetBuf() / 3 * 2);
  EXPECT_EQ(OvrGetRetry(), 32768);
  OvrSetBuf(1000);  // below what the largest overlay needs
  EXPECT_EQ(OvrResult, kOvrError);
  EXPECT_EQ(OvrTrapCount + OvrLoadCount, 0);
  EXPECT_EQ(OvrFileMode, 0);

  for (int16_t code : {kOvrError, kOvrNotFound, kOvrNoMemory}) {
    // Each failure is tried on a fresh PC, so neither the injected code nor a changed buffer size
    // carries over to the next.
    Restart();
    EXPECT_EQ(OvrGetBuf(), kOvrDefaultBufferSize);
    Pc().overlay->FailInit(code);
    OvrInit("TROVALD.OVR");
    EXPECT_EQ(OvrResult, code);
    Restart();
    // The failure concerns only the later OvrSetBuf: OvrInit still succeeds, and the refused call
    // leaves the buffer at its old size.
    Pc().overlay->FailSetBuf(code);
    OvrInit("TROVALD.OVR");
    EXPECT_EQ(OvrResult, 0);
    OvrSetBuf(OvrGetBuf() * 2);
    EXPECT_EQ(OvrResult, code);
    EXPECT_EQ(OvrGetBuf(), kOvrDefaultBufferSize);
  }
}

// What a listener of the clock's sync steps sees while a text goes to video memory: the PC
// time from the start, the changes counted and the cells, at every sync step.
struct SyncView {
  int64_t at;
  uint64_t changes;
  std::array<uint8_t, kVideoBytes> video;
  bool operator==(const SyncView&) const = default;
};

using VideoMemoryTest = PcTest;

TEST_F(VideoMemoryTest, TextInOneRunIsByteWritesInTheirOrder) {
  Screen& screen = *Pc().screen;
  Clock& clock = Pc().clock;
  const std::string longText(300, 'Q');  // 600 bytes: more than two sync steps
  struct Case {
    // A byte offset, not a cell number, and it may be odd, negative or past the end. At -6 the
    // first three characters lie before the screen and the fourth is at offset 0.
    int offset;
    std::string_view text;
    int64_t lead;  // PC time since the last sync step when the text begins
  } cases[] = {
      {Screen::Offset(3, 10), "Waiting for strobe", 245 * kNsPerUs},
      {Screen::Offset(1, 1), longText, 0},
      {Screen::Offset(1, 1), longText, 249 * kNsPerUs + 500},
      {Screen::Offset(25, 70), "runs off the end of the screen", 10 * kNsPerUs},
      {Screen::Offset(25, 70) + 1, "an odd offset", 240 * kNsPerUs},
      {-6, "before the screen", 247 * kNsPerUs},
      {kVideoBytes, "after it", 0},
      {Screen::Offset(2, 1), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Runs one way of writing from the same screen and the same lead. Times and change counts are
    // kept relative to the start, so two runs at different PC times can be compared.
    auto run = [&](const std::function<void()>& write) {
      // Cells that the text partly matches already, so not every byte is a change.
      for (int i = 0; i < kVideoBytes; i += 2) {
        // Against Q with attribute 1Eh, cell 0 matches fully, cell 1 (R, 07h) not at all, cell 2
        // (Q, 07h) in its character and cell 3 (R, 1Eh) in its attribute.
        screen.video[i] = 'Q' + (i / 2) % 2;
        screen.video[i + 1] = (i / 2) % 3 == 0 ? 0x1E : 0x07;
      }
      clock.Wait(0);  // a sync step here
      clock.Advance(c.lead);
      const int64_t start = clock.Now();
      const uint64_t changes = screen.changes;
      std::vector<SyncView> seen;
      // Declared after seen, which its callback fills, so the listener is destroyed first.
      SyncListener listener = clock.AddSyncListener([&] {
        seen.push_back({clock.Now() - start, screen.changes - changes, screen.video});
      });
      write();
      // The end state is added even when no sync step fell in the run, so an empty text still
      // gives one view to compare.
      seen.push_back({clock.Now() - start, screen.changes - changes, screen.video});
      return seen;
    };
    // The reference: character, then attribute, one WriteByte each, stopping at the first
    // character past the end. Negative offsets are passed on to WriteByte as they are.
    const std::vector<SyncView> bytes = run([&] {
      int at = c.offset;
      for (char ch : c.text) {
        if (at >= kVideoBytes) break;
        screen.WriteByte(at, static_cast<uint8_t>(ch));
        screen.WriteByte(at + 1, 0x1E);
        at += 2;
      }
    });
    const std::vector<SyncView> text = run([&] { screen.WriteText(c.offset, c.text, 0x1E); });
    EXPECT_EQ(text.size(), bytes.size());
    // Equal views mean the same time, change count and screen at every sync step, not just the
    // same final screen.
    EXPECT_TRUE(text == bytes);
  }
}

}  // namespace
