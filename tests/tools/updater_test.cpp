// The install and update tool on a working directory of its own: the lines it leaves on the
// screen, the files and directories it makes, what it leaves alone, and its exit code.
#include "tools/updater.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The number goes in without padding, so 7 gives "CTRLLOG/7.CTL". That matters because a padded
// name such as 0120.CTL is not taken for a log and gets erased.
std::string Ctl(int i) {
  return "CTRLLOG/" + std::to_string(i) + ".CTL";
}

// Base of both the plain tests and the table-driven ones. A test arranges files through the host
// file system, calls Run, then compares the screen, the exit code or the directory tree with what
// it expects.
class UpdaterTest : public testsupport::PcTest {
 protected:
  // A directory the tool has nothing to do in, written by hand.
  void Prepare() {
    // Mould files are numbered from 0, which makes 20 of them, while the control logs are numbered
    // from 1.
    for (int n = 0; n <= 19; ++n)
      WriteFile("FORMDA" + std::to_string(n) + ".DAT", std::string(39000, '\0'));
    for (int i = 1; i <= 100; ++i) WriteFile(Ctl(i), std::string(21672, '\0'));
    // LOG and ROBOT stay empty, so a case can take them away with the plain, non-recursive
    // fs::remove.
    fs::create_directories(workDir() / "LOG");
    fs::create_directories(workDir() / "ROBOT");
  }

  int Run() {
    // The tool ends by halting, so its exit code comes back through RunUntilHalt and not as a
    // return value.
    return RunUntilHalt([] { tools::UpdaterMain(); });
  }

