// Flow counts into flows, percentages, sums and weights; the flow bands of the current head
// with their strict comparisons; a card that stays busy.
#include "cycle/flow_measurement.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/command_line.h"
#include "cycle/error_buffer.h"
#include "cycle/limits.h"
#include "cycle/shot_log_record.h"
#include "platform/backend/backend.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "tests/cycle/measuring_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using cycle::ActualValues;
using cycle::FlowSums;
using platform::Real6;
using testsupport::Copy;
using testsupport::Near;
using testsupport::RowText;

class FlowMeasurementTest : public testsupport::MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    for (int k = 1; k <= 6; ++k) {
      Component(k).FlowMeasured = 1;
      System().FlowCounterFactor[k] = 0.1;
    }
    Config().FlowCard2Present = 1;
  }
  // The count channel c of the component's card gives.
  void Count(int k, int count) {
    plant->FlowCard(k <= 3 ? 1 : 2).SetFixedCount((k - 1) % 3 + 1, count);
  }
  static void FlowBand(int k, double alarmHigh, double alarmLow, double warningHigh,
                       double warningLow) {
    cycle::LimitTable.FlowAlarm[k] = {alarmHigh, alarmLow};
    cycle::LimitTable.FlowWarning[k] = {warningHigh, warningLow};
  }
};

TEST_F(FlowMeasurementTest, CountsBecomeFlowsByTheFlowMode) {
  struct Case {
    int component;
    uint8_t mode;
    int count;
    double factor, flow;
  };
  const Case cases[] = {
      {1, 0, 250, 0.4, 100},  // the count rises with the flow
      {2, 1, 500, 2500, 5},   // a period: the factor over the count
      {3, 1, 0, 2500, 0},     // no period measured, no division
      {4, 0, 0xFFFF, 0.001, 65.535},
      {6, 9, 8, 20, 2.5},
  };
  for (const Case& c : cases) {
    Component(c.component).FlowMode = c.mode;
    System().FlowCounterFactor[c.component] = c.factor;
    Count(c.component, c.count);
  }
  Count(5, 100);
  Component(5).FlowMeasured = 0;
  ActualValues.Flow[5] = 7.5;
  FlowSums[5] = {Real6(30), 4};
  cycle::ClearFlowSums();
  FlowSums[5] = {Real6(30), 4};

  EXPECT_TRUE(cycle::ReadFlowCards());
  EXPECT_TRUE(cycle::ReadFlowCards());
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(ActualValues.Flow[c.component], c.flow)) << c.component;
    EXPECT_TRUE(Near(FlowSums[c.component].Sum, 2 * c.flow)) << c.component;
    EXPECT_EQ(FlowSums[c.component].Count, 2) << c.component;
  }
  // A component whose flow is not measured keeps its flow and its sum.
  EXPECT_EQ(Copy(ActualValues.Flow[5]), Real6(7.5));
  EXPECT_EQ(FlowSums[5].Count, 4);
}

TEST_F(FlowMeasurementTest, PercentagesOfTheMeasuredSum) {
  struct Case {
    double f[3];
    bool m[3];
    double p[3];
  };
  const Case cases[] = {
      {{30, 20, 50}, {true, true, true}, {30, 20, 50}},
      {{30, 20, 50}, {true, true, false}, {60, 40, 100}},
      {{0, 0, 0}, {true, true, true}, {0, 0, 0}},
      {{30, 20, 50}, {false, false, false}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Real6 p[3] = {1, 1, 1};
    cycle::ComputeFlowPercentages(c.f[0], c.f[1], c.f[2], c.m[0], c.m[1], c.m[2], p[0], p[1], p[2]);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(p[i], c.p[i])) << c.f[0] << " " << i;
  }
  // The cards' percentages go the same way, per head.
  Component(3).FlowMeasured = 0;
  Count(1, 300);
  Count(2, 200);
  Count(3, 500);
  Count(4, 100);
  Count(5, 0);
  Count(6, 100);
  ActualValues.Flow[3] = 50;  // kept, as it is not measured, and given its share
  cycle::ReadFlowCards();
  EXPECT_TRUE(Near(ActualValues.Percentage[1], 60));
  EXPECT_TRUE(Near(ActualValues.Percentage[3], 100));
  EXPECT_TRUE(Near(ActualValues.Percentage[4], 50));
  EXPECT_TRUE(Near(ActualValues.Percentage[5], 0));
}

