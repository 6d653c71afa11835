// The setup screens of the moulds, the counters and the users. Each edits a copy of its
// records (the moulds and the counters one mould at a time, chosen by number; F2 picks a mould
// by its name); Esc after a change asks whether to save, and a save writes the record's file
// at once. Without the screen's right the operator may look but not change. Each screen has
// its own source (moulds_screen.cpp, counters_screen.cpp, users_screen.cpp); what they share
// is in screen_parts.h.
//
// The set values of a shot are entered in one of two ways, as the configuration says
// (ConfigRecord byte 198): with a constant flow the operator gives the shot weight W (kg), the
// percentages p of the components and the total flow F (g/s), and the collector takes the
// shot time t := W x 1000 / F and the flows F x p / 100; with a constant shot time the
// operator gives W, p and t, and the flows are W x 1000 x p / 100 / t.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"
#include "services/mould_pager.h"

namespace cycle {

// ConfigRecord byte 198.
inline constexpr uint8_t kMouldEntryConstantFlow = 0;
inline constexpr uint8_t kMouldEntryConstantShotTime = 1;

// The total flow a shot block holds: the sum of its set flows (g/s).
platform::Real6 TotalSetFlow(const services::ShotBlock& shot);
// Puts the shot time (constant flow) or the set flows (both ways) of the shot into the block
// from its weight, its percentages and its set time or the total flow. A shot of weight 0 is
// not made: its time and flows are 0.
void ComputeShot(services::ShotBlock& shot, platform::Real6 totalFlow, uint8_t mode);

// What a mould record may not hold, because the cycle cannot use it.
enum class MouldFault : uint8_t {
  None,
  Position,     // outside 0..1999, or 255 for another mould than 255
  Percentage,   // outside 0..100
  PercentSum,   // not all 0, and not adding up to 100 within one head's components
  NoTime,       // set time or total flow 0 while the weight is above 0
  SetTime,      // neither 0 nor 0.02..99.99 s
  Pressure,     // outside 0..600 bar
  Temperature,  // outside 0..6553.5
};
struct MouldRefusal {
  MouldFault fault = MouldFault::None;
  int shot = 0;       // 1..3 for a fault of a shot's values
  int component = 0;  // 1..6 for a percentage or a pressure
};
// The first fault of the record as the screen would store it (computed shots), given the
// total flows the operator entered (constant flow).
MouldRefusal CheckMouldRecord(const services::MouldRecord& record, uint16_t mould,
                              const platform::Array<platform::Real6, 1, 3>& totalFlow,
                              uint8_t mode);
// The refusal in the operator's language.
std::string_view MouldFaultText(MouldFault fault);
// The question before a mould is saved with a position another mould has.
std::string SharedPositionQuestion(uint16_t position, uint16_t otherMould);

// One mould's set values.
void MouldsScreen();
// One mould's preset counter and shot counters, and both consumption total sets, each with a
// reset.
void CountersScreen();

// The users 0..10: names, codes (typed hidden, unique, stored only as their derived key)
// and rights.
void UsersScreen();

// Reads a mould number (0..1999) on the screen's top row, starting from the one given: Enter
// takes it, F2 picks a named mould from a list, Esc answers false.
bool AskMouldNumber(uint16_t& mould);

}  // namespace cycle
