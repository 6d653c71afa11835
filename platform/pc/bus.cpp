/*
 * Keeps two lists of registrations, one for ports and one for memory windows, and derives the
 * lookup tables from them. Registering or removing changes the list first and then refills just
 * the table entries of that range, so an access costs an index and not a search. An access charges
 * the clock, finds its device in the table, and goes to the trace when tracing is on and to the
 * unanswered list when no device is found. The tables hold plain pointers, so they must be
 * refilled whenever a list changes.
 */
#include "platform/pc/bus.h"

#include <algorithm>
#include <cstdio>

namespace platform {

PortBus::PortBus(Clock& clock) : clock_(clock), self_(std::make_shared<PortBus*>(this)) {}

PortBus::~PortBus() = default;

// Both ends of the range are included. Ids come from one counter shared with the windows, so
// Remove can look for an id in both lists without knowing its kind. The range must be in the list
// before FillPorts runs, since that reads the list.
BusRegistration PortBus::RegisterPorts(uint16_t first, uint16_t last, BusDevice* device) {
  uint64_t id = nextId_++;
  portRanges_.push_back({id, first, last, device});
  FillPorts(first, last);
  return BusRegistration(self_, id);
}

BusRegistration PortBus::RegisterWindow(uint16_t segment, uint32_t size, BusDevice* device) {
  uint64_t id = nextId_++;
  uint32_t first = static_cast<uint32_t>(segment) * 16;
  // Each window has its own allocation because the paragraph table points at it: the vector may
  // move its elements as it grows, the windows stay put.
  windows_.push_back(std::make_unique<Window>(Window{id, first, first + size, segment, device}));
  // The end is exclusive, so the last byte decides the last paragraph: segment D800h with size
  // 1000h fills D800h to D8FFh. A window of size 0 is registered but touches no paragraph.
  if (size > 0) FillParagraphs(first >> 4, (first + size - 1) >> 4);
  return BusRegistration(self_, id);
}

void PortBus::Remove(uint64_t id) {
  for (auto it = portRanges_.begin(); it != portRanges_.end(); ++it) {
    if (it->id != id) continue;
    // A copy, because the erase ends the iterator's life and the refill needs the range
    // afterwards. With the entry gone, FillPorts finds the next newest range beneath it.
    PortRange r = *it;
    portRanges_.erase(it);
    FillPorts(r.first, r.last);
    return;
  }
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if ((*it)->id != id) continue;
    // Taken out before the erase destroys the window. Until FillParagraphs has run, the table
    // still points at the destroyed one, so nothing may look up an address in between.
    uint32_t first = (*it)->first, end = (*it)->end;
    windows_.erase(it);
    if (end > first) FillParagraphs(first >> 4, (end - 1) >> 4);
    return;
  }
}

// Sets the table entries of the given ports from the registrations, newest last.
void PortBus::FillPorts(uint32_t first, uint32_t last) {
  // The counter is wider than a port: 16 bits would wrap from FFFFh to 0 and a range ending at
  // FFFFh would never finish.
  for (uint32_t port = first; port <= last && port <= 0xFFFF; ++port) {
    BusDevice* device = nullptr;
    for (auto it = portRanges_.rbegin(); it != portRanges_.rend(); ++it)
      if (port >= it->first && port <= it->last) {
        device = it->device;
        break;
      }
    auto& page = ports_[port >> 8];
    if (!page) {
      // A missing page already reads as no device, so none is made just to hold null. An existing
      // page does get the null, which clears a removed device.
      if (!device) continue;
      page = std::make_unique<std::array<BusDevice*, 256>>();
      page->fill(nullptr);
    }
    (*page)[port & 0xFF] = device;
  }
}

