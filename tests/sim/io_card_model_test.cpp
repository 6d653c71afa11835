#include "sim/io_card_model.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace {

using platform::In8;
using platform::kNsPerMs;
using platform::Out8;

class IoCardModelTest : public testsupport::PlantTest {
 protected:
  void WaitMs(int64_t ms) { Pc().clock.Wait(ms * kNsPerMs); }
  // The chip as the collector sets it up: /100, /10, counter 2 from FFFFh in mode 4.
  void ProgramTimer(uint16_t base) {
    for (uint8_t control : {0x36, 0x76, 0xB8}) Out8(base + 0x17, control);
    const std::pair<int, int> counts[] = {{0x14, 0x64}, {0x14, 0x00}, {0x15, 0x0A},
                                          {0x15, 0x00}, {0x16, 0xFF}, {0x16, 0xFF}};
    for (auto [reg, v] : counts) Out8(static_cast<uint16_t>(base + reg), static_cast<uint8_t>(v));
  }
  void Preset(uint16_t base, uint32_t count) {
    Out8(base + 0x08, count & 0xFF);
    Out8(base + 0x0C, (count >> 8) & 0xFF);
    Out8(base + 0x10, (count >> 16) & 0xFF);
  }
  uint32_t ReadPreset(uint16_t base) {
    return In8(base + 0x08) | In8(base + 0x0C) << 8 | In8(base + 0x10) << 16;
  }
  // Enable, start pulse, pulse off.
  void Start(uint16_t base) {
    Out8(base + 0x04, 0xA0);
    Out8(base + 0x04, 0xB0);
    Out8(base + 0x04, 0xA0);
  }
  bool Open(uint16_t base) { return (In8(base + 0x04) & 0x01) == 0; }
  uint16_t ReadPair(uint16_t base) {
    uint8_t first = In8(base + 0x16);
    uint8_t second = In8(base + 0x16);
    return static_cast<uint16_t>(second << 8 | first);
  }
};

TEST_F(IoCardModelTest, Counter2CountsMillisecondsWhileTheHeadIsOpen) {
  ProgramTimer(0x300);
  ProgramTimer(0x380);
  Preset(0x300, 30000);
  WaitMs(500);  // closed: no counting
  Out8(0x317, 0x80);
  EXPECT_EQ(ReadPair(0x300), 0xFFFF);

  Start(0x300);
  WaitMs(5);
  ASSERT_TRUE(Open(0x300));
  WaitMs(2500);
  Out8(0x317, 0x80);  // latch
  WaitMs(10);         // the latch holds while the counter runs on
  EXPECT_EQ(ReadPair(0x300), 0xF63B);
  // A live reading after the latched pair runs on.
  EXPECT_EQ(ReadPair(0x300), 0xF63B - 10);
  EXPECT_EQ(plant->ioCard2.Timer().Count(2), 0xFFFF);  // the other head stayed closed
}

TEST_F(IoCardModelTest, OneFlipFlopForLatchedAndLiveReads) {
  ProgramTimer(0x300);
  Preset(0x300, 50000);
  Start(0x300);
  WaitMs(5);
  WaitMs(1000);  // counter 2 at FFFFh - 1000 = FC17h
  Out8(0x317, 0x80);
  EXPECT_EQ(In8(0x316), 0x17);
  EXPECT_EQ(In8(0x316), 0xFC);
  In8(0x316);  // a stray read: the live low byte, and the flip-flop now points high
  Out8(0x317, 0x80);
  EXPECT_EQ(In8(0x316), 0xFC);  // high byte first
  EXPECT_EQ(In8(0x316), 0x17);
  // A second latch command before the first was read leaves the first in place (the
  // flip-flop still points high).
  Out8(0x317, 0x80);
  WaitMs(20);
  Out8(0x317, 0x80);
  EXPECT_EQ(In8(0x316), 0xFC);
  EXPECT_EQ(In8(0x316), 0x17);
  // A control word for the counter puts the flip-flop back to the low byte (and waits for
  // a new count).
  Out8(0x317, 0xB8);
  Out8(0x316, 0x34);
  Out8(0x316, 0x12);
  Out8(0x317, 0x80);
  EXPECT_EQ(In8(0x316), 0x34);
  EXPECT_EQ(In8(0x316), 0x12);
}