  // The screen's lines without their trailing blanks, empty ones left out.
  static Lines ScreenLines() {
    Lines lines;
    std::istringstream dump(testsupport::ScreenDump());
    for (std::string line; std::getline(dump, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }

  // Every file under the working directory with its bytes.
  std::map<std::string, std::string> Tree() {
    // A directory is entered with the marker "<dir>" in place of bytes, so one that appears,
    // vanishes or turns into a file changes the map too.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(workDir()))
      files[fs::relative(e.path(), workDir()).string()] =
          e.is_directory() ? "<dir>" : ReadFile(fs::relative(e.path(), workDir()).string());
    return files;
  }

  int CtlCount() {
    int count = 0;
    // Regular files count whatever their names, so a leftover with an odd name pushes the total
    // past 100. Subdirectories are passed over.
    for (const auto& e : fs::directory_iterator(workDir() / "CTRLLOG"))
      if (e.is_regular_file()) ++count;
    return count;
  }

  // Exactly the hundred numbers of the window, each a whole file.
  void ExpectFullCtrlLog(int first = 1) {
    // The count and the loop need each other: 100 files in all, with each of the 100 numbers
    // present, leave no room for a file outside the window. With first = 50 the loop covers 50 to
    // 149.
    EXPECT_EQ(CtlCount(), 100);
    for (int i = first; i < first + 100; ++i)
      ASSERT_EQ(fs::file_size(workDir() / Ctl(i)), 21672u) << i;
  }
};

const char* kVersion = "Updating to version 1.00";
const char* kNothing = "Nothing to update !!!!";
// The number at the end is the last one the running counter left on the line: 100 after a full set
// is made, 57 when only file 57 was missing.
const char* kMakeCtl = "Not enough CTRLLOG files ! Make CTRLLOG files ! WAIT   100";

TEST_F(UpdaterTest, EmptyFolderGetsEverything) {
  EXPECT_EQ(Run(), 0);
  // Twenty mould files count one each and the whole CTRLLOG set counts one, which gives 21.
  // Directories add nothing.
  EXPECT_EQ(tools::UpdateCount, 21);
  // 26 lines: the first two have scrolled off the top.
  Lines expected;
  // Starts at 1 because the version line and the line for Formda0 are the two that scrolled away.
  for (int n = 1; n <= 19; ++n) expected.push_back("Making Formda" + std::to_string(n) + ".dat");
  expected.insert(expected.end(), {"Make CTRLLOG directory", kMakeCtl, "Make LOG directory",
                                   "Make ROBOT directory"});
  EXPECT_EQ(ScreenLines(), expected);
  for (int n = 0; n <= 19; ++n)
    EXPECT_TRUE(ReadFile("FORMDA" + std::to_string(n) + ".DAT") == std::string(39000, '\0')) << n;
  ExpectFullCtrlLog();
  EXPECT_TRUE(fs::is_directory(workDir() / "LOG"));
  EXPECT_TRUE(fs::is_directory(workDir() / "ROBOT"));
}

TEST_F(UpdaterTest, SecondRunChangesNothing) {
  ASSERT_EQ(Run(), 0);
  std::map<std::string, std::string> before = Tree();
  Restart();
  EXPECT_EQ(Run(), 0);
  // 24 characters of text and 56 blanks fill the 80 columns, so nothing else may stand in the row.
  EXPECT_EQ(testsupport::RowText(1), std::string(kVersion) + std::string(56, ' '));
  EXPECT_EQ(testsupport::RowText(2, 1, 23), "Nothing to update !!!! ");
  EXPECT_EQ(ScreenLines(), (Lines{kVersion, kNothing}));
  // Whole maps are compared, so an added file fails as surely as a changed or lost one.
  EXPECT_TRUE(Tree() == before);
}

struct UpdateCase {
  const char* name;
  // Takes the base fixture because UpdaterCases comes later and itself needs this struct as its
  // parameter type. The lambdas may cast down to UpdaterCases, since TEST_P creates objects
  // derived from it.
  std::function<void(UpdaterTest&)> change;
  Lines lines;  // after the version line
  // Expected tools::UpdateCount. Erasing a set of the old size and filling the set up to 100 count
  // one each, however many files they touch.
  int count;
  int exitCode;
};

class UpdaterCases : public UpdaterTest, public ::testing::WithParamInterface<UpdateCase> {
 public:
  // Public forwarders, because the lambdas of kCases stand outside the class and cannot reach
  // protected members.
  void Write(const std::string& name, const std::string& bytes) { WriteFile(name, bytes); }
  fs::path Dir() { return workDir(); }
};

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  // The bytes run 1, 8, 15 and so on, and repeat after 256. They differ from the zero bytes the
  // tool fills with, so kept data can be told from new data.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 1);
  return s;
}

const UpdateCase kCases[] = {
    {"MouldFileMissing",
     [](UpdaterTest& t) { fs::remove(static_cast<UpdaterCases&>(t).Dir() / "FORMDA3.DAT"); },
     {"Making Formda3.dat"},
     1,
     0},
    {"MouldFileEmpty",
     [](UpdaterTest& t) { static_cast<UpdaterCases&>(t).Write("FORMDA3.DAT", ""); },
     {"Making Formda3.dat"},
     1,
     0},
    {"MouldFileShort",
     [](UpdaterTest& t) { static_cast<UpdaterCases&>(t).Write("FORMDA3.DAT", Pattern(38999)); },
     {"Making Formda3.dat"},
     1,
     0},
    {"MouldFileFull",
     [](UpdaterTest& t) { static_cast<UpdaterCases&>(t).Write("FORMDA3.DAT", Pattern(39000)); },
     {kNothing},
     0,
     0},
    {"MouldFileLonger",
     [](UpdaterTest& t) { static_cast<UpdaterCases&>(t).Write("FORMDA3.DAT", Pattern(39001)); },
     {kNothing},
     0,
     0},
    {"MouldFileOtherCase",
     [](UpdaterTest& t) {
       auto& c = static_cast<UpdaterCases&>(t);
       // On a case-sensitive host the two spellings are separate files. Without this removal the
       // upper-case one would still be found and the case would prove nothing.
       fs::remove(c.Dir() / "FORMDA5.DAT");
       c.Write("formda5.dat", Pattern(39000));
     },
     {kNothing},
     0,
     0},
    {"MouldFileIsADirectory",
     [](UpdaterTest& t) {
       auto& c = static_cast<UpdaterCases&>(t);
       // The file has to go first, since a directory cannot be made under a name a file holds. The
       // tool then fails in the same way, and as nothing was updated the "Nothing to update" line
       // still follows the error.
       fs::remove(c.Dir() / "FORMDA3.DAT");
       fs::create_directories(c.Dir() / "FORMDA3.DAT");
     },
     {"ERROR !!!! Cannot make Formda3.dat", kNothing},
     0,
     1},
    {"CtrlLogOldSize",
     [](UpdaterTest& t) {
       // Erasing the old set and making the new one are counted separately, hence the 2.
       for (int i = 1; i <= 100; ++i)
         static_cast<UpdaterCases&>(t).Write(Ctl(i), std::string(20000, '\1'));
     },
     {"Erase old CTRLLOG files !  WAIT     100", kMakeCtl},
     2,
     0},
    {"CtrlLog101",
     [](UpdaterTest& t) {
       // The window moves up to 2..101 and file 1 is erased, which is why the counter on the line
       // ends at 1.
       static_cast<UpdaterCases&>(t).Write(Ctl(101), std::string(21672, '\0'));
     },
     {"Not enough CTRLLOG files ! Make CTRLLOG files ! WAIT     1"},
     1,
     0},
    {"CtrlLog99",
     [](UpdaterTest& t) { fs::remove(static_cast<UpdaterCases&>(t).Dir() / Ctl(57)); },
     {"Not enough CTRLLOG files ! Make CTRLLOG files ! WAIT    57"},
     1,
     0},
    {"CtrlLogOneOdd",
     [](UpdaterTest& t) { static_cast<UpdaterCases&>(t).Write(Ctl(50), std::string(1000, '\0')); },
     {kNothing},
     0,
     0},
    // The first file found tells the size of the set: one odd file at the end of the
    // directory changes nothing.
    {"CtrlLogLastOdd",
     [](UpdaterTest& t) { static_cast<UpdaterCases&>(t).Write(Ctl(99), std::string(1000, '\0')); },
     {kNothing},
     0,
     0},
    {"CtrlLogDirectoryEntry",
     [](UpdaterTest& t) {
       fs::create_directories(static_cast<UpdaterCases&>(t).Dir() / "CTRLLOG/0.CTL");
     },
     {kNothing},
     0,
     0},
    {"LogAndRobotMissing",
     [](UpdaterTest& t) {
       fs::remove(static_cast<UpdaterCases&>(t).Dir() / "LOG");
       fs::remove(static_cast<UpdaterCases&>(t).Dir() / "ROBOT");
     },
     {"Make LOG directory", "Make ROBOT directory", kNothing},
     0,
     0},
    {"LogIsAFile",
     [](UpdaterTest& t) {
       auto& c = static_cast<UpdaterCases&>(t);
       fs::remove(c.Dir() / "LOG");
       fs::remove(c.Dir() / "ROBOT");
       c.Write("LOG", "x");
     },
     {"Make LOG directory", "ERROR !!!! Cannot make LOG directory", "Make ROBOT directory",
      kNothing},
     0,
     1},
    {"EraseFails",
     [](UpdaterTest& t) {
       // A 101st file is what makes the tool erase number 1, the erase that is set to fail. The
       // update still counts, but the exit code becomes 1.
       static_cast<UpdaterCases&>(t).Write(Ctl(101), std::string(21672, '\0'));
       platform::dos::FailNth(platform::dos::DosOp::Erase, 1, platform::dos::kAccessDenied);
     },
     {"Not enough CTRLLOG files ! Make CTRLLOG files ! WAIT     1",
      "ERROR !!!! Cannot erase CTRLLOG\\1.CTL"},
     1,
     1},
    {"DiskFullWhileMaking",
     [](UpdaterTest& t) {
       // With two files missing, the first write makes 57 and the second, which fails, falls on
       // 58.
       fs::remove(static_cast<UpdaterCases&>(t).Dir() / Ctl(57));
       fs::remove(static_cast<UpdaterCases&>(t).Dir() / Ctl(58));
       platform::dos::FailNth(platform::dos::DosOp::Write, 2, platform::dos::kDiskFull);
     },
     {"Not enough CTRLLOG files ! Make CTRLLOG files ! WAIT    58",
      "ERROR !!!! Cannot write CTRLLOG\\58.CTL"},
     1,
     1},
};

TEST_P(UpdaterCases, WritesItsLinesAndMendsWhatIsWrong) {
  const UpdateCase& c = GetParam();
  Prepare();
  c.change(*this);
  // Taken after the change, so the altered folder is what the run is measured against.
  std::map<std::string, std::string> before = Tree();
  EXPECT_EQ(Run(), c.exitCode);
  EXPECT_EQ(tools::UpdateCount, c.count);
  Lines expected{kVersion};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  EXPECT_EQ(ScreenLines(), expected);
  if (c.count == 0 && c.exitCode == 0) {
    // Only directories may have been made.
    std::map<std::string, std::string> after = Tree();
    // The loop goes over the old names only, so new directories pass unnoticed. A file that
    // vanished reads as an empty string from the map and fails against its former bytes.
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after[name] == bytes) << name;
  }
  // Runs that end in an error are left out, because a failed erase or write leaves the set
  // incomplete or one too many.
  if (c.count > 0 && c.exitCode == 0)
    ExpectFullCtrlLog(std::string(c.name) == "CtrlLog101" ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdaterCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) {
                           // The name becomes part of the test's name, so it has to be unique and
                           // made of letters and digits.
                           return info.param.name;
                         });

