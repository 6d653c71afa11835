// The robot link over a real pseudo-terminal pair, the simulated robot on its far end: the
// machine clock is paced to wall time, so one bank at 4800 baud takes about 20 s.
#include <gtest/gtest.h>

#include "platform/kit/crt.h"
#include "platform/pc/pc.h"
#include "platform/pc/uart.h"
#include "robot/robot_backup.h"
#include "robot/robot_link.h"
#include "sim/robot_peer.h"
#include "tests/support/host_serial_end.h"
#include "tests/support/pc_test.h"

namespace {

class RobotPtyTest : public testsupport::PcTest {};

TEST_F(RobotPtyTest, PingAndOneUploadBankWithItsEchoes) {
  Restart({{"COM1", "pty"}});
  platform::Uart& uart = *Pc().uart[0];
  ASSERT_EQ(uart.Backing(), platform::SerialBacking::Pty) << uart.LineError();
  platform::kit::Window(2, 2, 69, 14);
  robot::InitRobotPort();
  sim::RobotPeer robot;
  testsupport::HostSerialEnd far(Pc(), uart.SlavePath(), robot, uart.ByteTimeNs());
  ASSERT_TRUE(far.IsOpen());

  robot::PingRobot();
  EXPECT_FALSE(robot::NoConnectionShown);
  EXPECT_EQ(robot.counts().pings, 1);

  robot::ReceiveBank(7, 0);
  platform::kit::Delay(50);  // the last echo reaches the robot
  for (int i = 0; i < sim::kRobotBankBytes; ++i)
    ASSERT_EQ(robot::RobotProgramImage[static_cast<std::size_t>(3 * i)],
              robot.Bank(7, 0)[static_cast<std::size_t>(i)])
        << i;
  EXPECT_EQ(robot.counts().uploads, 1);
  EXPECT_EQ(robot.counts().echoErrors, 0);
  // The ping, the command, and one echo a byte.
  std::vector<uint8_t> got = robot.ReceivedBytes();
  ASSERT_EQ(got.size(), 4u + sim::kRobotBankBytes);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 4),
            (std::vector<uint8_t>{0x00, 'L', 7, 0}));
}

}  // namespace
