// Routines of the mould values display and of the control-log sampling that the records and
// the cycle start need, until those modules bring them. (Temporary stand-ins.)
#pragma once

#include <cstdint>

#include "platform/pascal/real6.h"
#include "services/mould_pager.h"

namespace cycle {

// Set weight of a shot block with the time offset T of its head: W + W x (T / t) when the
// set time t is above 0.02 s, else W.
platform::Real6 ShotSetWeight(const services::ShotBlock& block, const platform::Real6& timeOffset);
// Status byte of the current shot: shot number, separate-parts setting, number of shots.
uint8_t ShotStatusCode();
// The mould's set values on the process screen.
void ShowMouldValues();
// One control-log sample at its interval.
void SampleControlLog();
// Index of the next control-log sample, 0..300.
extern uint16_t& ControlLogIndex;
// Set by the sampling when it took a sample; the control-log writer clears it.
extern uint8_t& ControlLogSampled;

}  // namespace cycle
