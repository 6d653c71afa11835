// Text files: lines of characters ending in CR LF, read ahead through a buffer of the file
// variable and written straight through.
#include <algorithm>
#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/state.h"
#include "platform/host/files.h"

namespace platform::dos {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kReadAhead = 4096;

Handle* InputHandle(TextFile& f) {
  Handle* h = OpenHandleOf(f);
  if (h && f.mode != kFmInput) {
    SetIOError(kNotOpenForInput);
    return nullptr;
  }
  return h;
}

Handle* OutputHandle(TextFile& f) {
  Handle* h = OpenHandleOf(f);
  if (h && f.mode != kFmOutput) {
    SetIOError(kNotOpenForOutput);
    return nullptr;
  }
  return h;
}

// Makes sure a byte is waiting in the buffer; false at the end of the host file or after
// a read error (which is then pending).
bool Fill(TextFile& f, Handle& h) {
  if (f.pos < f.buffer.size()) return true;
  if (f.hostEnd) return false;
  f.buffer.resize(kReadAhead);
  f.pos = 0;
  const int64_t n = host::ReadOn(h.fd, f.buffer.data(), kReadAhead);
  if (n <= 0) {
    f.buffer.clear();
    f.hostEnd = true;
    if (n < 0) SetIOError(DosErrorOfErrno(errno, kReadPastEnd));
    return false;
  }
  f.buffer.resize(static_cast<std::size_t>(n));
  return true;
}

// Reads up to the line end and past it; the characters go into line when it is given.
void ReadLine(TextFile& f, std::string* line) {
  ChargeCall();
  if (line) line->clear();
  if (IOPending()) return;
  Handle* h = InputHandle(f);
  if (!h) return;
  while (Fill(f, *h)) {
    char c = f.buffer[f.pos];
    if (c == kCtrlZ) return;
    ++f.pos;
    if (c == '\n') return;
    if (c == '\r') {
      if (Fill(f, *h) && f.buffer[f.pos] == '\n') ++f.pos;
      return;
    }
    if (line) line->push_back(c);
  }
}

void ResetBuffer(TextFile& f) {
  f.buffer.clear();
  f.pos = 0;
  f.hostEnd = false;
}

// What Reset, Rewrite and Append do first: false (an error pending) when the file cannot
// be opened; else the file is closed and its buffer empty.
bool BeginOpen(TextFile& f) {
  ChargeCall();
  if (IOPending()) return false;
  if (f.mode == 0) {
    SetIOError(kFileNotAssigned);
    return false;
  }
  CloseHandle(f);
  ResetBuffer(f);
  return true;
}

}  // namespace

void Assign(TextFile& f, std::string_view name) {
  CloseHandle(f);
  f.name = std::string(name);
  f.hostPath.clear();
  f.mode = kFmClosed;
  ResetBuffer(f);
}

void Reset(TextFile& f) {
  if (!BeginOpen(f)) return;
  if (int err = OpenExisting(f, 0)) return SetIOError(err);
  f.mode = kFmInput;
}

void Rewrite(TextFile& f) {
  if (!BeginOpen(f)) return;
  if (int err = CreateFile(f, 1)) return SetIOError(err);
  f.mode = kFmOutput;
}

void Append(TextFile& f) {
  if (!BeginOpen(f)) return;
  if (int err = OpenExisting(f, 2)) return SetIOError(err);
  Handle* h = HandleOf(f);
  // New text goes where a Ctrl-Z in the last 128 bytes ended the old text.
  int64_t size = host::OpenSize(h->fd);
  int64_t from = std::max<int64_t>(0, size - 128);
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  int64_t n = host::ReadAt(h->fd, tail.data(), static_cast<int64_t>(tail.size()), from);
  if (n > 0) {
    std::size_t z = tail.find(kCtrlZ);
    if (z != std::string::npos && static_cast<int64_t>(z) < n) {
      if (host::Truncate(h->fd, from + static_cast<int64_t>(z))) {
        HostFileCut(*h, from + static_cast<int64_t>(z));
        ResizedFile(h->drive, size, from + static_cast<int64_t>(z));
      }
    }
  }
  host::SeekToEnd(h->fd);
  h->canRead = false;
  f.mode = kFmOutput;
}

void ReadLn(TextFile& f, std::string& line) {
  ReadLine(f, &line);
}
void ReadLn(TextFile& f) {
  ReadLine(f, nullptr);
}

void Read(TextFile& f, char& c) {
  ChargeCall();
  c = kCtrlZ;
  if (IOPending()) return;
  Handle* h = InputHandle(f);
  if (!h || !Fill(f, *h)) return;
  c = f.buffer[f.pos];
  if (c != kCtrlZ) ++f.pos;
}

void Write(TextFile& f, std::string_view text) {
  ChargeCall();
  if (IOPending()) return SaveStepMissed(f);
  Handle* h = OutputHandle(f);
  if (!h) return;
  if (int fault = TakeFault(DosOp::Write)) {
    h->saveFailed = true;
    return SetIOError(fault);
  }
  auto want = static_cast<int64_t>(text.size());
  // Text goes on at the end of the file.
  const int64_t size = host::OpenSize(h->fd);
  const int64_t fits = GrowFile(h->drive, size, size + want) - size;
  int err = 0;
  const int64_t done = host::WriteOn(h->fd, text.data(), fits, err);
  ResizedFile(h->drive, size + fits, size + done);
  h->stampPending = true;
  if (done < want) h->saveFailed = true;
  if (err && err != ENOSPC) return SetIOError(DosErrorOfErrno(err, kDiskFull));
  if (done < want) SetIOError(kDiskFull);
}

void WriteLn(TextFile& f, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(f, line);
}

bool Eof(TextFile& f) {
  ChargeCall();
  if (IOPending()) return true;
  Handle* h = InputHandle(f);
  if (!h || !Fill(f, *h)) return true;
  return f.buffer[f.pos] == kCtrlZ;
}

bool Eoln(TextFile& f) {
  ChargeCall();
  if (IOPending()) return true;
  Handle* h = InputHandle(f);
  if (!h || !Fill(f, *h)) return true;
  char c = f.buffer[f.pos];
  return c == kCtrlZ || c == '\r' || c == '\n';
}

void Close(TextFile& f) {
  ChargeCall();
  if (IOPending()) {
    SaveStepMissed(f);
    CloseHandle(f);
    ResetBuffer(f);
    return;
  }
  if (!OpenHandleOf(f)) return;
  int fault = TakeFault(DosOp::Close);
  if (fault) SaveStepMissed(f);
  int err = CloseHandle(f);
  ResetBuffer(f);
  SetIOError(fault ? fault : err);
}

}  // namespace platform::dos
