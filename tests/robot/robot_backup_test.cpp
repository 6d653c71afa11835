// The robot backup program run whole, headless, with key scripts, against the simulated
// robot: the menu, the four operations, their files, and the ways out.
#include "robot/robot_backup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/windows.h"
#include "platform/pc/clock.h"
#include "robot/robot_link.h"
#include "services/variant.h"
#include "tests/robot/robot_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::kNsPerMs;
using robottest::ScreenWatch;
using sim::kRobotBankBytes;
using sim::RobotFault;
using CommandList = std::vector<std::vector<uint8_t>>;

constexpr std::size_t kFileBytes = 12288;
// Row 12 of the window's inner area, where the program's messages stand.
constexpr int kMessageRow = 13;
// Row 10, where the end of a run lists the programs it could not save or restore (row 9
// its heading, row 13 the key prompt).
constexpr int kListRow = 11;

// CPU time of this process in seconds.
double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

class RobotBackupTest : public robottest::RobotTest {
 protected:
  void TearDown() override {
    services::ProgramVariant = services::Variant::English;
    RobotTest::TearDown();
  }
  // A program run with the key script; its exit code.
  int Run(const std::string& keys, const std::map<std::string, std::string>& more = {}) {
    std::map<std::string, std::string> settings = more;
    settings["KEYS"] = keys;
    Start(settings);
    return RunUntilHalt([] { robot::RobotBackupMain(); });
  }
  // A run that is left at the menu when the keys are used up.
  void RunToTheMenu(services::Variant variant) {
    Start({{"KEYS", ""}});
    services::ProgramVariant = variant;
    EXPECT_THROW(RunUntilHalt([] { robot::RobotBackupMain(); }), platform::KeyScriptExhausted);
  }
  void MakeRobotFolder() { fs::create_directories(workDir() / "ROBOT"); }
  void WriteRobotFile(const std::string& name, const std::string& bytes) {
    WriteFile("ROBOT/" + name, bytes);
  }
  std::string RobotFile(const std::string& name) { return ReadFile("ROBOT/" + name); }
  std::set<std::string> RobotFiles() {
    std::set<std::string> out;
    if (!fs::exists(workDir() / "ROBOT")) return out;
    for (auto& e : fs::directory_iterator(workDir() / "ROBOT"))
      out.insert(e.path().filename().string());
    return out;
  }
  // A file image: banks 0 and 1 of the robot program, the rest from the filler.
  std::string ImageOf(int program, uint8_t (*rest)(std::size_t)) {
    std::string s(kFileBytes, '\0');
    for (std::size_t i = 0; i < kFileBytes; ++i) {
      std::size_t row = i / 3, column = i % 3;
      bool carried = column < 2 && row < static_cast<std::size_t>(kRobotBankBytes);
      s[i] =
          static_cast<char>(carried ? robot.Bank(program, static_cast<int>(column))[row] : rest(i));
    }
    return s;
  }
  void ExpectBanks(const std::string& file, int program) {
    ASSERT_EQ(file.size(), kFileBytes);
    for (int b = 0; b < 2; ++b)
      for (int k = 0; k < kRobotBankBytes; ++k)
        ASSERT_EQ(static_cast<uint8_t>(file[static_cast<std::size_t>(3 * k + b)]),
                  robot.Bank(program, b)[static_cast<std::size_t>(k)])
            << "program " << program << " bank " << b << " byte " << k;
  }
  static CommandList Transfers(uint8_t command, std::vector<int> programs) {
    CommandList out;
    for (int p : programs)
      for (uint8_t b = 0; b < 2; ++b) out.push_back({command, static_cast<uint8_t>(p), b});
    return out;
  }
};

uint8_t Column2(std::size_t i) {
  return static_cast<uint8_t>(i * 5 + 1);
}
uint8_t Junk(std::size_t i) {
  return static_cast<uint8_t>(0xA0 ^ i);
}

