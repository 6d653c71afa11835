// The configuration load: the order of its readers and their missing-data waits, the
// tables it leaves, a reload that drops what changed in memory, and the register writes of
// the card, serial port and output port set-up at its end.
#include "cycle/config_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/cycle_variables.h"
#include "cycle/page_requests.h"
#include "cycle/position_table.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/set_flow_output.h"
#include "platform/backend/backend.h"
#include "platform/kit/crt.h"
#include "platform/pc/key_buffer.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

class ConfigLoadTest : public testsupport::PcTest {
 protected:
  // A new PC whose operator answers n waits with Enter (more than the 15 keys the
  // keyboard buffer holds, so they come from the key script as the program reads them).
  void RestartWithEnters(int n) { Restart({{"KEYS", n > 0 ? "Enter*" + std::to_string(n) : ""}}); }
  // The message above the cursor: each reader writes an empty line, its message and a line
  // end, then waits.
  std::string LastMessage() {
    std::string row = testsupport::RowText(platform::kit::WhereYAbs() - 1);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  template <class T>
  static bool AllZero(const T& table) {
    const auto* p = reinterpret_cast<const uint8_t*>(&table);
    return std::all_of(p, p + sizeof(T), [](uint8_t b) { return b == 0; });
  }
  static std::vector<std::string> Writes(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind("out ", 0) == 0 || l.rfind("memw ", 0) == 0) out.push_back(l);
    return out;
  }
};

const std::string kMouldMessage = " Formdata ikke laest / er slettet (FORMDATA.DAT)";

// One message per file, in the order of the load: the position table pages in mould files
// 1 to 19 after the multi-position table; the servo file comes last, with DOS error 2.
std::vector<std::string> ExpectedMessages() {
  std::vector<std::string> m = {
      "konfig data ikke laest / er slettet (CONFIG.DAT)",
      "Bruger koder ikke laest / er slettet (BRUGER.DAT)",
      kMouldMessage,
      " Forvalg ikke laest / er slettet (FORVALG.DAT)",
      "tolerance data ikke laest / er slettet (TOLERANC.DAT)",
      "system data ikke laest / er slettet (SYSTEM.DAT)",
      "forbrug data ikke laest / er slettet (FORBRUG.DAT)",
      "plcfejlinformations data ikke laest / er slettet (PLCELAST.DAT)",
      "Profil indstilling ikke laest / er slettet (DBINDS.DAT)",
      "Side 1 konfigurerings data ikke laest / er slettet (SIDECONF.DAT)",
      "Stregkode Tekster data ikke laest / er slettet (STREGK.DAT)",
      "Log data ikke laest / er slettet (IULog.DAT)",
      " FlerPladsTabel ikke laest / er slettet (FLERPLAS.DAT)",
  };
  for (int n = 1; n <= 19; ++n) m.push_back(kMouldMessage);
  m.push_back(" Servo.dat ikke laest / er slettet (SERVO1.DAT) eller (SERVO2.DAT)  2");
  return m;
}

TEST_F(ConfigLoadTest, EmptyDirectoryShowsEachMessageAndWaitsForEnterAfterIt) {
  const std::vector<std::string> expected = ExpectedMessages();
  for (std::size_t k = 0; k < expected.size(); ++k) {
    RestartWithEnters(static_cast<int>(k));
    EXPECT_THROW(LoadConfiguration(), platform::KeyScriptExhausted) << "after " << k << " Enters";
    EXPECT_EQ(LastMessage(), expected[k]) << "wait " << k + 1;
  }
}

