/*
 * Drives the I/O card routines against a simulated plant. The table tests record the port accesses
 * and compare address and byte, along with the shared variables the routines leave behind. The
 * last two tests run whole shots, in which the preset is loaded before the start and the head is
 * then polled until it closes. Each card has an output shadow: a routine changes bits there and
 * writes the whole byte, so shadow and port must agree before a shot begins.
 */
#include "machine/io_cards.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace {

using machine::IoCard1OutputShadow;
using machine::IoCard2OutputShadow;
using platform::kNsPerMs;

class IoCardsTest : public testsupport::PlantTest {
 protected:
  // The outputs as the configuration load leaves them.
  void LoadOutputs() {
    // Shadow and port get the same byte. With only the port loaded, the next routine would put out
    // bits from a stale shadow.
    IoCard1OutputShadow = 0xEF;
    platform::Out8(0x304, 0xEF);
    IoCard2OutputShadow = 0xEF;
    platform::Out8(0x384, 0xEF);
  }
  void WaitMs(int ms) { Pc().clock.Wait(ms * kNsPerMs); }
  // Counter 2 counts down from FFFFh, so callers subtract the result from FFFFh. The 80h command
  // freezes the count first; without it the counter could step between the reads and pair a low
  // byte with the high byte of another count.
  uint16_t LatchCounter2(uint16_t base) {
    platform::Out8(static_cast<uint16_t>(base + 0x17), 0x80);
    uint8_t low = platform::In8(static_cast<uint16_t>(base + 0x16));
    uint8_t high = platform::In8(static_cast<uint16_t>(base + 0x16));
    return static_cast<uint16_t>(high << 8 | low);
  }
};

// Builds the trace expected for one card, in order: the output byte, three control words, then a
// low and a high byte for each counter. The prefix lacks the last digit of the address, so "031"
// and "7" give "out 0317 36".
std::vector<std::string> InitLines(const char* card, const char* timer, uint8_t output) {
  auto line = [](const char* prefix, const char* port, uint8_t v) {
    char buf[32];
    snprintf(buf, sizeof buf, "out %s%s %02X", prefix, port, v);
    return std::string(buf);
  };
  return {line(card, "4", output), line(timer, "7", 0x36), line(timer, "7", 0x76),
          line(timer, "7", 0xB8),  line(timer, "4", 0x64), line(timer, "4", 0x00),
          line(timer, "5", 0x0A),  line(timer, "5", 0x00), line(timer, "6", 0xFF),
          line(timer, "6", 0xFF)};
}

TEST_F(IoCardsTest, InitWritesOutputsAndProgramsBothTimerChips) {
  IoCard1OutputShadow = 0x1A;  // bits 5-7 set, bit 4 cleared, the rest kept
  IoCard2OutputShadow = 0xEF;
  Pc().bus.StartTrace();
  machine::InitIoCards();
  std::vector<std::string> expected = InitLines("030", "031", 0xEA);
  std::vector<std::string> card2 = InitLines("038", "039", 0xEF);
  expected.insert(expected.end(), card2.begin(), card2.end());
  EXPECT_EQ(TraceLines(), expected);
  EXPECT_EQ(IoCard1OutputShadow, 0xEA);
  EXPECT_EQ(IoCard2OutputShadow, 0xEF);
  EXPECT_EQ(plant->ioCard1.Timer().Mode(0), 3);
  EXPECT_EQ(plant->ioCard1.Timer().Mode(2), 4);
}

