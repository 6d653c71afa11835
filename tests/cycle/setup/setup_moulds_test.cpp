// The setup screens of the moulds, the counters and the users: the set-value formulas of the
// two entry modes, what a mould record may not hold, who may change which screen, and each
// screen's round trip by keys against byte images of its files written from their layouts.
#include "cycle/setup/setup_moulds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cycle/interactive_units.h"
#include "cycle/setup/users.h"
#include "platform/backend/backend.h"
#include "platform/kit/crt.h"
#include "platform/pascal/real6.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "services/variant.h"
#include "tests/support/pc_test.h"

namespace {

using namespace cycle;
using platform::Real6;
using services::MouldRecord;
using services::ShotBlock;

// ---- byte images --------------------------------------------------------------------------

void PutReal(std::string& image, std::size_t at, double x) {
  const auto bytes = Real6(x).Bytes();
  image.replace(at, 6, reinterpret_cast<const char*>(bytes.data()), 6);
}
void PutWord(std::string& image, std::size_t at, uint16_t w) {
  image[at] = char(w & 0xFF);
  image[at + 1] = char(w >> 8);
}
void PutText(std::string& image, std::size_t at, std::string_view text) {
  image[at] = char(text.size());
  image.replace(at + 1, text.size(), text);
}

// Mould file 0 with mould 1 "Dashboard left": shot 1 of 0.4 kg in 2.0 s at 110, 80 and 10 g/s
// (55, 40 and 5 %), 150 and 160 bar, position 1.
std::string MouldFile0() {
  std::string f(39000, '\0');
  const std::size_t m = 390;
  PutReal(f, m + 0, 2.0);
  PutReal(f, m + 6, 0.4);
  PutReal(f, m + 12, 110);
  PutReal(f, m + 18, 80);
  PutReal(f, m + 24, 10);
  PutReal(f, m + 48, 55);
  PutReal(f, m + 54, 40);
  PutReal(f, m + 60, 5);
  PutWord(f, m + 84, 150);
  PutWord(f, m + 86, 160);
  PutText(f, m + 117, "Dashboard left");
  PutWord(f, m + 379, 1);
  return f;
}

// Mould 1's preset counter 2500, mould 2's 1200.
std::string PresetFile() {
  std::string f(4000, '\0');
  PutWord(f, 2, 2500);
  PutWord(f, 4, 1200);
  return f;
}

// 10 good and 1 faulty shot; component 1: 3.5 kg, 1.5 kg of it faulty, in both total sets;
// mould 1: 7 good, 1 faulty (and the extra counters alike), mould 2: 3 good; the counter
// page bytes at 80 and 16183 hold something of their own.
std::string ConsumptionFile() {
  std::string f(16214, '\0');
  f[0] = 10;
  f[4] = 1;
  PutReal(f, 8, 3.5);
  PutReal(f, 44, 1.5);
  f[80] = 0x5A;
  PutWord(f, 111 + 2, 7);
  PutWord(f, 111 + 4, 3);
  PutWord(f, 4111 + 2, 1);
  PutReal(f, 8111, 3.5);
  PutReal(f, 8147, 1.5);
  PutWord(f, 8183 + 2, 7);
  PutWord(f, 12183 + 2, 1);
  f[16183] = 0x5A;
  return f;
}

// The user table in the clear: user 0 "Supervisor" without a code; user 3 "Hansen" with code
// "4711" (the first 8 bytes of its Argon2id key, salted with "Bruger.dat code" and 03h) and
// the moulds, counters and users rights.
std::string UserTableImage() {
  std::string t(550, '\0');
  PutText(t, 14, "Supervisor");
  const uint8_t hansen[8] = {0xc9, 0x2a, 0x36, 0xf1, 0x6e, 0x34, 0x25, 0x6e};
  t.replace(150, 8, reinterpret_cast<const char*>(hansen), 8);
  t[158] = 2;  // the code's stored form
  t[160] = 1;  // moulds
  t[161] = 1;  // counters
  t[162] = 1;  // users
  PutText(t, 164, "Hansen");
  return t;
}

std::string Scrambled(std::string table) {
  for (char& c : table) c = char(uint8_t(c) + services::UserFileKey());
  return table;
}

// ---- fixture ------------------------------------------------------------------------------

// The first place two byte images differ, or "" when they are the same.
std::string Difference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  std::string all;
  for (std::size_t i = at; i < std::min(got.size(), expected.size()) && all.size() < 200; ++i)
    if (got[i] != expected[i]) all += " " + std::to_string(i);
  return "sizes " + std::to_string(got.size()) + "/" + std::to_string(expected.size()) +
         ", differences at bytes" + all;
}

class SetupMouldsTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    WriteFile("FormDa0.dat", MouldFile0());
    WriteFile("Forvalg.dat", PresetFile());
    WriteFile("Forbrug.dat", ConsumptionFile());
    WriteFile("Bruger.dat", Scrambled(UserTableImage()));
  }
  // A fresh collector that will type the key script, with its records read from the files
  // as the configuration load before the menu reads them.
  void Script(const std::string& keys) {
    Restart({{"KEYS", keys}});
    ASSERT_TRUE(services::TakeIULogImage());
    ASSERT_TRUE(services::TakeMouldPageBuffer());
    services::ConfigRecord.Components[1].Name = "Polyol";
    services::ConfigRecord.Components[2].Name = "Iso";
    services::InitMouldPages(services::MouldPages);
    services::ReadPresetFile();
    services::ReadConsumptionFile();
    services::ReadUserFile();
    ApplyAccessLock();
  }
  // The same, with Hansen logged in.
  void ScriptAsHansen(const std::string& keys) {
    Script(keys);
    ASSERT_TRUE(LogIn("4711"));
  }
  bool KeysLeft() { return platform::kit::KeyPressed(); }
};

ShotBlock Shot(double weight, double time, std::initializer_list<double> percent) {
  ShotBlock b{};
  b.SetShotWeight = Real6(weight);
  b.SetShotTime = Real6(time);
  int k = 1;
  for (double p : percent) b.SetPercentage[k++] = Real6(p);
  return b;
}

TEST(MouldFormulas, TimeAndFlowsOfBothEntryModes) {
  struct Case {
    uint8_t mode;
    ShotBlock shot;
    double totalFlow;
    double time;
    double flow[6];
  };
  const uint8_t F = kMouldEntryConstantFlow, T = kMouldEntryConstantShotTime;
  const Case cases[] = {
      // t := W x 1000 / F, flow k := F x p_k / 100
      {F, Shot(0.4, 0, {55, 40, 5}), 200, 2.0, {110, 80, 10}},
      {F, Shot(0.5, 9, {55, 40, 5}), 200, 2.5, {110, 80, 10}},
      {F, Shot(0.25, 0, {0, 0, 0, 60, 40}), 250, 1.0, {0, 0, 0, 150, 100}},
      // flow k := W x 1000 x p_k / 100 / t
      {T, Shot(0.4, 2.0, {55, 40, 5}), 0, 2.0, {110, 80, 10}},
      {T, Shot(0.3, 1.5, {0, 0, 0, 60, 40}), 0, 1.5, {0, 0, 0, 120, 80}},
      // A shot of weight 0 is not made.
      {F, Shot(0, 0, {55, 40, 5}), 200, 0, {}},
      {T, Shot(0, 2.0, {55, 40, 5}), 0, 0, {}},
  };
  for (const Case& c : cases) {
    ShotBlock b = c.shot;
    ComputeShot(b, Real6(c.totalFlow), c.mode);
    SCOPED_TRACE(testing::Message()
                 << "mode " << int(c.mode) << " W " << c.shot.SetShotWeight.ToDouble());
    EXPECT_NEAR(b.SetShotTime.ToDouble(), c.time, 1e-9);
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(b.SetFlow[k].ToDouble(), c.flow[k - 1], 1e-9) << k;
    if (c.totalFlow > 0 && !c.shot.SetShotWeight.IsZero()) {
      EXPECT_NEAR(TotalSetFlow(b).ToDouble(), c.totalFlow, 1e-9);
    }
  }
}

