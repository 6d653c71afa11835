/*
 * Printed bytes are kept in memory and, when a target is set, appended to a host file. Direct
 * writes and the BIOS character call both go through Write, which asks Ready first and opens the
 * file no later than the first accepted byte. A time-out stays on record until a non-empty write
 * is accepted, so later status calls still report it.
 */
#include "platform/pc/printer.h"

#include "platform/host/files.h"
#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"

namespace platform {

Printer::Printer(Pc& thePc) : pc_(thePc) {
  std::string target = pc_.Setting("PRINTER", "LPT1.PRN");
  if (target.empty()) return;
  path_ = target.front() == '/' ? target : pc_.Options().workDir + "/" + target;
  // The file is made when something is printed; its folder must be there from the start.
  std::string folder = path_.substr(0, path_.find_last_of('/'));
  // A target directly under the root, such as /out.prn, leaves the folder string empty, so "/" is
  // checked.
  std::string problem = host::FolderProblem(folder.empty() ? "/" : folder);
  if (!problem.empty())
    BadSetting("PRINTER", target, problem + " (" + folder + ")",
               "a file in an existing folder, or empty for no printer file");
}

Printer::~Printer() {
  host::Close(fd_);
}

void Printer::OpenTarget() {
  // One attempt only: after a failed open, later writes reach just printed_.
  if (triedOpen_) return;
  triedOpen_ = true;
  if (!path_.empty())
    fd_ = host::Open(path_, host::kOpenWrite | host::kOpenCreate | host::kOpenAppend);
}

bool Printer::Open() {
  OpenTarget();
  opened_ = true;
  return path_.empty() || fd_ >= 0;
}

bool Printer::Ready() {
  if ((status_ & (kPrinterIoError | kPrinterOutOfPaper)) || !(status_ & kPrinterSelected))
    return false;
  if (!(status_ & kPrinterNotBusy)) {
    // The BIOS polls a busy printer for the time-out given in its data area, then gives up.
    uint8_t units = pc_.bios ? pc_.bios->PrinterTimeout(0) : 20;
    // Without a BIOS object, 20 units of 250 ms make a 5 s wait.
    pc_.clock.Wait(units * kPrinterTimeoutUnitNs);
    timedOut_ = true;
    return false;
  }
  // Writes refused above do not use up a forced failure.
  if (failWrites_ > 0) {
    --failWrites_;
    return false;
  }
  return true;
}

bool Printer::Write(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (!Ready()) return false;
  timedOut_ = false;
  OpenTarget();
  printed_.append(bytes);
  if (fd_ >= 0) {
    int err = 0;
    host::WriteOn(fd_, bytes.data(), static_cast<int64_t>(bytes.size()), err);
  }
  return true;
}

uint8_t Printer::BiosPrintChar(uint8_t ch) {
  pc_.clock.Advance(kBiosCallNs);
  char c = static_cast<char>(ch);
  bool ok = Write(std::string_view(&c, 1));
  uint8_t status = static_cast<uint8_t>(status_ & ~kPrinterTimeOut);
  if (!ok && timedOut_) status |= kPrinterTimeOut;
  // A forced failure under status 90h returns 98h; status_ itself stays 90h.
  if (!ok && !timedOut_ && (status_ & kPrinterReady) == kPrinterReady) status |= kPrinterIoError;
  return status;
}

uint8_t Printer::BiosStatus() {
  pc_.clock.Advance(kBiosCallNs);
  return static_cast<uint8_t>((status_ & ~kPrinterTimeOut) | (timedOut_ ? kPrinterTimeOut : 0));
}

}  // namespace platform