// The preset is seconds times 10000 as a whole number, so 0.015625 s gives 156. Both heads leave
// the full count in PresetCount, even where it does not fit in the three bytes written.
TEST_F(IoCardsTest, PresetTable) {
  struct Case {
    double seconds;
    int32_t count;
    uint8_t low, middle, high;
  };
  const std::vector<Case> cases = {
      {0.015625, 156, 0x9C, 0x00, 0x00},     // the cycle refuses it: below 200
      {0.5, 5000, 0x88, 0x13, 0x00},         //
      {1.5, 15000, 0x98, 0x3A, 0x00},        // 003A98h
      {2000.0, 20000000, 0x00, 0x2D, 0x31},  // 01312D00h: the fourth byte is not written
  };
  for (const Case& c : cases) {
    for (int head = 1; head <= 2; ++head) {
      SCOPED_TRACE(std::to_string(c.seconds) + " head " + std::to_string(head));
      Pc().bus.StartTrace();
      if (head == 1)
        machine::PresetShotTimer1(c.seconds);
      else
        machine::PresetShotTimer2(c.seconds);
      EXPECT_EQ(machine::PresetCount, c.count);
      char lines[3][32];
      int base = head == 1 ? 0x300 : 0x380;
      snprintf(lines[0], 32, "out %04X %02X", base + 0x08, c.low);
      snprintf(lines[1], 32, "out %04X %02X", base + 0x0C, c.middle);
      snprintf(lines[2], 32, "out %04X %02X", base + 0x10, c.high);
      EXPECT_EQ(TraceLines(), (std::vector<std::string>{lines[0], lines[1], lines[2]}));
    }
  }
}

// The reading is a 20-bit two's complement number whose bits 16-19 come from the lower nibble of
// the high byte. A5h therefore counts as 5 and gives 51234h.
TEST_F(IoCardsTest, ReadBackTable) {
  struct Case {
    uint8_t low, middle, high;
    int32_t value;
  };
  const std::vector<Case> cases = {
      {0x10, 0x00, 0xF8, -524272},  // FFF80010h: upper nibble ignored, bit 3 the sign
      {0x98, 0x3A, 0x00, 15000},
      {0xFF, 0xFF, 0xF7, 524287},  // largest positive: bit 3 clear,
                                   // upper nibble ignored
      {0x00, 0x00, 0x08, -524288},
      {0xFF, 0xFF, 0x0F, -1},
      {0x34, 0x12, 0xA5, 0x51234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The timer holds what was loaded while its head stays closed.
    for (uint16_t base : {0x300, 0x380}) {
      platform::Out8(static_cast<uint16_t>(base + 0x08), c.low);
      platform::Out8(static_cast<uint16_t>(base + 0x0C), c.middle);
      platform::Out8(static_cast<uint16_t>(base + 0x10), c.high);
    }
    Pc().bus.StartTrace();
    EXPECT_EQ(machine::ReadShotTimer1(), c.value);
    EXPECT_EQ(machine::ShotTimerReading, c.value);
    auto lines = TraceLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 7), "in 0308");
    EXPECT_EQ(lines[1].substr(0, 7), "in 030C");
    EXPECT_EQ(lines[2].substr(0, 7), "in 0310");
    // Both read routines store into ShotTimerReading. Without this reset, head 1's result would
    // still be there and satisfy the check for head 2.
    machine::ShotTimerReading = 0;
    EXPECT_EQ(machine::ReadShotTimer2(), c.value);
    EXPECT_EQ(machine::ShotTimerReading, c.value);
  }
}