TEST_F(FlowMeasurementTest, FlowBandsOfTheCurrentHead) {
  struct Case {
    uint8_t head;
    int component;
    int count;  // tenths of g/s
    std::vector<uint16_t> errors;
    std::vector<uint8_t> warnings;
  };
  // Alarm band 9.9..11.0, warning band 10.2..11.5 for every component.
  const Case cases[] = {
      {2, 4, 120, {7}, {7}},   // 12.0: above both
      {2, 4, 112, {7}, {}},    // above the alarm band only
      {2, 4, 110, {}, {}},     // equal to the alarm high: nothing
      {2, 4, 101, {}, {8}},    // below the warning band only
      {2, 4, 99, {}, {8}},     // equal to the alarm low: below the warning band only
      {1, 2, 95, {4}, {4}},    // head 1 checks components 1..3
      {1, 4, 95, {}, {}},      // and not 4..6
      {0, 5, 95, {10}, {10}},  // with no head the checks look at 4..6
      {1, 2, 1, {}, {}},       // 0.1 g/s is no flow
  };
  for (const Case& c : cases) {
    for (int k = 1; k <= 6; ++k) {
      FlowBand(k, 11.0, 9.9, 11.5, 10.2);
      Count(k, 105);  // inside both bands
    }
    Count(c.component, c.count);
    cycle::CurrentHead = c.head;
    cycle::ClearErrorBuffer();
    cycle::ReadFlowCards();
    std::vector<uint16_t> errors;
    for (uint16_t code : cycle::ErrorBuffer.ErrorCodes)
      if (code != 0) errors.push_back(code);
    uint32_t warnings = 0;
    for (uint8_t code : c.warnings) warnings |= cycle::WarningBit(code);
    EXPECT_EQ(errors, c.errors) << c.count << " on component " << c.component;
    EXPECT_EQ(cycle::WarningSet, warnings) << c.count << " on component " << c.component;
  }
}

TEST_F(FlowMeasurementTest, ShotWeightAndTotalsOfTheCycle) {
  Component(3).FlowMeasured = 0;
  FlowSums[1] = {Real6(80), 2};   // mean 40 g/s
  FlowSums[2] = {Real6(180), 3};  // mean 60 g/s
  FlowSums[3] = {Real6(500), 1};  // not measured
  FlowSums[4] = {Real6(900), 1};  // the other head
  ActualValues.ShotTime = 2.5;
  cycle::ShotRecords[1].Actual.ShotWeight = 0.25;
  cycle::ShotRecords[2].Actual.ShotWeight = 0.30;
  struct Case {
    uint8_t shot;
    const char* total;
  };
  for (const Case& c : {Case{1, " 0.250"}, Case{2, " 0.500"}, Case{3, " 0.800"}}) {
    cycle::CurrentShot = c.shot;
    cycle::ComputeShotWeight(1);
    EXPECT_TRUE(Near(ActualValues.ShotWeight, 0.25));
    EXPECT_EQ(RowText(7, 18, 6), " 0.250");
    EXPECT_EQ(RowText(7, 44, 6), c.total) << int(c.shot);
    EXPECT_TRUE(Near(cycle::CycleTotals.ActualTotalWeight, std::stod(c.total)));
  }
  EXPECT_EQ(testsupport::RowAttrs(7, 18, 1), "0D");
  // No time, no weight; nor below 0 (a negative timer correction on a head never opened).
  for (const double time : {0.0, -0.01}) {
    ActualValues.ShotTime = time;
    cycle::ComputeShotWeight(1);
    EXPECT_EQ(Copy(ActualValues.ShotWeight), Real6(0)) << time;
  }

  // Component weights of the current head into the shot's column.
  ActualValues.ShotTime = 2.5;
  cycle::ClearComponentWeights();
  cycle::CurrentHead = 1;
  cycle::CurrentShot = 2;
  cycle::ComputeComponentWeights();
  EXPECT_TRUE(Near(cycle::ComponentWeightTable[1][2], 0.1));
  EXPECT_TRUE(Near(cycle::ComponentWeightTable[2][2], 0.15));
  EXPECT_EQ(Copy(cycle::ComponentWeightTable[3][2]), Real6(0));
  EXPECT_EQ(Copy(cycle::ComponentWeightTable[4][2]), Real6(0));
  EXPECT_EQ(Copy(cycle::ComponentWeightTable[1][1]), Real6(0));
  // A negative shot time leaves the table alone.
  ActualValues.ShotTime = -1;
  cycle::CurrentShot = 1;
  cycle::ComputeComponentWeights();
  EXPECT_EQ(Copy(cycle::ComponentWeightTable[1][1]), Real6(0));
}

