// Flow measurement and shot weight. The two flow-counter cards meter the components: card 1
// counts components 1..3 (mixing head 1), card 2 components 4..6 (mixing head 2). Each
// measuring pass turns the cards' counts into flows, adds them to the sums of the running
// shot, works out each component's share of its head's flow and checks the flows of the
// current head against their bands. At the end of a shot the mean flows give the shot
// weight and the weight of each component. ActualValues, the block of measured values that
// the screen, the regulation, the control log and the shot log read, is declared here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"

namespace cycle {

// Weights in kg of the cycle by [component 1..6][shot 1..3]; the three shots of one
// component lie next to each other. Cleared when the strobe starts a cycle.
using ComponentWeightTableType = platform::Array<platform::Array<platform::Real6, 1, 3>, 1, 6>;
static_assert(sizeof(ComponentWeightTableType) == 108);

extern ComponentWeightTableType& ComponentWeightTable;

// The measured values of the current measuring pass, zeroed at start-up. The shot time
// stands before the shot weight here; the log record has the weight first.
#pragma pack(push, 1)
struct ActualValuesRecord {
  uint16_t Position;
  platform::Real6 ShotTime;                            // s
  platform::Real6 ShotWeight;                          // kg
  platform::Array<platform::Real6, 1, 6> Flow;         // g/s
  platform::Array<platform::Real6, 1, 6> Percentage;   // %
  platform::Array<int16_t, 1, 6> Pressure;             // bar
  platform::Array<platform::Real6, 1, 6> Temperature;  // degrees C
  platform::Array<platform::Real6, 1, 2> MouldTemperature;
};
#pragma pack(pop)
static_assert(offsetof(ActualValuesRecord, ShotTime) == 2);
static_assert(offsetof(ActualValuesRecord, ShotWeight) == 8);
static_assert(offsetof(ActualValuesRecord, Flow) == 14);
static_assert(offsetof(ActualValuesRecord, Percentage) == 50);
static_assert(offsetof(ActualValuesRecord, Pressure) == 86);
static_assert(offsetof(ActualValuesRecord, Temperature) == 98);
static_assert(offsetof(ActualValuesRecord, MouldTemperature) == 134);
static_assert(sizeof(ActualValuesRecord) == 146);

extern ActualValuesRecord& ActualValues;

// The flows read since the last ClearFlowSums, by component: their sum (g/s) and how many
// readings went into it. Sum / Count is the mean flow of the shot.
struct FlowSumEntry {
  platform::Real6 Sum;
  int32_t Count = 0;
};
extern platform::Array<FlowSumEntry, 1, 6>& FlowSums;

// The busy byte is read at most this many times less one before a card counts as not
// answering.
inline constexpr int kFlowCardBusyLimit = 24000;

// Reads both cards (card 2 when the configuration has it), updates the flows, percentages
// and sums of the flow-measured components and checks the current head's flows. True when
// a flow was read, and at once in office mode; false when no component is flow-measured or
// card 1 did not answer after two re-initialisations (SystemError 1 shown).
bool ReadFlowCards();
// P = F / (sum of the flows whose flag is set) x 100 for all three; 0, 0, 0 when that sum
// is not above 0.
void ComputeFlowPercentages(platform::Real6 F1, platform::Real6 F2, platform::Real6 F3, bool M1,
                            bool M2, bool M3, platform::Real6& P1, platform::Real6& P2,
                            platform::Real6& P3);
void ClearFlowSums();
// Shot weight (kg) of the head's (1, otherwise 2) mean flows over the shot time, and the
// cycle's running total weight; both shown on row 7.
void ComputeShotWeight(uint8_t Head);
// The current shot's column of the ComponentWeightTable for the current head's components.
void ComputeComponentWeights();
void ClearComponentWeights();

}  // namespace cycle
