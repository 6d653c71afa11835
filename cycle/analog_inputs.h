// Analog inputs of the two head I/O cards: temperatures and pressures of the components.
// Each card converts eight 12-bit channels: 0..2 the temperatures and 4..6 the pressures of
// its head's three components (card 1 at port 300h components 1..3, card 2 at 380h
// components 4..6); channels 3 and 7 are converted but not used. Every channel is smoothed
// by a moving mean over its last N readings, N from the configuration (channels 0..3 and
// 4..7 each have their own). The means become temperatures (degrees C, from a resistance
// thermometer or a 4-20 mA transmitter) and pressures (bar) in the ActualValues, and are
// checked against the bands of the shot while the card's head shoots.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace cycle {

inline constexpr int kAnalogRingSlots = 64;

// The last readings of one card's channels. Index A is the slot the next reading of
// channels 0..3 goes to, index B that of channels 4..7; both run round 1..N. Filled is,
// by channel, the slots 1..Filled that hold a reading taken since the ring was emptied.
struct AnalogSampleRingType {
  platform::Array<platform::Array<uint16_t, 1, kAnalogRingSlots>, 0, 7> Samples;
  uint16_t IndexA = 1;
  uint16_t IndexB = 1;
  platform::Array<uint16_t, 0, 7> Filled{};
};

// Card 1 and card 2.
extern platform::Array<AnalogSampleRingType, 1, 2>& AnalogSampleRing;

// Empties the rings of both cards and brings each averaging count of the configuration in
// memory into 2..64 (the file is not changed). Part of every configuration load.
void ClearAnalogBuffers();

// One conversion of a channel (0..7) of I/O card 1 / 2: the reading goes into the ring and
// the new mean of the channel comes back: of its last N readings, or of all of them while
// fewer than N have been taken since the ring was emptied.
uint16_t ReadAnalogCard1(uint8_t Channel);
uint16_t ReadAnalogCard2(uint8_t Channel);

// Converts all eight channels of the card, stores the temperatures and pressures of its
// components, advances the ring and, while the card's head is the current head, checks the
// values against their bands. Always true.
bool ReadAnalogInputsHead1();
bool ReadAnalogInputsHead2();

}  // namespace cycle
