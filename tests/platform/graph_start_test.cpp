// The graphics start: driver registration, detection of the PC's adapter, the result
// codes with their texts, the modes' sizes and aspect ratios, and the text screen kept
// while graphics mode is on.
#include "tests/support/graph_start.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "platform/graph/graph.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using namespace platform::graph;

class GraphStartTest : public testsupport::PcTest {
 protected:
  int Start() { return testsupport::StartGraphics(); }
};

TEST_F(GraphStartTest, DetectionGivesTheModeOfTheAdapter) {
  struct Case {
    const char* setting;  // "" = not given
    bool programDeclaresEga;
    int driver, maxX, maxY, xAspect;
  } cases[] = {
      {"", false, kVgaDriver, 639, 479, 10000},   {"vga", false, kVgaDriver, 639, 479, 10000},
      {"ega", false, kEgaDriver, 639, 349, 7750}, {"", true, kEgaDriver, 639, 349, 7750},
      {"vga", true, kVgaDriver, 639, 479, 10000},  // the setting wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.programDeclaresEga ? " declared EGA" : ""));
    Restart({{"GRAPH_ADAPTER", c.setting}});
    if (c.programDeclaresEga) Pc().graphics->DeclareAdapter(GraphAdapter::Ega);
    EXPECT_EQ(Start(), c.driver);
    EXPECT_EQ(GraphResult(), kGraphOk);
    EXPECT_TRUE(Pc().graphics->Active());
    EXPECT_EQ(GetMaxX(), c.maxX);
    EXPECT_EQ(GetMaxY(), c.maxY);
    int xAspect = 0, yAspect = 0;
    GetAspectRatio(xAspect, yAspect);
    EXPECT_EQ(xAspect, c.xAspect);
    EXPECT_EQ(yAspect, 10000);
    EXPECT_EQ(GetMaxColor(), 15);
    CloseGraph();
  }
}

TEST_F(GraphStartTest, FailuresLeaveTheirResultAndText) {
  // No adapter: the driver variable holds the result.
  Restart({{"GRAPH_ADAPTER", "none"}});
  EXPECT_EQ(Start(), kGraphNotDetected);
  EXPECT_EQ(GraphResult(), kGraphNotDetected);
  EXPECT_EQ(GraphResult(), kGraphOk);  // reading it clears it
  EXPECT_FALSE(Pc().graphics->Active());
  EXPECT_EQ(GraphErrorMsg(kGraphNotDetected), "No graphics adapter found");

  // Without the registered driver no driver file is found.
  Restart({{"GRAPH_ADAPTER", ""}});
  int driver = kDetect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, kGraphFileNotFound);
  EXPECT_EQ(GraphResult(), kGraphFileNotFound);

  // A failed registration, and a failed start, as a test injects them.
  Restart();
  FailDriverRegistration(kGraphInvalidDriver);
  EXPECT_EQ(RegisterBgiDriver(LinkedDriver::EgaVga), kGraphInvalidDriver);
  EXPECT_EQ(GraphResult(), kGraphInvalidDriver);
  EXPECT_EQ(GraphErrorMsg(kGraphInvalidDriver), "Graphics driver not usable");
  Restart();
  FailGraphStart(kGraphNoLoadMemory);
  EXPECT_EQ(Start(), kGraphNoLoadMemory);
  EXPECT_EQ(GraphResult(), kGraphNoLoadMemory);
  EXPECT_FALSE(Pc().graphics->Active());
}

TEST_F(GraphStartTest, EveryResultCodeHasItsOwnText) {
  std::set<std::string> texts;
  for (int code = kGraphInvalidFontNumber; code <= kGraphOk; ++code) {
    std::string t = GraphErrorMsg(code);
    EXPECT_FALSE(t.empty());
    texts.insert(t);
  }
  EXPECT_EQ(texts.size(), 15u);
}

TEST_F(GraphStartTest, ARegisteredDriverIsItsNumber) {
  EXPECT_GE(RegisterBgiDriver(LinkedDriver::EgaVga), 0);
  EXPECT_EQ(GraphResult(), kGraphOk);
}

TEST_F(GraphStartTest, AnUnknownAdapterSettingStopsThePc) {
  try {
    Restart({{"GRAPH_ADAPTER", "cga"}});
    FAIL() << "the PC was built";
  } catch (const platform::SettingError& e) {
    EXPECT_STREQ(e.what(),
                 "PC_GRAPH_ADAPTER=\"cga\": not an adapter it knows; accepted: vga, ega or none");
  }
  extraSettings_.clear();
  Restart();
}

TEST_F(GraphStartTest, GraphicsModeKeepsTheTextScreenAsItWas) {
  auto before = Pc().screen->video;
  int64_t time = Pc().clock.Now();
  Start();
  SetFillStyle(kSolidFill, 4);
  Bar(0, 0, GetMaxX(), GetMaxY());
  Line(0, 0, 639, 479);
  OutTextXY(10, 10, "Busy");
  EXPECT_EQ(Pc().clock.Now(), time);  // graphics take no PC time
  CloseGraph();
  EXPECT_FALSE(Pc().graphics->Active());
  EXPECT_EQ(Pc().screen->video, before);
  // Drawing without graphics mode draws nothing and says so.
  GraphResult();
  Line(0, 0, 10, 10);
  EXPECT_EQ(GraphResult(), kGraphNotInitialised);
  CloseGraph();  // harmless a second time
}

TEST_F(GraphStartTest, AStartClearsTheScreenAndTheSettings) {
  Start();
  SetColor(3);
  SetFillStyle(kLtSlashFill, 2);
  SetLineStyle(kDottedLn, 0, kNormWidth);
  Bar(0, 0, 20, 20);
  CloseGraph();
  Start();
  EXPECT_EQ(GetPixel(7, 0), 0);
  EXPECT_EQ(GetColor(), 15);
  Line(0, 5, 3, 5);
  Bar(0, 10, 1, 10);
  for (int x = 0; x <= 3; ++x) EXPECT_EQ(GetPixel(x, 5), 15) << x;  // solid, white
  EXPECT_EQ(GetPixel(0, 10), 15);                                   // solid white fill
  EXPECT_EQ(GetPixel(1, 10), 15);
}

}  // namespace
