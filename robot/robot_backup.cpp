#include "robot/robot_backup.h"

#include <string>
#include <vector>

#include "help/pick_items.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/file_picker.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "robot/robot_link.h"
#include "services/message_boxes.h"
#include "services/startup_units.h"
#include "services/variant.h"

namespace robot {

namespace {

struct RobotBackupState {
  ProgramImage image{};
  bool loadFailed = false;
  char menuKey = 0;
  platform::ExitProcedure savedExitProc = nullptr;
  platform::kit::WindowPtr mainWindow = nullptr;
  platform::kit::PickColors pickerColors;
  platform::PString<79> chosenFile;
  platform::PString<255> lineBuffer;
};
platform::Global<RobotBackupState> backup;

constexpr uint8_t kWindowAttr = 0x1F;
constexpr uint8_t kHeaderAttr = 0x2F;
// The file picker's window, frame, header and bar; the two alternate colours go unused.
constexpr uint8_t kPickerColors[platform::kit::kPickColorCount] = {0x4F, 0x42, 0x2F,
                                                                   0x1E, 0x00, 0x00};
// The 30 backup files take 368640 bytes; the backup asks only this much free space.
constexpr int32_t kBackupSpace = 245760;
constexpr unsigned kMessageMs = 2000;
constexpr uint8_t kEsc = 0x1B;

using services::VariantText;

// The menu, row by row from row 1 of the window; the last row stays open for the key.
const VariantText kMenuRows[] = {
    {"", ""},
    {"              Menu", "              Menu"},
    {"              ----", "              ----"},
    {"", ""},
    {"       0 = Backup all robot programmes", " 0 = Backup todos los programas robot "},
    {"       1 = Restore all robot programmes", " 1 = Restore todos los programas robot "},
    {"       2 = Save 1 program from robot", " 2 = Salva 1 programa desde el robot"},
    {"       3 = Restore 1 program to robot", " 3 = Restore 1 programa al robot     "},
    {"", ""},
    {"       9 = Quit program", " 9 = Salir del programa"},
    {"", ""},
    {"", ""},
};
const VariantText kSelect = {"       Select ? ", " Seleccionar  ? "};
const VariantText kNoDiskSpace = {"Not enough disk space", "Not enough disk space"};
const VariantText kNoData = {"No data", "N\xA7 dato"};
const VariantText kSaveHeading = {"Save 1 program from robot", "Backup 1 prog desde robot"};
const VariantText kRestoreHeading = {"Restore 1 program to robot", "Restore   1 progr al robot"};
const VariantText kProgramPrompt = {"Key in robot program no. (0=return) ? ",
                                    "Intr. N\xA7 programa robot  (0=return) ? "};
const VariantText kNamePrompt = {"Key in program name (8 characters max) ? ",
                                 "Intr. nombre  prog. (8 characters max) ? "};
const VariantText kDiskFail = {"Disk fail", "Disk fail"};
const VariantText kNotSaved = {"Programs not saved:", "Programas no salvados:"};
const VariantText kNotRestored = {"Programs not restored:", "Programas no restaurados:"};
const VariantText kPressAKey = {"Press a key", "Pulse una tecla"};
constexpr std::string_view kWindowHeader = " Robot ";

// A message at (1,12) of the cleared window for two seconds.
void ShowMessage(const VariantText& text) {
  using namespace platform::kit;
  ClrScr();
  GotoXY(1, 12);
  Write(text());
  Delay(kMessageMs);
}

// At the end of a run, the programs whose transfer failed or whose file could not be
// written, until a key is pressed: a run of 30 programs takes 20 minutes, and the operator
// may come back to it.
void ShowNotDone(const VariantText& heading, const std::vector<int>& programs) {
  using namespace platform::kit;
  if (programs.empty()) return;
  ClrScr();
  GotoXY(1, 9);
  Write(heading());
  GotoXY(1, 10);
  for (int n : programs) Write(" " + std::to_string(n));  // all 30 take two rows
  GotoXY(1, 13);
  Write(kPressAKey());
  ReadKeyWord();
}

std::string BackupName(std::string_view stem, int n) {
  return "robot\\" + std::string(stem) + std::to_string(n) + ".rbb";
}

// Decimal digits with an optional sign, nothing else.
bool ParseProgramNumber(std::string_view text, long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    if (value < 100000) value = value * 10 + (text[i] - '0');  // beyond 30 either way
  }
  if (negative) value = -value;
  return true;
}

// A name that can only name a file in "robot\".
bool PlainProgramName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  return name.find_first_of("\\/:.*? ") == std::string_view::npos;
}

