#include "machine/sinec_l1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/serial_link.h"
#include "platform/pc/bus.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "platform/pc/uart.h"
#include "services/config_records.h"
#include "sim/plc_peer.h"
#include "tests/support/pc_test.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::kNsPerMs;
using platform::kNsPerUs;

// Laid over the interrupt controller's mask register: notes every value written to it.
struct MaskRegister : platform::BusDevice {
  uint8_t mask = 0xB8;
  Bytes writes;
  uint8_t In8(uint16_t) override { return mask; }
  void Out8(uint16_t, uint8_t value) override {
    mask = value;
    writes.push_back(value);
  }
};

class SinecL1Test : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    Connect();
  }
  void Connect() {
    services::ConfigRecord.PlcOnCom1 = 1;
    services::ConfigRecord.PlcProtocol = 1;
    plc.SetProtocol(sim::PlcProtocol::SinecL1);
    for (int i = 0; i < 64; ++i) plc.sinecAnswer[i] = static_cast<uint8_t>(0xC0 ^ i);
    line = Pc().uart[0]->Connect(plc);
    picPort = Pc().bus.RegisterPorts(0x21, 0x21, &pic);
    machine::InitSerialPort();
    plc.ClearLog();
  }
  Bytes Sent() const { return plc.ReceivedBytes(); }
  // Lengths of the breaks the PLC saw, in ns.
  std::vector<int64_t> Breaks() const { return plc.BreakLengths(); }
  std::vector<int> Tones() {
    std::vector<int> out;
    for (auto& t : Pc().speaker->Tones()) out.push_back(t.frequency);
    return out;
  }
  // Keyboard line masked at the start of each exchange and unmasked at its end.
  void ExpectMaskPairs(int exchanges) {
    ASSERT_EQ(pic.writes.size(), 2u * exchanges);
    for (int i = 0; i < exchanges; ++i) {
      EXPECT_EQ(pic.writes[2 * i], 0xBA);
      EXPECT_EQ(pic.writes[2 * i + 1], 0xB8);
    }
  }
  static int Count(const Bytes& haystack, const Bytes& needle) {
    int n = 0;
    for (auto it = haystack.begin();
         (it = std::search(it, haystack.end(), needle.begin(), needle.end())) != haystack.end();
         ++it)
      ++n;
    return n;
  }
  sim::PlcPeer plc;
  platform::Handle<platform::Uart> line;
  MaskRegister pic;
  platform::BusRegistration picPort;
};

TEST_F(SinecL1Test, ExchangeOf64ZeroBytes) {
  machine::PlcTransmitBuffer.Fill(0);
  ASSERT_TRUE(machine::SinecL1Exchange(64));
  Bytes expected = {0x10, 0x15, 0x41, 0x04, 0x40, 0x05, 0x00};
  expected.insert(expected.end(), 64, 0x00);
  expected.insert(expected.end(), {0x05, 0x04, 0x80, 0x84});
  EXPECT_EQ(Sent(), expected);
  // The abort's break, then the break before the request, 5 ms each.
  EXPECT_EQ(Breaks(), (std::vector<int64_t>{5 * kNsPerMs + kNsPerUs, 5 * kNsPerMs + kNsPerUs}));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(machine::PlcReceiveBuffer[i], 0xC0 ^ i) << i;
  EXPECT_EQ(machine::SinecL1AnswerLength, 64);
  EXPECT_EQ(plc.counts().sinecExchanges, 1);
  ExpectMaskPairs(1);
}

TEST_F(SinecL1Test, DataGoUndoubledUnderTheirCheck) {
  Bytes data;
  for (int i = 0; i < 64; ++i) data.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0x10 : 7 * i));
  for (int i = 0; i < 64; ++i) machine::PlcTransmitBuffer[i] = data[i];
  ASSERT_TRUE(machine::SinecL1Transfer(64));
  EXPECT_EQ(plc.sinecReceived, data);  // the slave checked the data check
  EXPECT_EQ(Sent().size(), 75u);
  uint8_t check = 0x41 ^ 0x04 ^ 0x40;
  for (uint8_t b : data) check ^= b;
  EXPECT_EQ(Sent()[71], check);
  EXPECT_EQ(machine::SinecL1ErrorCount, 0u);
  EXPECT_EQ(machine::SinecL1ShortCount, 0u);
  EXPECT_TRUE(Tones().empty());
}

