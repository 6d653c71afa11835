// The PC core: the clock, the port bus and its trace, module state reset.
#include <gtest/gtest.h>

#include <map>

#include "platform/module_state.h"
#include "platform/pascal/cp437.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using testsupport::PcTest;

// Tests the simulated PC's port bus, memory windows, clock and per-machine state through the
// PcTest fixture, then the code page conversions, which need no machine. Stub devices stand in for
// hardware, and a registration lasts as long as the handle it returns, so each test declares its
// devices before the handles and they are destroyed after them. EchoDevice answers a read with the
// low byte of the address and keeps the last byte sent to a port, which shows what reached it.
class EchoDevice : public BusDevice {
 public:
  uint8_t last = 0;
  uint8_t In8(uint16_t port) override { return static_cast<uint8_t>(port & 0xFF); }
  void Out8(uint16_t, uint8_t v) override { last = v; }
  uint8_t Read(uint32_t a) override { return static_cast<uint8_t>(a); }
};

using CoreTest = PcTest;

TEST_F(CoreTest, EveryBusAccessCostsOneMicrosecond) {
  EchoDevice dev;
  BusRegistration ports = Pc().bus.RegisterPorts(0x300, 0x30F, &dev);
  int64_t t0 = Pc().clock.Now();
  // The cost is simulated time, not host time, so the sum is exact: 50000 reads move the clock by
  // 50 ms.
  for (int i = 0; i < 50000; ++i) In8(0x304);
  EXPECT_EQ(Pc().clock.Now() - t0, 50000 * kNsPerUs);
}

TEST_F(CoreTest, TraceRecordsPortsAndWindows) {
  EchoDevice dev;
  BusRegistration ports = Pc().bus.RegisterPorts(0x300, 0x30F, &dev);
  BusRegistration window = Pc().bus.RegisterWindow(0xD800, 0x800, &dev);
  Pc().bus.StartTrace();
  Out8(0x304, 0xEF);
  EXPECT_EQ(In8(0x305), 0x05);
  EXPECT_EQ(In8(0x200), 0xFF);  // nothing there
  MemWrite8(0xD800, 0x400, 0x20);
  // The word is little-endian: port 302h gives 02h as the low half and 303h gives 03h as the high
  // half, so 0302h, and the trace holds it as one inw line.
  EXPECT_EQ(In16(0x302), 0x0302 | 0x0300);
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"out 0304 EF", "in 0305 -> 05", "in 0200 -> FF",
                                                    "memw D800:0400 20", "inw 0302 -> 0302"}));
  // Still the byte of the port write; the later memory write of 20h does not go through Out8.
  EXPECT_EQ(dev.last, 0xEF);
}

// A device that answers every port and every byte of its window with its own mark.
class MarkDevice : public BusDevice {
 public:
  explicit MarkDevice(uint8_t mark) : mark_(mark) {}
  uint8_t In8(uint16_t) override { return mark_; }
  uint8_t Read(uint32_t) override { return mark_; }

 private:
  uint8_t mark_;
};

TEST_F(CoreTest, ANewerRegistrationLiesOverAnOlderOneUntilItsHandleGoes) {
  MarkDevice base(0x11), over(0x22), edge(0x33);
  BusRegistration basePorts = Pc().bus.RegisterPorts(0x300, 0x30F, &base);
  BusRegistration baseWindow = Pc().bus.RegisterWindow(0xD800, 0x800, &base);
  {
    BusRegistration overPort = Pc().bus.RegisterPorts(0x304, 0x305, &over);
    // A window that ends inside a paragraph: the rest of the paragraph is the older one's.
    BusRegistration overWindow = Pc().bus.RegisterWindow(0xD810, 0x13, &over);
    BusRegistration edgeWindow = Pc().bus.RegisterWindow(0xD900, 0x10, &edge);
    EXPECT_EQ(In8(0x303), 0x11);
    EXPECT_EQ(In8(0x304), 0x22);
    EXPECT_EQ(In8(0x305), 0x22);
    EXPECT_EQ(In8(0x306), 0x11);
    EXPECT_EQ(MemRead8(0xD800, 0x0FF), 0x11);
    // D800:0100 and D810:0000 are the same address, D8100h, so the 13h bytes of the newer window
    // end at D800:0112.
    EXPECT_EQ(MemRead8(0xD800, 0x100), 0x22);
    EXPECT_EQ(MemRead8(0xD800, 0x112), 0x22);
    EXPECT_EQ(MemRead8(0xD800, 0x113), 0x11);
    EXPECT_EQ(MemRead8(0xD900, 0x00F), 0x33);
    EXPECT_EQ(MemRead8(0xD900, 0x010), 0xFF);
  }
  // The end of the block destroyed the three newer handles: the older device answers again where
  // it lay beneath, and D900h, which it never covered, reads FFh.
  EXPECT_EQ(In8(0x304), 0x11);
  EXPECT_EQ(MemRead8(0xD800, 0x100), 0x11);
  EXPECT_EQ(MemRead8(0xD900, 0x00F), 0xFF);
  // Ports and window are separate registrations, so the window of the same device stays.
  basePorts.Release();
  EXPECT_EQ(In8(0x304), 0xFF);
  EXPECT_EQ(MemRead8(0xD800, 0x100), 0x11);
}

