/*
 * Drives two counter cards through bytes in their memory windows. InitFlowCards sets the register
 * addresses and writes the measuring parameters from the configuration; the input queries read a
 * register anew on each call, and the output setters change one bit in a shadow byte and write the
 * whole byte. StrobeReceived keeps a latch between calls to turn the strobe's level into single
 * events.
 */
#include "machine/flow_cards.h"

#include "cycle/command_line.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"

namespace machine {

namespace {
// The addresses start at the cards' fixed places, so that nothing written before the first
// set-up can land at address 0.
struct FlowCardState {
  FarAddress base1{kFlowCard1Segment, 0};
  FarAddress output1{kFlowCard1Segment, kFlowCardOutputOffset};
  FarAddress input1{kFlowCard1Segment, kFlowCardInputOffset};
  FarAddress base2{kFlowCard2Segment, 0};
  FarAddress output2{kFlowCard2Segment, kFlowCardOutputOffset};
  FarAddress input2{kFlowCard2Segment, kFlowCardInputOffset};
  // InitFlowCards touches neither the shadow nor the output register, so a repeated set-up does
  // not write the outputs.
  uint8_t shadow1 = 0;
  uint8_t shadow2 = 0;
  bool output3State = false;
  bool strobeLatch = false;
  uint16_t reinitCount = 0;
  bool setUp = false;
};
platform::Global<FlowCardState> flowCards;

// One parameter block: the channel modes of the card's three components, the two parameter
// bytes, then 1 at +03h.
void WriteParameterBlock(const FarAddress& base, int firstComponent) {
  // The configuration is read at each call, so changed flow modes reach the cards with the next
  // InitFlowCards.
  const services::ConfigRecordType& config = services::ConfigRecord;
  for (int c = 0; c < 3; ++c)
    platform::MemWrite8(base.segment, static_cast<uint16_t>(base.offset + c),
                        config.Components[firstComponent + c].FlowMode);
  platform::MemWrite8(base.segment, static_cast<uint16_t>(base.offset + 0x20),
                      config.FlowCardParameter20);
  platform::MemWrite8(base.segment, static_cast<uint16_t>(base.offset + 0x22),
                      config.FlowCardParameter22);
  platform::MemWrite8(base.segment, static_cast<uint16_t>(base.offset + 0x03), 1);
}

// The inputs are active low, so true means active: FEh gives true for bit 0 and false for bit 1.
bool BitClear(const FarAddress& at, int bit) {
  return (platform::MemRead8(at.segment, at.offset) & (1u << bit)) == 0;
}

// The output address reads back a different byte, so the other bits must come from the shadow:
// with 04h in it, switching bit 3 on writes 0Ch, and switching bit 2 off then writes 08h.
void SetCard1Output(int bit, bool on) {
  uint8_t& shadow = flowCards->shadow1;
  if (on)
    shadow = static_cast<uint8_t>(shadow | (1u << bit));
  else
    shadow = static_cast<uint8_t>(shadow & ~(1u << bit));
  const FarAddress& out = flowCards->output1;
  platform::MemWrite8(out.segment, out.offset, shadow);
}
}  // namespace

FarAddress& FlowCard1Base = flowCards->base1;
FarAddress& FlowCard1Output = flowCards->output1;
FarAddress& FlowCard1Input = flowCards->input1;
FarAddress& FlowCard2Base = flowCards->base2;
FarAddress& FlowCard2Output = flowCards->output2;
FarAddress& FlowCard2Input = flowCards->input2;
uint8_t& FlowCard1OutputShadow = flowCards->shadow1;
uint8_t& FlowCard2OutputShadow = flowCards->shadow2;
bool& FlowCardOutput3State = flowCards->output3State;
bool& StrobeLatch = flowCards->strobeLatch;
uint16_t& FlowCardReinitCount = flowCards->reinitCount;
bool& FlowCardsSetUp = flowCards->setUp;

void InitFlowCards() {
  FlowCard1Base = {kFlowCard1Segment, 0};
  FlowCard1Output = {kFlowCard1Segment, kFlowCardOutputOffset};
  FlowCard1Input = {kFlowCard1Segment, kFlowCardInputOffset};
  FlowCard2Base = {kFlowCard2Segment, 0};
  FlowCard2Output = {kFlowCard2Segment, kFlowCardOutputOffset};
  FlowCard2Input = {kFlowCard2Segment, kFlowCardInputOffset};
  FlowCardsSetUp = true;
  // Card 2 is set up whether or not the configuration declares it.
  WriteParameterBlock(FlowCard1Base, 1);
  platform::kit::Delay(100);
  WriteParameterBlock(FlowCard1Base, 1);
  platform::kit::Delay(100);
  // Card 2 measures components 4 to 6, hence the first index 4.
  WriteParameterBlock(FlowCard2Base, 4);
  platform::kit::Delay(100);
  WriteParameterBlock(FlowCard2Base, 4);
}

// Has to be polled: an active input gives true once, then false until a call has seen the input
// inactive again. A pulse that comes and goes between two calls goes unnoticed.
bool StrobeReceived() {
  bool result = false;
  if (!BitClear(FlowCard1Input, 0)) {
    StrobeLatch = false;
  } else if (!StrobeLatch) {
    StrobeLatch = true;
    result = true;
  }
  // Office mode: the latch follows the input, but no strobe is ever reported.
  if (cycle::KontorFlag) result = false;
  return result;
}

// The plain level; it leaves the latch alone, so it can be asked without using up a strobe.
bool StrobeInput() {
  return BitClear(FlowCard1Input, 0);
}
bool FlowCardInput1() {
  return BitClear(FlowCard1Input, 1);
}
bool FlowCardInput2() {
  return BitClear(FlowCard1Input, 2);
}
bool FlowCardInput3() {
  return BitClear(FlowCard1Input, 3);
}
bool FlowCardInput4() {
  return BitClear(FlowCard1Input, 4);
}
bool FlowCardInput6() {
  return BitClear(FlowCard1Input, 6);
}
// A head other than 1 reads card 2.
bool HeadInput5(uint8_t head) {
  return BitClear(head == 1 ? FlowCard1Input : FlowCard2Input, 5);
}
bool HeadInput7(uint8_t head) {
  return BitClear(head == 1 ? FlowCard1Input : FlowCard2Input, 7);
}
// Reads the second input byte at the output address, not the shadow, so it does not tell what
// SetFlowCardOutput6 last set.
bool OutputBit6Clear() {
  return BitClear(FlowCard1Output, 6);
}
bool OutputBit7Clear() {
  return BitClear(FlowCard1Output, 7);
}

void SetFlowCardOutput2(bool on) {
  SetCard1Output(2, on);
}
void SetFlowCardOutput3(bool on) {
  SetCard1Output(3, on);
  FlowCardOutput3State = on;
}
void SetFlowCardOutput4(bool on) {
  SetCard1Output(4, on);
}
void SetFlowCardOutput5(bool on) {
  SetCard1Output(5, on);
}
void SetFlowCardOutput6(bool on) {
  SetCard1Output(6, on);
}
void SetFlowCardOutput7(bool on) {
  SetCard1Output(7, on);
}

}  // namespace machine