TEST_F(ConfigLoadTest, EmptyDirectoryLeavesZeroedTablesAndTheOutputsInTheirStartState) {
  RestartWithEnters(static_cast<int>(ExpectedMessages().size()));
  PageRequest = 2;
  ConfigReloaded = 0;
  CurrentMould = 17;
  machine::ComponentPortShadow = 0x3F;
  Pc().bus.StartTrace();
  LoadConfiguration();
  // Every Enter was taken: one more wait would have ended the script.
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
  EXPECT_FALSE(platform::kit::KeyPressed());

  // Every table zero; in memory the averaging counts are raised to 2, the profile settings
  // keep the 1 of a failed read, and the tolerance reader puts 10 in place of a 0.
  services::ConfigRecordType config = services::ConfigRecord;
  EXPECT_EQ(config.SamplesChannels0To3, 2);
  EXPECT_EQ(config.SamplesChannels4To7, 2);
  config.SamplesChannels0To3 = config.SamplesChannels4To7 = 0;
  EXPECT_TRUE(AllZero(config));
  EXPECT_EQ(services::ProfileSettings.Bytes[0], 1);
  EXPECT_TRUE(std::all_of(services::ProfileSettings.Bytes + 1,
                          services::ProfileSettings.Bytes + 235, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(AllZero(services::UserTable));
  EXPECT_TRUE(AllZero(*services::MouldPageBuffer));
  EXPECT_TRUE(AllZero(services::PresetCounters));
  services::ToleranceRecordType tolerances = services::ToleranceRecord;
  EXPECT_EQ(tolerances.SetupValue126, 10);  // kept in 1..10 by the reader
  tolerances.SetupValue126 = 0;
  EXPECT_TRUE(AllZero(tolerances));
  EXPECT_TRUE(AllZero(services::SystemRecord));
  EXPECT_TRUE(AllZero(*services::ConsumptionRecord));
  EXPECT_TRUE(AllZero(services::BarcodeTextTable));
  EXPECT_TRUE(AllZero(services::PlcDisplayDefinitions));
  EXPECT_TRUE(AllZero(*services::IULogImage));
  EXPECT_TRUE(AllZero(*services::MultiPositionTable));
  EXPECT_TRUE(AllZero(services::ServoParameters));
  // The position table knows only the special mould.
  for (int p = 0; p <= kHighestPosition; ++p)
    ASSERT_EQ(PositionTable[p], p == 255 ? 255 : 0) << "position " << p;

  EXPECT_EQ(CurrentMould, 1);
  EXPECT_EQ(ConfigReloaded, 1);
  EXPECT_EQ(PageRequest, 0);
  EXPECT_EQ(machine::IoCard1OutputShadow, 0xEF);
  EXPECT_EQ(machine::IoCard2OutputShadow, 0xEF);
  EXPECT_EQ(machine::ComponentPortShadow, 0);
  EXPECT_EQ(TraceLines().back(), "out 0320 00");
}

TEST_F(ConfigLoadTest, ReloadReadsEveryTableFromDiskAgainAndDropsChangesInMemory) {
  apps::FillSampleWorkDir();
  Restart();
  const std::string mouldFile = ReadFile("FORMDA0.DAT");
  LoadConfiguration();
  ASSERT_EQ(PositionTable[1], 1);
  const uint16_t preset = services::PresetCounters[1];

  // A cycle changed the tables in memory: a mould name from the PLC on a page marked
  // changed, the counters, the PLC display values, the component port.
  services::MouldRecordOf(1, 1, services::MouldPages).MouldName = "From the PLC";
  services::PresetCounters[1] = 7;
  services::ConsumptionRecord->GoodShots = 99;
  machine::PlcDisplayValues[3].Bytes[0] = 0x81;
  machine::OutputComponentMask(7);
  CurrentMould = 4;

  Pc().bus.StartTrace();
  LoadConfiguration();
  // The position table paged every mould file in, so the last file is the page now.
  EXPECT_EQ(services::MouldPages.Page, 19);
  EXPECT_EQ(services::MouldPages.Changed, 0);
  EXPECT_EQ(services::MouldRecordOf(1, 0, services::MouldPages).MouldName.str(), "Dashboard left");
  EXPECT_EQ(ReadFile("FORMDA0.DAT"), mouldFile);  // the changed page was not written back
  EXPECT_EQ(services::PresetCounters[1], preset);
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 0u);
  EXPECT_EQ(machine::PlcDisplayValues[3].Bytes[0], 0);
  EXPECT_EQ(CurrentMould, 1);
  EXPECT_EQ(TraceLines().back(), "out 0320 00");
}

TEST_F(ConfigLoadTest, SetUpAtTheEndWritesCardsSerialPortAndOutputPortInOrder) {
  apps::FillSampleWorkDir();
  // "Config.dat" by hand: flow modes 0..5 (component k at 21(k-1)+13), the card parameter
  // bytes 131 and 271, the PLC on COM1 (287).
  std::string config(384, '\0');
  for (int k = 1; k <= 6; ++k) config[21 * (k - 1) + 13] = static_cast<char>(k - 1);
  config[131] = '\x5A';
  config[271] = '\xA5';
  config[287] = 1;
  WriteFile("CONFIG.DAT", config);
  Restart();
  machine::FlowCard1OutputShadow = 0x2C;  // outputs 2, 3 and 5 on
  Pc().bus.StartTrace();
  LoadConfiguration();

  auto block = [](const char* segment, int first) {
    std::vector<std::string> b;
    for (int c = 0; c < 3; ++c)
      b.push_back(std::string("memw ") + segment + ":000" + std::to_string(c) + " 0" +
                  std::to_string(first + c));
    b.push_back(std::string("memw ") + segment + ":0020 5A");
    b.push_back(std::string("memw ") + segment + ":0022 A5");
    b.push_back(std::string("memw ") + segment + ":0003 01");
    return b;
  };
  auto ioCard = [](const std::string& b, const std::string& c) {
    return std::vector<std::string>{
        "out 0" + b + "4 EF", "out 0" + c + "7 36", "out 0" + c + "7 76", "out 0" + c + "7 B8",
        "out 0" + c + "4 64", "out 0" + c + "4 00", "out 0" + c + "5 0A", "out 0" + c + "5 00",
        "out 0" + c + "6 FF", "out 0" + c + "6 FF"};
  };
  std::vector<std::string> expected;
  for (const char* segment : {"D800", "D800"}) {
    auto b = block(segment, 0);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  for (const char* segment : {"D900", "D900"}) {
    auto b = block(segment, 3);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  expected.push_back("out 0304 EF");
  expected.push_back("out 0384 EF");
  for (auto& l : ioCard("30", "31")) expected.push_back(l);
  for (auto& l : ioCard("38", "39")) expected.push_back(l);
  expected.push_back("memw D800:0400 24");  // output 3 off, the others kept
  for (const char* l :
       {"out 03FB 80", "out 03F9 00", "out 03F8 0C", "out 03FB 1F", "out 03F9 00", "out 03FC 02"})
    expected.push_back(l);
  expected.push_back("out 0320 00");
  EXPECT_EQ(Writes(TraceLines()), expected);
  EXPECT_EQ(machine::IoCard1OutputShadow, 0xEF);
  EXPECT_EQ(machine::IoCard2OutputShadow, 0xEF);
}

}  // namespace