TEST_F(IoCardsTest, StartStopAndOutputShadows) {
  LoadOutputs();
  Pc().bus.StartTrace();
  // From EFh, clearing bit 6 gives AFh. Bit 4 is then written low, high and low again (AFh, BFh,
  // AFh), so the pulse begins from a known low level.
  machine::StartShotHead1();
  EXPECT_EQ(TraceLines(),
            (std::vector<std::string>{"out 0304 AF", "out 0304 AF", "out 0304 BF", "out 0304 AF"}));
  EXPECT_EQ(IoCard1OutputShadow & 0x70, 0x20);  // bit 4 clear, bit 5 set, bit 6 clear
  EXPECT_EQ(IoCard2OutputShadow, 0xEF);

  // Output 2 on, then the stop: bit 2 stays clear and bit 5 is cleared.
  machine::SetIoOutput2(true);
  // AFh less bit 2 for output 2 is ABh, and less bit 5 for the stop is 8Bh.
  machine::StopShotHead1();
  EXPECT_EQ(IoCard1OutputShadow, 0x8B);
  EXPECT_EQ(plant->ioCard1.OutputLatch(), 0x8B);

  Pc().bus.StartTrace();
  machine::StartShotHead2();
  machine::StopShotHead2();
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"out 0384 AF", "out 0384 AF", "out 0384 BF",
                                                    "out 0384 AF", "out 0384 8F"}));

  // Outputs 1-3 of card 1 are active low; every change writes the whole shadow.
  const std::vector<std::function<void(bool)>> outputs = {
      machine::SetIoOutput1, machine::SetIoOutput2, machine::SetIoOutput3};
  // F1h has bits 1-3 clear, so all three outputs begin switched on; each pass ends with one
  // switched off, which brings the shadow to FFh.
  IoCard1OutputShadow = 0xF1;
  for (int k = 1; k <= 3; ++k) {
    outputs[k - 1](true);
    EXPECT_EQ(IoCard1OutputShadow & (1 << k), 0) << k;
    outputs[k - 1](false);
    EXPECT_NE(IoCard1OutputShadow & (1 << k), 0) << k;
  }
  EXPECT_EQ(IoCard1OutputShadow, 0xFF);
  machine::SetIoOutput3(true);
  EXPECT_EQ(plant->ioCard1.OutputLatch(), 0xF7);
  EXPECT_EQ(IoCard2OutputShadow, 0x8F);
}

// Counter 2 takes FFFFh as low byte, then high byte. The other counters are not written, so only
// the open-time count starts afresh.
TEST_F(IoCardsTest, RestartCardTimersReloadsCounter2OfBothCards) {
  Pc().bus.StartTrace();
  machine::RestartCardTimers();
  EXPECT_EQ(TraceLines(),
            (std::vector<std::string>{"out 0316 FF", "out 0316 FF", "out 0396 FF", "out 0396 FF"}));
}

// Each case drives one input on, then off, and expects a single read of the card's port. Ending on
// off leaves the input idle for the cases and checks that follow.
TEST_F(IoCardsTest, InputBitTable) {
  struct Case {
    const char* name;
    std::function<bool()> test;
    std::function<void(bool)> drive;
    uint16_t port;
  };
  const std::vector<Case> cases = {
      {"OpenMixingHeadInput(1)", [] { return machine::OpenMixingHeadInput(1); },
       [this](bool a) { DosingMachine().SetOpenRequest(1, a); }, 0x304},
      {"OpenMixingHeadInput(2)", [] { return machine::OpenMixingHeadInput(2); },
       [this](bool a) { DosingMachine().SetOpenRequest(2, a); }, 0x384},
      {"NoCountInput", machine::NoCountInput, [this](bool a) { DosingMachine().SetNoCount(a); },
       0x304},
      {"IoCardInput7", machine::IoCardInput7, [this](bool a) { DosingMachine().SetEarlyStop(a); },
       0x304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool active : {true, false}) {
      c.drive(active);
      Pc().bus.StartTrace();
      EXPECT_EQ(c.test(), active);
      ASSERT_EQ(TraceLines().size(), 1u);
      char port[16];
      snprintf(port, sizeof port, "in %04X", c.port);
      EXPECT_EQ(TraceLines()[0].substr(0, 7), port);
    }
  }
  // The card-1-only inputs do not show on card 2, and card 2's request not on card 1.
  DosingMachine().SetNoCount(true);
  DosingMachine().SetEarlyStop(true);
  DosingMachine().SetOpenRequest(2, true);
  // An active input reads as 0: F7h lacks bit 3 for head 2's request, 7Dh lacks bits 1 and 7 for
  // the two card 1 inputs.
  EXPECT_EQ(platform::In8(0x384), 0xF7);
  EXPECT_EQ(platform::In8(0x304), 0x7D);
}

