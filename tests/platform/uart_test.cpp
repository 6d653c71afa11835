#include "platform/pc/uart.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "platform/pc/serial_line.h"
#include "tests/support/host_serial_end.h"
#include "tests/support/pc_test.h"

namespace {

using platform::In8;
using platform::kNsPerMs;
using platform::kNsPerUs;
using platform::Out8;

// A far end that notes what arrives and answers what the test queues.
struct RecordingPeer : platform::SerialPeer {
  struct Event {
    int64_t time;
    int kind;  // 0 byte, 1 break on, 2 break off
    uint8_t value;
  };
  std::vector<Event> events;
  bool hold = false;
  std::vector<uint8_t> echoAfter;  // sent back for every byte received
  void OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) override {
    events.push_back({time, 0, value});
    for (uint8_t b : echoAfter) line.Send(time, b);
  }
  void OnBreak(platform::SerialLineEnd&, int64_t time, bool on) override {
    events.push_back({time, on ? 1 : 2, 0});
  }
  bool HoldsTransmitter(int64_t) const override { return hold; }
};

class UartTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    line = Pc().uart[0]->Connect(peer);
  }
  // 9600 baud, the given line control.
  void Program(uint16_t base, uint8_t lcr, uint8_t divisor = 12) {
    Out8(base + 3, 0x80);
    Out8(base + 1, 0x00);
    Out8(base + 0, divisor);
    Out8(base + 3, lcr);
  }
  void WaitNs(int64_t ns) { Pc().clock.Wait(ns); }
  RecordingPeer peer;
  platform::Handle<platform::Uart> line;
};

TEST_F(UartTest, DivisorLatchAndRegistersOfBothPorts) {
  for (uint16_t base : {0x3F8, 0x2F8}) {
    Out8(base + 3, 0x80);
    Out8(base + 0, 0x34);
    Out8(base + 1, 0x12);
    EXPECT_EQ(In8(base + 0), 0x34);
    EXPECT_EQ(In8(base + 1), 0x12);
    Out8(base + 3, 0x1F);
    Out8(base + 1, 0x00);  // interrupt enable now, not the divisor
    Out8(base + 4, 0x02);
    Out8(base + 7, 0x5A);
    EXPECT_EQ(In8(base + 3), 0x1F);
    EXPECT_EQ(In8(base + 4), 0x02);
    EXPECT_EQ(In8(base + 7), 0x5A);
    EXPECT_EQ(In8(base + 2), 0x01);  // no interrupt pending
    EXPECT_EQ(In8(base + 5), 0x60);  // transmitter empty, nothing received
  }
  EXPECT_EQ(Pc().uart[0]->Divisor(), 0x1234);
  EXPECT_EQ(Pc().uart[1]->Base(), 0x2F8);
  EXPECT_EQ(Pc().uart[1]->InterruptEnable(), 0);
}

TEST_F(UartTest, ByteTimeFollowsBaudAndFormat) {
  struct Case {
    uint8_t lcr, divisor;
    long baud;
    int64_t ns;
  } cases[] = {
      {0x1F, 12, 9600, 1250000},  // 8E2: 12 bits
      {0x03, 12, 9600, 1041666},  // 8N1: 10 bits
      {0x07, 24, 4800, 2291666},  // 8N2: 11 bits
      {0x04, 12, 9600, 781250},   // 5 data bits, 1.5 stop bits: 7.5 bits
      {0x0B, 1, 115200, 95486},   // 8O1: 11 bits
  };
  for (auto& c : cases) {
    Program(0x3F8, c.lcr, c.divisor);
    EXPECT_EQ(Pc().uart[0]->ByteTimeNs(), c.ns) << int(c.lcr);
    EXPECT_EQ(Pc().uart[0]->Baud(), c.baud) << int(c.lcr);
  }
}

TEST_F(UartTest, TransmitterEmptiesAtLineRate) {
  Program(0x3F8, 0x1F);
  int64_t t0 = Pc().clock.Now();
  Out8(0x3F8, 0x41);  // straight into the shift register: holding register empty again
  EXPECT_EQ(In8(0x3FD) & 0x60, 0x20);
  Out8(0x3F8, 0x42);  // waits in the holding register
  EXPECT_EQ(In8(0x3FD) & 0x60, 0x00);
  int polls = 0;
  while (!(In8(0x3FD) & 0x20)) ++polls;
  // The first byte leaves 1.25 ms after it was written, freeing the holding register.
  EXPECT_NEAR(Pc().clock.Now() - t0, 1250 * kNsPerUs, 5 * kNsPerUs);
  EXPECT_GT(polls, 1000);
  WaitNs(2 * kNsPerMs);
  EXPECT_EQ(In8(0x3FD) & 0x60, 0x60);
  ASSERT_EQ(peer.events.size(), 2u);
  EXPECT_EQ(peer.events[0].value, 0x41);
  EXPECT_EQ(peer.events[1].value, 0x42);
  EXPECT_EQ(peer.events[0].time, t0 + 1 * kNsPerUs + 1250 * kNsPerUs);
  EXPECT_EQ(peer.events[1].time - peer.events[0].time, 1250 * kNsPerUs);
}

