// The COM1 link to the robot: the port set-up, one bank each way on the wire, and what the
// PC does when the robot is silent, slow or answers wrong.
#include "robot/robot_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/crt.h"
#include "platform/pascal/format.h"
#include "platform/pc/clock.h"
#include "robot/robot_backup.h"
#include "tests/robot/robot_fixture.h"

namespace {

using platform::kNsPerMs;
using robottest::ScreenWatch;
using sim::kRobotBankBytes;
using sim::RobotFault;

// Screen cells of the main window's inner positions: (x, y) is screen column x + 1, row y + 1.
constexpr int kNoConnectionRow = 14, kNoConnectionColumn = 46;
constexpr int kCountRow = 8, kCountColumn = 25;

class RobotLinkTest : public robottest::RobotTest {
 protected:
  void SetUp() override {
    RobotTest::SetUp();
    // The inner area of the main window, as the program has it.
    platform::kit::Window(2, 2, 69, 14);
    platform::kit::TextAttr = 0x1F;
    robot::InitRobotPort();
  }
  // The PC's last echo is still on the line when an upload returns.
  void LineSettles() { platform::kit::Delay(10); }
  uint8_t Image(int row, int column) {
    return robot::RobotProgramImage[static_cast<std::size_t>(3 * row + column)];
  }
};

TEST_F(RobotLinkTest, PortSetUpIsSixWritesFor4800Baud8N2) {
  Pc().bus.StartTrace();
  robot::InitRobotPort();
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"out 03FB 80", "out 03F9 00", "out 03F8 18",
                                                    "out 03FB 07", "out 03F9 00", "out 03FC 02"}));
  const platform::Uart& com1 = *Pc().uart[0];
  EXPECT_EQ(com1.Baud(), 4800);
  EXPECT_EQ(com1.LineControl(), 0x07);
  EXPECT_EQ(com1.InterruptEnable(), 0x00);
  EXPECT_EQ(com1.ModemControl(), 0x02);
}

// Bank 1 of program 7 each way: the command bytes each after 500 ms, then strictly one
// byte out and one back; only column 1 of the image is touched; the count runs 128..3968.
TEST_F(RobotLinkTest, OneBankEachWayOnTheWire) {
  struct Case {
    bool upload;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.upload ? "upload" : "download");
    robot::RobotProgramImage.fill(0xEE);
    robot.FillPattern();
    robot.ClearLog();
    const sim::RobotBank bank0 = robot.Bank(7, 0);
    const sim::RobotBank bank1 = robot.Bank(7, 1);
    if (!c.upload)
      for (int i = 0; i < kRobotBankBytes; ++i)
        robot::RobotProgramImage[static_cast<std::size_t>(3 * i + 1)] =
            static_cast<uint8_t>(i * 7 + 3);
    const robot::ProgramImage image = robot::RobotProgramImage;
    platform::kit::ClrScr();
    ScreenWatch count(Pc(), kCountRow, kCountColumn, 5);
    int64_t start = Pc().clock.Now();
    if (c.upload)
      robot::ReceiveBank(7, 1);
    else
      robot::SendBank(7, 1);
    LineSettles();

    const auto& in = robot.Received();
    const auto& out = robot.Sent();
    ASSERT_EQ(in.size(), 3u + kRobotBankBytes);
    ASSERT_EQ(out.size(), 3u + kRobotBankBytes);
    EXPECT_EQ(robot.ReceivedBytes()[0], c.upload ? 'L' : 'S');
    EXPECT_EQ(robot.ReceivedBytes()[1], 7);
    EXPECT_EQ(robot.ReceivedBytes()[2], 1);
    // Each command byte leaves 500 ms after the echo of the one before (plus its line time).
    int64_t previous = start;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(out[k].value, in[k].value);
      int64_t gap = in[k].time - previous;
      EXPECT_GE(gap, 500 * kNsPerMs);
      EXPECT_LT(gap, 510 * kNsPerMs);
      previous = out[k].time + 2300000;
    }
    // One byte out, one byte back.
    for (std::size_t k = 3; k < in.size(); ++k) {
      const auto& first = c.upload ? out[k] : in[k];
      const auto& answer = c.upload ? in[k] : out[k];
      ASSERT_LE(first.time, answer.time) << k;
      ASSERT_EQ(first.value, answer.value) << k;
      if (k + 1 < in.size()) {
        ASSERT_LE(answer.time, (c.upload ? out[k + 1] : in[k + 1]).time) << k;
      }
    }
    for (int i = 0; i < kRobotBankBytes; ++i) {
      ASSERT_EQ(robot.Bank(7, 1)[static_cast<std::size_t>(i)], Image(i, 1)) << i;
    }
    // The image changes only in bank 1 of an upload; the other bank of the robot stays.
    for (std::size_t i = 0; i < image.size(); ++i) {
      bool received = c.upload && i % 3 == 1 && i < 3u * kRobotBankBytes;
      if (!received) {
        ASSERT_EQ(robot::RobotProgramImage[i], image[i]) << i;
      }
    }
    EXPECT_EQ(robot.Bank(7, 0), bank0);
    if (c.upload) {
      EXPECT_EQ(robot.Bank(7, 1), bank1);
    }
    EXPECT_EQ(robot.Bank(8, 1)[0], sim::RobotPeer::PatternByte(8, 1, 0));

    std::vector<std::string> counts;
    for (int n = 128; n <= 3968; n += 128) counts.push_back(platform::IntStr(n, 5));
    EXPECT_EQ(count.Shown(), counts);
    EXPECT_FALSE(testsupport::ScreenContains("echo error"));
    EXPECT_EQ(robot.counts().echoErrors, 0);
    EXPECT_EQ(c.upload ? robot.counts().uploads : robot.counts().downloads, 1);
    EXPECT_FALSE(robot::TransferFailed);
  }
  // The transfer screen of the download.
  EXPECT_EQ(testsupport::RowText(3, 11, 40), "Data is transmitted to robot ...... wait");
  EXPECT_EQ(testsupport::RowText(4, 11, 40), std::string(40, '-'));
  EXPECT_EQ(testsupport::RowText(6, 11, 19), "Program no. =     7");
  EXPECT_EQ(testsupport::RowText(7, 11, 19), "Bank no.    =     2");
  EXPECT_EQ(testsupport::RowText(8, 11, 19), "Bytes       =  3968");
}

