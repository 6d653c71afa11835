// The control-log page on fixture files: the list lines (two samples, 301, a count of 999, a
// file of the wrong size, a cycle across midnight), the cells of the sample table, a ramp's
// chart, and the keys through the levels of the page.
#include "cycle/pages/control_log_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/backend/backend.h"
#include "platform/pc/key_buffer.h"
#include "services/config_records.h"
#include "services/variant.h"
#include "tests/cycle/collector_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;
using testsupport::RowText;

constexpr int32_t kEightOClock = 8 * 3600 * 1000;

class ControlLogPageTest : public testsupport::CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    // Flows of components 1 and 2, the pressure of 1, the DAC value of 2.
    for (int k = 1; k <= 6; ++k) {
      services::ComponentConfig& c = services::ConfigRecord.Components[k];
      c.FlowMeasured = k <= 2;
      c.PressureMeasured = k == 1;
      c.Regulated = k == 2;
    }
    // Two samples of mould 3, good-shot counter 1234, 110 ms apart.
    b = {};
    b.Samples[0].CycleInfo = 2;
    b.Samples[1].CycleInfo = 3;
    b.Samples[2].CycleInfo = 1234;
    b.Samples[0].Time = kEightOClock;
    b.Samples[1].Time = kEightOClock + 110;
    b.Samples[1].Flow[1] = platform::Real6(12.5);
    b.Samples[1].Flow[2] = platform::Real6(7.25);
    b.Samples[1].Pressure[1] = -3;
    b.Samples[1].DacValue[2] = 2048;
    b.Samples[1].FlowCard1Input = 0xFE;
    b.Samples[1].IoCard2Input = 0x0A;
    Put(7, b);
    ControlLogBufferType full = b;
    full.Samples[0].CycleInfo = 300;
    Put(8, full);
    full.Samples[0].CycleInfo = 999;
    Put(9, full);
    WriteFile("CTRLLOG/10.CTL", std::string(21671, '\0'));
    ControlLogBufferType night = b;
    night.Samples[0].Time = 86400000 - 100;  // 23:59:59.900
    night.Samples[1].Time = 100;
    Put(11, night);
  }
  void Put(int n, const ControlLogBufferType& buffer) {
    std::string bytes(sizeof(buffer), '\0');
    std::memcpy(bytes.data(), &buffer, sizeof(buffer));
    WriteFile("CTRLLOG/" + std::to_string(n) + ".CTL", bytes);
  }
  ControlLogBufferType b;
};

TEST_F(ControlLogPageTest, TheListShowsTheFilesHighestFirst) {
  EXPECT_EQ(ControlLogFileNumbers(), (std::vector<int32_t>{11, 10, 9, 8, 7}));
  struct Line {
    int32_t n;
    const char* tail;  // after the number and the file's date and time
  };
  const Line lines[] = {
      {11, "Mould    3  Shots   1234  Samples   2  23:59:59"},
      {10, "damaged"},
      {9, "Mould    3  Shots   1234  Samples 300  08:00:00"},
      {8, "Mould    3  Shots   1234  Samples 300  08:00:00"},
      {7, "Mould    3  Shots   1234  Samples   2  08:00:00"},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.n);
    const std::string line = ControlLogListLine(l.n);
    ASSERT_GE(line.size(), 27u);
    EXPECT_EQ(line.substr(0, 9), (l.n < 10 ? "      " : "     ") + std::to_string(l.n) + "  ");
    EXPECT_EQ(line[11], '/');
    EXPECT_EQ(line.substr(27), l.tail);
  }
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_EQ(ControlLogListLine(10).substr(27), "danado");
  EXPECT_EQ(ControlLogListLine(7).substr(27, 10), "Molde    3");
  ControlLogBufferType read;
  EXPECT_FALSE(ReadControlLogFile(10, read));
  EXPECT_FALSE(ReadControlLogFile(12, read));
}

