#include "machine/serial_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cycle/command_line.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "platform/pc/serial_line.h"
#include "platform/pc/speaker.h"
#include "platform/pc/uart.h"
#include "services/config_records.h"
#include "sim/plc_peer.h"
#include "tests/support/host_serial_end.h"
#include "tests/support/pc_test.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::kNsPerMs;
using platform::kNsPerUs;

class SerialLinkTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    Connect();
  }
  // The PLC on COM1, the port set up as at start-up.
  void Connect() {
    services::ConfigRecord.PlcOnCom1 = 1;
    line = Pc().uart[0]->Connect(plc);
    machine::InitSerialPort();
    plc.ClearLog();
  }
  Bytes Sent() const { return plc.ReceivedBytes(); }
  // Lengths of the breaks the PLC saw, in ns.
  std::vector<int64_t> Breaks() const { return plc.BreakLengths(); }
  static Bytes Pattern(int count, uint8_t seed) {
    Bytes b;
    for (int i = 0; i < count; ++i) b.push_back(static_cast<uint8_t>(seed + 37 * i));
    // Every telegram size carries DLE bytes in its data, one of them at the end.
    b[1] = 0x10;
    b[count - 1] = 0x10;
    return b;
  }
  sim::PlcPeer plc;
  platform::Handle<platform::Uart> line;
};

TEST_F(SerialLinkTest, FetchOf26BytesPutsTheTelegramOnTheLine) {
  Bytes data = Pattern(26, 3);
  plc.WriteData(0x21, 1, data);
  machine::PlcReceiveBuffer.Fill(0xEE);
  int64_t t0 = Pc().clock.Now();
  ASSERT_TRUE(machine::PlcFetch(0x21, 1, 26));
  // NAK STX, header 00 00 "E" "D" 21 01 00 0D FF FF, DLE ETX, block check 3F; DLE for the
  // PLC's answer, DLE after it.
  EXPECT_EQ(Sent(), (Bytes{0x15, 0x02, 0x00, 0x00, 0x45, 0x44, 0x21, 0x01, 0x00, 0x0D, 0xFF, 0xFF,
                           0x10, 0x03, 0x3F, 0x10, 0x10}));
  for (int i = 0; i < 26; ++i) EXPECT_EQ(machine::PlcReceiveBuffer[i], data[i]) << i;
  for (int i = 26; i < 64; ++i) EXPECT_EQ(machine::PlcReceiveBuffer[i], 0xEE) << i;
  EXPECT_EQ(plc.counts().fetches, 1);
  EXPECT_EQ(machine::Rk512ErrorCount, 0u);
  // Each byte sent is followed by a 2 ms pause.
  std::vector<int64_t> times;
  for (auto& e : plc.Log()) times.push_back(e.time);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 2 * kNsPerMs);
  EXPECT_GE(Pc().clock.Now() - t0, 17 * 2 * kNsPerMs);
}

TEST_F(SerialLinkTest, FetchAndSendRoundTripsOfEverySize) {
  for (int count : {6, 14, 26, 64}) {
    SCOPED_TRACE(count);
    Bytes data = Pattern(count, static_cast<uint8_t>(count));
    int dles = static_cast<int>(std::count(data.begin(), data.end(), 0x10));
    plc.WriteData(3, 1, data);
    plc.ClearLog();
    ASSERT_TRUE(machine::PlcFetch(3, 1, static_cast<uint8_t>(count)));
    EXPECT_EQ(Bytes(machine::PlcReceiveBuffer.begin(), machine::PlcReceiveBuffer.begin() + count),
              data);
    EXPECT_EQ(Sent().size(), 17u);

    for (int i = 0; i < count; ++i) machine::PlcTransmitBuffer[i] = data[count - 1 - i];
    plc.ClearLog();
    ASSERT_TRUE(machine::PlcSend(4, 1, static_cast<uint8_t>(count)));
    Bytes reversed(data.rbegin(), data.rend());
    EXPECT_EQ(plc.ReadData(4, 1, count), reversed);
    EXPECT_EQ(Sent().size(), static_cast<std::size_t>(17 + count + dles));
  }
  EXPECT_EQ(plc.counts().fetches, 4);
  EXPECT_EQ(plc.counts().sends, 4);
  EXPECT_EQ(plc.counts().rejectedTelegrams, 0);
  EXPECT_EQ(machine::Rk512ErrorCount, 0u);
}