TEST_F(RobotLinkTest, ASilentSpellInAnUploadIsWaitedOutAndNothingIsAskedAgain) {
  // Byte 1000 of the bank comes 300 ms late: more than the PC's time-out of about 65 ms.
  robot.InjectFault(RobotFault::Silence, 3 + 1000, 300 * kNsPerMs);
  robot::RobotProgramImage.fill(0);
  ScreenWatch noConnection(Pc(), kNoConnectionRow, kNoConnectionColumn, 13);
  robot::ReceiveBank(7, 0);
  LineSettles();
  EXPECT_EQ(noConnection.Shown(), std::vector<std::string>{"no connection"});
  EXPECT_EQ(noConnection.Changes().back().text, std::string(13, ' '));
  EXPECT_FALSE(robot::NoConnectionShown);
  for (int i = 0; i < kRobotBankBytes; ++i)
    ASSERT_EQ(Image(i, 0), robot.Bank(7, 0)[static_cast<std::size_t>(i)]) << i;
  // The PC sent the command once and one echo a byte.
  EXPECT_EQ(robot.Received().size(), 3u + kRobotBankBytes);
  EXPECT_EQ(robot.counts().echoErrors, 0);
  EXPECT_EQ(robot.counts().uploads, 1);
  EXPECT_FALSE(robot::TransferFailed);
}