// The program number prompt at (10,5) under a heading at (10,3): 1..30, or 0 for none.
int AskProgramNumber(const VariantText& heading) {
  using namespace platform::kit;
  GotoXY(10, 3);
  Write(heading());
  GotoXY(10, 5);
  Write(kProgramPrompt());
  backup->lineBuffer = ReadLn(255);
  long v = 0;
  if (!ParseProgramNumber(backup->lineBuffer.view(), v) || v < 1 || v > 30) return 0;
  return static_cast<int>(v);
}

// Is there a file of the pattern at all (a missing folder counts as none)?
bool AnyFile(std::string_view pattern) {
  platform::dos::SearchRec s;
  platform::dos::FindFirst(pattern, platform::dos::kAnyFile, s);
  return platform::dos::DosError == 0;
}

// Both banks of a program from the robot; false when the transfer failed.
bool ReceiveProgram(uint16_t program) {
  TransferFailed = false;
  ReceiveBank(program, 0);
  ReceiveBank(program, 1);
  return !TransferFailed;
}

// Both banks of the image into a program of the robot; false when the transfer failed.
bool SendProgram(uint16_t program) {
  TransferFailed = false;
  SendBank(program, 0);
  SendBank(program, 1);
  return !TransferFailed;
}

void BackupAll() {
  if (platform::dos::DiskFree(0) < kBackupSpace) return ShowMessage(kNoDiskSpace);
  // A program whose transfer failed keeps the file of its last good backup.
  std::vector<int> notSaved;
  for (uint16_t n = 1; n <= 30; ++n)
    if (!ReceiveProgram(n) || !SaveProgramImage(BackupName("backup", n))) notSaved.push_back(n);
  ShowNotDone(kNotSaved, notSaved);
}

void RestoreAll() {
  if (!AnyFile("robot\\Backup*.rbb")) return ShowMessage(kNoData);
  // Every number is tried; a missing file only skips its program.
  std::vector<int> notRestored;
  for (uint16_t n = 1; n <= 30; ++n) {
    LoadProgramImage(BackupName("Backup", n));
    if (LoadFailed) continue;
    if (!SendProgram(n)) notRestored.push_back(n);
  }
  ShowNotDone(kNotRestored, notRestored);
}

void SaveOne() {
  using namespace platform::kit;
  ClrScr();
  NormalCursor();
  int program = AskProgramNumber(kSaveHeading);
  if (program == 0) return;
  if (!ReceiveProgram(static_cast<uint16_t>(program))) return ShowNotDone(kNotSaved, {program});
  for (;;) {
    GotoXY(10, 10);
    ClrEol();
    Write(kNamePrompt());
    backup->lineBuffer = ReadLn(255);
    std::string_view name = backup->lineBuffer.view();
    if (name.empty()) return;  // the received program is dropped
    if (PlainProgramName(name)) {
      if (!SaveProgramImage("robot\\" + std::string(name) + ".rbp"))
        ShowNotDone(kNotSaved, {program});
      return;
    }
  }
}

