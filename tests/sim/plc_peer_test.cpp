/*
 * Plays the PC's side of the line against the simulated PLC and checks its replies byte for byte,
 * together with its counters, stored data and injected faults. A test feeds bytes and then takes
 * what came back, so each expectation covers just the replies since the last take. Two procedures
 * are driven: one opened by 15 02 with doubled 10h bytes, and SINEC L1, opened by 41h. The peer
 * remembers where it is in an exchange from one feed to the next, so the steps of a test must stay
 * in protocol order.
 */
#include "sim/plc_peer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/scripted_line.h"

namespace {

using testsupport::Bytes;

class PlcPeerTest : public testsupport::PeerTest<sim::PlcPeer, 1250000, 3250000> {
 protected:
  // Bytes from the PC come 3.25 ms apart, as the PC sends them.
  Bytes Take() {
    // Bytes and times are cleared together so that an index into one still matches the other.
    Bytes b = line.sent;
    line.sent.clear();
    line.times.clear();
    return b;
  }
};

// Fetch of data block 5 from word 1, 6 bytes: header 00 00 45 44 05 01 00 03 FF FF.
const Bytes kFetchTelegram = {0x00, 0x00, 0x45, 0x44, 0x05, 0x01, 0x00,
                              0x03, 0xFF, 0xFF, 0x10, 0x03, 0x15};

TEST_F(PlcPeerTest, ServesAFetchWithDoubledDle) {
  // The second data byte is 10h on purpose: undoubled, it would look like the start of the closing
  // 10 03.
  peer.WriteData(5, 1, {0x12, 0x10, 0x34, 0x56, 0x78, 0x9A});
  Feed({0x15, 0x02});
  EXPECT_EQ(Take(), (Bytes{0x10}));
  Feed(kFetchTelegram);
  // An assert, because the next check indexes the second send time.
  ASSERT_EQ(line.sent, (Bytes{0x10, 0x02}));
  // The reaction telegram opens a reaction time after the acknowledge.
  EXPECT_EQ(line.times[1] - line.times[0], peer.reactionDelayNs - peer.acknowledgeDelayNs);
  Take();
  Feed({0x10});
  // 00 00 00 00 12 10 10 34 56 78 9A 10 03, block check their XOR.
  EXPECT_EQ(Take(), (Bytes{0x00, 0x00, 0x00, 0x00, 0x12, 0x10, 0x10, 0x34, 0x56, 0x78, 0x9A, 0x10,
                           0x03, 0x81}));
  // The fetch counts only once the PC has acknowledged the reaction telegram with its own 10h.
  EXPECT_EQ(peer.counts().fetches, 0);
  Feed({0x10});
  EXPECT_EQ(peer.counts().fetches, 1);
}

TEST_F(PlcPeerTest, KeepsTheEventImagesInTheirBlock) {
  peer.SetFaultBit(1, true);  // not placed yet: nothing
  EXPECT_EQ(peer.ReadData(0, 0, 2), (Bytes{0, 0}));
  peer.PlaceEventImages(7, 30);
  peer.SetFaultBit(1, true);
  peer.SetFaultBit(10, true);
  peer.SetFaultBit(160, true);
  // Bits count from 1, so bit 10 is byte 1, mask 02h. Bit 161 would land in the first byte of the
  // message image, which is read below as 04h and not 05h.
  peer.SetFaultBit(161, true);  // beyond the image
  peer.SetMessageBit(3, true);
  peer.SetMessageBit(512, true);
  // Fault image at word 30 (byte 60), 20 bytes; message image at word 40 (byte 80).
  Bytes faults(20, 0);
  faults[0] = 0x01;
  faults[1] = 0x02;
  faults[19] = 0x80;
  EXPECT_EQ(peer.ReadData(7, 30, 20), faults);
  Bytes messages(64, 0);
  messages[0] = 0x04;
  messages[63] = 0x80;
  EXPECT_EQ(peer.ReadData(7, 40, 64), messages);
  peer.SetFaultBit(10, false);
  EXPECT_EQ(peer.ReadData(7, 30, 2), (Bytes{0x01, 0x00}));
}

TEST_F(PlcPeerTest, StoresASendAndRefusesABadBlockCheck) {
  // Send to block 7 word 2, one word 10h 20h: the DLE goes doubled.
  Bytes telegram = {0x00, 0x00, 0x41, 0x44, 0x07, 0x02, 0x00, 0x01,
                    0xFF, 0xFF, 0x10, 0x10, 0x20, 0x10, 0x03};
  // The block check runs over the bytes as sent, with both 10h of the doubled pair and the closing
  // 10 03; here it comes to 32h.
  uint8_t bcc = 0;
  for (uint8_t b : telegram) bcc ^= b;
  Feed({0x15, 0x02});
  Take();
  Bytes bad = telegram;
  bad.push_back(bcc ^ 0x40);
  Feed(bad);
  EXPECT_EQ(Take(), (Bytes{0x15}));
  EXPECT_EQ(peer.counts().rejectedTelegrams, 1);
  EXPECT_EQ(peer.ReadData(7, 2, 2), (Bytes{0x00, 0x00}));

  Feed({0x15, 0x02});
  Take();
  Bytes good = telegram;
  good.push_back(bcc);
  Feed(good);
  EXPECT_EQ(Take(), (Bytes{0x10, 0x02}));
  EXPECT_EQ(peer.ReadData(7, 2, 2), (Bytes{0x10, 0x20}));
  Feed({0x10});
  EXPECT_EQ(Take(), (Bytes{0x00, 0x00, 0x00, 0x00, 0x10, 0x03, 0x13}));
  Feed({0x10});
  EXPECT_EQ(peer.counts().sends, 1);
}

TEST_F(PlcPeerTest, FaultsShapeTheAnswers) {
  // Data 1 to 6 XOR to 07h, and with 10 03 to 14h. Only BadBlockCheck carries a wrong check (15h);
  // the short and long answers have checks that fit their altered data.
  peer.WriteData(5, 1, {1, 2, 3, 4, 5, 6});
  struct Case {
    sim::PlcFault fault;
    Bytes toRequest;  // answer to NAK STX
    Bytes reaction;   // answer after the PC's DLE (when the request was granted)
  } cases[] = {
      {sim::PlcFault::Silence, {}, {}},
      {sim::PlcFault::WrongControl, {0x15}, {}},
      {sim::PlcFault::BadBlockCheck, {0x10}, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0x10, 0x03, 0x15}},
      {sim::PlcFault::ReactionError, {0x10}, {0, 0, 0, 5, 0x10, 0x03, 0x16}},
      {sim::PlcFault::ShortAnswer, {0x10}, {0, 0, 0, 0, 1, 2, 3, 4, 0x10, 0x03, 0x17}},
      {sim::PlcFault::LongAnswer,
       {0x10},
       {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0x5A, 0xA5, 0x10, 0x03, 0xEB}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    peer.InjectFault(c.fault, 1);
    Feed({0x15, 0x02});
    EXPECT_EQ(Take(), c.toRequest);
    if (c.toRequest == Bytes{0x10}) {
      Feed(kFetchTelegram);
      EXPECT_EQ(Take(), (Bytes{0x10, 0x02}));
      Feed({0x10});
      EXPECT_EQ(Take(), c.reaction);
    }
    EXPECT_EQ(peer.Fault(), sim::PlcFault::None);  // used up by the one exchange
    // The reaction was left unacknowledged, so a break on and off brings the peer back to the
    // start for the next case.
    peer.OnBreak(line, now, true);
    peer.OnBreak(line, now, false);
  }
}

TEST_F(PlcPeerTest, HeldTransmitterLastsForTheGivenBreaks) {
  // For this fault the number counts breaks, not exchanges; the start of the second one frees the
  // transmitter.
  peer.InjectFault(sim::PlcFault::StuckTransmitter, 2);
  EXPECT_TRUE(peer.HoldsTransmitter(0));
  peer.OnBreak(line, 0, true);
  EXPECT_TRUE(peer.HoldsTransmitter(0));
  peer.OnBreak(line, 0, true);
  EXPECT_FALSE(peer.HoldsTransmitter(0));
}

TEST_F(PlcPeerTest, SinecL1SlaveAnswersAndTakesTheClosing) {
  peer.SetProtocol(sim::PlcProtocol::SinecL1);
  for (int i = 0; i < 64; ++i) peer.sinecAnswer[i] = static_cast<uint8_t>(i);
  Feed({0x10, 0x15, 0x41});  // the PC's abort bytes are let go
  EXPECT_EQ(Take(), (Bytes{0x01}));
  // Address 4, two data bytes AA BB: header check 41^04^02 = 47, data check 47^00^AA^BB = 56.
  Feed({0x04, 0x02, 0x47, 0x00, 0xAA, 0xBB, 0x56});
  Bytes answer = Take();
  ASSERT_EQ(answer.size(), 3u + 1 + 64 + 1);
  // Status, length and header check, then one 00 byte; the 64 data bytes fill 4 to 67 and the data
  // check comes last.
  EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 4), (Bytes{0x00, 0x40, 0x40, 0x00}));
  EXPECT_EQ(answer[4], 0x00);
  EXPECT_EQ(answer[67], 63);
  uint8_t check = 0x40;  // status 00 XOR length 40h, then the data
  for (int i = 0; i < 64; ++i) check ^= static_cast<uint8_t>(i);
  EXPECT_EQ(answer.back(), check);
  EXPECT_EQ(peer.sinecReceived, (Bytes{0xAA, 0xBB}));
  // The closing's check leaves out the 41h that goes into a telegram's header check: 04^80 = 84.
  // The exchange is counted after it.
  Feed({0x04, 0x80, 0x84});
  EXPECT_EQ(peer.counts().sinecExchanges, 1);

  // A wrong data check is dropped without an answer.
  Feed({0x41});
  Take();
  Feed({0x04, 0x02, 0x47, 0x00, 0xAA, 0xBB, 0x57});
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(peer.counts().rejectedTelegrams, 1);
}