// A folder the collector used for fewer than 100 cycles keeps its recorded logs byte for
// byte; the window of numbers reaches up to the highest whole file, and what lies outside it,
// is not whole or is not named as the collector names its files is erased.
TEST_F(UpdaterTest, RecordedControlLogsAreKept) {
  Prepare();
  fs::remove_all(workDir() / "CTRLLOG");
  // The first byte is replaced by the file's number, so logs that changed places would be noticed.
  for (int i = 1; i <= 32; ++i) WriteFile(Ctl(i), Pattern(21672).replace(0, 1, 1, char(i)));
  EXPECT_EQ(Run(), 0);
  // Only the making line appears. The highest whole file is 32, but the window does not go below
  // 1, so it is 1..100 and 33 to 100 are filled in.
  EXPECT_EQ(ScreenLines(), (Lines{kVersion, kMakeCtl}));
  for (int i = 1; i <= 32; ++i)
    ASSERT_TRUE(ReadFile(Ctl(i)) == Pattern(21672).replace(0, 1, 1, char(i))) << i;
  for (int i = 33; i <= 100; ++i) ASSERT_TRUE(ReadFile(Ctl(i)) == std::string(21672, '\0')) << i;
  ExpectFullCtrlLog();

  Restart();
  fs::remove_all(workDir() / "CTRLLOG");
  // With 149 the highest whole file, the window is 50..149: these 39 logs stay and 50 to 110 are
  // made.
  for (int i = 111; i <= 149; ++i) WriteFile(Ctl(i), Pattern(21672));
  // If this empty file counted, the window would end at 150 and start at 51.
  WriteFile(Ctl(150), "");                        // cut short: not whole
  WriteFile(Ctl(30), Pattern(21672));             // below the window
  WriteFile("CTRLLOG/0120.CTL", Pattern(21672));  // not a name of the collector
  EXPECT_EQ(Run(), 0);
  ExpectFullCtrlLog(50);
  for (int i = 111; i <= 149; ++i) ASSERT_TRUE(ReadFile(Ctl(i)) == Pattern(21672)) << i;
  EXPECT_TRUE(ReadFile(Ctl(50)) == std::string(21672, '\0'));
  EXPECT_FALSE(FileExists(Ctl(150)));
  EXPECT_FALSE(FileExists(Ctl(30)));
  EXPECT_FALSE(FileExists("CTRLLOG/0120.CTL"));
}