TEST(MouldRefusals, WhatTheCycleCannotUse) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint16_t mould;
    void (*change)(MouldRecord&, platform::Array<Real6, 1, 3>&);
    MouldFault fault;
    int shot;
  };
  using Flows = platform::Array<Real6, 1, 3>;
  const uint8_t F = kMouldEntryConstantFlow, T = kMouldEntryConstantShotTime;
  const Case cases[] = {
      {"as it is", T, 1, [](MouldRecord&, Flows&) {}, MouldFault::None, 0},
      {"time 0.02", T, 1, [](MouldRecord& r, Flows&) { r.Shot1.SetShotTime = 0.02; },
       MouldFault::None, 0},
      {"time 99.99", T, 1, [](MouldRecord& r, Flows&) { r.Shot1.SetShotTime = 99.99; },
       MouldFault::None, 0},
      {"time 0.01", T, 1, [](MouldRecord& r, Flows&) { r.Shot1.SetShotTime = 0.01; },
       MouldFault::SetTime, 1},
      {"computed time 200 s", F, 1,
       [](MouldRecord& r, Flows& f) {
         r.Shot1.SetShotWeight = 1.0;
         f[1] = 5;
       },
       MouldFault::SetTime, 1},
      {"time 0 with a weight", T, 1, [](MouldRecord& r, Flows&) { r.Shot1.SetShotTime = 0; },
       MouldFault::NoTime, 1},
      {"flow 0 with a weight", F, 1, [](MouldRecord&, Flows& f) { f[1] = 0; }, MouldFault::NoTime,
       1},
      {"time 0 without weight", T, 1,
       [](MouldRecord& r, Flows&) {
         r.Shot1.SetShotTime = 0;
         r.Shot1.SetShotWeight = 0;
       },
       MouldFault::None, 0},
      {"percentage 101", T, 1, [](MouldRecord& r, Flows&) { r.Shot2.SetPercentage[1] = 101; },
       MouldFault::Percentage, 2},
      {"percentage -1", T, 1, [](MouldRecord& r, Flows&) { r.Shot1.SetPercentage[3] = -1; },
       MouldFault::Percentage, 1},
      {"percentage 101 of component 6", T, 1,
       [](MouldRecord& r, Flows&) { r.Shot1.SetPercentage[6] = 101; }, MouldFault::Percentage, 1},
      {"adding up to 95", T, 1, [](MouldRecord& r, Flows&) { r.Shot1.SetPercentage[1] = 50; },
       MouldFault::PercentSum, 1},
      {"100 over both heads", T, 1,
       [](MouldRecord& r, Flows&) {
         r.Shot1.SetPercentage[1] = 50;
         r.Shot1.SetPercentage[2] = 0;
         r.Shot1.SetPercentage[3] = 0;
         r.Shot1.SetPercentage[4] = 50;
       },
       MouldFault::PercentSum, 1},
      {"thirds", T, 1,
       [](MouldRecord& r, Flows&) {
         r.Shot1.SetPercentage[1] = 33.33;
         r.Shot1.SetPercentage[2] = 33.33;
         r.Shot1.SetPercentage[3] = 33.34;
       },
       MouldFault::None, 0},
      {"pressure 601", T, 1, [](MouldRecord& r, Flows&) { r.Shot3.SetPressure[6] = 601; },
       MouldFault::Pressure, 3},
      {"pressure -1", T, 1, [](MouldRecord& r, Flows&) { r.Shot1.SetPressure[1] = -1; },
       MouldFault::Pressure, 1},
      {"pressure 600", T, 1, [](MouldRecord& r, Flows&) { r.Shot1.SetPressure[1] = 600; },
       MouldFault::None, 0},
      {"position 2000", T, 1, [](MouldRecord& r, Flows&) { r.PositionNumber = 2000; },
       MouldFault::Position, 0},
      {"position 255 of mould 1", T, 1, [](MouldRecord& r, Flows&) { r.PositionNumber = 255; },
       MouldFault::Position, 0},
      {"position 255 of mould 255", T, 255, [](MouldRecord& r, Flows&) { r.PositionNumber = 255; },
       MouldFault::None, 0},
      {"mould temperature 6553.6", T, 1,
       [](MouldRecord& r, Flows&) { r.SetMouldTemperature2 = 6553.6; }, MouldFault::Temperature, 0},
  };
  for (const Case& c : cases) {
    MouldRecord r{};
    r.Shot1 = Shot(0.4, 2.0, {55, 40, 5});
    r.PositionNumber = 1;
    Flows flows;
    flows[1] = 200;
    c.change(r, flows);
    const MouldRefusal refusal = CheckMouldRecord(r, c.mould, flows, c.mode);
    EXPECT_EQ(refusal.fault, c.fault) << c.what;
    EXPECT_EQ(refusal.shot, c.shot) << c.what;
  }
}