TEST_F(SerialLinkTest, SendOf64BytesWithoutDleSends81) {
  for (int i = 0; i < 64; ++i) machine::PlcTransmitBuffer[i] = static_cast<uint8_t>(0x20 + i);
  ASSERT_TRUE(machine::PlcSend(9, 1, 64));
  Bytes sent = Sent();
  ASSERT_EQ(sent.size(), 81u);
  EXPECT_EQ(Bytes(sent.begin() + 2, sent.begin() + 12),
            (Bytes{0x00, 0x00, 0x41, 0x44, 0x09, 0x01, 0x00, 0x20, 0xFF, 0xFF}));
  uint8_t bcc = 0;
  for (std::size_t i = 2; i < 78; ++i) bcc ^= sent[i];
  EXPECT_EQ(sent[76], 0x10);
  EXPECT_EQ(sent[77], 0x03);
  EXPECT_EQ(sent[78], bcc);
}

TEST_F(SerialLinkTest, DataBlock10hIsDoubledInTheHeader) {
  plc.WriteData(0x10, 1, {0xAB, 0xCD});
  ASSERT_TRUE(machine::PlcFetch(0x10, 1, 2));
  Bytes sent = Sent();
  ASSERT_EQ(sent.size(), 18u);
  EXPECT_EQ(
      Bytes(sent.begin() + 2, sent.begin() + 16),
      (Bytes{0x00, 0x00, 0x45, 0x44, 0x10, 0x10, 0x01, 0x00, 0x01, 0xFF, 0xFF, 0x10, 0x03, 0x12}));
  EXPECT_EQ(machine::PlcReceiveBuffer[0], 0xAB);
  EXPECT_EQ(machine::PlcReceiveBuffer[1], 0xCD);
}

TEST_F(SerialLinkTest, EachFaultFailsTheAttemptAndIsRetriedAfterABreak) {
  struct Case {
    sim::PlcFault fault;
    bool send;
    std::size_t bytesPerAttempt;  // the PC stops at once at the failure
  } cases[] = {
      {sim::PlcFault::Silence, false, 2},         // NAK STX, no DLE comes
      {sim::PlcFault::WrongControl, false, 2},    // NAK STX, NAK comes
      {sim::PlcFault::BadBlockCheck, false, 16},  // no closing DLE
      {sim::PlcFault::ReactionError, false, 16},
      {sim::PlcFault::ShortAnswer, false, 16},  // waits in vain for the last data
      {sim::PlcFault::LongAnswer, false, 16},   // a data byte where DLE belongs
      {sim::PlcFault::ReactionError, true, 16 + 6},
      {sim::PlcFault::ShortAnswer, true, 16 + 6},
      {sim::PlcFault::LongAnswer, true, 16 + 6},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault) * 10 + c.send);
    Restart();
    plc = sim::PlcPeer();
    Connect();
    plc.WriteData(2, 1, {1, 2, 3, 4, 5, 6});
    plc.InjectFault(c.fault);
    int64_t t0 = Pc().clock.Now();
    bool ok = c.send ? machine::PlcSend(2, 1, 6) : machine::PlcFetch(2, 1, 6);
    EXPECT_FALSE(ok);
    EXPECT_EQ(machine::Rk512ErrorCount, 5u);
    EXPECT_EQ(plc.counts().connectionRequests, 5);
    EXPECT_EQ(Sent().size(), 5 * c.bytesPerAttempt);
    std::vector<int64_t> breaks = Breaks();
    ASSERT_EQ(breaks.size(), 5u);
    for (int64_t b : breaks) EXPECT_EQ(b, 200 * kNsPerMs + kNsPerUs);
    // The break and the pause after it close every attempt, the fifth one too.
    EXPECT_GE(Pc().clock.Now() - plc.Log().back().time, kNsPerMs);
    EXPECT_GE(Pc().clock.Now() - t0, 5 * 201 * kNsPerMs);
  }
}