TEST_F(CoreTest, AHandleThatOutlivesItsPcHasNothingLeftToTakeBack) {
  MarkDevice device(0x44);
  BusRegistration ports = Pc().bus.RegisterPorts(0x300, 0x300, &device);
  SyncListener listener = Pc().clock.AddSyncListener([] {});
  EXPECT_TRUE(ports.Active());
  Restart();  // the PC goes; the handles stay
  // Release was not called; the handles themselves report that the bus and clock they belonged to
  // are gone.
  EXPECT_FALSE(ports.Active());
  EXPECT_FALSE(listener.Active());
  EXPECT_EQ(In8(0x300), 0xFF);
}

TEST_F(CoreTest, SyncListenersRunInOrderAndARemovalDropsNoOther) {
  std::vector<int> calls;
  // Declared ahead of the first listener, whose lambda holds a reference to it, and filled in only
  // afterwards.
  SyncListener second;
  SyncListener first = Pc().clock.AddSyncListener([&] {
    calls.push_back(1);
    second.Release();  // taken out while the list runs
  });
  second = Pc().clock.AddSyncListener([&] { calls.push_back(2); });
  SyncListener third = Pc().clock.AddSyncListener([&] { calls.push_back(3); });
  Pc().clock.Sync();
  Pc().clock.Sync();
  // The first listener releases the second before its turn, so 2 never appears, yet 3 is not
  // skipped. In the second round Release meets a handle already released and does nothing.
  EXPECT_EQ(calls, (std::vector<int>{1, 3, 1, 3}));
  calls.clear();
  first.Release();
  Pc().clock.Sync();
  EXPECT_EQ(calls, (std::vector<int>{3}));
}

struct Counter {
  int n = 5;
};
// Lives at namespace scope, but its value belongs to the running machine: after Restart it is 5
// again, not 9.
Global<Counter> counter;

TEST_F(CoreTest, ModuleStateStartsCleanOnEveryMachine) {
  EXPECT_EQ(counter->n, 5);
  counter->n = 9;
  Restart();
  EXPECT_EQ(counter->n, 5);
}

TEST(Cp437, LiteralsBecomeCodePageBytes) {
  constexpr auto t = "Señal Nº ═╡"_cp;
  // The literal is split after A4h because the following "a" would otherwise be read as another
  // digit of the hex escape.
  EXPECT_EQ(std::string_view(t), std::string_view("Se\xA4"
                                                  "al N\xA7 \xCD\xB5"));
  EXPECT_EQ(Cp437ToUtf8("\xC6\xCD\xB5"), "╞═╡");
  static_assert(kCp437Glyphs[0xDB] == 0x2588);
}

TEST(Cp865, DiffersFromCp437InThreeBytes) {
  // The Nordic page: 9Bh ø, 9Dh Ø, AFh ¤ where 437 has ¢, ¥ and »; every other byte is the
  // same.
  const std::map<int, std::pair<char32_t, char32_t>> differing = {{0x9B, {U'\u00A2', U'\u00F8'}},
                                                                  {0x9D, {U'\u00A5', U'\u00D8'}},
                                                                  {0xAF, {U'\u00BB', U'\u00A4'}}};
  for (int b = 0; b < 256; ++b) {
    auto it = differing.find(b);
    // For 9Bh the map gives the 437 character first and the 865 one second; a byte not in the map
    // must match the 437 table in both pages.
    EXPECT_EQ(CodePageGlyphs(437)[b], it == differing.end() ? kCp437Glyphs[b] : it->second.first)
        << b;
    EXPECT_EQ(CodePageGlyphs(865)[b], it == differing.end() ? kCp437Glyphs[b] : it->second.second)
        << b;
  }
  // Both ways, the letters of the Danish texts and the three of their own.
  EXPECT_EQ(Utf8ToCodePage("æøåÆØÅ¤»", 865), "\x91\x9B\x86\x92\x9D\x8F\xAF?");
  // A character the page lacks becomes a question mark: three of them here, and only » under 865.
  EXPECT_EQ(Utf8ToCodePage("æøåÆØÅ¤»", 437), "\x91?\x86\x92?\x8F?\xAF");
  EXPECT_EQ(CodePageToUtf8("\x9B\x9D\xAF\x91", 865), "øØ¤æ");
  EXPECT_EQ(CodePageToUtf8("\x9B\x9D\xAF\x91", 437), "¢¥»æ");
  constexpr auto t = "Bør"_cp865;
  EXPECT_EQ(std::string_view(t), "B\x9Br");
  EXPECT_EQ(CodePageFromUnicode(U'\u00D8', 865), 0x9D);
  // The lookup of a single character reports a missing one as 0, not as a question mark.
  EXPECT_EQ(CodePageFromUnicode(U'\u00D8', 437), 0);
}

}  // namespace