TEST_F(UpdaterTest, ShortMouldFileKeepsItsBytes) {
  Prepare();
  WriteFile("FORMDA3.DAT", Pattern(38999));
  EXPECT_EQ(Run(), 0);
  // The file is lengthened and not made anew: 38999 bytes are kept and one zero byte brings it to
  // 39000.
  EXPECT_TRUE(ReadFile("FORMDA3.DAT") == Pattern(38999) + std::string(1, '\0'));
}

TEST_F(UpdaterTest, ErrorLinesAndAllLaterOutputAreInCFh) {
  WriteFile("LOG", "x");
  EXPECT_EQ(Run(), 1);
  int row, column;
  // Has to stop the test on failure, because row is used below and has no value until the text is
  // found.
  ASSERT_TRUE(testsupport::FindText("ERROR !!!! Cannot make LOG directory", row, column));
  EXPECT_EQ(testsupport::RowAttrs(row, 1, 2), "CF CF");
  // The colour is not set back after the error line, so it carries over to the next one.
  EXPECT_EQ(testsupport::RowAttrs(row + 1, 1, 2), "CF CF");  // "Make ROBOT directory"
  // "Make LOG directory" was written before the attempt failed, so it still has the normal 07h.
  EXPECT_EQ(testsupport::RowAttrs(row - 1, 1, 2), "07 07");
  EXPECT_TRUE(fs::is_directory(workDir() / "ROBOT"));  // the later checks still ran
  EXPECT_EQ(ReadFile("LOG"), "x");
}

}  // namespace