// A PLC written out byte by byte: it acknowledges the PC's connection request and its
// telegram, opens its answer with STX, and on the PC's DLE puts out the answer bytes as
// given, block check included.
class HandWrittenPlc : public platform::SerialPeer {
 public:
  explicit HandWrittenPlc(Bytes answer) : answer_(std::move(answer)) {}
  void OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) override {
    received_.push_back(value);
    std::size_t n = received_.size();
    const int64_t reply = time + 200 * kNsPerUs;
    if (n >= 2 && received_[n - 2] == 0x15 && value == 0x02) {
      line.Send(reply, 0x10);  // NAK STX: ready to receive
    } else if (n >= 3 && received_[n - 3] == 0x10 && received_[n - 2] == 0x03) {
      line.Send(reply, 0x10);  // the telegram's block check came: taken
      line.Send(time + 2 * kNsPerMs, 0x02);
      opened_ = true;
    } else if (opened_ && value == 0x10) {
      opened_ = false;
      for (uint8_t b : answer_) line.Send(reply, b);
    }
  }

 private:
  Bytes answer_;
  Bytes received_;
  bool opened_ = false;
};

TEST_F(SerialLinkTest, TheAnswersBlockCheckIsTheXorFromTheReactionHeaderToEtx) {
  // Reaction header 00 00 00 00, data AB CD, DLE ETX: 00^00^00^00^AB^CD^10^03 = 75h.
  struct Case {
    uint8_t check;
    bool taken;
  } cases[] = {{0x75, true}, {0x74, false}, {0x00, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    Restart();
    HandWrittenPlc hand({0x00, 0x00, 0x00, 0x00, 0xAB, 0xCD, 0x10, 0x03, c.check});
    services::ConfigRecord.PlcOnCom1 = 1;
    platform::Handle<platform::Uart> handLine = Pc().uart[0]->Connect(hand);
    machine::InitSerialPort();
    machine::PlcReceiveBuffer.Fill(0xEE);
    EXPECT_EQ(machine::PlcFetch(2, 1, 2), c.taken);
    EXPECT_EQ(machine::Rk512ErrorCount, c.taken ? 0u : 5u);
    if (c.taken) {
      EXPECT_EQ(machine::PlcReceiveBuffer[0], 0xAB);
      EXPECT_EQ(machine::PlcReceiveBuffer[1], 0xCD);
    }
  }
}

TEST_F(SerialLinkTest, ReactionError5FailsAtTheFourthByteAndTheRetrySucceeds) {
  plc.WriteData(2, 1, {9, 8});
  plc.InjectFault(sim::PlcFault::ReactionError, 1);
  ASSERT_TRUE(machine::PlcFetch(2, 1, 2));
  EXPECT_EQ(machine::Rk512ErrorCount, 1u);
  EXPECT_EQ(Breaks(), (std::vector<int64_t>{200 * kNsPerMs + kNsPerUs}));
  EXPECT_EQ(plc.counts().fetches, 1);
  EXPECT_EQ(machine::PlcReceiveBuffer[0], 9);
  // The failed attempt ends at the error byte without the closing DLE.
  EXPECT_EQ(Sent().size(), 16u + 17u);
}

TEST_F(SerialLinkTest, TransmitterThatNeverEmptiesSendsNothing) {
  plc.InjectFault(sim::PlcFault::StuckTransmitter);
  machine::PlcTransmitBuffer.Fill(0x33);
  EXPECT_FALSE(machine::PlcSend(2, 1, 6));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(machine::Rk512ErrorCount, 5u);
  EXPECT_EQ(Breaks().size(), 5u);

  // The NAK of the first attempt still sits in the holding register: the next byte waits
  // 65534 status reads in vain, leaves the checksum alone and makes no pause.
  machine::TxChecksum = 0x5A;
  Pc().bus.StartTrace(200000);
  int64_t t0 = Pc().clock.Now();
  EXPECT_FALSE(machine::SendByte(0x11));
  auto lines = TraceLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "in 03FD -> 00"), 65534);
  EXPECT_EQ(lines.size(), 65534u);
  EXPECT_EQ(machine::TxChecksum, 0x5A);
  EXPECT_LT(Pc().clock.Now() - t0, 66 * kNsPerMs);
}

