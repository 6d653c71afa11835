// The robot link over a real pseudo-terminal pair, the simulated robot on its far end: the
// PC clock is paced to wall time, so one bank at 4800 baud takes about 20 s.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/kit/crt.h"
#include "platform/pc/clock.h"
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

  const int64_t start = Pc().clock.Now();
  robot::ReceiveBank(7, 0);
  // Each byte took its character time on the line, and so did its echo.
  EXPECT_GE(Pc().clock.Now() - start, 2 * sim::kRobotBankBytes * uart.ByteTimeNs());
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

// Bytes the far end writes come in as they would down a line: each one character time
// (2.3 ms at 4800 baud, 8N2) after the one before, the first one after it was written.
TEST_F(RobotPtyTest, AByteFromTheFarEndTakesItsCharacterTime) {
  Restart({{"COM1", "pty"}});
  platform::Uart& uart = *Pc().uart[0];
  ASSERT_EQ(uart.Backing(), platform::SerialBacking::Pty) << uart.LineError();
  robot::InitRobotPort();
  int fd = ::open(uart.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
  const int64_t written = Pc().clock.Now();
  ASSERT_EQ(::write(fd, bytes, sizeof bytes), 4);
  std::vector<int64_t> arrived;
  const int64_t end = written + 1000 * platform::kNsPerMs;
  while (arrived.size() < 4 && Pc().clock.Now() < end)
    if (platform::In8(robot::kRobotLsr) & 0x01) {
      arrived.push_back(Pc().clock.Now());
      platform::In8(robot::kRobotData);
    }
  ::close(fd);
  ASSERT_EQ(arrived.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_GE(arrived[k] - written, static_cast<int64_t>(k + 1) * uart.ByteTimeNs()) << k;
}

}  // namespace
