// The simulated robot on its own, driven byte by byte: what it answers outside a bank
// transfer, and how its faults count.
#include "sim/robot_peer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/scripted_line.h"

namespace {

using testsupport::Bytes;

// The PC's bytes come 5 ms apart on the robot's line of 4800 baud.
class RobotPeerTest : public testsupport::PeerTest<sim::RobotPeer, 2291667, 5000000> {
 protected:
  sim::RobotPeer& robot = peer;
};

TEST_F(RobotPeerTest, EchoesCommandsAndStartsNoTransferForABankItDoesNotHave) {
  Feed({0x00, 'Q', 'x'});
  EXPECT_EQ(line.sent, (Bytes{0x00, 'Q', 'x'}));
  EXPECT_EQ(robot.counts().pings, 1);
  EXPECT_EQ(robot.counts().quits, 1);
  // Program 31 and bank 2 do not exist: the bytes are echoed and nothing follows.
  for (Bytes command : {Bytes{'L', 31, 0}, Bytes{'L', 0, 1}, Bytes{'S', 5, 2}}) {
    line.sent.clear();
    Feed(command);
    EXPECT_EQ(line.sent, command);
  }
  line.sent.clear();
  Feed({0x00});
  EXPECT_EQ(line.sent, Bytes{0x00});
}

TEST_F(RobotPeerTest, AnUploadWaitsForEachEchoAndCountsTheWrongOnes) {
  Feed({'L', 2, 1});
  ASSERT_EQ(line.sent.size(), 4u);  // three echoes, then byte 0 at once
  EXPECT_EQ(line.sent[3], robot.Bank(2, 1)[0]);
  Feed({robot.Bank(2, 1)[0]});
  Feed({static_cast<uint8_t>(robot.Bank(2, 1)[1] ^ 1)});
  EXPECT_EQ(line.sent.size(), 6u);
  EXPECT_EQ(robot.counts().echoErrors, 1);
}

TEST_F(RobotPeerTest, FaultsCountTheBytesItSendsFromNowOn) {
  robot.InjectFault(sim::RobotFault::WrongByte, 1);
  Feed({0x00, 0x00, 0x00});
  EXPECT_EQ(line.sent, (Bytes{0x00, 0xFF, 0x00}));
  line.sent.clear();
  robot.InjectFault(sim::RobotFault::LostByte, 0);
  Feed({'Q', 'Q'});
  EXPECT_EQ(line.sent, Bytes{'Q'});
  // Silence for a time: the held byte goes out when the spell is over; what comes meanwhile
  // is logged and dropped.
  line.sent.clear();
  line.times.clear();
  robot.InjectFault(sim::RobotFault::Silence, 0, 100000000);
  Feed({0x00});
  int64_t spellStart = now;
  Feed({'Q'});
  ASSERT_EQ(line.sent, Bytes{0x00});
  EXPECT_EQ(line.times[0], spellStart + 100000000);
  EXPECT_EQ(robot.ReceivedBytes().back(), 'Q');
  // For good: nothing at all.
  line.sent.clear();
  robot.InjectFault(sim::RobotFault::Silence, 0);
  Feed({0x00, 'L', 1, 0});
  EXPECT_TRUE(line.sent.empty());
}

}  // namespace