TEST_F(SerialLinkTest, ReceiveByteCountsItsWaitAndAlwaysTakesTheByte) {
  Pc().bus.StartTrace(200000);
  uint8_t value = 0x77;
  machine::RxChecksum = 0x0F;
  EXPECT_FALSE(machine::ReceiveByte(value, 0x10, true));
  auto lines = TraceLines();
  ASSERT_EQ(lines.size(), 65535u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "in 03FD -> 60"), 65534);
  EXPECT_EQ(lines.back(), "in 03F8 -> 00");  // read also after the time-out
  EXPECT_EQ(value, 0x00);
  EXPECT_EQ(machine::RxChecksum, 0x0F);

  // A byte that is not the one expected: false, but kept and counted in the checksum.
  plc.SetProtocol(sim::PlcProtocol::SinecL1);
  ASSERT_TRUE(machine::SendByte(0x41));
  EXPECT_FALSE(machine::ReceiveByte(value, 0x02, true));
  EXPECT_EQ(value, 0x01);
  EXPECT_EQ(machine::RxChecksum, 0x0E);
  EXPECT_EQ(machine::TxChecksum, 0x41);
}

TEST_F(SerialLinkTest, FlushReadsAtLeastOnceAndEmptiesTheReceiver) {
  Pc().bus.StartTrace();
  machine::FlushSerialInput();
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"in 03F8 -> 00", "in 03FD -> 60"}));
  plc.SetProtocol(sim::PlcProtocol::SinecL1);
  ASSERT_TRUE(machine::SendByte(0x41));
  Pc().clock.Wait(2 * kNsPerMs);  // the acknowledge has come
  EXPECT_EQ(platform::In8(0x3FD) & 0x01, 0x01);
  machine::FlushSerialInput();
  EXPECT_EQ(platform::In8(0x3FD) & 0x01, 0x00);
}

TEST_F(SerialLinkTest, AbortLinkBreaksThenSendsDleAndNak) {
  machine::AbortLink();
  const auto& log = plc.Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_TRUE(log[0].isBreak && log[0].breakOn);
  EXPECT_TRUE(log[1].isBreak && !log[1].breakOn);
  EXPECT_EQ(log[1].time - log[0].time, 5 * kNsPerMs + kNsPerUs);
  EXPECT_EQ(Sent(), (Bytes{0x10, 0x15}));
  EXPECT_GE(log[2].time - log[1].time, kNsPerMs);
}

