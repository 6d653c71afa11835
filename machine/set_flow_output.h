// DAC boards, set-flow output and the component port.
//
// The set flow of every regulated component goes out as a 12-bit value on a DAC channel:
// board 1 (control 1300h, data 1301h) carries channels 0..2 for components 1..3 (mixing
// head 1), board 2 (control 1380h, data 1381h) channels 3..5 for components 4..6 (mixing
// head 2); channel c belongs to component c + 1. Before each shot the set flows of the shot
// are put out on its head, converted through the component's servo block; the head of the
// next shot is prepared one shot ahead when it is the other head.
//
// Port 320h (write only, the whole byte from ComponentPortShadow): bits 0..2 components 1..3
// under regulation (head 1 active and the active set flow above 0.2), bits 3..5 the mould's
// component mask of components 1..3, bits 6 and 7 always 0. Components 4..6 have no bits.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"
#include "services/mould_pager.h"

namespace machine {

inline constexpr uint16_t kDacBoard1Control = 0x1300;
inline constexpr uint16_t kDacBoard1Data = 0x1301;
inline constexpr uint16_t kDacBoard2Control = 0x1380;
inline constexpr uint16_t kDacBoard2Data = 0x1381;
inline constexpr uint16_t kComponentSelectPort = 0x320;
inline constexpr int32_t kDacMaximum = 4095;

#pragma pack(push, 1)

// The set flows each head is working to (0 after a reset of the head), components 1..3 for
// head 1 and 4..6 for head 2, and whether a head's set flows are out for the current or the
// next shot.
struct ActiveSetFlowsType {
  platform::Array<platform::Real6, 1, 6> Flow;  // g/s
  platform::Array<bool, 1, 2> HeadActive;
};

// Regulation of one component: the DAC value now on its output, the state and the time of
// the start or of the last correction.
struct RegulationEntry {
  platform::Real6 DacValue;
  uint8_t State;  // kRegulationNeverStarted, kRegulationWaiting, kRegulating
  int32_t Time;   // milliseconds since midnight
};

#pragma pack(pop)

static_assert(sizeof(ActiveSetFlowsType) == 38);
static_assert(sizeof(RegulationEntry) == 11);

inline constexpr uint8_t kRegulationNeverStarted = 0;
inline constexpr uint8_t kRegulationWaiting = 1;  // waiting for the first correction
inline constexpr uint8_t kRegulating = 2;

// The value last written to port 320h.
extern uint8_t& ComponentPortShadow;
// Mixing head (0 none, 1, 2) of shots 1..3 of the current mould.
extern platform::Array<uint8_t, 1, 3>& HeadsPerShot;
extern ActiveSetFlowsType& ActiveSetFlows;
// Components 1..6.
extern platform::Array<RegulationEntry, 1, 6>& RegulationState;

// A working copy of the current mould's record, taken from the mould page by the set-point
// routines; zeroed with the page when a mould file cannot be read.
extern services::MouldRecord& CurrentMouldRecord;

// The set-up sequence of both boards; the start-up passes 0, twice.
void InitDacBoards(uint8_t data);
// Clamps the value to 0..4095 and writes it to the channel (0..5).
void WriteDac(int32_t value, uint8_t channel);

// Fills HeadsPerShot from the mould's set flows; a shot without flows keeps its entry.
void AssignHeadsToShots();
// The set flows before shot 1 (and of shot 2 when it uses the other head).
void StartSetPoints();
// The set flows before shot 2 / shot 3: the head of the finished shot is released.
void SetPointsShot2();
void SetPointsShot3();
// Puts the active set flows of components 1..3 / 4..6 out on their DACs and restarts their
// regulation states.
void OutputSetFlowsHead1();
void OutputSetFlowsHead2();
// Bits 0..2 of port 320h.
void OutputRegulationBits();
// ORs mask bits 0..2 into bits 3..5 of port 320h; they stay until the shadow is set to 0.
void OutputComponentMask(uint8_t mask);
// Bit k-1 set when component k has set flows in the mould's shots.
uint8_t ComponentMask();

}  // namespace machine
