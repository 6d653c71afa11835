// Flow-counter cards: two memory windows, card 1 at D800:0000 (components 1-3, the strobe,
// the plant inputs and outputs of the cycle) and card 2 at D900:0000 (components 4-6).
// Register map of a window (offsets from its start):
//   +00h..+02h  write  measuring mode of channels 1..3 (the component's flow-mode byte)
//   +03h        write  1 after the parameters
//   +04h, +06h, +08h  read  counts of channels 1..3, 16-bit, high byte first
//   +20h        write  parameter byte (configuration byte 131)
//   +21h        read   busy byte: the counts are ready when it reads 0
//   +22h        write  parameter byte (configuration byte 271)
//   +400h       write  output byte; read: second input byte (card 1: the complement is the
//                      mould position when no PLC is configured)
//   +800h       read   input byte, active low: bit 0 strobe, bits 1-4 and 6 flow-counter
//                      inputs (card 1), bits 5 and 7 the inputs of the card's head
// Outputs go through a shadow byte that holds the value last written; every change writes
// the whole byte again.
#pragma once

#include <cstdint>

namespace machine {

// A far address into a card window.
struct FarAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

inline constexpr uint16_t kFlowCard1Segment = 0xD800;
inline constexpr uint16_t kFlowCard2Segment = 0xD900;
inline constexpr uint16_t kFlowCardOutputOffset = 0x400;
inline constexpr uint16_t kFlowCardInputOffset = 0x800;
inline constexpr uint16_t kFlowCardCountOffset = 0x04;  // channel c at +04h + 2(c-1)
inline constexpr uint16_t kFlowCardBusyOffset = 0x21;

// Window addresses, set by InitFlowCards; the count reading reaches the cards through them.
extern FarAddress& FlowCard1Base;
extern FarAddress& FlowCard1Output;
extern FarAddress& FlowCard1Input;
extern FarAddress& FlowCard2Base;
extern FarAddress& FlowCard2Output;
extern FarAddress& FlowCard2Input;

extern uint8_t& FlowCard1OutputShadow;  // bits 2-7 driven by SetFlowCardOutput2..7
extern uint8_t& FlowCard2OutputShadow;  // only ever 0
extern bool& FlowCardOutput3State;      // last argument of SetFlowCardOutput3
extern bool& StrobeLatch;               // edge latch of StrobeReceived
extern uint16_t& FlowCardReinitCount;   // re-initialisations after a busy time-out
// Set by the first InitFlowCards: a program that never sets up the cards (the service
// program) shows its system-error boxes without writing to any card.
extern bool& FlowCardsSetUp;

// Sets the window addresses and writes the measuring parameters to both cards, each block
// twice, with 100 ms pauses between the blocks (300 ms in all).
void InitFlowCards();

// True once per activation of the strobe input; never in office mode.
bool StrobeReceived();
bool StrobeInput();

bool FlowCardInput1();
bool FlowCardInput2();  // measuring allowed
bool FlowCardInput3();
bool FlowCardInput4();
bool FlowCardInput6();
bool HeadInput5(uint8_t head);  // head 1: card 1, head 2: card 2
bool HeadInput7(uint8_t head);
bool OutputBit6Clear();  // card 1 +400h read
bool OutputBit7Clear();

void SetFlowCardOutput2(bool on);
void SetFlowCardOutput3(bool on);
void SetFlowCardOutput4(bool on);
void SetFlowCardOutput5(bool on);
void SetFlowCardOutput6(bool on);
void SetFlowCardOutput7(bool on);

}  // namespace machine