TEST_F(SetupMouldsTest, WhoMayChangeWhichScreen) {
  enum Who { NoCodes, LoggedOut, MouldsRightOnly, Supervisor };
  struct Case {
    Who who;
    bool moulds, counters, users;  // editable
  };
  const Case cases[] = {
      {NoCodes, true, true, true},
      {LoggedOut, false, false, false},
      {MouldsRightOnly, true, false, false},
      {Supervisor, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.who));
    SetUp();
    // Each screen: a change, Esc, Y (and Esc at the mould number). Read-only, the change
    // does not take and Esc asks nothing (the Y is then left over).
    Script(R"(Enter "Door" Down Esc Y Esc  Enter 7 Down Esc Y Esc  "Boss" Down Esc Y)");
    services::UserTable[3].CountersRight = 0;
    services::UserTable[3].UsersRight = 0;
    if (c.who == NoCodes) SetUserCode(services::UserTable[3], 3, "");
    if (c.who == Supervisor) SetUserCode(services::UserTable[0], 0, "1");
    ApplyAccessLock();
    if (c.who == MouldsRightOnly) {
      ASSERT_TRUE(LogIn("4711"));
    }
    if (c.who == Supervisor) {
      ASSERT_TRUE(LogIn("1"));
    }
    MouldsScreen();
    CountersScreen();
    UsersScreen();
    EXPECT_EQ(ReadFile("FormDa0.dat") != MouldFile0(), c.moulds);
    EXPECT_EQ(ReadFile("Forvalg.dat") != PresetFile(), c.counters);
    EXPECT_EQ(services::UserTable[0].Name.str() == "Boss", c.users);
  }
}

// Mould 1's shot-1 weight: the eighth field (after the name, the position, the robot, the
// special field, two temperatures and the separate parts).
constexpr const char* kWeightOfShot1 = "Enter Down*7 ";

TEST_F(SetupMouldsTest, AMouldsShotWeightChangedAndSaved) {
  // Constant flow: 0.5 kg at the 200 g/s of the flows is 2.5 s.
  ScriptAsHansen(std::string(kWeightOfShot1) + R"("0.5" Down Esc Y Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  std::string expected = MouldFile0();
  PutReal(expected, 390 + 0, 2.5);
  PutReal(expected, 390 + 6, 0.5);
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), expected), "");
  EXPECT_EQ(services::MouldPages.Changed, 0);
  EXPECT_NEAR(services::MouldRecordOf(1, 0, services::MouldPages).Shot1.SetShotWeight.ToDouble(),
              0.5, 1e-9);
}

