// The PC's I/O port space and its memory windows. Devices register for a range of ports or
// of physical memory, as in a PC emulator; every access charges the PC clock 1 us, the
// time of an ISA bus cycle, so that loops that count reads last what they lasted on the PC.
// A bounded trace of the accesses can be switched on by tests.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform {

class Clock;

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

class PortBus {
 public:
  explicit PortBus(Clock& clock) : clock_(clock) {}

  void RegisterPorts(uint16_t first, uint16_t last, BusDevice* device);
  // Physical range [segment * 16, segment * 16 + size).
  void RegisterWindow(uint16_t segment, uint32_t size, BusDevice* device);
  void Unregister(BusDevice* device);

  uint8_t In8(uint16_t port);
  void Out8(uint16_t port, uint8_t value);
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value);
  uint8_t MemRead8(uint16_t segment, uint16_t offset);
  void MemWrite8(uint16_t segment, uint16_t offset, uint8_t value);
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

 private:
  struct PortRange {
    uint16_t first, last;
    BusDevice* device;
  };
  struct Window {
    uint32_t first, end;
    uint16_t segment;
    BusDevice* device;
  };
  BusDevice* PortDevice(uint16_t port) const;
  const Window* FindWindow(uint32_t address) const;
  void Record(BusAccess access, uint32_t address, uint16_t value);

  Clock& clock_;
  std::vector<PortRange> ports_;
  std::vector<Window> windows_;
  bool tracing_ = false;
  std::size_t traceLimit_ = 0;
  std::deque<BusTraceEntry> trace_;
};

}  // namespace platform
