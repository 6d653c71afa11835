// The PLC display page: the cells of a value's row by its definition and coding, and the
// live page on the simulated PLC (new values once a second, the rest of the receive buffer
// kept, a silent PLC, no exchange with SINEC L1, leaving on a strobe).
#include "cycle/pages/plc_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cycle/idle_loop.h"
#include "cycle/key_dispatcher.h"
#include "cycle/overlay_units.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "platform/backend/backend.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/pc/key_buffer.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/variant.h"
#include "sim/plant.h"
#include "tests/cycle/collector_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;
using testsupport::RowText;

constexpr int64_t kMs = 1'000'000;

// Definition i written byte by byte: label String[20] at 0, unit String[6] at 21, decimals at
// 28, coding at 40.
void Define(int i, const std::string& label, const std::string& unit, uint8_t decimals,
            uint8_t coding) {
  services::PlcDisplayDefinition& d = services::PlcDisplayDefinitions[i];
  d = {};
  d.PageBytes[0] = static_cast<uint8_t>(label.size());
  for (std::size_t n = 0; n < label.size(); ++n) d.PageBytes[1 + n] = label[n];
  d.PageBytes[21] = static_cast<uint8_t>(unit.size());
  for (std::size_t n = 0; n < unit.size(); ++n) d.PageBytes[22 + n] = unit[n];
  d.PageBytes[28] = decimals;
  d.Coding = coding;
}

// Display word i at receive bytes 40 + 2(i - 1), high byte first.
void PutWord(int i, uint16_t w) {
  machine::PlcReceiveBuffer[40 + 2 * (i - 1)] = static_cast<uint8_t>(w >> 8);
  machine::PlcReceiveBuffer[41 + 2 * (i - 1)] = static_cast<uint8_t>(w);
}