TEST_F(RobotBackupTest, MenuInBothVariants) {
  struct Case {
    services::Variant variant;
    std::vector<std::string> rows;  // window rows 1 to 13
  };
  const Case cases[] = {
      {services::Variant::English,
       {"", "              Menu", "              ----", "",
        "       0 = Backup all robot programmes", "       1 = Restore all robot programmes",
        "       2 = Save 1 program from robot", "       3 = Restore 1 program to robot", "",
        "       9 = Quit program", "", "", "       Select ?"}},
      {services::Variant::Spanish,
       {"", "              Menu", "              ----", "", " 0 = Backup todos los programas robot",
        " 1 = Restore todos los programas robot", " 2 = Salva 1 programa desde el robot",
        " 3 = Restore 1 programa al robot", "", " 9 = Salir del programa", "", "",
        " Seleccionar  ?"}},
  };
  for (const Case& c : cases) {
    RunToTheMenu(c.variant);
    for (int r = 1; r <= 13; ++r) {
      std::string row = testsupport::RowText(r + 1, 2, 68);
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, c.rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
    }
    EXPECT_EQ(testsupport::RowText(1, 1, 70),
              "╒══════════════════════════════ Robot ═══════════════════════════════╕");
    EXPECT_EQ(testsupport::RowText(15, 1, 1), "╘");
    EXPECT_EQ(testsupport::RowAttrs(1, 1, 1), "1F");
    EXPECT_EQ(testsupport::RowAttrs(1, 32, 7), "2F 2F 2F 2F 2F 2F 2F");
    EXPECT_EQ(testsupport::RowAttrs(8, 2, 2), "1F 1F");
    // The cursor waits behind the question mark; the robot was pinged meanwhile.
    EXPECT_EQ(platform::kit::WhereX(), 17);
    EXPECT_EQ(platform::kit::WhereY(), 13);
    EXPECT_GT(robot.counts().pings, 10);
  }
}

TEST_F(RobotBackupTest, QuitSendsQAndBringsTheScreenBack) {
  for (const char* key : {"9", "Esc"}) {
    SCOPED_TRACE(key);
    robot.ClearLog();
    Start({{"KEYS", key}});
    platform::kit::FastWrite("what lay beneath", 5, 3, 0x07);
    EXPECT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
    EXPECT_EQ(robot.ReceivedBytes().back(), 'Q');
    EXPECT_EQ(testsupport::RowText(5, 3, 16), "what lay beneath");
    EXPECT_EQ(platform::kit::WindowsShown(), 0);
  }
  EXPECT_EQ(robot.counts().quits, 2);
}

