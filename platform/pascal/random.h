// The run time's random numbers: one 32-bit seed stepped as RandSeed * 134775813 + 1 (mod
// 2^32); Random(n) takes the high word of the stepped seed times n, shifted down 16 bits.
// The seed starts at 0 on every new PC, so a program that never calls Randomize repeats.
#pragma once

#include <cstdint>

#include "platform/pascal/real6.h"

namespace platform {

extern uint32_t& RandSeed;

// Seeds from the DOS clock as DOS gives it: low word hour and minute, high word second and
// hundredths.
void Randomize();
// 0 <= result < n for n in 1..65535; 0 when n is 0 or less.
int Random(int n);
// 0 <= result < 1: the stepped seed divided by 2^32.
Real6 RandomReal();

}  // namespace platform
