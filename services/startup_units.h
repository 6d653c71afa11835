// Small start-up support modules: overlay start-up, vector-restore table, extended-key
// reading, divider line and beeps.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pc/interrupts.h"

namespace services {

// One slot of the vector-restore table. No module of the collector captures a vector into
// a slot, so at program end every slot is free; the table is there for modules that do.
struct VectorSlot {
  uint8_t interruptNumber = 0;
  platform::FarPointer savedVector{};
  platform::FarPointer newVector{};
  bool captured = false;
};
extern platform::Array<VectorSlot, 1, 20>& VectorSlots;

void InitOverlays();
void VectorSlotsInit();
void ClearVectorSlots();
void ReleaseVectorSlot(uint8_t slot);
void ReleaseAllVectorSlots();
void VectorSlotsExit();
uint8_t GetKey();
uint8_t GetKeyCode();
void ClearToWindowEnd();
void KeyToolsInit();
void CollectorDeclInit();
void CommonDeclInit();
void DrawDividerLine(uint8_t length, uint8_t column, uint8_t row, uint8_t attribute);
void Beep(uint16_t frequency, uint16_t duration);
void DataFilesBeep(uint16_t frequency, uint16_t duration);

}  // namespace services
