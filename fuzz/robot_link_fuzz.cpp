// The robot link's receiver against a robot played from the input: the upload of one bank.
// Esc waits in the keyboard, so the first time-out ends the program as the operator would.
#include "fuzz/fuzz_pc.h"
#include "robot/robot_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::ScriptedPeer robot(fuzz::Bytes(data, size));
  fuzz::FuzzPc pc("Esc");
  auto line = pc.Pc().uart[0]->Connect(robot);
  pc.Run([] {
    robot::InitRobotPort();
    robot::ReceiveBank(7, 1);
  });
  return 0;
}