TEST_F(RobotLinkTest, BytesLaterThanTheTimeOutEachShowNoConnection) {
  // The last eight data bytes of the bank each come 100 ms late.
  robot.InjectFault(RobotFault::Slow, 3 + kRobotBankBytes - 8, 100 * kNsPerMs);
  ScreenWatch noConnection(Pc(), kNoConnectionRow, kNoConnectionColumn, 13);
  robot::ReceiveBank(3, 1);
  LineSettles();
  EXPECT_EQ(noConnection.Count("no connection"), 8);
  for (int i = 0; i < kRobotBankBytes; ++i)
    ASSERT_EQ(Image(i, 1), robot.Bank(3, 1)[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(robot.Received().size(), 3u + kRobotBankBytes);
  EXPECT_EQ(robot.counts().uploads, 1);
  EXPECT_FALSE(robot::TransferFailed);
}

TEST_F(RobotLinkTest, AWrongEchoInADownloadIsShownOnceAndTheRestIsSent) {
  robot.InjectFault(RobotFault::WrongByte, 3 + 17);
  for (std::size_t i = 0; i < robot::RobotProgramImage.size(); ++i)
    robot::RobotProgramImage[i] = static_cast<uint8_t>(i / 3);
  robot::SendBank(9, 0);
  // Behind the byte count, where the cursor stood.
  EXPECT_EQ(testsupport::RowText(8, 30, 17), "echo error ......");
  std::string screen = testsupport::ScreenDump();
  EXPECT_EQ(screen.find("echo error"), screen.rfind("echo error"));
  EXPECT_EQ(robot.Received().size(), 3u + kRobotBankBytes);
  for (int i = 0; i < kRobotBankBytes; ++i)
    ASSERT_EQ(robot.Bank(9, 0)[static_cast<std::size_t>(i)], Image(i, 0)) << i;
  EXPECT_TRUE(robot::TransferFailed);
}

TEST_F(RobotLinkTest, ProgramZeroOnlyClearsTheWindow) {
  for (bool upload : {true, false}) {
    platform::kit::GotoXY(5, 5);
    platform::kit::Write("left over");
    if (upload)
      robot::ReceiveBank(0, 1);
    else
      robot::SendBank(0, 0);
    EXPECT_FALSE(testsupport::ScreenContains("left over"));
    EXPECT_TRUE(robot.Received().empty());
  }
}

// A robot that loses the echo of data byte 5 leaves both sides waiting: "no connection"
// stands, nothing is sent again, and Esc ends the program.
TEST_F(RobotLinkTest, ALostEchoWaitsUntilEsc) {
  Start({{"KEYS", "+3s Esc"}});
  platform::kit::Window(2, 2, 69, 14);
  robot::InitRobotPort();
  robot.InjectFault(RobotFault::LostByte, 3 + 5);
  robot.ClearLog();
  EXPECT_EQ(RunUntilHalt([] { robot::SendBank(4, 1); }), 0);
  EXPECT_EQ(robot.Received().size(), 3u + 6u);
  EXPECT_EQ(testsupport::RowText(kNoConnectionRow, kNoConnectionColumn, 13), "no connection");
  EXPECT_GE(Pc().clock.Now(), 3000 * kNsPerMs);
}

// The echo of 'L' comes later than the time-out, and 'L' goes out again. An echo that came
// before it went out again answered the first 'L', and so does a slow robot's echo that
// comes after it: the robot takes the second 'L' as the program number, and the transfer is
// out of step (with the slow robot its second echo answers the program number wrong); its
// data are not waited for. A robot busy while the second 'L' came never took it: the one
// echo answers both, and the bank comes whole.
TEST_F(RobotLinkTest, ACommandByteTakenTwiceByTheRobotPutsTheTransferOutOfStep) {
  struct Case {
    RobotFault fault;
    int64_t lateMs;
    bool outOfStep;
  };
  const Case cases[] = {{RobotFault::Silence, 300, true},  // the first echo alone is late
                        {RobotFault::Slow, 600, true},     // every echo is late
                        {RobotFault::Silence, 600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fault) << " " << c.lateMs);
    // A new run, with a robot that starts idle.
    Start({});
    platform::kit::Window(2, 2, 69, 14);
    robot::InitRobotPort();
    sim::RobotPeer peer;
    platform::Handle<platform::Uart> line = Pc().uart[0]->Connect(peer);
    robot::RobotProgramImage.fill(0xEE);
    peer.InjectFault(c.fault, 0, c.lateMs * kNsPerMs);
    robot::TransferFailed = false;
    const int64_t start = Pc().clock.Now();
    robot::ReceiveBank(7, 0);
    LineSettles();
    EXPECT_EQ(robot::TransferFailed, c.outOfStep);
    const std::vector<uint8_t> got = peer.ReceivedBytes();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 4),
              (std::vector<uint8_t>{'L', 'L', 7, 0}));
    if (c.outOfStep) {
      // Nothing but the command went out (a byte of it again, after a time-out), and nothing
      // was stored.
      for (std::size_t i = 4; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == 'L' || got[i] == 7 || got[i] == 0) << i;
      EXPECT_EQ(Image(0, 0), 0xEE);
      EXPECT_LT(Pc().clock.Now() - start, 4000 * kNsPerMs);
    } else {
      EXPECT_EQ(peer.counts().uploads, 1);
      for (int i = 0; i < kRobotBankBytes; ++i)
        ASSERT_EQ(Image(i, 0), peer.Bank(7, 0)[static_cast<std::size_t>(i)]) << i;
    }
  }
}

// Once a transfer has failed, an echo that does not come in time is given up without "no
// connection": the rest of the bank still goes out, and the robot has it whole.
TEST_F(RobotLinkTest, AfterAFailedTransferALostEchoIsGivenUp) {
  robot.InjectFault(RobotFault::LostByte, 3 + 5);
  for (std::size_t i = 0; i < robot::RobotProgramImage.size(); ++i)
    robot::RobotProgramImage[i] = static_cast<uint8_t>(i / 3 + 1);
  ScreenWatch noConnection(Pc(), kNoConnectionRow, kNoConnectionColumn, 13);
  robot::TransferFailed = true;
  robot::SendBank(4, 1);
  LineSettles();
  EXPECT_TRUE(noConnection.Shown().empty());
  EXPECT_EQ(robot.counts().downloads, 1);
  for (int i = 0; i < kRobotBankBytes; ++i)
    ASSERT_EQ(robot.Bank(4, 1)[static_cast<std::size_t>(i)], Image(i, 1)) << i;
}

}  // namespace