TEST_F(SerialLinkTest, InitSerialPortChoosesThePort) {
  struct Case {
    const char* signature;
    uint8_t plcOnCom1;
    uint8_t noPlc;
    uint16_t base;
    bool tone;
  } cases[] = {
      {"PC-BIO", 1, 0, 0x3F8, false}, {"PC-BIO", 0, 0, 0x2F8, false},
      {"PC-BIO", 1, 1, 0x2F8, false}, {"PC-BIO", 0, 1, 0x2F8, false},
      {"COMPAQ", 0, 0, 0x3F8, true},  {"COMPAQ", 1, 1, 0x3F8, true},
      {"COMPAQ", 0, 1, 0x3F8, true},  {"Compaq", 1, 1, 0x2F8, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.signature) + " " + std::to_string(c.plcOnCom1) + " " +
                 std::to_string(c.noPlc));
    Restart({{"BIOS_SIGNATURE", c.signature}});
    services::ConfigRecord.PlcOnCom1 = c.plcOnCom1;
    cycle::NoPlcFlag = c.noPlc;
    Pc().bus.StartTrace();
    machine::InitSerialPort();
    EXPECT_EQ(machine::PlcPortBase, c.base);
    EXPECT_EQ(machine::CompaqBios, c.tone);
    std::vector<std::string> uartOuts;
    for (auto& l : TraceLines())
      if (l.rfind("out 03F", 0) == 0 || l.rfind("out 02F", 0) == 0) uartOuts.push_back(l);
    char b[8];
    auto reg = [&](int off, const char* v) {
      snprintf(b, sizeof b, "%03X", c.base + off);
      return std::string("out 0") + b + " " + v;
    };
    EXPECT_EQ(uartOuts, (std::vector<std::string>{reg(3, "80"), reg(1, "00"), reg(0, "0C"),
                                                  reg(3, "1F"), reg(1, "00"), reg(4, "02")}));
    platform::Uart& uart = *Pc().uart[c.base == 0x3F8 ? 0 : 1];
    EXPECT_EQ(uart.Baud(), 9600);
    EXPECT_EQ(uart.LineControl(), 0x1F);
    EXPECT_EQ(uart.ModemControl(), 0x02);
    // The tone sounds at every set-up, the one of a configuration load too.
    machine::InitSerialPort();
    auto tones = Pc().speaker->Tones();
    ASSERT_EQ(tones.size(), c.tone ? 2u : 0u);
    for (auto& t : tones) {
      EXPECT_EQ(t.frequency, 6000);
      EXPECT_NEAR(t.durationNs, 200 * kNsPerMs, 10 * kNsPerUs);
    }
  }
}

TEST_F(SerialLinkTest, FetchAndSendOverAPseudoTerminal) {
  Restart({{"COM1", "pty"}});
  platform::Uart& uart = *Pc().uart[0];
  ASSERT_EQ(uart.Backing(), platform::SerialBacking::Pty);
  services::ConfigRecord.PlcOnCom1 = 1;
  machine::InitSerialPort();
  testsupport::HostSerialEnd far(Pc(), uart.SlavePath(), plc, uart.ByteTimeNs());
  ASSERT_TRUE(far.IsOpen());
  Bytes data = Pattern(26, 5);
  plc.WriteData(0x21, 1, data);
  ASSERT_TRUE(machine::PlcFetch(0x21, 1, 26));
  EXPECT_EQ(Bytes(machine::PlcReceiveBuffer.begin(), machine::PlcReceiveBuffer.begin() + 26), data);
  for (int i = 0; i < 14; ++i) machine::PlcTransmitBuffer[i] = static_cast<uint8_t>(0x10 * (i % 3));
  ASSERT_TRUE(machine::PlcSend(0x22, 1, 14));
  EXPECT_EQ(plc.ReadData(0x22, 1, 14),
            Bytes(machine::PlcTransmitBuffer.begin(), machine::PlcTransmitBuffer.begin() + 14));
  // The far end lives in real time: on a loaded host an attempt may miss its time-out and
  // be repeated, which the procedure allows for. Any other cause of a repeat is a fault:
  // the PLC refused no telegram and saw no wrong block check.
  EXPECT_LE(machine::Rk512ErrorCount, 2u);
  EXPECT_GE(plc.counts().fetches, 1);
  EXPECT_EQ(plc.counts().rejectedTelegrams, 0);
  for (const sim::PlcTelegram& t : plc.Telegrams()) EXPECT_TRUE(t.blockCheckOk) << t.time;
}

}  // namespace