TEST_F(IoCardModelTest, PresetTimerRunsDownWhileOpenAndIntoNegativeWhileClosing) {
  DosingMachine().Head(1).closingDelayNs = 20 * kNsPerMs;
  ProgramTimer(0x300);
  Preset(0x300, 1000);  // 0.1 s
  WaitMs(100);
  EXPECT_EQ(ReadPreset(0x300), 1000u);  // no counting before the head opens
  Start(0x300);
  WaitMs(5);
  ASSERT_TRUE(Open(0x300));
  WaitMs(50);
  EXPECT_EQ(ReadPreset(0x300), 500u);
  WaitMs(60);  // ran out 10 ms ago; the head is still closing
  EXPECT_TRUE(Open(0x300));
  EXPECT_EQ(ReadPreset(0x300), 0xFFFF9Cu);  // -100
  WaitMs(20);
  EXPECT_FALSE(Open(0x300));
  EXPECT_EQ(ReadPreset(0x300), 0xFFFF38u);  // -200: stopped with the open signal
  EXPECT_EQ(DosingMachine().Head(1).LastClosedAt() - DosingMachine().Head(1).LastOpenedAt(),
            120 * kNsPerMs);
  Out8(0x317, 0x80);
  EXPECT_EQ(0xFFFF - ReadPair(0x300), 120);
}

TEST_F(IoCardModelTest, HeadNeedsEnableAndPulse) {
  ProgramTimer(0x380);
  Preset(0x380, 10000);
  // A pulse without the enable bit does nothing.
  Out8(0x384, 0x10);
  Out8(0x384, 0x00);
  WaitMs(10);
  EXPECT_FALSE(Open(0x380));
  // Enable dropped while the head is still opening: it never opens.
  Start(0x380);
  Out8(0x384, 0x80);
  WaitMs(10);
  EXPECT_FALSE(Open(0x380));
  // A head that never reports open.
  DosingMachine().Head(2).openingDelayNs = sim::kNever;
  Start(0x380);
  WaitMs(1000);
  EXPECT_FALSE(Open(0x380));
  EXPECT_EQ(DosingMachine().Head(2).Openings(), 0);
  // Stop while open closes it at once (no closing delay) and halts the timer.
  Out8(0x384, 0x80);
  DosingMachine().Head(2).openingDelayNs = 0;
  Start(0x380);
  EXPECT_TRUE(Open(0x380));
  WaitMs(300);
  Out8(0x384, 0x80);
  EXPECT_FALSE(Open(0x380));
  WaitMs(300);
  EXPECT_EQ(ReadPreset(0x380), 7000u);
  EXPECT_FALSE(Open(0x300));
}

// The conversion sequence of the analog measuring gives each channel's 12-bit value.
TEST_F(IoCardModelTest, AnalogConversionSequence) {
  for (int head = 1; head <= 2; ++head)
    for (int ch = 0; ch < 8; ++ch)
      DosingMachine().SetAnalogRaw(head, ch, static_cast<uint16_t>(0x100 * head + 0x321 * ch));
  for (int head = 1; head <= 2; ++head) {
    uint16_t port = head == 1 ? 0x300 : 0x380;
    for (uint8_t c = 0; c < 8; ++c) {
      Out8(port, c | 0x78);
      Out8(port, c | 0x68);
      WaitMs(1);
      Out8(port, c | 0xF8);
      WaitMs(1);
      Out8(port, c | 0x58);
      Out8(port, c | 0x50);
      WaitMs(2);
      uint8_t low = In8(port);
      Out8(port, c | 0x70);
      WaitMs(2);
      uint8_t high = In8(port);
      Out8(port, c);
      WaitMs(1);
      Out8(port, static_cast<uint8_t>((c + 1) | 0xF8));
      EXPECT_EQ((high * 256 + low) & 0x0FFF, (0x100 * head + 0x321 * c) & 0x0FFF)
          << "head " << head << " channel " << int(c);
      EXPECT_EQ(high & 0xF0, 0);
    }
  }
  EXPECT_EQ(plant->ioCard1.Conversions(3), 2);  // its own and the one after channel 2
}

}  // namespace