TEST_F(PlcPeerTest, SinecL1FaultsShapeTheAnswer) {
  peer.SetProtocol(sim::PlcProtocol::SinecL1);
  struct Case {
    sim::PlcFault fault;
    Bytes ack;
    Bytes answerStart;  // status, length, header check
    std::size_t answerSize;
  } cases[] = {
      {sim::PlcFault::Silence, {}, {}, 0},
      {sim::PlcFault::WrongControl, {0x02}, {}, 0},
      {sim::PlcFault::ReactionError, {0x01}, {0x01, 0x40, 0x41}, 69},
      {sim::PlcFault::ShortAnswer, {0x01}, {0x00, 40, 40}, 45},
      {sim::PlcFault::LongAnswer, {0x01}, {0x00, 70, 70}, 75},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    peer.InjectFault(c.fault, 1);
    Feed({0x41});
    EXPECT_EQ(Take(), c.ack);
    if (c.ack == Bytes{0x01}) {
      Feed({0x04, 0x00, 0x45});
      Bytes answer = Take();
      ASSERT_EQ(answer.size(), c.answerSize);
      EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 3), c.answerStart);
    }
    peer.OnBreak(line, now, true);
  }
}

}  // namespace

namespace {

TEST_F(PlcPeerTest, AutoServesWhicheverProcedureThePcOpens) {
  ASSERT_EQ(peer.Protocol(), sim::PlcProtocol::Auto);
  Feed({0x41});
  EXPECT_EQ(Take(), (Bytes{0x01}));
  Feed({0x04, 0x00, 0x45});
  EXPECT_EQ(Take().size(), 3u + 1 + 64 + 1);
  // The closing ends the SINEC L1 exchange before the same peer is opened with 15 02.
  Feed({0x04, 0x80, 0x84});
  Feed({0x15, 0x02});
  EXPECT_EQ(Take(), (Bytes{0x10}));
  Feed(kFetchTelegram);
  EXPECT_EQ(Take(), (Bytes{0x10, 0x02}));
  EXPECT_EQ(peer.counts().sinecExchanges, 1);
}

}  // namespace
