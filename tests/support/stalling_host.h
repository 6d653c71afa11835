// A stand-in of the host's time for a paced clock (Clock::SetHostTime): its time passes only
// by the clock's sleeps and by the stalls a test makes, so the program computes in no host
// time at all and a stall is exactly as long as the test says.
#pragma once

#include <cstdint>

#include "platform/pc/clock.h"

namespace testsupport {

class StallingHost : public platform::HostTime {
 public:
  int64_t Now() override { return now_; }
  void Sleep(int64_t ns) override {
    now_ += ns;
    slept_ += ns;
  }
  // The host stops the program for that long.
  void Stall(int64_t ns) { now_ += ns; }
  // Host time the clock spent asleep so far.
  int64_t Slept() const { return slept_; }

 private:
  int64_t now_ = 1'000'000'000;
  int64_t slept_ = 0;
};

}  // namespace testsupport