TEST_F(FlowMeasurementTest, ACardThatStaysBusy) {
  for (int k = 1; k <= 6; ++k) {
    FlowBand(k, 1, 0.5, 1, 0.5);  // every flow read would raise codes
    Count(k, 100);
  }
  cycle::CurrentHead = 1;
  struct Case {
    int card;
    const char* text;
    bool result;
  };
  for (const Case& c : {Case{1, "SystemError No. 1  Flowcard dos'n answer (Card 1)", false},
                        Case{2, "SystemError No. 18  Flowcard dos'n answer (Card 2)", true}}) {
    sim::FlowCardModel& card = plant->FlowCard(c.card);
    card.SetNeverReady(true);
    const int reads = card.BusyByteReads();
    const uint16_t reinits = machine::FlowCardReinitCount;
    ActualValues.Flow[1] = 7;
    // The box waits for Esc: with no key there the test ends the wait with the box shown.
    const int64_t start = Pc().clock.Now();
    EXPECT_THROW(cycle::ReadFlowCards(), platform::KeyScriptExhausted);
    EXPECT_EQ(RowText(12, 11, static_cast<int>(std::string(c.text).size())), c.text);
    EXPECT_EQ(machine::FlowCardReinitCount, reinits + 2);
    EXPECT_EQ(card.BusyByteReads() - reads, 2 * (cycle::kFlowCardBusyLimit - 1));
    // Two set-ups of both cards (300 ms each) and two pauses of 200 ms.
    EXPECT_GE(Pc().clock.Now() - start, 1000 * platform::kNsPerMs);

    // With Esc the call returns: card 1's failure leaves everything as it was; card 2's
    // returns what card 1 gave; neither checks a flow. Every call starts with no time-outs.
    Pc().keyboard->Push(0x011B);
    cycle::ClearErrorBuffer();
    EXPECT_EQ(cycle::ReadFlowCards(), c.result);
    EXPECT_EQ(machine::FlowCardReinitCount, reinits + 4);
    EXPECT_EQ(Copy(ActualValues.Flow[1]), c.card == 1 ? Real6(7) : Real6(10));
    EXPECT_EQ(cycle::ErrorBuffer.ErrorCount, 0);
    Pc().keyboard->Clear();
    card.SetNeverReady(false);
  }
}

TEST_F(FlowMeasurementTest, OfficeModeReadsNothing) {
  cycle::KontorFlag = 1;
  plant->FlowCard(1).SetNeverReady(true);
  Pc().bus.StartTrace();
  EXPECT_TRUE(cycle::ReadFlowCards());
  EXPECT_TRUE(TraceLines().empty());
  cycle::KontorFlag = 0;
  plant->FlowCard(1).SetNeverReady(false);
  for (int k = 1; k <= 6; ++k) Component(k).FlowMeasured = 0;
  EXPECT_FALSE(cycle::ReadFlowCards());  // nothing is measured
}

}  // namespace