// A robot that never answers: "no connection" blinks at the menu, a key typed meanwhile is
// lost, a command byte goes out again after every time-out, and Esc ends the program at once.
TEST_F(RobotBackupTest, ASilentRobotBlinksAndEscEndsTheProgram) {
  robot.InjectFault(RobotFault::Silence, 0);
  // 'x' is lost at the first time-out; '0' comes while the third blink is cleared; Esc
  // comes while the program sends 'L' again and again.
  Start({{"KEYS", "x +3500ms 0 +3s Esc"}});
  platform::kit::FastWrite("what lay beneath", 5, 3, 0x07);
  ScreenWatch noConnection(Pc(), 14, 46, 13);
  EXPECT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);

  const auto& changes = noConnection.Changes();
  // Three blinks at the menu (shown 500 ms, then cleared 500 ms and a ping of 200 ms and a
  // time-out), then shown for good while the command byte is repeated.
  std::vector<int64_t> shown, cleared;
  for (std::size_t i = 1; i + 1 < changes.size(); ++i)
    (changes[i].text == "no connection" ? shown : cleared)
        .push_back(changes[i + 1].time - changes[i].time);
  ASSERT_GE(shown.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(shown[i], 500 * kNsPerMs, kNsPerMs) << i;
  // The menu redraw after '0' and the transfer screen clear it once more.
  ASSERT_GE(cleared.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_NEAR(cleared[i], (500 + 200 + 66) * kNsPerMs, 2 * kNsPerMs) << i;
  // The last time it stays while 'L' goes out again and again.
  ASSERT_EQ(shown.size(), cleared.size() + 1);
  EXPECT_GT(shown.back(), 1500 * kNsPerMs);

  std::vector<uint8_t> got = robot.ReceivedBytes();
  std::size_t firstL = 0;
  while (firstL < got.size() && got[firstL] == 0x00) ++firstL;
  EXPECT_GE(firstL, 3u);
  ASSERT_GE(got.size() - firstL, 3u);
  for (std::size_t i = firstL; i < got.size(); ++i) EXPECT_EQ(got[i], 'L') << i;
  EXPECT_EQ(robot.counts().quits, 0);
  EXPECT_EQ(testsupport::RowText(5, 3, 16), "what lay beneath");
  EXPECT_EQ(platform::kit::WindowsShown(), 0);
}

// Key '1' with only the backup of program 3, then key '0': program 3 goes into the robot,
// and every backup written afterwards carries the third column and the tail of that file.
TEST_F(RobotBackupTest, BackupAllWritesThirtyFilesWithWhatTheLastLoadLeft) {
  MakeRobotFolder();
  const std::string loaded = ImageOf(3, Column2);
  WriteRobotFile("BACKUP3.RBB", loaded);
  robot.Fill(0x00);

  double cpu = CpuSeconds();
  ASSERT_EQ(Run("1 0 9"), 0);
  std::printf("[ robot ] restore of one program and backup of 30 programs: %.1f s CPU\n",
              CpuSeconds() - cpu);

  CommandList expected = Transfers('S', {3});
  std::vector<int> all;
  for (int n = 1; n <= 30; ++n) all.push_back(n);
  for (auto& t : Transfers('L', all)) expected.push_back(t);
  EXPECT_EQ(Commands(), expected);
  EXPECT_EQ(robot.counts().echoErrors, 0);

  std::set<std::string> names;
  for (int n = 1; n <= 30; ++n) names.insert("BACKUP" + std::to_string(n) + ".RBB");
  EXPECT_EQ(RobotFiles(), names);
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE(n);
    std::string file = RobotFile("BACKUP" + std::to_string(n) + ".RBB");
    ExpectBanks(file, n);
    for (std::size_t i = 0; i < kFileBytes; ++i) {
      if (i % 3 == 2 || i >= 3u * kRobotBankBytes) {
        ASSERT_EQ(file[i], loaded[i]) << i;
      }
    }
  }
  // Program 3 made the round trip unchanged.
  EXPECT_EQ(RobotFile("BACKUP3.RBB"), loaded);
}

// The echo of program 2's first 'L' comes 100 ms late (after one ping and the 8002 bytes of
// program 1): 'L' goes out again and the robot takes it as the program number. Program 2
// keeps the file of its last backup byte for byte; every other program is saved, and the
// end of the run names program 2 until a key is pressed.
TEST_F(RobotBackupTest, ALateEchoInBackupAllKeepsThePreviousFile) {
  MakeRobotFolder();
  const std::string previous = ImageOf(12, Junk);
  WriteRobotFile("BACKUP2.RBB", previous);
  robot.InjectFault(RobotFault::Silence, 1 + 2 * (3 + kRobotBankBytes), 100 * kNsPerMs);
  Start({{"KEYS", "0 +1800s Esc 9"}});
  ScreenWatch heading(Pc(), kListRow - 1, 2, 19), list(Pc(), kListRow, 2, 3),
      prompt(Pc(), kListRow + 3, 2, 11);
  ASSERT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
  EXPECT_EQ(heading.Shown(), std::vector<std::string>{"Programs not saved:"});
  EXPECT_EQ(list.Count(" 2 "), 1);
  EXPECT_EQ(prompt.Count("Press a key"), 1);
  EXPECT_EQ(RobotFile("BACKUP2.RBB"), previous);
  for (int n = 1; n <= 30; ++n) {
    if (n == 2) continue;
    SCOPED_TRACE(n);
    ExpectBanks(RobotFile("BACKUP" + std::to_string(n) + ".RBB"), n);
  }
  EXPECT_EQ(robot.ReceivedBytes().back(), 'Q');
}