// Sets the table entries of the given paragraphs to the newest window that touches each.
void PortBus::FillParagraphs(uint32_t first, uint32_t last) {
  // Paragraph FFFFh is the last below 1 MB, the same limit as the 20-bit mask on memory addresses;
  // what a window has beyond it is left out of the table.
  for (uint32_t paragraph = first; paragraph <= last && paragraph <= 0xFFFF; ++paragraph) {
    uint32_t start = paragraph * 16, end = start + 16;
    const Window* window = nullptr;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
      if ((*it)->first < end && (*it)->end > start) {
        window = it->get();
        break;
      }
    auto& page = paragraphs_[paragraph >> 8];
    if (!page) {
      if (!window) continue;
      page = std::make_unique<std::array<const Window*, 256>>();
      page->fill(nullptr);
    }
    (*page)[paragraph & 0xFF] = window;
  }
}

// A paragraph that a window only partly covers: the newest window holding the address.
const PortBus::Window* PortBus::FindWindowByScan(uint32_t address) const {
  // With an 8-byte window laid over an older one at D8000h, the table gives the newer one for the
  // whole paragraph. Address D8008h lies outside it, and the scan finds the older one.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (address >= (*it)->first && address < (*it)->end) return it->get();
  return nullptr;
}

void PortBus::Record(BusAccess access, uint32_t address, uint16_t value) {
  if (trace_.size() >= traceLimit_) trace_.pop_front();
  trace_.push_back({clock_.Now(), access, address, value});
}

void PortBus::Unanswered(BusAccess access, uint32_t address, uint16_t value) {
  ++unansweredCount_;
  // The count goes on past 16, while the list keeps the earliest entries and ignores later ones.
  if (unanswered_.size() < 16) unanswered_.push_back({clock_.Now(), access, address, value});
}

uint16_t PortBus::In16(uint16_t port) {
  clock_.Advance(kPortAccessNs);
  BusDevice* d = PortDevice(port);
  uint16_t v = 0xFFFF;
  if (!d) Unanswered(BusAccess::In16, port, v);
  // A device that returns false has not taken the word, and it is put together from bytes. These
  // go straight to the devices and not through the bus's own In8, so the word is charged once and
  // traced as one entry.
  if (d && !d->In16(port, v)) {
    uint8_t lo = d->In8(port);
    // The high byte has its own lookup, since the next port may belong to another device. Low 34h
    // and high 12h give 1234h.
    BusDevice* d2 = PortDevice(static_cast<uint16_t>(port + 1));
    if (!d2) Unanswered(BusAccess::In8, port + 1u, 0xFF);
    uint8_t hi = d2 ? d2->In8(static_cast<uint16_t>(port + 1)) : 0xFF;
    v = static_cast<uint16_t>(lo | (hi << 8));
  }
  if (tracing_) Record(BusAccess::In16, port, v);
  return v;
}

void PortBus::Out16(uint16_t port, uint16_t value) {
  clock_.Advance(kPortAccessNs);
  // Recorded before the device acts, so accesses the device makes in response come later in the
  // trace.
  if (tracing_) Record(BusAccess::Out16, port, value);
  BusDevice* d = PortDevice(port);
  if (!d) Unanswered(BusAccess::Out16, port, value);
  if (d && !d->Out16(port, value)) {
    d->Out8(port, static_cast<uint8_t>(value & 0xFF));
    if (BusDevice* d2 = PortDevice(static_cast<uint16_t>(port + 1)))
      d2->Out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    else
      Unanswered(BusAccess::Out8, port + 1u, value >> 8);
  }
}

// Unlike a port word, this is two full accesses: 2 us on the clock and two trace entries. The
// offset wraps within the segment, so the high byte of a word at FFFFh comes from offset 0.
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
  return Lines(trace_);
}

std::vector<std::string> PortBus::Lines(const std::deque<BusTraceEntry>& entries) const {
  std::vector<std::string> out;
  char buf[64];
  for (const BusTraceEntry& e : entries) {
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
        // The window is looked up when the text is made, not when the access happened, so a window
        // registered or removed since changes how the address is shown.
        const Window* w = FindWindow(e.address);
        // Without a window the segment is rounded down to a multiple of 100h: D8400h gives D840h,
        // then D800h, and is shown as D800:0400.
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
