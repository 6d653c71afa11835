/*
 * Draws integers and Reals from one shared seed, so both kinds advance the same sequence;
 * Randomize replaces that seed from the clock.
 */
#include "platform/pascal/random.h"

#include "platform/module_state.h"
#include "platform/pc/calendar.h"

namespace platform {

namespace {
struct RandomState {
  uint32_t seed = 0;
};
Global<RandomState> randomState;

uint32_t Step() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed;
}
}  // namespace

uint32_t& RandSeed = randomState->seed;

void Randomize() {
  DateTime t = DosNow();
  uint32_t cx = static_cast<uint32_t>(t.hour) << 8 | static_cast<uint32_t>(t.minute);
  uint32_t dx = static_cast<uint32_t>(t.second) << 8 | static_cast<uint32_t>(t.hundredths);
  RandSeed = dx << 16 | cx;  // DOS time: CX hour and minute, DX second and hundredths
}

int Random(int n) {
  // Stepped before n is checked, so even Random(0) advances the sequence.
  uint32_t high = Step() >> 16;
  if (n <= 0) return 0;
  // Both factors stay below 2^16, so the product fits 32 bits; high 0x8000 and n 6 give 3.
  return static_cast<int>((high * static_cast<uint32_t>(n & 0xFFFF)) >> 16);
}

Real6 RandomReal() {
  return Real6(Step()) / Real6(4294967296.0);
}

}  // namespace platform
