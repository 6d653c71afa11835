// The PC's I/O port space and its memory windows. Devices register for a range of ports or
// of physical memory, as in a PC emulator, and keep the handle they get back: the range is
// theirs until the handle goes. Every access charges the PC clock 1 us, the time of an ISA
// bus cycle, so that loops that count reads last what they lasted on the PC. Finding the
// device is a table lookup (one entry per port, one per 16-byte paragraph of memory), so
// the bus costs the host the same few nanoseconds on every port. A bounded trace of the
// accesses can be switched on by tests. The bus counts the accesses no device answers (an
// empty port or memory reads FFh, a write to it goes nowhere), so that a test can tell a
// register nothing models from one that reads FFh.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/handle.h"

namespace platform {

// A device on the bus. Port devices answer In8/Out8; memory devices answer Read/Write with
// the physical address. A 16-bit port access is two 8-bit ones (low byte at the port, high
// byte at port + 1) unless the device answers it whole.
class BusDevice {
 public:
  virtual ~BusDevice() = default;
  virtual uint8_t In8(uint16_t /*port*/) { return 0xFF; }
  virtual void Out8(uint16_t /*port*/, uint8_t /*value*/) {}
  virtual bool In16(uint16_t /*port*/, uint16_t& /*value*/) { return false; }
  virtual bool Out16(uint16_t /*port*/, uint16_t /*value*/) { return false; }
  virtual uint8_t Read(uint32_t /*address*/) { return 0xFF; }
  virtual void Write(uint32_t /*address*/, uint8_t /*value*/) {}
};

enum class BusAccess : uint8_t { In8, Out8, In16, Out16, MemRead, MemWrite };

struct BusTraceEntry {
  int64_t time;  // PC clock in ns
  BusAccess access;
  uint32_t address;  // port, or physical memory address
  uint16_t value;
  bool operator==(const BusTraceEntry&) const = default;
};

class PortBus;
// A port range or memory window on the bus; the registration goes when its handle goes.
using BusRegistration = Handle<PortBus>;

class PortBus {
 public:
  explicit PortBus(Clock& clock);
  ~PortBus();
  PortBus(const PortBus&) = delete;
  PortBus& operator=(const PortBus&) = delete;

  // The newest registration wins where ranges overlap, so a test can lay a device over a
  // default one; when it goes, the one beneath answers again.
  [[nodiscard]] BusRegistration RegisterPorts(uint16_t first, uint16_t last, BusDevice* device);
  // Physical range [segment * 16, segment * 16 + size).
  [[nodiscard]] BusRegistration RegisterWindow(uint16_t segment, uint32_t size, BusDevice* device);

  uint8_t In8(uint16_t port) {
    clock_.Advance(kPortAccessNs);
    BusDevice* d = PortDevice(port);
    if (!d) [[unlikely]]
      Unanswered(BusAccess::In8, port, 0xFF);
    uint8_t v = d ? d->In8(port) : 0xFF;  // an empty port floats high
    if (tracing_) [[unlikely]]
      Record(BusAccess::In8, port, v);
    return v;
  }
  void Out8(uint16_t port, uint8_t value) {
    clock_.Advance(kPortAccessNs);
    if (tracing_) [[unlikely]]
      Record(BusAccess::Out8, port, value);
    if (BusDevice* d = PortDevice(port)) [[likely]]
      d->Out8(port, value);
    else
      Unanswered(BusAccess::Out8, port, value);
  }
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value);
  uint8_t MemRead8(uint16_t segment, uint16_t offset) {
    clock_.Advance(kPortAccessNs);
    uint32_t a = (static_cast<uint32_t>(segment) * 16 + offset) & 0xFFFFF;
    const Window* w = FindWindow(a);
    if (!w) [[unlikely]]
      Unanswered(BusAccess::MemRead, a, 0xFF);
    uint8_t v = w ? w->device->Read(a) : 0xFF;
    if (tracing_) [[unlikely]]
      Record(BusAccess::MemRead, a, v);
    return v;
  }
  void MemWrite8(uint16_t segment, uint16_t offset, uint8_t value) {
    clock_.Advance(kPortAccessNs);
    uint32_t a = (static_cast<uint32_t>(segment) * 16 + offset) & 0xFFFFF;
    if (tracing_) [[unlikely]]
      Record(BusAccess::MemWrite, a, value);
    if (const Window* w = FindWindow(a)) [[likely]]
      w->device->Write(a, value);
    else
      Unanswered(BusAccess::MemWrite, a, value);
  }
  uint16_t MemRead16(uint16_t segment, uint16_t offset);  // two byte reads, low first
  void MemWrite16(uint16_t segment, uint16_t offset, uint16_t value);

