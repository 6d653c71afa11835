// The mould values block of the process screen for a three-shot mould, the set weight and
// the set totals of a cycle, and the status byte of a shot with its text.
#include "cycle/mould_values.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/flow_measurement.h"
#include "cycle/shot_log_record.h"
#include "platform/kit/crt.h"
#include "services/preset_counters.h"
#include "services/variant.h"
#include "tests/cycle/measuring_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using platform::Real6;
using testsupport::Copy;
using testsupport::Near;
using testsupport::RowAttrs;
using testsupport::RowText;

class MouldValuesTest : public testsupport::MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    services::TakeConsumptionRecord();
    for (int k = 1; k <= 6; ++k) {
      Component(k).FlowMeasured = 1;
      Component(k).PressureMeasured = 1;
      Component(k).TemperatureMeasured = 1;
      Tolerance().SetTemperature[k] = 20 + k * 1.5;
    }
    System().HeadTimeOffset[1] = 0.1;
    System().HeadTimeOffset[2] = 0.25;
    services::MouldRecord& m = Mould(42);
    m.MouldName = "Door panel left, series B";  // 25 characters: the record keeps 24
    m.RobotNumber = 7;
    m.SpecialFieldNumber = 12;
    m.SetMouldTemperature1 = 45.5;
    m.SetMouldTemperature2 = 50;
    Shot(m.Shot1, 2.0, 1.0, 1);
    Shot(m.Shot2, 1.5, 0.6, 4);
    Shot(m.Shot3, 1.0, 0.4, 1);
  }
  // Set flows on the three components of the head, 10 g/s apart; percentages and
  // pressures with them.
  static void Shot(services::ShotBlock& b, double time, double weight, int first) {
    b = services::ShotBlock{};
    b.SetShotTime = time;
    b.SetShotWeight = weight;
    for (int k = first; k < first + 3; ++k) {
      b.SetFlow[k] = 100 + 10 * (k - first) + 0.25;
      b.SetPercentage[k] = 33.333;
      b.SetPressure[k] = static_cast<int16_t>(140 + k);
    }
  }
};

TEST_F(MouldValuesTest, SetWeightOfAShotBlock) {
  struct Case {
    double time, weight, offset, set;
  };
  const Case cases[] = {
      {2.0, 1.0, 0.1, 1.05},  {2.0, 1.0, 0.0, 1.0},
      {0.02, 1.0, 0.1, 1.0},  // no time to share with the offset: the plain weight
      {0.015, 0.5, 0.1, 0.5}, {0.5, 0.2, -0.1, 0.16},
  };
  for (const Case& c : cases) {
    services::ShotBlock b{};
    b.SetShotTime = c.time;
    b.SetShotWeight = c.weight;
    EXPECT_TRUE(Near(cycle::ShotSetWeight(b, c.offset), c.set)) << c.time;
  }
  // In the order W + W x (T / t), bit for bit.
  services::ShotBlock b{};
  b.SetShotTime = 1.3;
  b.SetShotWeight = 0.7;
  const Real6 w = 0.7, t = 1.3, T = 0.11;
  EXPECT_EQ(cycle::ShotSetWeight(b, T).Bytes(), (w + w * (T / t)).Bytes());
}

TEST_F(MouldValuesTest, ValuesOfAThreeShotMould) {
  for (int offset : {126, 127, 128, 202, 203, 204, 205})
    reinterpret_cast<uint8_t*>(&services::ConfigRecord)[offset] = 1;
  Component(3).FlowMeasured = 0;
  Component(5).PressureMeasured = 0;
  Component(6).TemperatureMeasured = 0;
  services::ConsumptionRecord->GoodShots = 123456;
  services::ConsumptionRecord->GoodShotsOfMould[42] = 65535;
  services::PresetCounters[42] = 250;
  cycle::ActualValues.Position = 17;
  machine::HeadsPerShot[1] = 1;
  machine::HeadsPerShot[2] = 2;
  machine::HeadsPerShot[3] = 1;
  UseMould(42, 2, 2);
  for (int row = 1; row <= 25; ++row) platform::kit::FastWrite(std::string(80, 'x'), row, 1, 7);
  cycle::ShowMouldValues();

  struct Field {
    int row, column;
    const char* text;
  };
  // Shot 2 on head 2: 0.6 x (1 + 0.25 / 1.5) = 0.7 kg, 1.5 + 0.25 s. Totals: 1.05 + 0.7 +
  // 0.44 kg and 2.1 + 1.75 + 1.1 s.
  const Field fields[] = {
      {3, 39, "  42"},
      {3, 55, "Door panel left, series "},
      {4, 37, " 65535"},
      {4, 14, "123456"},
      {4, 57, "   250"},
      {6, 18, " 0.700"},
      {6, 44, " 2.190"},
      {9, 18, "  1.75"},
      {9, 44, "  4.95"},
      {3, 16, "  17"},
      {4, 70, "(2/3)"},
      // Components 4..6 have the set flows of shot 2; component 3's flow is not measured.
      {13, 24, "   0.0"},
      {13, 33, "   0.0"},
      {13, 42, "xxxxxx"},
      {13, 51, " 100.3"},
      {13, 60, " 110.3"},
      {13, 69, " 120.3"},
      {15, 24, "  0.00"},
      {15, 51, " 33.33"},
      {15, 42, "xxxxxx"},
      {14, 27, "  0"},
      {14, 54, "144"},
      {14, 63, "xxx"},
      {14, 72, "146"},
      {16, 25, " 21.5"},
      {16, 61, " 27.5"},
      {16, 70, "xxxxx"},
      {6, 72, " 7"},
      {9, 65, "45.5"},
      {9, 72, "50.0"},
      {7, 72, "12"},
      {24, 1, "Mixing head No. 2"},
  };
  for (const Field& f : fields) {
    const int n = static_cast<int>(std::string(f.text).size());
    EXPECT_EQ(RowText(f.row, f.column, n), f.text) << f.row << "/" << f.column;
    if (f.text[0] != 'x') {
      EXPECT_EQ(RowAttrs(f.row, f.column, 1), f.row == 24 ? "0F" : "0C")
          << f.row << "/" << f.column;
    }
  }
  // Nothing else on the screen is touched.
  EXPECT_EQ(RowText(3, 1, 15), std::string(15, 'x'));
  EXPECT_EQ(RowText(24, 18, 63), std::string(63, 'x'));
  EXPECT_TRUE(Near(cycle::CycleTotals.SetTotalWeight, 2.19));
  EXPECT_TRUE(Near(cycle::CycleTotals.SetTotalTime, 4.95));

  services::ProgramVariant = services::Variant::Spanish;
  cycle::ShowMouldValues();
  EXPECT_EQ(RowText(24, 1, 17), "Cabezal  Nº     2");
  services::ProgramVariant = services::Variant::English;
}

