// "Forvalg.dat" and "Forbrug.dat" against hand-made images, and the consumption totals of a
// cycle with the save of the whole file.
#include "services/preset_counters.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/flow_measurement.h"
#include "tests/services/record_files_fixture.h"

namespace {

using namespace services;
using platform::Real6;

// Checks both data files byte for byte: a test builds an image by offset, lets the services read
// it into PresetCounters or ConsumptionRecord, and compares fields or the file written back. Words
// are stored low byte first and weights as six-byte reals. AddShotConsumption works on the record
// in memory and then saves it, so ReadConsumptionFile has to come first.
class PresetCountersTest : public testsupport::RecordFileTest {};

// Six-byte reals: the first byte is the exponent plus 129, the last holds the sign bit and the top
// of the fraction, with a leading 1 implied. 0x82 with 0x60 gives 1.75 * 2 = 3.5, and 0x83 gives
// 1.75 * 4 = 7. Each macro expands to six list items for PutBytes.
#define REAL_1_5 0x81, 0, 0, 0, 0, 0x40
#define REAL_3_5 0x82, 0, 0, 0, 0, 0x60
#define REAL_7 0x83, 0, 0, 0, 0, 0x60

TEST_F(PresetCountersTest, PresetCountersByMould) {
  // 2000 moulds of two bytes; mould n lies at offset 2 * n, so 1999 is at 3998.
  std::string image = Zeros(4000);
  PutBytes(image, 0, {0x50, 0xC3});     // mould 0: 50000, no limit
  PutBytes(image, 2000, {0x02, 0x01});  // mould 1000: 258
  PutBytes(image, 3998, {0x07, 0x00});  // mould 1999: 7
  WriteFile("Forvalg.dat", image);
  ReadPresetFile();
  EXPECT_EQ(PresetCounters[0], kNoPresetLimit);
  EXPECT_EQ(PresetCounters[1000], 258);
  EXPECT_EQ(PresetCounters[1999], 7);
  EXPECT_EQ(PresetCounters[1], 0);

  PresetCounters[1999] = 6;
  WritePresetFile();
  // The low byte is enough, as the high byte of 7 and of 6 is zero. Comparing the whole file shows
  // that the other moulds are written back unchanged.
  PutBytes(image, 3998, {0x06});
  EXPECT_EQ(ReadFile("Forvalg.dat"), image);
}

TEST_F(PresetCountersTest, ConsumptionRecordFields) {
  // Components count from 1 and take six bytes each, so component 6 lies 5 * 6 = 30 bytes into its
  // block; moulds count from 0 and take two bytes each. The values sit mostly at the ends of the
  // blocks, where a wrong field size would show.
  std::string image = Zeros(16214);
  PutBytes(image, 0, {0x04, 0x03, 0x02, 0x01});   // good shots
  PutBytes(image, 4, {0xFF, 0xFF, 0xFF, 0xFF});   // faulty shots
  PutBytes(image, 8 + 6, {REAL_1_5});             // total weight of component 2
  PutBytes(image, 44 + 30, {REAL_7});             // faulty weight of component 6
  PutBytes(image, 80, {0x11});                    // counter-page bytes
  PutBytes(image, 111 + 2 * 1999, {0xFF, 0xFF});  // good shots of mould 1999
  PutBytes(image, 4111 + 2 * 255, {0x2A, 0x00});  // faulty shots of mould 255
  PutBytes(image, 8111 + 30, {REAL_3_5});         // second total of component 6
  PutBytes(image, 8147, {REAL_1_5});              // second faulty total of component 1
  PutBytes(image, 8183 + 2 * 7, {0x09, 0x00});    // extra good shots of mould 7
  PutBytes(image, 12183, {0x01, 0x80});           // extra faulty shots of mould 0
  PutBytes(image, 16213, {0x99});
  WriteFile("Forbrug.dat", image);

  ReadConsumptionFile();
  const ConsumptionRecordType& r = *ConsumptionRecord;
  EXPECT_EQ(r.GoodShots, 0x01020304u);
  EXPECT_EQ(r.FaultyShots, 0xFFFFFFFFu);
  EXPECT_EQ(r.TotalWeight[2], Real6(1.5));
  EXPECT_EQ(r.FaultyWeight[6], Real6(7));
  EXPECT_EQ(r.CounterPageBytes80[0], 0x11);
  EXPECT_EQ(r.GoodShotsOfMould[1999], 65535);
  EXPECT_EQ(r.FaultyShotsOfMould[255], 42);
  EXPECT_EQ(r.SecondTotalWeight[6], Real6(3.5));
  EXPECT_EQ(r.SecondFaultyWeight[1], Real6(1.5));
  EXPECT_EQ(r.ExtraGoodShotsOfMould[7], 9);
  // 0x01, 0x80 is 32769, which a signed 16-bit field would turn negative.
  EXPECT_EQ(r.ExtraFaultyShotsOfMould[0], 0x8001);
  // The last byte of the file: 16183 + 30 = 16213.
  EXPECT_EQ(r.CounterPageBytes16183[30], 0x99);
}

TEST_F(PresetCountersTest, AFaultyCycleAddsToEveryTotal) {
  WriteFile("Forbrug.dat", Zeros(16214));
  ReadConsumptionFile();
  // The first index is the component, the second the shot. The shots are summed, 1.5 + 2.0 = 3.5,
  // and the sum goes into the four totals of component 1.
  cycle::ComponentWeightTable[1][1] = Real6(1.5);
  cycle::ComponentWeightTable[1][2] = Real6(2.0);
  AddShotConsumption(true);

  std::string written = ReadFile("Forbrug.dat");
  ASSERT_EQ(written.size(), 16214u);
  // The rest stays zero, the shot counters too: AddShotConsumption adds weights and does not count
  // shots.
  std::string expected = Zeros(16214);
  PutBytes(expected, 8, {REAL_3_5});
  PutBytes(expected, 44, {REAL_3_5});
  PutBytes(expected, 8111, {REAL_3_5});
  PutBytes(expected, 8147, {REAL_3_5});
  EXPECT_EQ(written, expected);
}

TEST_F(PresetCountersTest, AGoodCycleAddsToTheTotalsOnly) {
  WriteFile("Forbrug.dat", Zeros(16214));
  ReadConsumptionFile();
  // A total that is not zero shows that the sum is added and not stored: 2.0 + 1.5 + 2.0 = 5.5,
  // while the second total starts from zero and gets 3.5.
  ConsumptionRecord->TotalWeight[4] = Real6(2.0);
  cycle::ComponentWeightTable[4][1] = Real6(1.5);
  cycle::ComponentWeightTable[4][3] = Real6(2.0);  // shot 3 counts too
  AddShotConsumption(false);
  EXPECT_EQ(ConsumptionRecord->TotalWeight[4], Real6(5.5));
  EXPECT_EQ(ConsumptionRecord->SecondTotalWeight[4], Real6(3.5));
  EXPECT_EQ(ConsumptionRecord->FaultyWeight[4], Real6(0));
  EXPECT_EQ(ConsumptionRecord->SecondFaultyWeight[4], Real6(0));
  EXPECT_EQ(ConsumptionRecord->TotalWeight[1], Real6(0));
}

TEST_F(PresetCountersTest, MissingConsumptionFileIsMadeByTheFirstCycle) {
  // Must come before the read, which shows the message and waits for Enter when the file is
  // missing.
  PushEnter();
  ReadConsumptionFile();
  EXPECT_TRUE(testsupport::ScreenContains("forbrug data ikke laest / er slettet (FORBRUG.DAT)"));
  EXPECT_EQ(ConsumptionRecord->GoodShots, 0u);
  ConsumptionRecord->GoodShots = 1;
  AddShotConsumption(false);
  std::string written = ReadFile("FORBRUG.DAT");
  ASSERT_EQ(written.size(), 16214u);
  EXPECT_EQ(ByteAt(written, 0), 1);
}

// The save replaces the first 16214 bytes and does not shorten the file. No weights are set, so
// the image differs in byte 4 alone.
TEST_F(PresetCountersTest, ALongerConsumptionFileKeepsItsTail) {
  std::string image = Zeros(16214) + "extra";
  PutBytes(image, 4, {0x05});
  WriteFile("Forbrug.dat", image);
  ReadConsumptionFile();
  EXPECT_EQ(ConsumptionRecord->FaultyShots, 5u);
  ConsumptionRecord->FaultyShots = 6;
  AddShotConsumption(true);
  PutBytes(image, 4, {0x06});
  EXPECT_EQ(ReadFile("Forbrug.dat"), image);
}

}  // namespace