void RestoreOne() {
  using namespace platform::kit;
  if (!AnyFile("robot\\*.rbp")) return ShowMessage(kNoData);
  // Files only (2Fh), names in upper case without their extension, in one column from
  // screen column 1 between rows 3 and 15.
  DirShowExtensions = false;
  DirUpperCase = true;
  std::string chosen;
  int result = GetFileName("robot\\*.rbp", 0x2F, 1, 3, 15, backup->pickerColors, chosen);
  backup->chosenFile = chosen;
  if (result != 0 || backup->chosenFile.Empty()) return;
  NormalCursor();
  ClrScr();
  int program = AskProgramNumber(kRestoreHeading);
  if (program == 0) return;
  LoadProgramImage(backup->chosenFile.view());
  if (LoadFailed) return;
  if (!SendProgram(static_cast<uint16_t>(program))) ShowNotDone(kNotRestored, {program});
}

void DrawMenu() {
  using namespace platform::kit;
  TextAttr = kWindowAttr;
  ClrScr();
  for (const VariantText& row : kMenuRows) WriteLn(row());
  Write(kSelect());
}

// One key of the menu: its character; an extended key is taken whole and gives 0, so that
// no Alt key can stand for a digit.
char ReadMenuKey() {
  return static_cast<char>(platform::kit::ReadKeyWord() & 0xFF);
}

}  // namespace

ProgramImage& RobotProgramImage = backup->image;
bool& LoadFailed = backup->loadFailed;

void RobotBackupMain() {
  using namespace platform::kit;
  // The start-up modules, in link order.
  help::StartupResetInit();
  platform::pc().printer->Open();  // LPT1 in raw mode
  services::CommonDeclInit();
  services::VectorSlotsInit();

  backup->pickerColors = platform::kit::PickColorsOf(kPickerColors);
  backup->savedExitProc = platform::ExitProc;
  platform::ExitProc = RobotExitProc;
  backup->mainWindow = MakeWindow(1, 1, 70, 15, true, true, true, kWindowAttr, kWindowAttr,
                                  kHeaderAttr, kWindowHeader);
  if (!backup->mainWindow || !DisplayWindow(backup->mainWindow)) services::FatalOutOfMemory();
  InitRobotPort();
  NoConnectionShown = false;

  for (;;) {
    DrawMenu();
    do {
      PingRobot();
    } while (!KeyPressed());
    backup->menuKey = ReadMenuKey();
    char key = backup->menuKey;
    if (key == '9' || key == static_cast<char>(kEsc)) break;
    if (key == '0') BackupAll();
    if (key == '1') RestoreAll();
    if (key == '2') SaveOne();
    if (key == '3') RestoreOne();
  }
  SendCommandByte('Q');
  platform::Halt(0);
}

void RobotExitProc() {
  platform::ExitProc = backup->savedExitProc;
  if (backup->mainWindow) platform::kit::DisposeWindow(backup->mainWindow);
}

void LoadProgramImage(std::string_view name) {
  namespace dos = platform::dos;
  dos::File f;
  dos::Assign(f, name);
  dos::Reset(f, kImageBytes);
  if (dos::IOResult() != 0) {
    LoadFailed = true;
    return;
  }
  // A short file would end the program in the read below: it counts as not there.
  if (dos::FileSize(f) < 1) {
    dos::Close(f);
    dos::IOResult();
    LoadFailed = true;
    return;
  }
  dos::IOChecking = true;
  dos::BlockRead(f, RobotProgramImage.data(), 1);
  dos::Close(f);
  dos::IOChecking = false;
  LoadFailed = false;
}

bool SaveProgramImage(std::string_view name) {
  // The save replaces the whole file: the file that was there stays whole until the new
  // image is complete and takes its place at the close.
  namespace dos = platform::dos;
  int failures = 0;
  dos::File f;
  dos::Assign(f, name);
  failures += dos::IOResult();
  dos::Rewrite(f, kImageBytes);
  failures += dos::IOResult();
  dos::BlockWrite(f, RobotProgramImage.data(), 1);
  failures += dos::IOResult();
  dos::Close(f);
  failures += dos::IOResult();
  if (failures == 0) return true;
  ShowMessage(kDiskFail);
  return false;
}

}  // namespace robot