  // Access trace for tests: off by default, bounded (oldest entries dropped).
  void StartTrace(std::size_t limit = 100000);
  void StopTrace() { tracing_ = false; }
  void ClearTrace() { trace_.clear(); }
  const std::deque<BusTraceEntry>& Trace() const { return trace_; }
  // The trace as text lines "out 0304 EF", "in 0304 -> 7F", "memw D800:0400 00", for
  // assertions and failure messages. Memory addresses are shown as segment:offset with the
  // segment of the device's window.
  std::vector<std::string> TraceLines() const;

  // The accesses no device answered since the bus was made: how many, and the first of them
  // (at most 16) as trace lines.
  uint64_t UnansweredCount() const { return unansweredCount_; }
  std::vector<std::string> UnansweredLines() const { return Lines(unanswered_); }
  void ForgetUnanswered() {
    unansweredCount_ = 0;
    unanswered_.clear();
  }

 private:
  friend class Handle<PortBus>;
  struct PortRange {
    uint64_t id;
    uint16_t first, last;
    BusDevice* device;
  };
  struct Window {
    uint64_t id;
    uint32_t first, end;
    uint16_t segment;
    BusDevice* device;
  };
  // Two-level tables: 256 pages of 256 entries, a page made when something lies in it.
  template <class T>
  using Table = std::array<std::unique_ptr<std::array<T, 256>>, 256>;

  BusDevice* PortDevice(uint16_t port) const {
    const auto& page = ports_[port >> 8];
    return page ? (*page)[port & 0xFF] : nullptr;
  }
  const Window* FindWindow(uint32_t address) const {
    uint32_t paragraph = address >> 4;
    const auto& page = paragraphs_[paragraph >> 8];
    const Window* w = page ? (*page)[paragraph & 0xFF] : nullptr;
    if (w && address >= w->first && address < w->end) [[likely]]
      return w;
    return w ? FindWindowByScan(address) : nullptr;
  }
  const Window* FindWindowByScan(uint32_t address) const;
  void Remove(uint64_t id);
  void FillPorts(uint32_t first, uint32_t last);
  void FillParagraphs(uint32_t first, uint32_t last);
  void Record(BusAccess access, uint32_t address, uint16_t value);
  void Unanswered(BusAccess access, uint32_t address, uint16_t value);
  std::vector<std::string> Lines(const std::deque<BusTraceEntry>& entries) const;

  Clock& clock_;
  Table<BusDevice*> ports_;
  Table<const Window*> paragraphs_;               // the newest window touching each paragraph
  std::vector<PortRange> portRanges_;             // in the order registered
  std::vector<std::unique_ptr<Window>> windows_;  // in the order registered
  uint64_t nextId_ = 1;
  bool tracing_ = false;
  std::size_t traceLimit_ = 0;
  std::deque<BusTraceEntry> trace_;
  uint64_t unansweredCount_ = 0;
  std::deque<BusTraceEntry> unanswered_;  // the first ones
  std::shared_ptr<PortBus*> self_;        // the handles' view of this bus
};

}  // namespace platform