TEST_F(SetupMouldsTest, AWeightTypedBeforeEscIsAskedForAndSaved) {
  std::string expected = MouldFile0();
  PutReal(expected, 390 + 0, 2.5);
  PutReal(expected, 390 + 6, 0.5);
  // Esc right after the value: the question comes, Y saves it, N drops it.
  ScriptAsHansen(std::string(kWeightOfShot1) + R"("0.5" Esc Y Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), expected), "");
  SetUp();
  ScriptAsHansen(std::string(kWeightOfShot1) + R"("0.5" Esc N Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), MouldFile0()), "");
  // Refused (above 99.999 kg), a second Esc leaves the mould without a question.
  ScriptAsHansen(std::string(kWeightOfShot1) + R"("100" Esc Esc Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), MouldFile0()), "");
}

TEST_F(SetupMouldsTest, TheTopOfTheTotalFlowIsTaken) {
  // 9999.9 g/s for the 0.4 kg of shot 1: 0.04 s, the flows by the percentages.
  ScriptAsHansen(R"(Enter Down*8 "9999.9" Esc Y Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  const ShotBlock& b = services::MouldRecordOf(1, 0, services::MouldPages).Shot1;
  EXPECT_NEAR(TotalSetFlow(b).ToDouble(), 9999.9, 1e-6);
  EXPECT_NEAR(b.SetShotTime.ToDouble(), 0.04, 1e-6);
}

TEST_F(SetupMouldsTest, APositionAnotherMouldHasIsAskedForBeforeTheSave) {
  for (int n = 1; n <= 19; ++n)
    WriteFile("FormDa" + std::to_string(n) + ".dat", std::string(39000, '\0'));
  // Mould 2 given mould 1's position 1: asked; N goes back to the form, whose Esc N drops it.
  ScriptAsHansen(R"(2 Enter Down 1 Esc Y N Esc N Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), MouldFile0()), "");
  // The question waits for its answer.
  ScriptAsHansen(R"(2 Enter Down 1 Esc Y)");
  EXPECT_THROW(MouldsScreen(), platform::KeyScriptExhausted);
  EXPECT_EQ(SharedPositionQuestion(1, 1), "Position 1 is also mould 1. Save (Y/N)?");
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_EQ(SharedPositionQuestion(12, 7), "La posicion 12 es tambien del molde 7. Guardar (S/N)?");
  services::ProgramVariant = services::Variant::English;
  // Mould 1999, the last, has position 5: asked for as well. Its own number is taken at the
  // prompt, and its position saved.
  std::string file19(39000, '\0');
  PutWord(file19, 99 * 390 + 379, 5);
  WriteFile("FormDa19.dat", file19);
  ScriptAsHansen(R"(2 Enter Down 5 Esc Y N Esc N Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), MouldFile0()), "");
  ScriptAsHansen(R"("1999" Enter Down 6 Esc Y Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  PutWord(file19, 99 * 390 + 379, 6);
  EXPECT_EQ(Difference(ReadFile("FormDa19.dat"), file19), "");
  // Y saves it; mould 1's own position, left as it was, asks nothing.
  ScriptAsHansen(R"(2 Enter Down 1 Esc Y Y  1 Enter "Door" Down Esc Y Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(testsupport::Copy(services::MouldRecordOf(2, 0, services::MouldPages).PositionNumber),
            1);
  EXPECT_EQ(services::MouldRecordOf(1, 0, services::MouldPages).MouldName, "Door");
}

TEST_F(SetupMouldsTest, ConstantShotTimeKeepsTheTimeAndScalesTheFlows) {
  ScriptAsHansen(std::string(kWeightOfShot1) + R"("0.5" Down Esc Y Esc)");
  services::ConfigRecord.SetupByte198 = kMouldEntryConstantShotTime;
  MouldsScreen();
  std::string expected = MouldFile0();
  PutReal(expected, 390 + 6, 0.5);
  PutReal(expected, 390 + 12, 137.5);
  PutReal(expected, 390 + 18, 100);
  PutReal(expected, 390 + 24, 12.5);
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), expected), "");
}

TEST_F(SetupMouldsTest, NoOrARefusalChangesNothing) {
  // N drops the copy.
  ScriptAsHansen(std::string(kWeightOfShot1) + R"("0.5" Down Esc N Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), MouldFile0()), "");
  EXPECT_NEAR(services::MouldRecordOf(1, 0, services::MouldPages).Shot1.SetShotWeight.ToDouble(),
              0.4, 1e-9);
  // A set time of 0.01 s is refused at Y and the form goes on; N then drops it.
  ScriptAsHansen(R"(Enter Down*8 "0.01" Down Esc Y Esc N Esc)");
  services::ConfigRecord.SetupByte198 = kMouldEntryConstantShotTime;
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), MouldFile0()), "");
  // So is a mould number above 1999 at the prompt.
  ScriptAsHansen(R"("2000" Enter Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
}

TEST_F(SetupMouldsTest, F2PicksANamedMould) {
  // Mould 1 is the only named one: F2 and Enter pick it; its name is changed and saved. The
  // list pages through every mould file.
  for (int n = 1; n <= 19; ++n)
    WriteFile("FormDa" + std::to_string(n) + ".dat", std::string(39000, '\0'));
  ScriptAsHansen(R"(7 F2 Enter "Door" Down Esc Y Esc)");
  MouldsScreen();
  EXPECT_FALSE(KeysLeft());
  std::string expected = MouldFile0();
  expected[390 + 117] = 4;  // the rest of the old name stays behind the length byte
  expected.replace(390 + 118, 4, "Door");
  EXPECT_EQ(Difference(ReadFile("FormDa0.dat"), expected), "");
}

TEST_F(SetupMouldsTest, CountersResetAndPresetSaved) {
  // Mould 1: preset 60000 (no limit), its shot counters reset, total set 1 reset.
  ScriptAsHansen(R"(Enter "60000" Down F5 F7 Esc Y Esc)");
  CountersScreen();
  EXPECT_FALSE(KeysLeft());
  std::string preset = PresetFile();
  PutWord(preset, 2, 60000);
  EXPECT_EQ(Difference(ReadFile("Forvalg.dat"), preset), "");
  std::string consumption = ConsumptionFile();
  consumption.replace(0, 80, std::string(80, '\0'));
  for (std::size_t at : {111 + 2, 4111 + 2, 8183 + 2, 12183 + 2}) PutWord(consumption, at, 0);
  EXPECT_EQ(Difference(ReadFile("Forbrug.dat"), consumption), "");
  // The second set alone.
  ScriptAsHansen("Enter F8 Esc Y Esc");
  CountersScreen();
  consumption.replace(8111, 72, std::string(72, '\0'));
  EXPECT_EQ(Difference(ReadFile("Forbrug.dat"), consumption), "");
  EXPECT_EQ(Difference(ReadFile("Forvalg.dat"), preset), "");
}

TEST_F(SetupMouldsTest, CountersAnsweredNoChangeNothing) {
  ScriptAsHansen("Enter 5 Down F5 F7 F8 Esc N Esc");
  CountersScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("Forvalg.dat"), PresetFile()), "");
  EXPECT_EQ(Difference(ReadFile("Forbrug.dat"), ConsumptionFile()), "");
  EXPECT_EQ(services::PresetCounters[1], 2500);
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 10u);
}

