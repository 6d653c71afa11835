// The programs as a user starts them: headless, with a key script, in a fresh directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("progrun-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in the directory with the environment settings and the command-line
  // words; returns its exit code.
  int Run(const std::string& program, const std::string& settings, const std::string& words = "") {
    return RunIn(dir_, program, settings, words);
  }
  // The same in another working folder; the outputs and the screen go to the directory.
  int RunIn(const fs::path& folder, const std::string& program, std::string settings,
            const std::string& words = "") {
    if (folder != dir_) settings += " PC_SCREEN_DUMP='" + (dir_ / "screen.txt").string() + "'";
    std::string cmd = "cd '" + folder.string() +
                      "' && env -i PATH=/usr/bin:/bin PC_DISPLAY=headless " + settings + " '" +
                      program + "' " + words + " > '" + (dir_ / "stdout.txt").string() + "' 2> '" +
                      (dir_ / "stderr.txt").string() + "'";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The help files the build puts beside the programs, as a plant's working directory has them.
  void CopyHelpFiles() {
    for (const char* name : {"ZOVOVOV.IRI", "TAVRISSP.HLP"})
      fs::copy_file(fs::path(TROVALD_PATH).parent_path() / name, dir_ / name);
  }
  // A screen's text without its line ends and blanks: a line longer than the screen runs on
  // into the rows below, whose dump drops a blank at a row's end.
  static std::string Unwrapped(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
    return text;
  }
  std::string Read(const std::string& name) {
    std::ifstream f(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(ProgramRun, CollectorQuitsOnAKeyAndQThenEnter) {
  // A fresh directory gets the simulated plant's data, so the process screen comes up.
  EXPECT_EQ(Run(TROVALD_PATH, "PC_KEYS='x q Enter'"), 0);
  std::string screen = Read("screen.txt");
  EXPECT_NE(screen.find("Dosing machine 1 - simulated plant"), std::string::npos);
  EXPECT_NE(screen.find("Position number"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "CONFIG.DAT"));
}

TEST_F(ProgramRun, CollectorWithoutSampleDataStopsAtTheFirstMissingFile) {
  CopyHelpFiles();
  EXPECT_EQ(Run(TROVALD_PATH, "PC_SAMPLE_DATA=0"), 99);
  std::string screen = Read("screen.txt");
  EXPECT_NE(screen.find("English version 1.13"), std::string::npos);
  EXPECT_NE(screen.find("konfig data ikke laest / er slettet (CONFIG.DAT)"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "CONFIG.DAT"));
}

// The line names the file by its old name in both variants; the next one says which file
// the program looked for, and where.
TEST_F(ProgramRun, ProgramsWithoutTheirHelpFileEndWithOne) {
  struct Case {
    const char* program;
    const char* settings;
    const char* file;
  };
  for (const Case& c : {Case{TROVALD_PATH, "PC_SAMPLE_DATA=0", "ZOVOVOV.IRI"},
                        Case{TROVALD_ES_PATH, "PC_SAMPLE_DATA=0", "TAVRISSP.HLP"},
                        Case{HISTVIEW_PATH, "PC_KEYS='Enter Enter Enter'", "ZOVOVOV.IRI"},
                        Case{HISTVIEW_ES_PATH, "PC_KEYS='Enter Enter Enter'", "TAVRISSP.HLP"}}) {
    EXPECT_EQ(Run(c.program, c.settings), 1) << c.program;
    EXPECT_NE(Unwrapped(Read("screen.txt"))
                  .find(Unwrapped("Help file TAVRIS.HLP not found\nThe program looks for its help "
                                  "file " +
                                  std::string(c.file) + " in the working folder " + dir_.string())),
              std::string::npos)
        << c.program << "\n"
        << Read("screen.txt");
  }
}

TEST_F(ProgramRun, ViewerQuitsOnEscAndStoresItsFiles) {
  CopyHelpFiles();
  EXPECT_EQ(Run(HISTVIEW_PATH, "PC_KEYS='Enter Enter Enter Esc'"), 0);
  EXPECT_EQ(fs::file_size(dir_ / "NORMALP.DAT"), 59u);
  EXPECT_EQ(Read("SKIFTEH.DAT"), std::string(32, '\0'));
  // The window is gone at the end; the shift file's message beneath it comes back.
  EXPECT_NE(Read("screen.txt").find("Skiftehold ikke laest / er slettet (SKIFTEH.DAT)"),
            std::string::npos);
}

// A plant's directory that lacks only its configuration keeps every file byte for byte: the
// collector says the configuration is missing and waits, and no sample is written over it.
TEST_F(ProgramRun, APlantDirectoryWithoutConfigurationKeepsItsFiles) {
  const std::pair<const char*, std::string> files[] = {
      {"FORMDA0.DAT", std::string(39000, '\x11')}, {"FORMDA1.DAT", std::string(39000, '\x22')},
      {"FORVALG.DAT", std::string(4000, '\x33')},  {"FORBRUG.DAT", std::string(16214, '\x44')},
      {"BRUGER.DAT", std::string(550, '\x55')},    {"SYSTEM.DAT", std::string(110, '\x66')},
      {"PLCELAST.DAT", std::string(4898, '\x77')}};
  for (const auto& [name, bytes] : files) std::ofstream(dir_ / name, std::ios::binary) << bytes;
  CopyHelpFiles();
  EXPECT_EQ(Run(TROVALD_PATH, ""), 99);
  EXPECT_NE(Read("screen.txt").find("konfig data ikke laest / er slettet (CONFIG.DAT)"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "CONFIG.DAT"));
  for (const auto& [name, bytes] : files) EXPECT_EQ(Read(name), bytes) << name;
}

// A damaged machine constant (a time offset of 2^50 s, far beyond the shot timer's preset)
// and a damaged set temperature (2^126 C) once ended every start at the first cycle with a
// run-time error. Each record is now a failed read: its message and a zero record, and the
// collector runs its cycles.
TEST_F(ProgramRun, ACollectorWithADamagedRecordRunsOnItsMissingDataPath) {
  ASSERT_EQ(Run(TROVALD_PATH, "PC_KEYS='x q Enter'"), 0);
  for (const auto& [name, offset, bytes] :
       {std::tuple<const char*, int, std::string>{"SYSTEM.DAT", 72,
                                                  std::string("\xB3\0\0\0\0\0", 6)},
        std::tuple<const char*, int, std::string>{"TOLERANC.DAT", 18,
                                                  std::string("\xFF\0\0\0\0\x48", 6)}}) {
    SCOPED_TRACE(name);
    const std::string original = Read(name);
    std::string image = original;
    image.replace(static_cast<std::size_t>(offset), 6, bytes);
    std::ofstream(dir_ / name, std::ios::binary) << image;
    EXPECT_EQ(Run(TROVALD_PATH, "PC_PACED=0 PC_KEYS='Enter +60s x q Enter'"), 0);
    std::ofstream(dir_ / name, std::ios::binary) << original;
  }
  EXPECT_GE(fs::file_size(dir_ / "LOG" / fs::directory_iterator(dir_ / "LOG")->path().filename()),
            2 * 559u);
}

// The folder the collector's first start makes holds what the viewer and the service program
// read at their start: both come up at their form and menu, with no missing-data line.
TEST_F(ProgramRun, TheViewerAndTheServiceProgramStartAtTheirFormInTheSampleFolder) {
  ASSERT_EQ(Run(TROVALD_PATH, "PC_KEYS='x q Enter'"), 0);
  for (const auto& [program, shown] : {std::pair{HISTVIEW_PATH, "Standard distibution"},
                                       std::pair{SERVTEST_PATH, "Search in logdata"}}) {
    // The key script is used up where the program first waits for a key.
    EXPECT_EQ(Run(program, ""), 99) << program;
    const std::string screen = Read("screen.txt");
    EXPECT_NE(screen.find(shown), std::string::npos) << screen;
    EXPECT_EQ(screen.find("ikke laest"), std::string::npos) << screen;
  }
  // The service program's search form reads its parameters without a message too.
  EXPECT_EQ(Run(SERVTEST_PATH, "PC_KEYS='Enter'"), 99);
  EXPECT_EQ(Read("screen.txt").find("ikke laest"), std::string::npos) << Read("screen.txt");
}

// Every program answers --help and --version on standard output with exit code 0, and
// refuses any other word of that form in one line with 255, before it touches the folder.
TEST_F(ProgramRun, EveryProgramAnswersHelpAndVersionAndRefusesOtherDoubleDashWords) {
  const fs::path programs = fs::path(TROVALD_PATH).parent_path();
  const std::pair<const char*, const char*> names[] = {
      {"trovald", "TROVALD.EXE"},   {"trovald_es", "TROVALD.EXE"},
      {"histview", "HISTVIEW.EXE"}, {"histview_es", "HISTVIEW.EXE"},
      {"servtest", "SERVTEST.EXE"}, {"servtest_es", "SERVTEST.EXE"},
      {"robotbak", "ROBOTBAK.EXE"}, {"robotbak_es", "ROBOTBAK.EXE"},
      {"update", "UPDATE.EXE"},     {"dosver", "DOSVER.EXE"},
      {"gamemenu", "GAMEMENU.EXE"}, {"sowari", "SOWARI.EXE"},
      {"brunvik", "BRUNVIK.EXE"},   {"ovflux", "OVFLUX.EXE"},
      {"kodgt", "KODGT.EXE"}};
  for (const auto& [name, dosName] : names) {
    SCOPED_TRACE(name);
    const std::string program = (programs / name).string();
    ASSERT_EQ(Run(program, "", "--help"), 0);
    const std::string help = Read("stdout.txt");
    EXPECT_EQ(help.rfind(std::string(name) + " - ", 0), 0u) << help;
    EXPECT_NE(help.find("README.md, \""), std::string::npos) << help;
    EXPECT_NE(help.find("--version"), std::string::npos) << help;
    EXPECT_EQ(Read("stderr.txt"), "");
    // The version line: the name and a commit, one line.
    ASSERT_EQ(Run(program, "", "--version"), 0);
    const std::string version = Read("stdout.txt");
    const std::string head = std::string(name) + ": built from commit ";
    EXPECT_EQ(version.rfind(head, 0), 0u) << version;
    EXPECT_GT(version.size(), head.size() + 1);
    EXPECT_EQ(version.find('\n'), version.size() - 1);
    EXPECT_EQ(Run(program, "", "X --verbose"), 255);
    EXPECT_EQ(Read("stderr.txt"), std::string(dosName) + ": --verbose: not a word it takes (" +
                                      name + " --help says which it takes)\n");
  }
  // Nothing but the outputs of the runs.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
  // The programs' own words still reach them.
  for (const auto& [program, words, keys] :
       {std::tuple{TROVALD_PATH, "NOPLC", "x q Enter"},
        std::tuple{TROVALD_ES_PATH, "kontor", "x q Enter"},
        std::tuple{SERVTEST_PATH, "FRATAV", "Esc"}, std::tuple{SERVTEST_PATH, "/S", "Esc"}}) {
    EXPECT_EQ(Run(program, std::string("PC_KEYS='") + keys + "'", words), 0) << program << words;
    // Embedded, the service program draws no frame window of its own.
    if (program == std::string(SERVTEST_PATH)) {
      EXPECT_EQ(Read("screen.txt").find("Standalone"), std::string::npos);
    }
  }
}

// One collector per working folder: a second one, while the folder's lock is held, ends at
// once naming the holder, before it makes anything there; the viewer and the service
// program run beside it.
TEST_F(ProgramRun, ASecondCollectorInTheFolderEndsAtOnceAndTheViewerRunsBesideIt) {
  ASSERT_EQ(Run(TROVALD_PATH, "PC_KEYS='x q Enter'"), 0);
  const fs::path empty = dir_ / "empty";
  fs::create_directory(empty);
  const int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  const int emptyFolder = open(empty.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(flock(emptyFolder, LOCK_EX | LOCK_NB), 0);
  const std::string holder = " already (process " + std::to_string(getpid()) + ")\n";
  for (const auto& [program, variant] :
       {std::pair{TROVALD_PATH, "trovald"}, std::pair{TROVALD_ES_PATH, "trovald_es"}}) {
    EXPECT_EQ(Run(program, "PC_KEYS='x q Enter'"), 255) << variant;
    EXPECT_EQ(Read("stderr.txt"),
              "TROVALD.EXE: a collector runs in the working folder " + dir_.string() + holder);
    EXPECT_EQ(RunIn(empty, program, ""), 255) << variant;
    EXPECT_EQ(Read("stderr.txt"),
              "TROVALD.EXE: a collector runs in the working folder " + empty.string() + holder);
  }
  EXPECT_TRUE(fs::is_empty(empty));
  EXPECT_EQ(Run(HISTVIEW_PATH, "PC_KEYS='Esc'"), 0);
  EXPECT_EQ(Run(SERVTEST_PATH, "PC_KEYS='Esc'"), 0);
  close(folder);
  close(emptyFolder);
  EXPECT_EQ(Run(TROVALD_PATH, "PC_KEYS='x q Enter'"), 0);
}

// The running collector holds its folder's lock; a program it starts (the editor on F7)
// neither holds it nor has the folder open.
TEST_F(ProgramRun, TheCollectorHoldsTheFolderAndTheProgramsItStartsDoNot) {
  ASSERT_EQ(Run(TROVALD_PATH, "PC_KEYS='x q Enter'"), 0);
  const fs::path probe = dir_ / "probe.txt";
  ASSERT_EQ(Run(TROVALD_PATH, std::string("PC_PROGRAM_ED_EXE=") + EXECPROBE_PATH +
                                  " EXECPROBE_LOCK=1 EXECPROBE_OUT='" + probe.string() +
                                  "' PC_KEYS='F7 x x q Enter'"),
            0);
  const std::string seen = Read("probe.txt");
  EXPECT_NE(seen.find("folder lock held\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("folder descriptors 0\n"), std::string::npos) << seen;
}

// The collector stood still while its editor ran, as on DOS, where the clock ran on: the
// journal's end of the F8 visit lies the editor's run time after its start.
TEST_F(ProgramRun, TheJournalsEndOfAnEditorVisitComesAfterTheEditorsRunTime) {
  ASSERT_EQ(Run(TROVALD_PATH, "PC_KEYS='x q Enter'"), 0);
  ASSERT_EQ(Run(TROVALD_PATH, std::string("PC_PROGRAM_ED_EXE=") + EXECPROBE_PATH +
                                  " EXECPROBE_RUN_MS=700 PC_KEYS='F8 x x q Enter'"),
            0);
  // The journal's slots after its 24-byte header: number (2 bytes), flag, a spare byte, day
  // (2), milliseconds of the day (4), ...
  const std::string journal = Read("EVENTLOG.DAT");
  int32_t begins = -1, ends = -1;
  for (std::size_t at = 24; at + 24 <= journal.size(); at += 24) {
    const auto* slot = reinterpret_cast<const uint8_t*>(journal.data() + at);
    if ((slot[0] | slot[1] << 8) != 56) continue;
    int32_t ms;
    std::memcpy(&ms, slot + 6, 4);
    (slot[2] == 1 ? begins : ends) = ms;
  }
  ASSERT_GE(begins, 0);
  ASSERT_GE(ends, 0);
  EXPECT_GE(ends - begins, 700);
}

TEST_F(ProgramRun, CollectorStopsAtTheDriveDPrompt) {
  EXPECT_EQ(Run(TROVALD_PATH, "PC_DRIVE_D=none"), 99);
  std::string screen = Read("screen.txt");
  EXPECT_NE(screen.find("English version 1.13"), std::string::npos);
  EXPECT_NE(screen.find("Drive D: does not exist. Make a hardware reset now."), std::string::npos);
}

TEST_F(ProgramRun, SpanishCollectorShowsItsOwnDriveMessageAndNoVersion) {
  EXPECT_EQ(Run(TROVALD_ES_PATH, "PC_DRIVE_D=none"), 99);
  std::string screen = Read("screen.txt");
  EXPECT_NE(screen.find("Drive D: no existe haga un reset harware ahora"), std::string::npos);
  EXPECT_EQ(screen.find("version"), std::string::npos);
}

TEST_F(ProgramRun, AKeyScriptThatCannotBeReadIsReported) {
  EXPECT_EQ(Run(TROVALD_PATH, "PC_KEYS='\"x'"), 255);
  EXPECT_NE(Read("stderr.txt").find("closing quote"), std::string::npos);
}

// A setting that cannot be used ends the program before it starts: one line on standard
// error, exit code 255, nothing made in the working directory.
TEST_F(ProgramRun, ASettingThatCannotBeUsedIsOneLineAndExitCode255) {
  const std::pair<const char*, const char*> cases[] = {
      {"PC_COM1=/dev/ttyNOSUCHLINE",
       "TROVALD.EXE: PC_COM1=\"/dev/ttyNOSUCHLINE\": No such file or directory; accepted: sim, "
       "pty, none, or the path of a serial device that can be opened (/dev/ttyUSB0)\n"},
      {"PC_START='2026-02-29 08:00:00'",
       "TROVALD.EXE: PC_START=\"2026-02-29 08:00:00\": no such date and time; accepted: "
       "yyyy-mm-dd hh:mm:ss, a day of 1980 to 2099 that exists\n"},
      {"PC_DISPLAY=screen",
       "TROVALD.EXE: PC_DISPLAY=\"screen\": not a display it knows; accepted: terminal, "
       "headless or window\n"},
      {"PC_DISPLAY=window",
       "TROVALD.EXE: PC_DISPLAY=\"window\": no display (DISPLAY and WAYLAND_DISPLAY are not "
       "set); accepted: window only where a display is present, terminal or headless\n"},
      {"PC_USER_FILE_KEY=256",
       "TROVALD.EXE: PC_USER_FILE_KEY=\"256\": out of range; accepted: a whole number from 0 "
       "to 255\n"},
      {"PC_PLANT=busy",
       "TROVALD.EXE: PC_PLANT=\"busy\": not a plant scenario; accepted: cycles, idle\n"},
      // A name that is no setting would be ignored without a word and its default run.
      {"PC_Plant=idle",
       "TROVALD.EXE: PC_Plant=\"idle\": no such setting; the nearest is PC_PLANT\n"},
      {"PC_COM3=pty", "TROVALD.EXE: PC_COM3=\"pty\": no such setting; the nearest is PC_COM1\n"},
      {"PC_KEY_SCRIPT='x'",
       "TROVALD.EXE: PC_KEY_SCRIPT=\"x\": no such setting; the nearest is PC_KEYS\n"},
      {"PC_PROGRAM_ed_EXE=/bin/true",
       "TROVALD.EXE: PC_PROGRAM_ed_EXE=\"/bin/true\": no such setting; the nearest is "
       "PC_PROGRAM_ED_EXE\n"},
      {"PC_DRIVE_C=/tmp",
       "TROVALD.EXE: PC_DRIVE_C=\"/tmp\": no such setting; the nearest is PC_DRIVE_A\n"},
  };
  for (const auto& [setting, line] : cases) {
    EXPECT_EQ(Run(TROVALD_PATH, setting), 255) << setting;
    EXPECT_EQ(Read("stderr.txt"), line);
  }
  // The drive and program forms are settings.
  EXPECT_EQ(Run(DOSVER_PATH, "PC_DRIVE_Q=/tmp PC_PROGRAM_NOTES_EXE=/bin/true"), 6);
  EXPECT_EQ(Read("stderr.txt"), "");
  EXPECT_EQ(Run(DOSVER_PATH, "PC_DOS_VERSION=6.22.1"), 255);
  EXPECT_NE(Read("stderr.txt").find("PC_DOS_VERSION=\"6.22.1\": not a DOS version"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "D"));
  EXPECT_FALSE(fs::exists(dir_ / "EVENTLOG.DAT"));
}

// A working folder that cannot be written (the files and the folder write-protected): the
// collector, the install tool and the robot backup say so in one line and end with 255 before
// anything else; the viewer and the service program stop at their help file, which the kit
// opens for writing too, with a line naming the folder; the DOS-version tool runs.
TEST_F(ProgramRun, AWorkingFolderThatCannotBeWrittenIsNamedWithItsReason) {
  const fs::path plant = dir_ / "plant";
  fs::create_directories(plant);
  for (const char* name : {"ZOVOVOV.IRI", "TAVRISSP.HLP"})
    fs::copy_file(fs::path(TROVALD_PATH).parent_path() / name, plant / name);
  constexpr auto kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const auto& e : fs::directory_iterator(plant))
    fs::permissions(e.path(), kWrite, fs::perm_options::remove);
  fs::permissions(plant, kWrite, fs::perm_options::remove);
  const std::string reason = "cannot be written: Permission denied";
  for (const auto& [program, name] :
       {std::pair{TROVALD_PATH, "TROVALD.EXE"}, std::pair{UPDATE_PATH, "UPDATE.EXE"},
        std::pair{ROBOTBAK_PATH, "ROBOTBAK.EXE"}}) {
    EXPECT_EQ(RunIn(plant, program, ""), 255) << name;
    EXPECT_EQ(Read("stderr.txt"),
              std::string(name) + ": the working folder " + plant.string() + " " + reason + "\n");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(plant), fs::directory_iterator()), 2);
  for (const char* program : {HISTVIEW_PATH, SERVTEST_PATH}) {
    EXPECT_EQ(RunIn(plant, program, "PC_KEYS='Enter Enter Enter Esc'"), 1) << program;
    EXPECT_NE(Unwrapped(Read("screen.txt"))
                  .find(Unwrapped("Help file TAVRIS.HLP not opened: the working folder " +
                                  plant.string() + " " + reason)),
              std::string::npos)
        << program << "\n"
        << Read("screen.txt");
  }
  EXPECT_EQ(RunIn(plant, DOSVER_PATH, ""), 6);
  fs::permissions(plant, kWrite, fs::perm_options::add);
}

// Without a terminal and without PC_DISPLAY the program says why it runs headless.
TEST_F(ProgramRun, WithoutATerminalTheProgramSaysItRunsHeadless) {
  EXPECT_EQ(Run(TROVALD_PATH, "PC_DISPLAY= PC_KEYS='x q Enter' < /dev/null"), 0);
  EXPECT_EQ(Read("stderr.txt"),
            "TROVALD.EXE: standard input is not a terminal, so it runs headless: keys come from "
            "PC_KEYS, the last screen goes to screen.txt (PC_DISPLAY=headless: no line)\n");
}

TEST_F(ProgramRun, DosVersionReporterEndsWithTheMajorVersion) {
  EXPECT_EQ(Run(DOSVER_PATH, "PC_DOS_VERSION=4.01"), 4);
  EXPECT_EQ(Read("stdout.txt"), "This is DOS version 4.1\r\n");
}

// On its default line the robot backup talks to the simulated robot: one program saved
// under a name, in either variant.
TEST_F(ProgramRun, RobotBackupSavesAProgramFromTheSimulatedRobot) {
  for (const char* program : {ROBOTBAK_PATH, ROBOTBAK_ES_PATH}) {
    SCOPED_TRACE(program);
    fs::remove_all(dir_ / "ROBOT");
    fs::create_directories(dir_ / "ROBOT");
    EXPECT_EQ(Run(program, "PC_KEYS='2 \"3\" Enter \"prog3\" Enter 9'"), 0);
    EXPECT_EQ(Read("ROBOT/PROG3.RBP").size(), 12288u);
  }
}

}  // namespace
