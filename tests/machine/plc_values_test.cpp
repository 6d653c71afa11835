// BCD words to and from reals, the display values by their codings, and the fault and
// message bit scans into the event ring, the error buffer and "PLCELAST.DAT".
#include "machine/plc_values.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/error_buffer.h"
#include "machine/serial_link.h"
#include "platform/kit/datetime.h"
#include "platform/pc/speaker.h"
#include "services/data_files.h"
#include "tests/support/pc_test.h"

namespace {

using namespace machine;
using platform::Real6;

class PlcValuesTest : public testsupport::PcTest {
 protected:
  std::deque<platform::Tone> Tones() { return Pc().speaker->Tones(); }
  // Bit numbers start at 1: n = 3 is mask 04h in byte 0, n = 65 is bit 0 of byte 8. Only the
  // current image changes here; the event arises when a scan finds it different from the previous
  // image.
  static void SetFaultBit(uint16_t n, bool on) {
    uint8_t& b = PlcFaultBits[(n - 1) / 8];
    b = static_cast<uint8_t>(on ? b | 1 << ((n - 1) % 8) : b & ~(1 << ((n - 1) % 8)));
  }
  static void SetMessageBit(uint16_t n, bool on) {
    uint8_t& b = PlcMessageBits[(n - 1) / 8];
    b = static_cast<uint8_t>(on ? b | 1 << ((n - 1) % 8) : b & ~(1 << ((n - 1) % 8)));
  }
};

// The low three digits are hundredths, tenths and ones, and a top digit of 1 to 3 scales by 10,
// 100 or 1000: 1234h is 2.34 times 10. Other top digits do not scale. Digits above 9 count at full
// value, so 30A0h is 10 tenths times 1000.
TEST_F(PlcValuesTest, BcdWordsDecodeWithTheirExponent) {
  struct Case {
    uint16_t word;
    double value;
  };
  for (Case c : {Case{0x1234, 23.4}, Case{0x0999, 9.99}, Case{0x4123, 1.23}, Case{0x30A0, 1000},
                 Case{0x2555, 555}, Case{0xF999, 9.99}, Case{0x0000, 0}, Case{0x00FF, 1.65}}) {
    // Computed in Real6 arithmetic in the order d0, d1, d2, exponent.
    Real6 a = Real6(c.word & 0xF) * Real6(0.01);
    a = Real6((c.word >> 4) & 0xF) * Real6(0.1) + a;
    a = Real6((c.word >> 8) & 0xF) + a;
    const int d3 = c.word >> 12;
    if (d3 >= 1 && d3 <= 3) a = a * Real6(d3 == 1 ? 10 : d3 == 2 ? 100 : 1000);
    // The bytes must match exactly, so the sum above has to keep this order of Real6 operations;
    // another order could round differently.
    EXPECT_EQ(DecodeBcdValue(c.word).Bytes(), a.Bytes()) << std::hex << c.word;
    EXPECT_NEAR(DecodeBcdValue(c.word).ToDouble(), c.value, 1e-9) << std::hex << c.word;
  }
  EXPECT_EQ(BcdDigit(2, 0x1234), 2);
  EXPECT_EQ(BcdDigit(3, 0xA234), 10);
  uint16_t w = 0x0100;
  // The digit comes as a character and replaces one nibble, place 0 being the lowest: 0100h
  // becomes 0107h, then 2107h.
  PutBcdDigit(0, w, '7');
  PutBcdDigit(3, w, '2');
  EXPECT_EQ(w, 0x2107);
}

// The value becomes text with two decimals, of which the first three digits are kept without
// further rounding; the top digit is the number of digits before the point less one. 47.5 is
// "47.50", so 475 with 1. Large values stop at 3999h and a negative one gives 0.
TEST_F(PlcValuesTest, ValuesEncodeAsThreeDigitsOfTheirText) {
  struct Case {
    double value;
    uint16_t word;
  };
  for (Case c :
       {Case{5.25, 0x0525}, Case{47.5, 0x1475}, Case{123.4, 0x2123}, Case{2500, 0x3250},
        Case{12.345, 0x1123}, Case{0, 0x0000}, Case{9.99, 0x0999},
        Case{9.996, 0x1100},    // the text is "10.00"
        Case{999.996, 0x3100},  // "1000.00"
        Case{9999.9, 0x3999}, Case{9999.95, 0x3999}, Case{123456, 0x3999}, Case{-3.5, 0x0000}}) {
    EXPECT_EQ(EncodeBcdValue(Real6(c.value)), c.word) << c.value;
  }
}

TEST_F(PlcValuesTest, DisplayValuesFollowTheirCodings) {
  for (int i = 1; i <= 11; ++i) {
    // Coding 9 selects no conversion, and the values start as 1 to 6, so a display that is not
    // decoded shows by keeping those bytes.
    services::PlcDisplayDefinitions[i].Coding = 9;
    PlcDisplayValues[i] = PlcDisplayValue{{1, 2, 3, 4, 5, 6}};
    PlcReceiveBuffer[38 + 2 * i] = 0x80;
    PlcReceiveBuffer[39 + 2 * i] = 0x01;
  }
  services::PlcDisplayDefinitions[1].Coding = 0;
  services::PlcDisplayDefinitions[2].Coding = 1;
  services::PlcDisplayDefinitions[11].Coding = 2;
  PlcReceiveBuffer[40] = 0x12;  // word 20: 1234h
  PlcReceiveBuffer[41] = 0x34;
  DecodePlcDisplayValues();
  auto bytes = [](int i) {
    const PlcDisplayValue& v = PlcDisplayValues[i];
    return std::array<uint8_t, 6>{v.Bytes[0], v.Bytes[1], v.Bytes[2],
                                  v.Bytes[3], v.Bytes[4], v.Bytes[5]};
  };
  EXPECT_EQ(bytes(1), DecodeBcdValue(0x1234).Bytes());
  // The receive buffer holds words high byte first, here 8001h. Coding 1 stores the raw word low
  // byte first and leaves the other four bytes alone; coding 2 divides the unsigned word by 10, so
  // 32769 gives 3276.9.
  EXPECT_EQ(bytes(2), (std::array<uint8_t, 6>{0x01, 0x80, 3, 4, 5, 6}));
  EXPECT_EQ(bytes(11), (Real6(32769) / Real6(10)).Bytes());
  EXPECT_NEAR(Real6::FromBytes(bytes(11).data()).ToDouble(), 3276.9, 1e-6);
  for (int i = 3; i <= 10; ++i) EXPECT_EQ(bytes(i), (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
}

TEST_F(PlcValuesTest, EventBitsCountFromOneInEachByteFromBitZero) {
  FaultBitImage fault{};
  fault[0] = 0x04;
  fault[19] = 0x80;
  EXPECT_TRUE(TestEventBit20(fault, 3));
  EXPECT_FALSE(TestEventBit20(fault, 2));
  // Bit 160 is byte 159 / 8 = 19, bit 159 mod 8 = 7, the last one in the image.
  EXPECT_TRUE(TestEventBit20(fault, 160));
  MessageBitImage message{};
  message[63] = 0x80;
  message[1] = 0x01;
  EXPECT_TRUE(TestEventBit64(message, 512));
  EXPECT_TRUE(TestEventBit64(message, 9));
  EXPECT_FALSE(TestEventBit64(message, 8));
}

TEST_F(PlcValuesTest, AFaultBitThatComesAndGoesWritesTwoEventsAndOneAlarm) {
  cycle::ClearErrorBuffer();
  PlcEventIndex = 5;
  // The scan does not write SecondWord; this mark shows that the slot's old content is kept and
  // goes to the file too.
  PlcEventRing[5].SecondWord = 0xBEEF;
  SetFaultBit(3, true);
  ScanPlcFaultBits();
  const uint16_t day = platform::kit::Today();
  const int32_t seconds = platform::kit::CurrentTime();
  const services::PlcEventRecord& came = PlcEventRing[5];
  EXPECT_EQ(came.Code, 1003);
  EXPECT_EQ(came.SecondWord, 0xBEEF);
  EXPECT_EQ(came.Came, 1);
  EXPECT_EQ(came.Type, 0);
  EXPECT_EQ(came.Day, day);
  EXPECT_EQ(testsupport::Copy(came.Seconds), seconds);
  EXPECT_EQ(PlcEventIndex, 6);
  EXPECT_TRUE(NewPlcEvent);
  EXPECT_EQ(PreviousFaultBits[0], 0x04);
  EXPECT_EQ(cycle::ErrorBuffer.ErrorCodes[0], 1003);
  EXPECT_TRUE(cycle::ErrorBuffer.ErrorInShot);
  EXPECT_FALSE(cycle::ErrorBuffer.MeasurementErrorSeen);
  // The store went to "PLCELAST.DAT": index, image and the slot in the file's order.
  std::string file = ReadFile("PLCELAST.DAT");
  // 2 bytes of index, 20 of fault image, 401 slots of 12 bytes and 64 more, the size of the
  // message image, make 4898.
  ASSERT_EQ(file.size(), 4898u);
  EXPECT_EQ(file.substr(0, 3), std::string("\x06\x00\x04", 3));
  // Slot 5 starts at 22 + 60 = 82. Words are stored low byte first, so EBh 03h is 1003.
  EXPECT_EQ(file.substr(22 + 5 * 12, 6), std::string("\xEB\x03\xEF\xBE\x01\x00", 6));
  ASSERT_EQ(Tones().size(), 1u);
  EXPECT_EQ(Tones()[0].frequency, 1000);
  // Adding half a millisecond before the division rounds to the nearest one, so a tone slightly
  // short of 50 ms does not count as 49.
  EXPECT_EQ((Tones()[0].durationNs + 500'000) / 1'000'000, 50);

  SetFaultBit(3, false);
  ScanPlcFaultBits();
  EXPECT_EQ(PlcEventRing[6].Code, 1003);
  EXPECT_EQ(PlcEventRing[6].Came, 0);
  EXPECT_EQ(PlcEventIndex, 7);
  EXPECT_FALSE(NewPlcEvent);
  EXPECT_EQ(cycle::ErrorBuffer.ErrorCount, 1);  // a bit that went adds nothing
  EXPECT_EQ(PreviousFaultBits[0], 0);
  EXPECT_EQ(Tones().size(), 2u);

  // Nothing changed: no event, no file write, no tone.
  std::filesystem::remove(workDir() / "PLCELAST.DAT");
  // The file has just been removed, so a write by either scan would bring it back.
  ScanPlcFaultBits();
  ScanPlcMessageBits();
  EXPECT_EQ(PlcEventIndex, 7);
  EXPECT_FALSE(FileExists("PLCELAST.DAT"));
  EXPECT_EQ(Tones().size(), 2u);
}

// The code is the bit number plus 1000 for faults or 2000 for messages. Fault bits 64 and 65 lie
// on either side of the change from type 0 to type 1.
TEST_F(PlcValuesTest, EventTypesAndCodesOfFaultAndMessageBits) {
  cycle::ClearErrorBuffer();
  SetFaultBit(64, true);
  SetFaultBit(65, true);
  SetFaultBit(160, true);
  ScanPlcFaultBits();
  EXPECT_EQ(PlcEventRing[0].Code, 1064);
  EXPECT_EQ(PlcEventRing[0].Type, 0);
  EXPECT_EQ(PlcEventRing[1].Code, 1065);
  EXPECT_EQ(PlcEventRing[1].Type, 1);
  EXPECT_EQ(PlcEventRing[2].Code, 1160);
  EXPECT_EQ(PlcEventRing[2].Type, 1);
  SetMessageBit(1, true);
  SetMessageBit(512, true);
  ScanPlcMessageBits();
  EXPECT_EQ(PlcEventRing[3].Code, 2001);
  EXPECT_EQ(PlcEventRing[3].Type, 3);
  EXPECT_EQ(PlcEventRing[4].Code, 2512);
  EXPECT_EQ(PlcEventRing[4].Type, 3);
  EXPECT_EQ(PreviousMessageBits[0], 0x01);
  EXPECT_EQ(PreviousMessageBits[63], 0x80);
  const uint16_t expected[] = {1064, 1065, 1160, 2001, 2512};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cycle::ErrorBuffer.ErrorCodes[i], expected[i]);
  EXPECT_FALSE(cycle::ErrorBuffer.MeasurementErrorSeen);
}

// Bits 8, 16 and so on up to 160 give codes 1008 to 1160. The ring has slots 0 to 400, so the
// eleventh bit, 88, fills slot 400 and the twelfth, 96, goes to slot 0.
TEST_F(PlcValuesTest, TwentyBitsInOneScanShareDateAndTimeAndWrapTheRing) {
  PlcEventIndex = 390;
  for (uint16_t n = 1; n <= 20; ++n) SetFaultBit(static_cast<uint16_t>(n * 8), true);
  ScanPlcFaultBits();
  EXPECT_EQ(PlcEventIndex, 9);  // 390..400, then 0..8
  EXPECT_EQ(PlcEventRing[400].Code, 1088);
  EXPECT_EQ(PlcEventRing[0].Code, 1096);
  EXPECT_EQ(PlcEventRing[8].Code, 1160);
  for (int slot : {390, 400, 0, 8}) {
    EXPECT_EQ(PlcEventRing[slot].Day, PlcEventRing[390].Day);
    EXPECT_EQ(testsupport::Copy(PlcEventRing[slot].Seconds),
              testsupport::Copy(PlcEventRing[390].Seconds));
  }
  // The tone sounds once for the whole scan, while the error buffer gets an entry for each of the
  // 20 bits.
  EXPECT_EQ(Tones().size(), 1u);
  EXPECT_EQ(cycle::ErrorBuffer.ErrorCount, 20);
}

}  // namespace
