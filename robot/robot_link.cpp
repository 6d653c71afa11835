#include "robot/robot_link.h"

#include <string>

#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "robot/robot_backup.h"
#include "services/variant.h"

namespace robot {

namespace {

struct RobotLinkState {
  uint16_t pollCounter = 0;
  bool noConnectionShown = false;
  bool transferFailed = false;
};
platform::Global<RobotLinkState> link;

constexpr uint8_t kLsrReceived = 0x01;
constexpr uint8_t kLsrHoldingEmpty = 0x20;
constexpr uint8_t kEsc = 0x1B;
constexpr uint16_t kPollCount = 65535;

// Positions in the main window's inner area.
constexpr int kNoConnectionColumn = 45, kNoConnectionRow = 13;
constexpr int kTextColumn = 10;
constexpr int kHeadingRow = 2, kRuleRow = 3, kProgramRow = 5, kBankRow = 6, kBytesRow = 7;
constexpr int kCountColumn = 24;

using services::VariantText;
const VariantText kNoConnection = {"no connection", "Sin conexion "};
const VariantText kEchoError = {"echo error ......", "Sonar alarma  ..."};
const VariantText kUploadHeading = {"Data is transmitted from robot .... wait",
                                    "Dato trasmitido desde el robot ...espere"};
const VariantText kDownloadHeading = {"Data is transmitted to robot ...... wait",
                                      "Dato trasmitido al robot .........espere"};
const VariantText kProgramLabel = {"Program no. = ", "N\xA7 programa = "};
const VariantText kBankLabel = {"Bank no.    = ", "N\xA7 bank     = "};
const VariantText kBytesLabel = {"Bytes       =      ", "Bytes       =      "};

// Waits for a received byte: true when one waits, false after 65534 status reads.
bool WaitForByte() {
  PollCounter = kPollCount;
  for (;;) {
    --PollCounter;
    if (PollCounter == 0) return false;
    if (platform::In8(kRobotLsr) & kLsrReceived) return true;
  }
}

// Sends a byte once the holding register is empty (no limit: the UART always empties).
void SendByte(uint8_t b) {
  while ((platform::In8(kRobotLsr) & kLsrHoldingEmpty) == 0) {
  }
  platform::Out8(kRobotData, b);
}

// Waits for a data byte of a bank. While the transfer is in step a robot that does not
// answer is waited for as long as it takes ("no connection"; Esc ends the program); once it
// is out of step the wait ends at its time-out (false), for nothing can be asked of the
// robot then.
bool WaitForDataByte() {
  while (!WaitForByte()) {
    if (TransferFailed) return false;
    ShowNoConnection();
  }
  if (NoConnectionShown) ClearNoConnection();
  return true;
}

// Clears the window and, for a real program, draws the transfer screen, flushes what waits
// on the line and sends the command with its program and bank numbers.
bool OpenTransfer(uint8_t command, const VariantText& heading, uint16_t program, uint16_t bank) {
  using namespace platform::kit;
  ClrScr();
  if (program == 0) return false;
  GotoXY(kTextColumn, kHeadingRow);
  WriteLn(heading());
  GotoXY(kTextColumn, kRuleRow);
  WriteLn(std::string(40, '-'));
  GotoXY(kTextColumn, kProgramRow);
  Write(kProgramLabel());
  Write(platform::IntStr(program, 5));
  GotoXY(kTextColumn, kBankRow);
  Write(kBankLabel());
  Write(platform::IntStr(bank + 1, 5));
  GotoXY(kTextColumn, kBytesRow);
  Write(kBytesLabel());
  while (platform::In8(kRobotLsr) & kLsrReceived) platform::In8(kRobotData);
  SendCommandByte(command);
  SendCommandByte(static_cast<uint8_t>(program));
  SendCommandByte(static_cast<uint8_t>(bank));
  return true;
}

// The byte count, written before byte i is moved: 128, 256, ... 3968.
void ShowProgress(int i) {
  if ((i + 1) % 128 != 0) return;
  platform::kit::GotoXY(kCountColumn, kBytesRow);
  platform::kit::Write(platform::IntStr(i + 1, 5));
}

uint8_t& ImageByte(int row, uint16_t bank) {
  return RobotProgramImage[static_cast<std::size_t>(3 * row + bank)];
}

}  // namespace

bool& NoConnectionShown = link->noConnectionShown;
bool& TransferFailed = link->transferFailed;
uint16_t& PollCounter = link->pollCounter;

void InitRobotPort() {
  platform::Out8(kRobotLcr, 0x80);
  platform::Out8(kRobotIer, 0x00);   // divisor high
  platform::Out8(kRobotData, 0x18);  // divisor low: 24, 4800 baud
  platform::Out8(kRobotLcr, 0x07);   // 8 data bits, 2 stop bits, no parity
  platform::Out8(kRobotIer, 0x00);
  platform::Out8(kRobotMcr, 0x02);  // RTS on
}

void PingRobot() {
  platform::kit::Delay(200);
  SendByte(0x00);
  if (!WaitForByte()) ShowNoConnection();
  platform::In8(kRobotData);
  if (NoConnectionShown) ClearNoConnection();
}

void SendCommandByte(uint8_t b) {
  platform::kit::Delay(500);
  SendByte(b);
  while (!WaitForByte()) {
    ShowNoConnection();
    // An echo that came during the pause answers the byte sent before, and the robot will
    // take the byte sent again as the next one. (A slower robot's echo comes after it; its
    // second echo then differs from the next byte.)
    if (platform::In8(kRobotLsr) & kLsrReceived) TransferFailed = true;
    SendByte(b);
  }
  if (NoConnectionShown) ClearNoConnection();
  if (platform::In8(kRobotData) != b) {
    platform::kit::Write(kEchoError());
    TransferFailed = true;
  }
}

void ReceiveBank(uint16_t program, uint16_t bank) {
  if (!OpenTransfer('L', kUploadHeading, program, bank)) return;
  for (int i = 0; i < kBankBytes; ++i) {
    ShowProgress(i);
    if (!WaitForDataByte()) return;  // out of step: the rest is not waited for
    uint8_t value = platform::In8(kRobotData);
    ImageByte(i, bank) = value;
    SendByte(value);
  }
}

void SendBank(uint16_t program, uint16_t bank) {
  if (!OpenTransfer('S', kDownloadHeading, program, bank)) return;
  for (int i = 0; i < kBankBytes; ++i) {
    ShowProgress(i);
    uint8_t value = ImageByte(i, bank);
    SendByte(value);
    // Out of step, an echo that does not come in time is given up: every byte still goes
    // out, so a robot that takes them all ends its bank where the PC does.
    if (!WaitForDataByte()) continue;
    if (platform::In8(kRobotData) != value) {
      platform::kit::Write(kEchoError());
      TransferFailed = true;
    }
  }
}

void ShowNoConnection() {
  using namespace platform::kit;
  int x = WhereX(), y = WhereY();
  GotoXY(kNoConnectionColumn, kNoConnectionRow);
  Write(kNoConnection());
  GotoXY(x, y);
  NoConnectionShown = true;
  // A key typed meanwhile is taken whole; only Esc means anything: the operator gives up.
  if (KeyPressed() && (ReadKeyWord() & 0xFF) == kEsc) platform::Halt(0);
  Delay(500);
}

void ClearNoConnection() {
  using namespace platform::kit;
  int x = WhereX(), y = WhereY();
  GotoXY(kNoConnectionColumn, kNoConnectionRow);
  ClrEol();
  GotoXY(x, y);
  NoConnectionShown = false;
  Delay(500);
}

}  // namespace robot