// A whole shot made with the card routines alone: preset, start, open wait, closing wait,
// and the shot time from counter 2.
TEST_F(IoCardsTest, SimulatedHeadOpensAndClosesThroughTheCardRoutines) {
  LoadOutputs();
  machine::InitIoCards();
  machine::PresetShotTimer1(1.5);
  machine::SetIoOutput3(true);
  machine::RestartCardTimers();
  WaitMs(20);
  DosingMachine().SetOpenRequest(1, true);
  ASSERT_TRUE(machine::OpenMixingHeadInput(1));
  EXPECT_FALSE(machine::MixingHeadOpen(1));

  machine::StartShotHead1();
  int waits = 0;
  // The limit of 100 waits ends the loop if the head never opens; the assertion after it then
  // fails.
  while (!machine::MixingHeadOpen(1) && waits < 100) {
    WaitMs(10);
    ++waits;
  }
  ASSERT_TRUE(machine::MixingHeadOpen(1));
  EXPECT_EQ(waits, 1);  // the head takes 5 ms to open
  EXPECT_FALSE(machine::MixingHeadOpen(2));
  int64_t opened = DosingMachine().Head(1).LastOpenedAt();

  // The timer loses 10 counts a millisecond while the head is open. After about 5 ms open it is
  // near 14950, well above the lower limit.
  int32_t last = machine::ReadShotTimer1();
  EXPECT_LE(last, 15000);
  EXPECT_GT(last, 14000);
  int passes = 0;
  while (machine::MixingHeadOpen(1)) {
    int32_t remaining = machine::ReadShotTimer1();
    EXPECT_LE(remaining, last);
    EXPECT_GE(remaining, 0);
    last = remaining;
    WaitMs(10);
    ++passes;
  }
  machine::StopShotHead1();
  // 1500 ms at 10 ms a pass makes about 150 passes; 140 leaves room for time spent before and
  // between the waits.
  EXPECT_GE(passes, 140);
  EXPECT_EQ(DosingMachine().Head(1).LastClosedAt() - opened, 1500 * kNsPerMs);
  EXPECT_EQ(machine::ReadShotTimer1(), 0);
  EXPECT_EQ(0xFFFF - LatchCounter2(0x300), 1500);  // one count a millisecond while open
  WaitMs(100);
  EXPECT_EQ(0xFFFF - LatchCounter2(0x300), 1500);  // and none while closed
  EXPECT_EQ(LatchCounter2(0x380), 0xFFFF);         // head 2 never opened
}

// An early stop halts the head and its timer; started again with the rest of the preset,
// the head closes when the rest has run down, and counter 2 has counted both openings.
TEST_F(IoCardsTest, EarlyStopAndRestartKeepTheRestOfThePreset) {
  LoadOutputs();
  machine::InitIoCards();
  machine::PresetShotTimer1(1.0);
  machine::RestartCardTimers();
  machine::StartShotHead1();
  WaitMs(10);
  ASSERT_TRUE(machine::MixingHeadOpen(1));
  WaitMs(395);  // open for 400 ms

  DosingMachine().SetEarlyStop(true);
  ASSERT_TRUE(machine::IoCardInput7());
  machine::StopShotHead1();
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  // The timer has to stand still while the head is closed. If it ran on, these 50 ms would leave
  // about 5500 counts, not 6000.
  WaitMs(50);
  int32_t remaining = machine::ReadShotTimer1();
  EXPECT_NEAR(remaining, 6000, 1);
  DosingMachine().SetEarlyStop(false);

  // The counts left become the new preset in seconds: 6000 / 10000 = 0.6 s.
  machine::PresetShotTimer1(platform::Real6(remaining) / platform::Real6(10000));
  machine::StartShotHead1();
  // The loop makes no WaitMs call, so the time the head needs to open must pass in the polls
  // themselves. The flag tells an opening from polls running out.
  int polls = 10000;
  bool open = false;
  while (--polls > 0 && !(open = machine::MixingHeadOpen(1))) {
  }
  ASSERT_TRUE(open);
  while (machine::MixingHeadOpen(1)) WaitMs(10);
  machine::StopShotHead1();
  EXPECT_EQ(DosingMachine().Head(1).Openings(), 2);
  // 400 ms before the stop and 600 ms after it add up, because RestartCardTimers is not called in
  // between.
  EXPECT_NEAR(0xFFFF - LatchCounter2(0x300), 1000, 1);
}

}  // namespace
