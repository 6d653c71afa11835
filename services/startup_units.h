// Small start-up support modules: overlay start-up, vector-restore table, extended-key
// reading, divider line and beeps. (Declarations; being written.)
#pragma once

#include <cstdint>

namespace services {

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
