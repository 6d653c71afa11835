// The printer on LPT1: a raw byte stream to the file named by setting PRINTER (default
// "LPT1.PRN" in the folder of drive C:; a relative name is taken in that folder, an absolute
// one as it stands, e.g. a printer device; empty = the bytes are only kept in memory). The
// file is opened, for appending, when the program opens the printer (or at the first byte).
//
// Status byte as the BIOS printer service (INT 17h function 2) gives it: 80h not busy,
// 40h acknowledge, 20h out of paper, 10h selected, 08h I/O error, 01h time-out. A ready
// printer reports 90h. A write to a printer that is not selected, out of paper or in error
// fails at once; a busy one fails after the BIOS time-out (time-out byte of LPT1 x 250 ms)
// with the time-out bit set in the next status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Pc;

inline constexpr uint8_t kPrinterTimeOut = 0x01;
inline constexpr uint8_t kPrinterIoError = 0x08;
inline constexpr uint8_t kPrinterSelected = 0x10;
inline constexpr uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr uint8_t kPrinterAcknowledge = 0x40;
inline constexpr uint8_t kPrinterNotBusy = 0x80;
inline constexpr uint8_t kPrinterReady = kPrinterNotBusy | kPrinterSelected;
inline constexpr int64_t kPrinterTimeoutUnitNs = 250 * 1000 * 1000;

class Printer {
 public:
  explicit Printer(Pc& thePc);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The program opens LPT1 (raw mode). False when the target file cannot be opened; the
  // bytes are then still kept in memory.
  bool Open();
  bool IsOpen() const { return opened_; }

  // Sends bytes; false when the printer does not take them (nothing of them is printed).
  bool Write(std::string_view bytes);
  // BIOS print one character (INT 17h function 0): the status after it.
  uint8_t BiosPrintChar(uint8_t ch);
  // BIOS printer status (INT 17h function 2); costs a BIOS call.
  uint8_t BiosStatus();

  // Tests: the status lines of the printer (the bits above, without the time-out bit).
  void SetStatus(uint8_t status) { status_ = status; }
  uint8_t Status() const { return status_; }
  // Tests: the next count writes fail as an I/O error although the status reads ready.
  void FailWrites(int count) { failWrites_ = count; }
  // Everything printed since the start (or since ClearPrinted).
  const std::string& Printed() const { return printed_; }
  void ClearPrinted() { printed_.clear(); }
  // The host file the bytes go to ("" = none).
  const std::string& TargetPath() const { return path_; }

 private:
  bool Ready();
  void OpenTarget();

  Pc& pc_;
  std::string path_;
  int fd_ = -1;  // the host file, once opened
  bool opened_ = false;
  bool triedOpen_ = false;
  uint8_t status_ = kPrinterReady;
  bool timedOut_ = false;
  int failWrites_ = 0;
  std::string printed_;
};

}  // namespace platform
