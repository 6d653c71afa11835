/*
 * Provides overlay start-up, a table that puts interrupt vectors back at program end, and small
 * keyboard, screen and sound helpers. VectorSlotsInit hooks VectorSlotsExit into the exit chain,
 * which later releases the slots still captured.
 */
#include "services/startup_units.h"

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/overlay.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/checked_array.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"

namespace services {

namespace {

struct StartupUnitsState {
  platform::Array<VectorSlot, 1, 20> slots{};
  platform::ExitProcedure savedExitProc = nullptr;
};
platform::Global<StartupUnitsState> units;

// The name part of a DOS path: drive, directory and extension removed.
std::string NamePart(const std::string& path) {
  std::size_t start = path.find_last_of("\\/:");
  std::string name = start == std::string::npos ? path : path.substr(start + 1);
  // Cuts at the first dot: "C:\PROG\MAIN.EXE" gives "MAIN".
  std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void WriteLineAndHalt(const std::string& line) {
  platform::kit::WriteLn(line);
  platform::Halt(1);
}

}  // namespace

platform::Array<VectorSlot, 1, 20>& VectorSlots = units->slots;

void InitOverlays() {
  // The overlay file carries the program's own name; the manager searches the current
  // directory, then the program's directory, then the path.
  std::string name = NamePart(platform::dos::ParamStr(0)) + ".OVR";
  platform::OvrInit(name);
  if (platform::OvrResult != 0)
    WriteLineAndHalt("Overlay init error: " + std::to_string(platform::OvrResult));
  platform::OvrSetBuf(platform::OvrGetBuf() * 2);
  if (platform::OvrResult != 0)
    WriteLineAndHalt("Overlay setbuf error: " + std::to_string(platform::OvrResult));
  // Uses the size read back after doubling: 60000 bytes become 120000, and the retry size 80000.
  platform::OvrSetRetry(platform::OvrGetBuf() / 3 * 2);
}

void ClearVectorSlots() {
  for (int n = 1; n <= 20; ++n) units->slots[n] = VectorSlot{};
}

void VectorSlotsInit() {
  ClearVectorSlots();
  // Call this once: a second call would save VectorSlotsExit as its own predecessor and lose the
  // earlier procedure.
  units->savedExitProc = platform::ExitProc;
  platform::ExitProc = VectorSlotsExit;
}

void ReleaseVectorSlot(uint8_t slot) {
  if (slot < 1 || slot > 20) return;
  VectorSlot& s = units->slots[slot];
  // Makes a repeated release harmless, as a free slot has no vector to restore.
  if (!s.captured) return;
  platform::SetIntVec(s.interruptNumber, s.savedVector);
  s.captured = false;
  s.savedVector = {};
}

void ReleaseAllVectorSlots() {
  // Goes backwards so that, if slots 2 and 3 captured the same interrupt in that order, slot 2
  // restores the oldest vector last.
  for (int n = 20; n >= 1; --n) ReleaseVectorSlot(static_cast<uint8_t>(n));
}

void VectorSlotsExit() {
  platform::ExitProc = units->savedExitProc;
  ReleaseAllVectorSlots();
}

uint8_t GetKey() {
  uint8_t c = static_cast<uint8_t>(platform::kit::ReadKey());
  if (c != 0) return c;
  // An extended key: the second code follows; codes the key tables do not know are dropped.
  for (;;) {
    uint8_t s = static_cast<uint8_t>(platform::kit::ReadKey());
    // Extended codes land in 129..255: F1 sends 0, then 59, and returns 187.
    if (s != 0 && s <= 0x7F) return static_cast<uint8_t>(128 + s);
  }
}

uint8_t GetKeyCode() {
  return GetKey();
}

void ClearToWindowEnd() {
  using namespace platform::kit;
  // The cursor is saved because clearing the lower rows moves it.
  int column = WhereX();
  int row = WhereY();
  ClrEol();
  int lastRow = WindowRows();
  for (int r = row + 1; r <= lastRow; ++r) {
    GotoXY(1, r);
    ClrEol();
  }
  GotoXY(column, row);
}

void KeyToolsInit() {}
void CollectorDeclInit() {}
void CommonDeclInit() {}

void DrawDividerLine(uint8_t length, uint8_t column, uint8_t row, uint8_t attribute) {
  // A double line between two single-line T joints, straight into video memory.
  std::string line(1, '\xC6');
  // Length 10 gives 8 middle characters; below 2 the guard avoids a negative count, and both
  // joints are still drawn.
  line.append(length >= 2 ? length - 2 : 0, '\xCD');
  line += '\xB5';
  // FastWrite takes the row before the column, unlike this function.
  platform::kit::FastWrite(line, row, column, attribute);
}

void Beep(uint16_t frequency, uint16_t duration) {
  platform::kit::Sound(frequency);
  platform::kit::Delay(duration);
  platform::kit::NoSound();
}

void DataFilesBeep(uint16_t frequency, uint16_t duration) {
  Beep(frequency, duration);
}

}  // namespace services