TEST_F(ControlLogPageTest, TheTableShowsTheSamplesByGroup) {
  struct Rows {
    int32_t n;
    int rows;
  };
  for (const Rows& r : {Rows{7, 2}, Rows{8, 301}, Rows{9, 301}, Rows{11, 2}}) {
    ControlLogBufferType read;
    ASSERT_TRUE(ReadControlLogFile(r.n, read));
    EXPECT_EQ(ControlLogRows(read), r.rows) << r.n;
  }
  struct Cell {
    ControlLogGroup group;
    const char *heading, *line;
  };
  const Cell cells[] = {
      {ControlLogGroup::Flows, "    Time s Polyol A    Iso A", "      0.11     12.5      7.3"},
      {ControlLogGroup::Pressures, "    Time s Polyol A", "      0.11       -3"},
      {ControlLogGroup::DacValues, "    Time s    Iso A", "      0.11     2048"},
      {ControlLogGroup::Inputs, "    Time s   Flow 1   Flow 2    I/O 1    I/O 2",
       "      0.11      FEh      00h      00h      0Ah"},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(ControlLogHeading(c.group), c.heading);
    EXPECT_EQ(ControlLogSampleLine(b, 1, c.group), c.line);
  }
  EXPECT_EQ(ControlLogSampleLine(b, 0, ControlLogGroup::Pressures), "      0.00        0");
  // Across midnight a day is added.
  ControlLogBufferType night;
  ASSERT_TRUE(ReadControlLogFile(11, night));
  EXPECT_EQ(ControlLogSampleLine(night, 1, ControlLogGroup::Pressures), "      0.20       -3");
  // The times of a damaged file, at the ends of their range: the whole distance.
  ControlLogBufferType damaged = b;
  damaged.Samples[0].Time = INT32_MIN;
  damaged.Samples[1].Time = INT32_MAX;
  EXPECT_EQ(ControlLogSampleLine(damaged, 1, ControlLogGroup::Pressures), "4294967.29       -3");
}

TEST_F(ControlLogPageTest, ARampRisesAcrossTheChart) {
  ControlLogBufferType ramp{};
  ramp.Samples[0].CycleInfo = 70;
  for (int s = 0; s < 70; ++s) ramp.Samples[s].Flow[2] = platform::Real6(s);
  DrawControlLogChart(ramp, ControlLogGroup::Flows, 2, 5, 6);
  // Sample s rises to s x 32 / 69 half rows.
  EXPECT_EQ(RowText(20, 6, 6), "  ▄▄██");
  EXPECT_EQ(
      RowText(20, 6, 70), "  ▄▄" + [] {
        std::string s;
        for (int i = 0; i < 66; ++i) s += "█";
        return s;
      }());
  EXPECT_EQ(RowText(5, 6, 70), std::string(66, ' ') + "▄▄██");
  // An empty channel draws nothing.
  DrawControlLogChart(ramp, ControlLogGroup::Pressures, 1, 5, 6);
  EXPECT_EQ(RowText(20, 6, 70), std::string(70, ' '));
}

TEST_F(ControlLogPageTest, KeysGoThroughTheLevels) {
  // A damaged file does not open: Esc leaves the page from the list.
  for (uint16_t key : {uint16_t(0x5000), uint16_t(0x1C0D), uint16_t(0x011B)})
    Pc().keyboard->Push(key);  // Down, Enter, Esc
  ShowControlLogPage();
  EXPECT_TRUE(testsupport::ScreenContains("Position number"));

  // File 11, the pressures, then waiting for the next key.
  Pc().keyboard->Push(0x1C0D);  // Enter
  Pc().keyboard->Push(0x4D00);  // Right
  EXPECT_THROW(ShowControlLogPage(), platform::KeyScriptExhausted);
  EXPECT_NE(RowText(4).find(" Pressures bar "), std::string::npos);
  EXPECT_EQ(RowText(3, 4, 19), "    Time s Polyol A");
  EXPECT_EQ(RowText(5, 4, 19), "      0.00        0");
  EXPECT_EQ(RowText(6, 4, 19), "      0.20       -3");
}

TEST_F(ControlLogPageTest, TabDrawsTheChartOfAChannel) {
  Pc().keyboard->Push(0x5000);  // Down to file 10 (damaged), and once more to 9
  Pc().keyboard->Push(0x5000);
  Pc().keyboard->Push(0x1C0D);  // Enter
  Pc().keyboard->Push(0x0F09);  // Tab
  Pc().keyboard->Push(0x0332);  // '2': Iso A
  EXPECT_THROW(ShowControlLogPage(), platform::KeyScriptExhausted);
  EXPECT_NE(RowText(2).find(" Flows g/s "), std::string::npos);
  EXPECT_EQ(RowText(3, 5, 29), " 2  Iso A   Largest value 7.3");
}

}  // namespace