// The fields of the users screen: user 0's name and code, then each user's name, code and
// five rights.
TEST_F(SetupMouldsTest, UsersNameCodeAndRightSaved) {
  // User 1: "Olsen", code "1234", the setup right; Hansen's code is left as it is.
  ScriptAsHansen(R"(Down*2 "Olsen" Down "1234" Down Space Down Esc Y)");
  UsersScreen();
  EXPECT_FALSE(KeysLeft());
  std::string table = UserTableImage();
  // Argon2id of "1234" salted with "Bruger.dat code" and 01h.
  const uint8_t olsen[8] = {0x2d, 0x6f, 0x19, 0x0f, 0x64, 0xfb, 0x6d, 0x32};
  table.replace(50, 8, reinterpret_cast<const char*>(olsen), 8);
  table[58] = 2;
  table[59] = 1;
  PutText(table, 64, "Olsen");
  EXPECT_EQ(Difference(ReadFile("Bruger.dat"), Scrambled(table)), "");
  EXPECT_EQ(FindUserByCode("1234"), 1);
  EXPECT_EQ(FindUserByCode("4711"), 3);
  // User 10, the last row: its name and its last right, the PLC page.
  ScriptAsHansen(R"(Down*65 "Nielsen" Down*6 Space Down Esc Y)");
  UsersScreen();
  EXPECT_FALSE(KeysLeft());
  PutText(table, 500 + 14, "Nielsen");
  table[500 + 13] = 1;
  EXPECT_EQ(Difference(ReadFile("Bruger.dat"), Scrambled(table)), "");
}

TEST_F(SetupMouldsTest, UsersCodesAreUniqueAndCanBeRemoved) {
  // User 1 given Hansen's code: refused at Y; then N drops the copy.
  ScriptAsHansen(R"(Down*3 "4711" Down Esc Y Esc N)");
  UsersScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("Bruger.dat"), Scrambled(UserTableImage())), "");
  // User 1 given the kept code of user 10, the last: refused too.
  ScriptAsHansen(R"(Down*3 "555" Down Esc Y Esc N)");
  SetUserCode(services::UserTable[kLastUser], kLastUser, "555");
  UsersScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("Bruger.dat"), Scrambled(UserTableImage())), "");
  // Users 1 and 2 given the same new code: refused at user 2.
  ScriptAsHansen(R"(Down*3 "2468" Down*7 "2468" Down Esc Y Esc N)");
  UsersScreen();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(Difference(ReadFile("Bruger.dat"), Scrambled(UserTableImage())), "");
  // Ctrl-Y on Hansen's code field removes his code.
  ScriptAsHansen("Down*17 Ctrl-Y Down Esc Y");
  UsersScreen();
  EXPECT_FALSE(KeysLeft());
  std::string table = UserTableImage();
  table.replace(150, 9, std::string(9, '\0'));
  EXPECT_EQ(Difference(ReadFile("Bruger.dat"), Scrambled(table)), "");
  EXPECT_FALSE(UserCodesExist());
}

}  // namespace
