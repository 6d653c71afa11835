#include "platform/pc/bus.h"

#include <algorithm>
#include <cstdio>

#include "platform/pc/clock.h"

namespace platform {

void PortBus::RegisterPorts(uint16_t first, uint16_t last, BusDevice* device) {
  ports_.push_back({first, last, device});
}

void PortBus::RegisterWindow(uint16_t segment, uint32_t size, BusDevice* device) {
  uint32_t first = static_cast<uint32_t>(segment) * 16;
  windows_.push_back({first, first + size, segment, device});
}

void PortBus::Unregister(BusDevice* device) {
  std::erase_if(ports_, [&](const PortRange& r) { return r.device == device; });
  std::erase_if(windows_, [&](const Window& w) { return w.device == device; });
}

BusDevice* PortBus::PortDevice(uint16_t port) const {
  // The newest registration wins, so a test can lay a device over a default one.
  for (auto it = ports_.rbegin(); it != ports_.rend(); ++it)
    if (port >= it->first && port <= it->last) return it->device;
  return nullptr;
}

const PortBus::Window* PortBus::FindWindow(uint32_t address) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (address >= it->first && address < it->end) return &*it;
  return nullptr;
}

void PortBus::Record(BusAccess access, uint32_t address, uint16_t value) {
  if (!tracing_) return;
  if (trace_.size() >= traceLimit_) trace_.pop_front();
  trace_.push_back({clock_.Now(), access, address, value});
}

uint8_t PortBus::In8(uint16_t port) {
  clock_.Advance(kPortAccessNs);
  BusDevice* d = PortDevice(port);
  uint8_t v = d ? d->In8(port) : 0xFF;  // an empty port floats high
  Record(BusAccess::In8, port, v);
  return v;
}

void PortBus::Out8(uint16_t port, uint8_t value) {
  clock_.Advance(kPortAccessNs);
  Record(BusAccess::Out8, port, value);
  if (BusDevice* d = PortDevice(port)) d->Out8(port, value);
}

uint16_t PortBus::In16(uint16_t port) {
  clock_.Advance(kPortAccessNs);
  BusDevice* d = PortDevice(port);
  uint16_t v = 0xFFFF;
  if (d && !d->In16(port, v)) {
    uint8_t lo = d->In8(port);
    BusDevice* d2 = PortDevice(static_cast<uint16_t>(port + 1));
    uint8_t hi = d2 ? d2->In8(static_cast<uint16_t>(port + 1)) : 0xFF;
    v = static_cast<uint16_t>(lo | (hi << 8));
  }
  Record(BusAccess::In16, port, v);
  return v;
}

void PortBus::Out16(uint16_t port, uint16_t value) {
  clock_.Advance(kPortAccessNs);
  Record(BusAccess::Out16, port, value);
  BusDevice* d = PortDevice(port);
  if (d && !d->Out16(port, value)) {
    d->Out8(port, static_cast<uint8_t>(value & 0xFF));
    if (BusDevice* d2 = PortDevice(static_cast<uint16_t>(port + 1)))
      d2->Out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  }
}

uint8_t PortBus::MemRead8(uint16_t segment, uint16_t offset) {
  clock_.Advance(kPortAccessNs);
  uint32_t a = (static_cast<uint32_t>(segment) * 16 + offset) & 0xFFFFF;
  const Window* w = FindWindow(a);
  uint8_t v = w ? w->device->Read(a) : 0xFF;
  Record(BusAccess::MemRead, a, v);
  return v;
}

void PortBus::MemWrite8(uint16_t segment, uint16_t offset, uint8_t value) {
  clock_.Advance(kPortAccessNs);
  uint32_t a = (static_cast<uint32_t>(segment) * 16 + offset) & 0xFFFFF;
  Record(BusAccess::MemWrite, a, value);
  if (const Window* w = FindWindow(a)) w->device->Write(a, value);
}

uint16_t PortBus::MemRead16(uint16_t segment, uint16_t offset) {
  uint8_t lo = MemRead8(segment, offset);
  uint8_t hi = MemRead8(segment, static_cast<uint16_t>(offset + 1));
  return static_cast<uint16_t>(lo | (hi << 8));
}

void PortBus::MemWrite16(uint16_t segment, uint16_t offset, uint16_t value) {
  MemWrite8(segment, offset, static_cast<uint8_t>(value & 0xFF));
  MemWrite8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void PortBus::StartTrace(std::size_t limit) {
  tracing_ = true;
  traceLimit_ = limit;
  trace_.clear();
}

std::vector<std::string> PortBus::TraceLines() const {
  std::vector<std::string> out;
  char buf[64];
  for (const BusTraceEntry& e : trace_) {
    switch (e.access) {
      case BusAccess::In8:
        snprintf(buf, sizeof buf, "in %04X -> %02X", e.address, e.value);
        break;
      case BusAccess::Out8:
        snprintf(buf, sizeof buf, "out %04X %02X", e.address, e.value);
        break;
      case BusAccess::In16:
        snprintf(buf, sizeof buf, "inw %04X -> %04X", e.address, e.value);
        break;
      case BusAccess::Out16:
        snprintf(buf, sizeof buf, "outw %04X %04X", e.address, e.value);
        break;
      case BusAccess::MemRead:
      case BusAccess::MemWrite: {
        const Window* w = FindWindow(e.address);
        uint32_t seg = w ? w->segment : (e.address >> 4) & 0xFF00;
        snprintf(buf, sizeof buf,
                 e.access == BusAccess::MemRead ? "memr %04X:%04X -> %02X" : "memw %04X:%04X %02X",
                 seg, e.address - seg * 16, e.value);
        break;
      }
    }
    out.emplace_back(buf);
  }
  return out;
}

}  // namespace platform
