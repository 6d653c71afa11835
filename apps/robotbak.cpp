// The robot program backup. With COM1 on its default line (setting PC_COM1=sim) the
// simulated robot controller answers; with "pty" or a serial device the far end is whoever
// is there. The language variant is the one the program links.
#include <algorithm>

#include "platform/assembly/program.h"
#include "platform/pc/pc.h"
#include "platform/pc/uart.h"
#include "robot/robot_backup.h"
#include "sim/robot_peer.h"

namespace {
// The robot answers a byte within milliseconds, and the backup's time-outs are shorter than
// this: a line quiet for it has nothing under way.
constexpr int64_t kLineQuietNs = 3 * platform::kNsPerSecond;

// While the simulated robot's line is busy, its last byte is the PC clock's next event, a
// time already past, so that a stalled program catching up never has PC time jump over the
// robot's answer.
int64_t RobotLineEvent(const sim::RobotPeer& robot) {
  int64_t last = 0;
  if (!robot.Received().empty()) last = robot.Received().back().time;
  if (!robot.Sent().empty()) last = std::max(last, robot.Sent().back().time);
  return platform::pc().clock.Now() - last < kLineQuietNs ? last : platform::kNoEvent;
}
}  // namespace

int main(int argc, char** argv) {
  const platform::ProgramInfo info{
      .dosName = "ROBOTBAK.EXE",
      .writesWorkFolder = true,
      .about =
          "the robot program backup: saves the programs of the robot controller to files "
          "in the folder ROBOT of its working folder and restores them, over COM1 (by "
          "default the simulated robot controller)",
      .readme = "Running the robot backup"};
  return platform::RunProgram(argc, argv, info, [] {
    static sim::RobotPeer robot;
    static platform::ScheduleSource quiet;
    static platform::Handle<platform::Uart> line;
    platform::Uart& com1 = *platform::pc().uart[0];
    if (com1.Backing() == platform::SerialBacking::Sim) {
      line = com1.Connect(robot);
      quiet = platform::pc().clock.AddScheduleSource([] { return RobotLineEvent(robot); });
    }
    robot::RobotBackupMain();
  });
}
