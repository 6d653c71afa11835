// The mould values on the process screen and the status byte of a shot. Once the cycle
// knows the mould in front of the machine, and again before shots 2 and 3 of a multi-shot
// mould, the mould's numbers, name and counters, the set weight and time of the current
// shot with its head's time offset, the set totals of the cycle, the set values of each
// component, the robot and special-field numbers, the set mould temperatures and the
// current mixing head go into the value fields. The set totals also go into the
// CycleTotals of the shot records.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pascal/real6.h"
#include "services/mould_pager.h"

namespace cycle {

// Shot set values below this set time (s) have no time to share with the head's offset.
inline constexpr double kShortestSetTime = 0.02;

// The set weight of a shot block with the time offset of its head: W + W x (T / t) when
// the set time t is above 0.02 s, else W. The display, the cycle totals and the shot log
// record all take it from here, so that they agree to the last bit.
platform::Real6 ShotSetWeight(const services::ShotBlock& Block, const platform::Real6& TimeOffset);

// The mould values of CurrentMould at CurrentShot and CurrentHead on the process screen,
// and the set totals in CycleTotals. The mould is read through the pager without marking
// the page changed.
void ShowMouldValues();
// Bits 0..3 the shot number (4 in a total record), bits 4..5 the low two bits of the
// mould's separate-parts byte, bits 6..7 the mould's number of shots (1..3: shots 2 and 3
// count when their set time is above 0.01 s).
uint8_t ShotStatusCode();
// "   D" and the shot for separate parts, "  (T)" for a total, else "(shot/shots)".
std::string ShotStatusText(uint8_t Code);

}  // namespace cycle