// The same late echo in a restore: the program is not restored, and the run ends (the robot
// answering every byte after it) with the program named, well before the Esc.
TEST_F(RobotBackupTest, ALateEchoInARestoreEndsWithTheFailureShown) {
  MakeRobotFolder();
  WriteRobotFile("BACKUP5.RBB", ImageOf(9, Junk));
  robot.InjectFault(RobotFault::Silence, 1, 100 * kNsPerMs);
  Start({{"KEYS", "1 +1800s Esc 9"}});
  ScreenWatch heading(Pc(), kListRow - 1, 2, 22), list(Pc(), kListRow, 2, 3);
  ASSERT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
  ASSERT_EQ(heading.Shown(), std::vector<std::string>{"Programs not restored:"});
  EXPECT_LT(heading.Changes()[1].time, 300'000 * kNsPerMs);
  EXPECT_EQ(list.Count(" 5 "), 1);
  EXPECT_NE(robot.Bank(5, 0), robot.Bank(9, 0));  // bank 1 went in after it, in step
  EXPECT_EQ(robot.ReceivedBytes().back(), 'Q');
}

TEST_F(RobotBackupTest, RestoreAllPutsEveryBankBack) {
  MakeRobotFolder();
  for (int n = 1; n <= 30; ++n)
    WriteRobotFile("BACKUP" + std::to_string(n) + ".RBB", ImageOf(n, Junk));
  robot.Fill(0x00);

  double cpu = CpuSeconds();
  ASSERT_EQ(Run("1 9"), 0);
  std::printf("[ robot ] restore of 30 programs: %.1f s CPU\n", CpuSeconds() - cpu);

  std::vector<int> all;
  for (int n = 1; n <= 30; ++n) all.push_back(n);
  EXPECT_EQ(Commands(), Transfers('S', all));
  for (int p = 1; p <= 30; ++p)
    for (int b = 0; b < 2; ++b)
      for (int k = 0; k < kRobotBankBytes; ++k)
        ASSERT_EQ(robot.Bank(p, b)[static_cast<std::size_t>(k)],
                  sim::RobotPeer::PatternByte(p, b, k))
            << p << " " << b << " " << k;
  EXPECT_EQ(robot.counts().downloads, 60);
  EXPECT_FALSE(testsupport::ScreenContains("echo error"));
}

TEST_F(RobotBackupTest, RestoreAllSkipsTheProgramsWithoutAFile) {
  MakeRobotFolder();
  WriteRobotFile("backup3.rbb", ImageOf(4, Junk));  // program 4's banks, for program 3
  ASSERT_EQ(Run("1 9"), 0);
  EXPECT_EQ(Commands(), Transfers('S', {3}));
  EXPECT_EQ(robot.Bank(3, 0), robot.Bank(4, 0));
  EXPECT_EQ(robot.Bank(3, 1), robot.Bank(4, 1));
  EXPECT_EQ(robot.Bank(5, 0)[0], sim::RobotPeer::PatternByte(5, 0, 0));
}

// The backup asks for 245760 bytes free (the 30 files take 368640).
TEST_F(RobotBackupTest, BackupAllNeedsItsDiskSpace) {
  MakeRobotFolder();
  {
    Start({{"KEYS", "0 9"}});
    platform::dos::SetDiskFreeOverride(3, 245759);
    ScreenWatch message(Pc(), kMessageRow, 2, 21);
    EXPECT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
    ASSERT_FALSE(message.Shown().empty());
    EXPECT_EQ(message.Shown()[0], "Not enough disk space");
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(robot.ReceivedBytes().back(), 'Q');
  }
  {
    // Enough: the backup starts (and ends by Esc when the robot falls silent in the first
    // bank: one ping and three echoes are its first bytes).
    robot.ClearLog();
    robot.InjectFault(RobotFault::Silence, 1 + 3 + 5);
    Start({{"KEYS", "0 Esc"}});
    platform::dos::SetDiskFreeOverride(3, 245760);
    EXPECT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
    EXPECT_EQ(Commands(), (CommandList{{'L', 1, 0}}));
    EXPECT_FALSE(testsupport::ScreenContains("Not enough disk space"));
  }
}

TEST_F(RobotBackupTest, SaveOneTakesOnlyAProgramNumberFrom1To30) {
  MakeRobotFolder();
  for (const char* typed : {"0", "31", "-1", "abc", "", " 5", "$1E", "5 ", "+", "99999999999"}) {
    SCOPED_TRACE(typed);
    robot.ClearLog();
    ASSERT_EQ(Run(std::string("2 \"") + typed + "\" Enter 9"), 0);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(robot.ReceivedBytes().back(), 'Q');
  }
  // 30 is a program: both banks come in; an empty name drops them.
  robot.ClearLog();
  ASSERT_EQ(Run("2 \"30\" Enter Enter 9"), 0);
  EXPECT_EQ(Commands(), Transfers('L', {30}));
  EXPECT_TRUE(RobotFiles().empty());
}

TEST_F(RobotBackupTest, SaveOneTakesOnlyAPlainFileName) {
  struct Case {
    const char* typed;  // key script text
    std::set<std::string> files;
  };
  const Case cases[] = {
      {"\"ABCDEFGH\"", {"ABCDEFGH.RBP"}},  // eight characters: saved
      {"\"ABCDEFGHI\"", {"AGAIN.RBP"}},    // nine: asked again
      {"", {}},                            // empty: nothing saved
      {"\"..\\\\x\"", {"AGAIN.RBP"}},      // a path: asked again
      {"\"a.b\"", {"AGAIN.RBP"}},
      {"\"a b\"", {"AGAIN.RBP"}},
      {"\"*\"", {"AGAIN.RBP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::remove_all(workDir() / "ROBOT");
    MakeRobotFolder();
    robot.ClearLog();
    ASSERT_EQ(Run(std::string("2 \"5\" Enter ") + c.typed + " Enter \"again\" Enter 9"), 0);
    EXPECT_EQ(Commands(), Transfers('L', {5}));
    EXPECT_EQ(RobotFiles(), c.files);
    for (const std::string& f : c.files) ExpectBanks(RobotFile(f), 5);
    EXPECT_FALSE(FileExists("X.RBP"));
  }
}

TEST_F(RobotBackupTest, RestoreOneThroughThePicker) {
  MakeRobotFolder();
  // A program saved under a name goes into another number.
  robot.ClearLog();
  ASSERT_EQ(Run("2 \"5\" Enter \"prog5\" Enter 3 Enter \"12\" Enter 9"), 0);
  CommandList expected = Transfers('L', {5});
  for (auto& t : Transfers('S', {12})) expected.push_back(t);
  EXPECT_EQ(Commands(), expected);
  EXPECT_EQ(robot.Bank(12, 0), robot.Bank(5, 0));
  EXPECT_EQ(robot.Bank(12, 1), robot.Bank(5, 1));

  // A longer file counts from its first 12288 bytes.
  fs::remove_all(workDir() / "ROBOT");
  MakeRobotFolder();
  std::string big = ImageOf(9, Junk) + std::string(20000 - kFileBytes, '\x55');
  WriteRobotFile("BIG.RBP", big);
  robot.ClearLog();
  ASSERT_EQ(Run("3 Enter \"4\" Enter 9"), 0);
  EXPECT_EQ(Commands(), Transfers('S', {4}));
  EXPECT_EQ(robot.Bank(4, 0), robot.Bank(9, 0));
  EXPECT_EQ(robot.Bank(4, 1), robot.Bank(9, 1));

  // A file shorter than a program sends nothing.
  fs::remove_all(workDir() / "ROBOT");
  MakeRobotFolder();
  WriteRobotFile("SMALL.RBP", std::string(100, '\x11'));
  robot.FillPattern();
  robot.ClearLog();
  ASSERT_EQ(Run("3 Enter \"4\" Enter 9"), 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(robot.Bank(4, 0)[0], sim::RobotPeer::PatternByte(4, 0, 0));

  // The picker lists the names without their extension, in the search's order, from screen
  // column 1 between rows 3 and 15; Down and Enter take the second.
  WriteRobotFile("A.RBP", ImageOf(9, Junk));
  WriteRobotFile("B.RBP", ImageOf(6, Junk));
  fs::remove(workDir() / "ROBOT" / "SMALL.RBP");
  robot.ClearLog();
  Start({{"KEYS", "3 Down Enter \"4\" Enter 9"}});
  ScreenWatch names(Pc(), 4, 1, 6), frame(Pc(), 3, 1, 1), bottom(Pc(), 15, 1, 1);
  ASSERT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
  ASSERT_GE(names.Shown().size(), 1u);
  // Row 3 is the main window's side until the picker's frame covers it; row 4 its first name.
  EXPECT_EQ(frame.Shown(), (std::vector<std::string>{"\xB3", "\xD5", "\xB3"}));
  EXPECT_EQ(names.Shown(), (std::vector<std::string>{"\xB3     ", "\xB3 A   ", "\xB3     "}));
  EXPECT_EQ(bottom.Shown(), std::vector<std::string>{"\xD4"});
  EXPECT_EQ(Commands(), Transfers('S', {4}));
  EXPECT_EQ(robot.Bank(4, 0), robot.Bank(6, 0));

  // Esc in the picker is back to the menu.
  robot.ClearLog();
  ASSERT_EQ(Run("3 Esc \"4\" Enter 9"), 0);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(RobotBackupTest, WithoutTheRobotFolderEverySaveFailsAndNothingIsRestored) {
  Start({{"KEYS", "0 x 1 3 9"}});
  ScreenWatch message(Pc(), kMessageRow, 2, 9);
  ScreenWatch notSaved(Pc(), kListRow, 2, 68), more(Pc(), kListRow + 1, 2, 13);
  EXPECT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
  std::vector<std::string> expected(30, "Disk fail");
  expected.push_back("No data  ");
  expected.push_back("No data  ");
  EXPECT_EQ(message.Shown(), expected);
  // The run's end names every program, until a key is pressed.
  std::string all;
  for (int n = 1; n <= 30; ++n) all += " " + std::to_string(n);
  EXPECT_EQ(notSaved.Count(all.substr(0, 68)), 1);
  EXPECT_EQ(more.Count(all.substr(68)), 1);
  EXPECT_EQ(robot.counts().uploads, 60);
  EXPECT_EQ(robot.counts().downloads, 0);
  EXPECT_FALSE(fs::exists(workDir() / "ROBOT"));
  for (auto& e : fs::recursive_directory_iterator(workDir()))
    EXPECT_EQ(e.path().filename().string().find("ROBOT"), std::string::npos) << e.path();
}

// A save that fails at any step shows "Disk fail" and keeps the file that was there.
TEST_F(RobotBackupTest, AFailedSaveKeepsThePreviousFile) {
  struct Case {
    const char* name;
    platform::dos::DosOp op;
    int nth;
    int error;
    int64_t freeBytes;  // -1: the disk's own figure
  };
  using platform::dos::DosOp;
  const Case cases[] = {
      {"disk full in the middle of the file", DosOp::Write, 0, 0, 5000},
      {"write error", DosOp::Write, 1, 101, -1},
      {"file cannot be made", DosOp::Create, 1, 5, -1},
      {"close fails", DosOp::Close, 1, 101, -1},
      {"flush fails", DosOp::Sync, 1, 101, -1},
      {"new file cannot take the name", DosOp::Replace, 1, 5, -1},
  };
  const std::string previous(kFileBytes, '\x42');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(workDir() / "ROBOT");
    MakeRobotFolder();
    WriteRobotFile("PROG.RBP", previous);
    Start({{"KEYS", "2 \"5\" Enter \"prog\" Enter x 9"}});
    if (c.freeBytes >= 0) platform::dos::SetDiskFreeOverride(3, c.freeBytes);
    if (c.nth > 0) platform::dos::FailNth(c.op, c.nth, c.error);
    ScreenWatch message(Pc(), kMessageRow, 2, 9), notSaved(Pc(), kListRow, 2, 3);
    EXPECT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
    EXPECT_EQ(message.Shown(), std::vector<std::string>{"Disk fail"});
    EXPECT_EQ(notSaved.Shown(), std::vector<std::string>{" 5 "});
    EXPECT_EQ(RobotFiles(), std::set<std::string>{"PROG.RBP"});
    EXPECT_EQ(RobotFile("PROG.RBP"), previous);
  }
  // Without a fault the new image replaces the old one.
  Start({{"KEYS", "2 \"5\" Enter \"prog\" Enter 9"}});
  EXPECT_EQ(RunUntilHalt([] { robot::RobotBackupMain(); }), 0);
  EXPECT_EQ(RobotFiles(), std::set<std::string>{"PROG.RBP"});
  ExpectBanks(RobotFile("PROG.RBP"), 5);
}

}  // namespace