TEST_F(UartTest, ReceiverDataReadyAndOverrun) {
  Program(0x3F8, 0x1F);
  peer.echoAfter = {0x11, 0x22, 0x33};
  Out8(0x3F8, 0x00);
  // The echo starts when our byte is over and its bytes come 1.25 ms apart.
  WaitNs(1250 * kNsPerUs + 1200 * kNsPerUs);
  EXPECT_EQ(In8(0x3FD) & 0x01, 0);
  WaitNs(60 * kNsPerUs);
  EXPECT_EQ(In8(0x3FD) & 0x03, 0x01);
  EXPECT_EQ(In8(0x3F8), 0x11);
  EXPECT_EQ(In8(0x3FD) & 0x01, 0);
  // Two bytes unread: the second overwrites the first and the overrun bit is set once.
  WaitNs(3 * kNsPerMs);
  EXPECT_EQ(In8(0x3FD) & 0x03, 0x03);
  EXPECT_EQ(In8(0x3FD) & 0x03, 0x01);
  EXPECT_EQ(In8(0x3F8), 0x33);
}

TEST_F(UartTest, BreakReachesThePeerAndSwallowsTheByteOnTheLine) {
  Program(0x3F8, 0x1F);
  Out8(0x3F8, 0x55);
  Out8(0x3FB, 0x5F);  // break on while the byte is going out
  WaitNs(5 * kNsPerMs);
  Out8(0x3FB, 0x1F);
  Out8(0x3F8, 0x66);
  WaitNs(2 * kNsPerMs);
  ASSERT_EQ(peer.events.size(), 3u);
  EXPECT_EQ(peer.events[0].kind, 1);
  EXPECT_EQ(peer.events[1].kind, 2);
  EXPECT_EQ(peer.events[1].time - peer.events[0].time, 5 * kNsPerMs + kNsPerUs);
  EXPECT_EQ(peer.events[2].kind, 0);
  EXPECT_EQ(peer.events[2].value, 0x66);
  EXPECT_TRUE(!Pc().uart[0]->BreakOn());
}

TEST_F(UartTest, HeldTransmitterNeverEmpties) {
  Program(0x3F8, 0x1F);
  peer.hold = true;
  Out8(0x3F8, 0x01);
  WaitNs(100 * kNsPerMs);
  EXPECT_EQ(In8(0x3FD) & 0x60, 0x00);
  EXPECT_TRUE(peer.events.empty());
  peer.hold = false;
  EXPECT_EQ(In8(0x3FD) & 0x60, 0x20);  // let go: the byte goes out now
  WaitNs(2 * kNsPerMs);
  ASSERT_EQ(peer.events.size(), 1u);
  EXPECT_EQ(peer.events[0].value, 0x01);
}

TEST_F(UartTest, LineSettings) {
  // Lines that cannot be had end the program at start (the settings test).
  Restart({{"COM1", "none"}, {"COM2", ""}});
  EXPECT_EQ(Pc().uart[0]->Backing(), platform::SerialBacking::None);
  EXPECT_EQ(Pc().uart[1]->Backing(), platform::SerialBacking::None);
  EXPECT_FALSE(Pc().clock.Paced());
  Restart({{"COM1", "sim"}, {"COM2", "none"}});
  EXPECT_EQ(Pc().uart[0]->Backing(), platform::SerialBacking::Sim);
  // Nothing attached: bytes go out at line rate into nothing, nothing comes back.
  Program(0x3F8, 0x1F);
  Out8(0x3F8, 0x10);
  WaitNs(2 * kNsPerMs);
  EXPECT_EQ(In8(0x3FD), 0x60);
}

TEST_F(UartTest, PtyLineCarriesBytesBothWaysOnWallTime) {
  Restart({{"COM2", "pty"}});
  platform::Uart& uart = *Pc().uart[1];
  ASSERT_EQ(uart.Backing(), platform::SerialBacking::Pty);
  EXPECT_TRUE(Pc().clock.Paced());
  EXPECT_FALSE(uart.SlavePath().empty());
  RecordingPeer echo;
  echo.echoAfter = {0x10, 0xFF};
  Program(0x2F8, 0x1F);
  testsupport::HostSerialEnd far(Pc(), uart.SlavePath(), echo, uart.ByteTimeNs());
  ASSERT_TRUE(far.IsOpen());
  Out8(0x2F8, 0xA5);
  std::vector<uint8_t> in;
  int64_t end = Pc().clock.Now() + 200 * kNsPerMs;
  while (in.size() < 2 && Pc().clock.Now() < end)
    if (In8(0x2FD) & 0x01) in.push_back(In8(0x2F8));
  EXPECT_EQ(in, (std::vector<uint8_t>{0x10, 0xFF}));
  ASSERT_EQ(echo.events.size(), 1u);
  EXPECT_EQ(echo.events[0].value, 0xA5);
}

// Bytes of a real line that come while the program is busy elsewhere wait for it, as the
// host's serial buffers keep them: the far end does not see the PC clock jump.
TEST_F(UartTest, PtyLineKeepsBytesTheProgramHasNotReadYet) {
  Restart({{"COM2", "pty"}});
  platform::Uart& uart = *Pc().uart[1];
  ASSERT_EQ(uart.Backing(), platform::SerialBacking::Pty);
  Program(0x2F8, 0x1F);
  int fd = ::open(uart.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  const uint8_t answer[] = {0x01, 0x02, 0x03, 0x04};
  ASSERT_EQ(::write(fd, answer, sizeof answer), 4);
  // The answer starts to come in; then the program does something else for a while.
  int64_t end = Pc().clock.Now() + 200 * kNsPerMs;
  while ((In8(0x2FD) & 0x01) == 0 && Pc().clock.Now() < end) {
  }
  WaitNs(20 * kNsPerMs);
  std::vector<uint8_t> in;
  while (in.size() < 4 && Pc().clock.Now() < end) {
    uint8_t status = In8(0x2FD);
    EXPECT_EQ(status & 0x02, 0) << "overrun";
    if (status & 0x01) in.push_back(In8(0x2F8));
  }
  ::close(fd);
  EXPECT_EQ(in, (std::vector<uint8_t>(answer, answer + 4)));
}

}  // namespace