TEST_F(MouldValuesTest, SetTotalsOfTheCycle) {
  struct Case {
    uint8_t multiShot;
    double times[3];
    double weight, time;  // set totals with head 1's offset 0.1 on every shot
  };
  const Case cases[] = {
      {1, {2.0, 1.5, 0}, 1.05 + 0.64, 2.1 + 1.6},  // shot 3 has no time: left out
      {1, {2.0, 0.015, 0}, 1.05, 2.1},             // nor a shot of 0.02 s or less
      {0, {2.0, 1.5, 1.0}, 1.05, 2.1},             // one shot a cycle: shot 1
      {0, {0, 1.5, 1.0}, 1.0, 0.1},                // its plain weight, and the offset
  };
  machine::HeadsPerShot.Fill(1);
  for (const Case& c : cases) {
    services::ConfigRecord.MultiShotMoulds = c.multiShot;
    Shot(Mould(42).Shot1, c.times[0], 1.0, 1);
    Shot(Mould(42).Shot2, c.times[1], 0.6, 1);
    Shot(Mould(42).Shot3, c.times[2], 0.4, 1);
    UseMould(42, 1, 1);
    cycle::ShowMouldValues();
    EXPECT_TRUE(Near(cycle::CycleTotals.SetTotalWeight, c.weight)) << c.times[1];
    EXPECT_TRUE(Near(cycle::CycleTotals.SetTotalTime, c.time)) << c.times[1];
  }
  // A one-shot mould's set total is the shot's set weight to the last bit.
  services::ConfigRecord.MultiShotMoulds = 0;
  Mould(42).Shot1.SetShotTime = 1.3;
  Mould(42).Shot1.SetShotWeight = 0.7;
  UseMould(42, 1, 1);
  cycle::ShowMouldValues();
  EXPECT_EQ(cycle::CycleTotals.SetTotalWeight.Bytes(),
            cycle::ShotSetWeight(Mould(42).Shot1, Real6(0.1)).Bytes());
  // And the shot log record takes the same bytes as its set weight.
  cycle::BuildLogRecord(cycle::ShotRecords[1]);
  EXPECT_EQ(Copy(cycle::ShotRecords[1].Set.ShotWeight).Bytes(),
            cycle::CycleTotals.SetTotalWeight.Bytes());
  // A name of 10 characters clears the rest of the field.
  Mould(42).MouldName = "Short name";
  UseMould(42, 1, 1);
  cycle::ShowMouldValues();
  EXPECT_EQ(RowText(3, 55, 25), "Short name               ");
}

TEST_F(MouldValuesTest, StatusByteAndItsText) {
  struct Case {
    uint8_t separate, shot;
    double time2, time3;
    uint8_t code;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, 1.5, 0, 0x81, "(1/2)"},   {0, 2, 1.5, 1.0, 0xC2, "(2/3)"},
      {0, 1, 0.015, 0, 0x81, "(1/2)"},  // counted above 0.01 s
      {0, 1, 0.01, 0, 0x41, "(1/1)"},  {1, 2, 1.5, 0, 0x92, "   D2"},
      {5, 3, 1.5, 1.0, 0xD3, "   D3"},  // only the low two bits of the byte
      {0, 4, 1.5, 1.0, 0xC4, "  (T)"}, {2, 4, 1.5, 0, 0xA4, "   D4"},
  };
  for (const Case& c : cases) {
    Mould(42).SeparateParts = c.separate;
    Mould(42).Shot2.SetShotTime = c.time2;
    Mould(42).Shot3.SetShotTime = c.time3;
    UseMould(42, 1, 1);
    cycle::CurrentShot = c.shot;
    EXPECT_EQ(cycle::ShotStatusCode(), c.code) << int(c.separate) << " " << int(c.shot);
    EXPECT_EQ(cycle::ShotStatusText(c.code), c.text);
  }
}

}  // namespace
