// The robot program backup. With COM1 on its default line (setting PC_COM1=sim) the
// simulated robot controller answers; with "pty" or a serial device the far end is whoever
// is there. The language variant is the one the program links.
#include "platform/assembly/program.h"
#include "platform/pc/pc.h"
#include "platform/pc/uart.h"
#include "robot/robot_backup.h"
#include "sim/robot_peer.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {.dosName = "ROBOTBAK.EXE", .writesWorkFolder = true},
                              [] {
                                static sim::RobotPeer robot;
                                platform::Uart& com1 = *platform::pc().uart[0];
                                if (com1.Backing() == platform::SerialBacking::Sim)
                                  com1.Attach(robot);
                                robot::RobotBackupMain();
                              });
}
