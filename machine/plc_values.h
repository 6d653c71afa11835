// PLC values and PLC event bits. The PLC reports numbers as BCD words with a power of ten
// (three digits and the exponent in one 16-bit word) and its plant faults and messages as
// bit images. This module converts the words to and from reals, decodes the eleven display
// values of the end-of-cycle answer by their codings in "SideConf.dat", and turns every
// fault or message bit that came or went into an event in the ring that "PLCELAST.DAT"
// keeps.
//
// BCD word: nibbles d0 (bits 0-3) .. d3 (bits 12-15); value (d2 + d1/10 + d0/100) x 10^d3
// for d3 = 1, 2, 3, else (d2 + d1/10 + d0/100). Nibbles above 9 count with their value.
// Bit images: bit n (from 1) is bit (n - 1) mod 8 of byte (n - 1) div 8.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"
#include "services/plc_event_file.h"

namespace machine {

// One decoded PLC display value: a Real6, or a 16-bit word in the first two bytes, as the
// value's coding in "SideConf.dat" says.
struct PlcDisplayValue {
  uint8_t Bytes[6];
};
static_assert(sizeof(PlcDisplayValue) == 6);

extern platform::Array<PlcDisplayValue, 1, 11>& PlcDisplayValues;

using FaultBitImage = platform::Array<uint8_t, 0, 19>;    // fault bits 1..160
using MessageBitImage = platform::Array<uint8_t, 0, 63>;  // message bits 1..512

// The current images, kept up to date by whoever fetches them from the PLC; that unit sets
// PlcEventImagesReceived, and the event journal's idle tick then runs both scans.
extern FaultBitImage& PlcFaultBits;
extern MessageBitImage& PlcMessageBits;
extern bool& PlcEventImagesReceived;
// A bit came during the last scan.
extern bool& NewPlcEvent;

// The event store, kept in "PLCELAST.DAT".
extern uint16_t& PlcEventIndex;
extern FaultBitImage& PreviousFaultBits;
extern platform::Array<services::PlcEventRecord, 0, 400>& PlcEventRing;
extern MessageBitImage& PreviousMessageBits;

// Nibble n (0..3) of the word.
uint16_t BcdDigit(uint8_t n, uint16_t word);
// word := word or ((digit - '0') shl 4n).
void PutBcdDigit(uint8_t n, uint16_t& word, char digit);
platform::Real6 DecodeBcdValue(uint16_t word);
// Three digits of the value's decimal text: below 10 "d.dd", below 100 "dd.dd", below 1000
// "ddd.dd" (the last decimal dropped), else "dddd.d" (the decimal dropped). The row is taken
// from the text, so 9.996 ("10.00") encodes as 10.0. Negative values give 0; values that do
// not fit four integer digits give the largest word, 3999h (9990).
uint16_t EncodeBcdValue(const platform::Real6& value);

// Fills the eleven display values from words 20..30 of the PLC receive buffer (bytes
// 40..61, high byte first): coding 0 BCD, 1 the raw word (first two bytes, low first; the
// other bytes stay), 2 the word / 10; any other coding leaves the slot alone.
void DecodePlcDisplayValues();
// The receive bytes of the eleven display words (words 20..30 of the buffer), display i at
// PlcDisplayByte(i).
inline constexpr int kPlcDisplayFirstByte = 40, kPlcDisplayLastByte = 61;
constexpr int PlcDisplayByte(int i) {
  return kPlcDisplayFirstByte + 2 * (i - 1);
}

bool TestEventBit20(const FaultBitImage& image, uint16_t n);
bool TestEventBit64(const MessageBitImage& image, uint16_t n);

// Compare the current image with the previous one; every bit that differs writes one event
// (code 1000 + n, resp. 2000 + n; a bit that came is also an alarm in the error buffer). A
// scan that found a change takes the image as the previous one, writes "PLCELAST.DAT" and
// gives a 1000 Hz tone of 50 ms.
void ScanPlcFaultBits();
void ScanPlcMessageBits();

}  // namespace machine
