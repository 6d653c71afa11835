/*
 * Converts PLC words and turns changes in the PLC's bit images into stored events.
 * DecodePlcDisplayValues takes words from the serial link's receive buffer, so an answer must have
 * arrived there first, and leaves six-byte values in PlcDisplayValues. The two scans share
 * ScanImage, which compares the current image with the previous one, fills the event ring, raises
 * alarms through the error buffer and has the event file written. All state sits in plcValues, and
 * the public names are references into it.
 */
#include "machine/plc_values.h"

#include <algorithm>
#include <array>
#include <string>

#include "cycle/error_buffer.h"
#include "machine/serial_link.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/data_files.h"
#include "services/plc_event_file.h"
#include "services/startup_units.h"

namespace machine {

namespace {
struct PlcValuesState {
  platform::Array<PlcDisplayValue, 1, 11> displayValues;
  FaultBitImage faultBits;
  MessageBitImage messageBits;
  bool imagesReceived = false;
  bool newEvent = false;
  uint16_t eventIndex = 0;
  FaultBitImage previousFaultBits;
  platform::Array<services::PlcEventRecord, 0, 400> eventRing;
  MessageBitImage previousMessageBits;
  // The last word decoded into each display slot and its Real, so that a word the PLC has
  // not changed is not worked out again in every idle pass.
  std::array<uint16_t, 12> decodedWord{};
  std::array<uint8_t, 12> decodedCoding{};
  std::array<std::array<uint8_t, 6>, 12> decodedBytes{};
  // Tells a slot never worked out from one whose word and coding really are 0. The arrays have 12
  // places so that display numbers 1 to 11 index them directly.
  std::array<bool, 12> decoded{};
};
platform::Global<PlcValuesState> plcValues;

constexpr uint8_t kCodingBcd = 0;
constexpr uint8_t kCodingWord = 1;
constexpr uint8_t kCodingTenths = 2;
constexpr uint16_t kLargestBcdWord = 0x3999;

constexpr uint16_t kFaultBits = 160;
constexpr uint16_t kMessageBits = 512;
// Fault bits 1 to 64 get event type 0, those from 65 on type 1.
constexpr uint16_t kFirstFaultTypeOne = 65;
constexpr uint8_t kMessageType = 3;

// Bit 10 is byte 1, mask 02h. The raw pointer carries no bounds, so callers check n first.
bool TestBit(const uint8_t* image, uint16_t n) {
  return (image[(n - 1) / 8] & (1u << ((n - 1) % 8))) != 0;
}

// One scan over an image: shared by the fault and the message bits.
template <class Image>
void ScanImage(const Image& current, Image& previous, uint16_t bits, uint16_t codeBase,
               bool (*test)(const Image&, uint16_t), uint8_t (*typeOf)(uint16_t)) {
  // Cleared at the start of every scan, so the flag of a fault scan has to be read before the
  // message scan runs.
  NewPlcEvent = false;
  bool changed = false;
  // One date and time for every event of the scan.
  const uint16_t day = platform::kit::Today();
  const int32_t seconds = platform::kit::CurrentTime();
  for (uint16_t n = 1; n <= bits; ++n) {
    const bool now = test(current, n);
    if (now == test(previous, n)) continue;
    changed = true;
    // PlcEventIndex names the next slot to write; once the ring has filled, that is the oldest
    // event.
    services::PlcEventRecord& slot = PlcEventRing[PlcEventIndex];
    const uint16_t code = static_cast<uint16_t>(codeBase + n);
    if (now) {
      slot.Came = 1;
      NewPlcEvent = true;
      cycle::AddError(code);
    } else {
      slot.Came = 0;
    }
    slot.Code = code;
    slot.Type = typeOf(n);
    slot.Day = day;
    slot.Seconds = seconds;
    // The ring has 401 slots, 0 to 400, so the index goes back to 0 only after slot 400 is used.
    if (++PlcEventIndex > 400) PlcEventIndex = 0;
  }
  if (!changed) return;
  // The previous image belongs to the stored event data, so it is brought up to date before the
  // file is written. Without this step the next scan would report the same changes again.
  previous = current;
  services::WritePlcEventFile();
  services::Beep(1000, 50);
}
}  // namespace

platform::Array<PlcDisplayValue, 1, 11>& PlcDisplayValues = plcValues->displayValues;
FaultBitImage& PlcFaultBits = plcValues->faultBits;
MessageBitImage& PlcMessageBits = plcValues->messageBits;
bool& PlcEventImagesReceived = plcValues->imagesReceived;
bool& NewPlcEvent = plcValues->newEvent;
uint16_t& PlcEventIndex = plcValues->eventIndex;
FaultBitImage& PreviousFaultBits = plcValues->previousFaultBits;
platform::Array<services::PlcEventRecord, 0, 400>& PlcEventRing = plcValues->eventRing;
MessageBitImage& PreviousMessageBits = plcValues->previousMessageBits;

uint16_t BcdDigit(uint8_t n, uint16_t word) {
  return static_cast<uint16_t>((word >> (4 * n)) & 0x0F);
}

// The digit is merged with OR, so the nibble must still be 0, and the character must be '0' to
// '9'.
void PutBcdDigit(uint8_t n, uint16_t& word, char digit) {
  word = static_cast<uint16_t>(word | ((static_cast<uint8_t>(digit) - 48) << (4 * n)));
}

// 2123h gives 3 x 0.01 + 2 x 0.1 + 1 = 1.23, then times 100 for the top nibble 2, so 123.
platform::Real6 DecodeBcdValue(uint16_t word) {
  using platform::Real6;
  Real6 a = Real6(BcdDigit(0, word)) * Real6(0.01);
  a = Real6(BcdDigit(1, word)) * Real6(0.1) + a;
  a = Real6(BcdDigit(2, word)) + a;
  switch (BcdDigit(3, word)) {
    case 1:
      a = a * Real6(10);
      break;
    case 2:
      a = a * Real6(100);
      break;
    case 3:
      a = a * Real6(1000);
      break;
    default:
      break;
  }
  return a;
}

// 47.38 becomes "47.38" with the point at index 2; characters 1, 2 and 4 with exponent 1 give
// 1473h, which decodes to 47.3.
uint16_t EncodeBcdValue(const platform::Real6& value) {
  if (value.IsNegative()) return 0;
  // Characters are counted from 1 as in the text.
  auto put = [](uint16_t& w, const std::string& text, char exponent, int c2, int c1, int c0) {
    PutBcdDigit(3, w, exponent);
    PutBcdDigit(2, w, text[c2 - 1]);
    PutBcdDigit(1, w, text[c1 - 1]);
    PutBcdDigit(0, w, text[c0 - 1]);
  };
  uint16_t word = 0;
  std::string text = platform::RealStr(value, 0, 2);
  // The index counts from 0, so it equals the number of digits before the point.
  std::size_t digits = text.find('.');
  if (digits == 1) {
    put(word, text, '0', 1, 3, 4);
  } else if (digits == 2) {
    put(word, text, '1', 1, 2, 4);
  } else if (digits == 3) {
    put(word, text, '2', 1, 2, 3);
  } else {
    // Formatted again with one decimal: 1234.5 gives 3123h, or 1230, while 9999.96 rounds to
    // "10000.0" and takes the largest word.
    text = platform::RealStr(value, 0, 1);
    if (text.find('.') != 4) return kLargestBcdWord;
    put(word, text, '3', 1, 2, 3);
  }
  return word;
}

void DecodePlcDisplayValues() {
  for (int i = 1; i <= 11; ++i) {
    const uint16_t word = PlcReceivedWord(PlcDisplayByte(i));
    PlcDisplayValue& slot = PlcDisplayValues[i];
    const uint8_t coding = services::PlcDisplayDefinitions[i].Coding;
    if (coding == kCodingWord) {
      slot.Bytes[0] = static_cast<uint8_t>(word & 0xFF);
      slot.Bytes[1] = static_cast<uint8_t>(word >> 8);
      continue;
    }
    if (coding != kCodingBcd && coding != kCodingTenths) continue;
    PlcValuesState& state = *plcValues;
    auto& bytes = state.decodedBytes[i];
    // The coding is compared too, because the same word means another value under another coding:
    // 0123h is 1.23 as BCD but 29.1 as tenths.
    if (!state.decoded[i] || state.decodedWord[i] != word || state.decodedCoding[i] != coding) {
      bytes = coding == kCodingBcd ? DecodeBcdValue(word).Bytes()
                                   : (platform::Real6(word) / platform::Real6(10)).Bytes();
      state.decoded[i] = true;
      state.decodedWord[i] = word;
      state.decodedCoding[i] = coding;
    }
    // Copied even when nothing was recalculated, since a pass with the word coding may have
    // overwritten the first two bytes of the slot.
    std::copy(bytes.begin(), bytes.end(), slot.Bytes);
  }
}

// Bit 160 falls in byte 19, the last one; bit 161 gives index 20 and bit 0 gives -1, both outside.
// The index is formed as an int so that -1 stays negative.
bool TestEventBit20(const FaultBitImage& image, uint16_t n) {
  (void)image[(int(n) + 7) / 8 - 1];  // a bit outside the image is a range error
  return TestBit(image.items, n);
}

bool TestEventBit64(const MessageBitImage& image, uint16_t n) {
  (void)image[(int(n) + 7) / 8 - 1];
  return TestBit(image.items, n);
}

void ScanPlcFaultBits() {
  ScanImage<FaultBitImage>(PlcFaultBits, PreviousFaultBits, kFaultBits, 1000, TestEventBit20,
                           [](uint16_t n) -> uint8_t { return n >= kFirstFaultTypeOne ? 1 : 0; });
}

// Messages take codes 2001 to 2512, clear of the fault codes 1001 to 1160, and all have the same
// type.
void ScanPlcMessageBits() {
  ScanImage<MessageBitImage>(PlcMessageBits, PreviousMessageBits, kMessageBits, 2000,
                             TestEventBit64, [](uint16_t) -> uint8_t { return kMessageType; });
}

}  // namespace machine