TEST_F(SinecL1Test, FaultsFailTheTransferWithBreaksAndTones) {
  struct Case {
    sim::PlcFault fault;
    uint32_t errors, shorts;
    std::vector<int> tonesPerAttempt;
    bool closes;  // the exchange went to the end and sent its closing bytes
    int breaksPerAttempt;
    int stored;  // answer bytes in the receive buffer afterwards
  } cases[] = {
      // No acknowledge: an abort more. The first answer length (0) counts short as well.
      {sim::PlcFault::Silence, 5, 5, {2500, 500}, false, 4, 0},
      {sim::PlcFault::WrongControl, 5, 5, {2500, 500}, false, 4, 0},
      {sim::PlcFault::ReactionError, 5, 5, {2500, 500}, false, 3, 0},
      {sim::PlcFault::BadBlockCheck, 5, 0, {2500}, false, 3, 64},
      {sim::PlcFault::ShortAnswer, 0, 5, {500}, true, 2, 40},
      {sim::PlcFault::LongAnswer, 5, 0, {2500}, false, 3, 0},
      {sim::PlcFault::StuckTransmitter, 5, 5, {2500, 500}, false, 3, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    Restart();
    plc = sim::PlcPeer();
    pic = MaskRegister();
    Connect();
    plc.InjectFault(c.fault);
    machine::PlcReceiveBuffer.Fill(0xEE);
    EXPECT_FALSE(machine::SinecL1Transfer(64));
    EXPECT_EQ(machine::SinecL1ErrorCount, c.errors);
    EXPECT_EQ(machine::SinecL1ShortCount, c.shorts);
    std::vector<int> tones;
    for (int i = 0; i < 5; ++i)
      tones.insert(tones.end(), c.tonesPerAttempt.begin(), c.tonesPerAttempt.end());
    EXPECT_EQ(Tones(), tones);
    EXPECT_EQ(Count(Sent(), {0x04, 0x80, 0x84}), c.closes ? 5 : 0);
    if (c.fault != sim::PlcFault::StuckTransmitter) {
      EXPECT_EQ(Breaks().size(), 5u * c.breaksPerAttempt);
      EXPECT_EQ(plc.counts().sinecRequests, 5);
    } else {
      EXPECT_TRUE(Sent().empty());
    }
    if (c.errors) {
      // The failed exchange's mark: a 200 ms break, the 2500 Hz tone sounding in it.
      std::vector<int64_t> b = Breaks();
      EXPECT_NEAR(static_cast<double>(b.back()), 200.0 * kNsPerMs, 10.0 * kNsPerUs);
    }
    ExpectMaskPairs(5);
    // Bytes 0 to 62 cleared before the first attempt, byte 63 kept unless an answer filled it.
    for (int i = 0; i < 64; ++i) {
      int expected = i < c.stored ? 0xC0 ^ i : i == 63 ? 0xEE : 0x00;
      EXPECT_EQ(machine::PlcReceiveBuffer[i], expected) << i;
    }
  }
}

TEST_F(SinecL1Test, OverlongAnswerIsRefusedBeforeAnyByteIsStored) {
  plc.InjectFault(sim::PlcFault::LongAnswer, 1);
  machine::PlcReceiveBuffer.Fill(0xEE);
  EXPECT_FALSE(machine::SinecL1Exchange(64));
  EXPECT_EQ(machine::SinecL1AnswerLength, 70);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(machine::PlcReceiveBuffer[i], 0xEE) << i;
  EXPECT_EQ(Count(Sent(), {0x04, 0x80, 0x84}), 0);
  // The rest of the long answer is still coming; the transfer's retries get past it.
  EXPECT_TRUE(machine::SinecL1Transfer(64));
  EXPECT_EQ(machine::PlcReceiveBuffer[63], 0xC0 ^ 63);
}

TEST_F(SinecL1Test, OneFailedAttemptAfterAFullAnswerBeepsOnlyOnce) {
  ASSERT_TRUE(machine::SinecL1Transfer(64));
  plc.InjectFault(sim::PlcFault::WrongControl, 1);
  plc.ClearLog();
  EXPECT_TRUE(machine::SinecL1Transfer(64));
  EXPECT_EQ(machine::SinecL1ErrorCount, 1u);
  EXPECT_EQ(machine::SinecL1ShortCount, 0u);
  EXPECT_EQ(Tones(), (std::vector<int>{2500}));
  // The wrong acknowledge: abort (break, DLE, NAK) right after the 02h.
  Bytes sent = Sent();
  ASSERT_GE(sent.size(), 5u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 5), (Bytes{0x10, 0x15, 0x41, 0x10, 0x15}));
  EXPECT_EQ(plc.counts().sinecExchanges, 2);
}

TEST_F(SinecL1Test, EmptyRequestSendsHeaderOnly) {
  ASSERT_TRUE(machine::SinecL1Exchange(0));
  EXPECT_EQ(Sent(), (Bytes{0x10, 0x15, 0x41, 0x04, 0x00, 0x45, 0x04, 0x80, 0x84}));
  EXPECT_TRUE(plc.sinecReceived.empty());
}

}  // namespace
