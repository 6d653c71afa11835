// DOS names on the host folders: case, upper-case creation, names that try to leave the
// drive, drive letters and current directories.
#include <filesystem>
#include <fstream>

#include "platform/dos/dos.h"
#include "tests/support/pc_test.h"

namespace dos = platform::dos;
namespace fs = std::filesystem;

namespace {

// Creates, opens and looks up files by DOS name and checks where they land in the host work
// folder. CreateAndResult runs a whole write and returns its I/O status; HostNames shows the
// spelling on the host. Current drive and directory are state shared by successive calls, so the
// order of steps within a test matters.
class DosNames : public testsupport::PcTest {
 protected:
  // IOResult is read once, after Close, so an error from Rewrite has to last through BlockWrite
  // and Close; the cases expecting 3 depend on it.
  int CreateAndResult(const std::string& name) {
    dos::File f;
    dos::Assign(f, name);
    dos::Rewrite(f, 1);
    dos::BlockWrite(f, "n", 1);
    dos::Close(f);
    return dos::IOResult();
  }
  std::vector<std::string> HostNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DosNames, MatchedWithoutCaseAndMadeInUpperCase) {
  WriteFile("Formda3.dat", "old");
  EXPECT_EQ(CreateAndResult("FormDa3.dat"), 0);  // the same file, keeps its host name
  EXPECT_EQ(ReadFile("Formda3.dat"), "n");
  EXPECT_EQ(CreateAndResult("newfile.dat"), 0);
  dos::MkDir("log");
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(CreateAndResult("Log/20261218.lo5"), 0);
  EXPECT_EQ(CreateAndResult("LOG\\verylongname.text"), 0);  // cut as DOS cuts it
  EXPECT_TRUE(FileExists("LOG/VERYLONG.TEX"));
  EXPECT_TRUE(dos::FileExists("log\\verylongname.tex"));
  EXPECT_EQ(HostNames(workDir()), (std::vector<std::string>{"Formda3.dat", "LOG", "NEWFILE.DAT"}));
  EXPECT_TRUE(FileExists("LOG/20261218.LO5"));
  EXPECT_TRUE(dos::FileExists("log\\20261218.LO5"));
  EXPECT_FALSE(dos::FileExists("LOG"));  // a directory is not a file
  // Making a directory that exists gives 5, whereas a file in a missing directory gives 3.
  dos::MkDir("LOG");
  EXPECT_EQ(dos::IOResult(), 5);
  EXPECT_EQ(CreateAndResult("NODIR\\X.DAT"), 3);
}

// Names as a program builds them from what was typed stay inside the drive's folder; a
// link that the plant put into the folder (the day logs on a larger disk) is followed
// wherever it leads, and a save through it replaces the file it leads to.
TEST_F(DosNames, TypedNamesStayInsideTheDriveAndLinksAreFollowed) {
  fs::create_directories(workDir() / "LOG");
  fs::path outside = workDir().parent_path() / (workDir().filename().string() + "-outside");
  fs::create_directories(outside);
  fs::create_symlink(outside, workDir() / "LINK");
  for (const char* name : {"..\\x.dat", "LOG\\..\\..\\x.dat", "C:\\..\\x.dat", "/tmp/x.dat",
                           "LINK\\..\\..\\x.dat", "E:\\x.dat", "a*b.dat", "a<b.dat"}) {
    EXPECT_EQ(CreateAndResult(name), 3) << name;
    dos::File f;
    dos::Assign(f, name);
    dos::Reset(f, 1);
    EXPECT_NE(dos::IOResult(), 0) << name;
  }
  EXPECT_TRUE(fs::is_empty(outside));
  // Going up inside the drive is fine.
  EXPECT_EQ(CreateAndResult("LOG\\..\\UP.DAT"), 0);
  EXPECT_TRUE(FileExists("UP.DAT"));

  EXPECT_EQ(CreateAndResult("LINK\\x.dat"), 0);
  EXPECT_TRUE(fs::exists(outside / "X.DAT"));
  dos::SearchRec s;
  dos::FindFirst("link\\*.*", dos::kArchive, s);
  EXPECT_EQ(dos::DosError, 0);
  EXPECT_EQ(s.name, "X.DAT");
  dos::FindFirst("*.*", dos::kDirectory, s);
  bool linkShown = false;
  for (; dos::DosError == 0; dos::FindNext(s)) linkShown = linkShown || s.name == "LINK";
  EXPECT_TRUE(linkShown);
  // A data file that is a link stays one: the save goes to the file it leads to.
  std::ofstream(outside / "TABLE.DAT") << "old";
  fs::create_symlink(outside / "TABLE.DAT", workDir() / "TABLE.DAT");
  EXPECT_EQ(CreateAndResult("Table.dat"), 0);
  EXPECT_TRUE(fs::is_symlink(workDir() / "TABLE.DAT"));
  EXPECT_EQ(ReadFile("TABLE.DAT"), "n");
  fs::remove_all(outside);
}

TEST_F(DosNames, DriveDIsAFolderOfItsOwnByDefault) {
  // Drives count from 0 here, so C: is 2 and D: is 3. GetDir counts from 1, with 0 for the current
  // drive, so C: is 3 there.
  EXPECT_EQ(dos::GetCurrentDrive(), 2);
  EXPECT_EQ(CreateAndResult("D:1.SCR"), 0);
  EXPECT_TRUE(FileExists("D/1.SCR"));
  dos::SetCurrentDrive(3);
  EXPECT_EQ(dos::GetCurrentDrive(), 3);
  EXPECT_EQ(dos::GetDir(0), "D:\\");
  EXPECT_TRUE(dos::FileExists("1.scr"));
  dos::SetCurrentDrive(4);  // E: does not exist
  EXPECT_EQ(dos::GetCurrentDrive(), 3);
}

TEST_F(DosNames, DriveSettings) {
  // A folder a setting names must be there (the settings test has the ones that are not).
  fs::create_directory(workDir() / "ramdisk");
  Restart({{"DRIVE_D", "none"}, {"DRIVE_E", "ramdisk"}});
  dos::SetCurrentDrive(3);
  EXPECT_EQ(dos::GetCurrentDrive(), 2);
  EXPECT_EQ(CreateAndResult("D:1.SCR"), 3);
  // DiskFree counts from 1, so 4 is D:, which is switched off and gives -1.
  EXPECT_EQ(dos::DiskFree(4), -1);
  EXPECT_FALSE(fs::exists(workDir() / "D"));
  EXPECT_EQ(CreateAndResult("e:\\2.scr"), 0);
  EXPECT_TRUE(FileExists("ramdisk/2.SCR"));
  dos::ChDir("Q:\\");
  EXPECT_EQ(dos::IOResult(), 15);
}

TEST_F(DosNames, CurrentDirectory) {
  dos::MkDir("LOG");
  dos::ChDir("log");
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(dos::GetDir(0), "C:\\LOG");
  EXPECT_EQ(CreateAndResult("HERE.LO5"), 0);
  EXPECT_TRUE(FileExists("LOG/HERE.LO5"));
  // LOG already holds HERE.LO5, so being the current directory (16) is reported ahead of not being
  // empty (5).
  dos::RmDir("\\LOG");
  EXPECT_EQ(dos::IOResult(), 16);
  dos::ChDir("..");
  EXPECT_EQ(dos::GetDir(3), "C:\\");
  // The root has nothing above it, so ".." fails with 3 here.
  dos::ChDir("..");
  EXPECT_EQ(dos::IOResult(), 3);
  dos::ChDir("NOWHERE");
  EXPECT_EQ(dos::IOResult(), 3);
  dos::RmDir("LOG");
  EXPECT_EQ(dos::IOResult(), 5);  // not empty
}

TEST_F(DosNames, CommandLine) {
  EXPECT_EQ(dos::ParamCount(), 0);
  EXPECT_EQ(dos::ParamStr(0), "C:\\PROGRAM.EXE");
  EXPECT_EQ(dos::ParamStr(1), "");
}

}  // namespace