class PlcPageTest : public testsupport::CollectorTest {
 protected:
  // The silent PLC is tried again after 10 s of polling without a key.
  PlcPageTest() { extraSettings_["KEY_IDLE_LIMIT"] = "60000"; }
  void SetUp() override {
    CollectorTest::SetUp();
    Define(1, "Oil temperature", "C", 1, 0);
    Define(2, "", "", 0, 1);
    // The page reads the display words of the position fetch: block 11 from word 1, so
    // display word i is word 20 + i of the block.
    for (int b = 0; b < 64; ++b) machine::PlcReceiveBuffer[b] = 0xA5;
  }
  // Display word i in the simulated PLC.
  void PlcWord(int i, uint16_t w) {
    plant->plc.WriteData(services::ConfigRecord.PlcPositionBlock, static_cast<uint8_t>(20 + i),
                         {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
  }
  // An action of the plant at `ms` PC milliseconds from now.
  void After(int64_t ms, std::function<void()> action) {
    plant->dosingMachine.At(plant->dosingMachine.Now() + ms * kMs, std::move(action));
  }
};

TEST_F(PlcPageTest, CellsFollowTheDefinitionAndTheCoding) {
  Define(3, "Pressure", "bar", 1, 2);
  Define(4, "Spare", "x", 2, 7);
  Define(5, "Level", "m", 5, 0);  // more than 3 decimals: 3
  PutWord(1, 0x1234);             // BCD: (2 + 0.3 + 0.04) x 10
  PutWord(2, 0x8001);             // the word as signed
  PutWord(3, 0x8001);             // 32769 / 10
  PutWord(4, 0x0042);
  PutWord(5, 0x0999);  // 9.99
  machine::DecodePlcDisplayValues();
  struct Row {
    int i;
    const char *label, *value, *unit, *coding, *word;
  };
  const Row rows[] = {
      {1, "Oil temperature", "        23.4", "C", "BCD", "1234h"},
      {2, "Value 2", "      -32767", "", "Word", "8001h"},
      {3, "Pressure", "      3276.9", "bar", "Word/10", "8001h"},
      {4, "Spare", "           -", "x", "-", "0042h"},
      {5, "Level", "       9.990", "m", "BCD", "0999h"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.i);
    const PlcPageCells c = PlcPageCellsOf(r.i);
    EXPECT_EQ(c.label, r.label);
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(c.unit, r.unit);
    EXPECT_EQ(c.coding, r.coding);
    EXPECT_EQ(c.word, r.word);
  }
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_EQ(PlcPageCellsOf(2).label, "Valor 2");
}

TEST_F(PlcPageTest, TheLivePageShowsNewValuesAndLeavesOnAStrobe) {
  services::ConfigRecord.PlcDisplayPage = 1;
  PlcWord(1, 0x1234);
  PlcWord(2, 0x0007);
  std::string first, later;
  After(500, [&] { first = RowText(5, 2, 63); });
  After(1500, [&] { PlcWord(1, 0x1500); });  // 50.0
  After(2500, [&] { later = RowText(5, 2, 63); });
  After(3000, [&] { plant->dosingMachine.SetStrobe(true); });
  const int fetchesBefore = plant->plc.counts().fetches;
  ShowPlcPageB();
  EXPECT_EQ(first, "  Oil temperature               23.4  C        BCD        1234h");
  EXPECT_EQ(later, "  Oil temperature               50.0  C        BCD        1500h");
  // Once a second: at the start, after one and after two seconds.
  EXPECT_EQ(plant->plc.counts().fetches - fetchesBefore, 3);
  // Only the display words came from the PLC.
  for (int b : {0, 39, 62, 63}) EXPECT_EQ(machine::PlcReceiveBuffer[b], 0xA5) << b;
  EXPECT_EQ(machine::PlcReceiveBuffer[40], 0x15);
  EXPECT_EQ(machine::PlcReceiveBuffer[43], 0x07);
  // The screen is back, and the strobe is still there for the idle loop.
  EXPECT_TRUE(testsupport::ScreenContains("Position number"));
  EXPECT_EQ(IdlePass(), CycleStep::Start);
}

TEST_F(PlcPageTest, VariantAShowsTheValuesAlone) {
  std::string header, row;
  After(300, [&] {
    header = RowText(1);
    row = RowText(6, 2, 78);
  });
  After(400, [&] { plant->dosingMachine.SetOpenRequest(2, true); });
  ShowPlcPageA();
  EXPECT_NE(header.find(" PLC displays "), std::string::npos);
  // No coding and no PLC word.
  EXPECT_EQ(row, "  Value 2                          0" + std::string(42, ' '));
}

TEST_F(PlcPageTest, ASilentPlcIsShownAndTriedAgainAfterTenSeconds) {
  plant->plc.InjectFault(sim::PlcFault::Silence);
  std::string message, links;
  int requestsAt9s = 0;
  After(1000, [&] { message = RowText(23, 4, 22); });
  After(9000, [&] { requestsAt9s = plant->plc.counts().connectionRequests; });
  After(12000, [&] {
    links = RowText(22, 4, 46);
    plant->dosingMachine.SetStrobe(true);
  });
  ShowPlcPageB();
  EXPECT_EQ(message, "No answer from the PLC");
  // One fetch of five attempts, then nothing for 10 s, then the next five.
  EXPECT_EQ(requestsAt9s, 5);
  EXPECT_EQ(plant->plc.counts().connectionRequests, 10);
  EXPECT_EQ(links, "Failed PLC event fetches                     0");
  // The values and the receive buffer are as they were.
  for (int b = 0; b < 64; ++b) EXPECT_EQ(machine::PlcReceiveBuffer[b], 0xA5) << b;
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());  // no system error box
}

TEST_F(PlcPageTest, WithSinecL1ThePageMakesNoExchange) {
  services::ConfigRecord.PlcProtocol = services::kProtocolSinecL1;
  After(2500, [&] { plant->dosingMachine.SetStrobe(true); });
  ShowPlcPageB();
  EXPECT_EQ(plant->plc.counts().connectionRequests, 0);
  EXPECT_EQ(plant->plc.counts().sinecRequests, 0);
  EXPECT_EQ(machine::PlcReceiveBuffer[40], 0xA5);
}

TEST_F(PlcPageTest, EscOrEnterLeavesThePage) {
  for (uint16_t key : {uint16_t(0x011B), uint16_t(0x1C0D)}) {
    Pc().keyboard->Push(0x3B00);  // F1 is no key of the page
    Pc().keyboard->Push(key);
    ShowPlcPageA();
    EXPECT_TRUE(Pc().keyboard->Waiting().empty());
    EXPECT_TRUE(testsupport::ScreenContains("Position number"));
  }
}

// The error-buffer page (F3) pages through every event of "PLCELAST.DAT": a full ring of 401
// whose next slot is 3, so slot 2 is the newest and slot 3 the oldest; slot s came at second
// s of the day (its time tells it on the screen).
class PlcEventListTest : public testsupport::CollectorTest {
 protected:
  static std::string EventFile(int events) {
    std::string f(4898, '\0');
    f[0] = 3;
    for (int n = 1; n <= events; ++n) {
      const int s = (3 - n + 401) % 401;
      const std::size_t at = 22 + 12 * std::size_t(s);
      f[at] = char(0xE9), f[at + 1] = 0x03;  // code 1001
      f[at + 4] = char(n % 2);               // came, went, ...
      f[at + 8] = char(s & 0xFF), f[at + 9] = char(s >> 8);
    }
    return f;
  }
  // F3, the keys, and the page as it waits for the next: its heading row, then the times of
  // its seven event rows.
  std::vector<std::string> PageAfter(const std::vector<uint16_t>& keys) {
    Pc().keyboard->Push(0x3D00);
    for (uint16_t k : keys) Pc().keyboard->Push(k);
    EXPECT_THROW(KeyDispatcher(), platform::KeyScriptExhausted);
    std::vector<std::string> rows = {RowText(15, 5, 72)};
    for (int row = 16; row <= 22; ++row) rows.push_back(RowText(row, 16, 8));
    platform::kit::EraseTopWindow();
    return rows;
  }
};

TEST_F(PlcEventListTest, TheArrowAndPageKeysGoThroughAllEventsNewestFirst) {
  WriteFile("PLCELAST.DAT", EventFile(401));
  using platform::kit::kKeyDown;
  using platform::kit::kKeyEnd;
  using platform::kit::kKeyHome;
  using platform::kit::kKeyPgDn;
  using platform::kit::kKeyPgUp;
  using platform::kit::kKeyUp;
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    const char *place, *first, *last;  // the heading's end, the times of the rows
  };
  const Case cases[] = {
      {"as it opens", {}, "1-7 of 401", "00:00:02", "00:06:37"},
      {"Up at the newest stays", {kKeyUp}, "1-7 of 401", "00:00:02", "00:06:37"},
      {"Down", {kKeyDown}, "2-8 of 401", "00:00:01", "00:06:36"},
      {"PgDn", {kKeyPgDn}, "8-14 of 401", "00:06:36", "00:06:30"},
      {"End: the oldest last", {kKeyEnd}, "395-401 of 401", "00:00:09", "00:00:03"},
      {"Down at the oldest stays", {kKeyEnd, kKeyDown}, "395-401 of 401", "00:00:09", "00:00:03"},
      {"PgUp from the end", {kKeyEnd, kKeyPgUp}, "388-394 of 401", "00:00:16", "00:00:10"},
      {"Home", {kKeyPgDn, kKeyPgDn, kKeyHome}, "1-7 of 401", "00:00:02", "00:06:37"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> rows = PageAfter(c.keys);
    EXPECT_EQ(rows[0].substr(0, 24), "PLC events, newest first");
    EXPECT_EQ(rows[0].substr(72 - std::string(c.place).size()), c.place);
    EXPECT_EQ(rows[1], c.first);
    EXPECT_EQ(rows[7], c.last);
  }
}

TEST_F(PlcEventListTest, AFewEventsFillPartOfTheList) {
  WriteFile("PLCELAST.DAT", EventFile(3));
  std::vector<std::string> rows = PageAfter({0x5100, 0x4F00});
  EXPECT_EQ(rows[0].substr(64), "1-3 of 3");
  EXPECT_EQ(rows[1], "00:00:02");
  EXPECT_EQ(rows[3], "00:00:00");
  EXPECT_EQ(rows[4], std::string(8, ' '));
  services::ProgramVariant = services::Variant::Spanish;
  rows = PageAfter({});
  EXPECT_EQ(rows[0], "Eventos PLC, el mas reciente primero                            1-3 de 3");
}

}  // namespace
