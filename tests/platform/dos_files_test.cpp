// Record files: whole-record reads and writes, the I/O result that makes later steps do
// nothing, write-protected files, faults and a full disk.
#include <sys/stat.h>

#include <filesystem>

#include "platform/dos/dos.h"
#include "platform/pascal/runtime.h"
#include "tests/support/pc_test.h"

namespace dos = platform::dos;

namespace {

class DosFiles : public testsupport::PcTest {
 protected:
  void MakeReadOnly(const std::string& name) {
    std::filesystem::permissions(workDir() / name, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  }
};

TEST_F(DosFiles, WritesAndReadsWholeRecords) {
  dos::File f;
  dos::Assign(f, "Test.dat");
  dos::Rewrite(f, 4);
  const char data[] = {1, 2, 3, 4, 5, 6, 7, 8};
  dos::BlockWrite(f, data, 2);
  dos::Close(f);
  ASSERT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("TEST.DAT"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));

  dos::Reset(f, 4);
  EXPECT_EQ(dos::FileSize(f), 2);
  dos::Seek(f, 1);
  char rec[4] = {};
  dos::BlockRead(f, rec, 1);
  EXPECT_EQ(std::string(rec, 4), "\x05\x06\x07\x08");
  EXPECT_TRUE(dos::Eof(f));
  EXPECT_EQ(dos::FilePos(f), 2);
  dos::Seek(f, 1);
  dos::Truncate(f);
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("TEST.DAT"), std::string("\x01\x02\x03\x04", 4));
}

TEST_F(DosFiles, ShortReadIsReadPastEndUnlessCounted) {
  WriteFile("SHORT.DAT", "abc");
  dos::File f;
  dos::Assign(f, "short.dat");
  dos::Reset(f, 4);
  char rec[4];
  uint32_t got = 99;
  dos::BlockRead(f, rec, 1, &got);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(dos::IOResult(), 0);
  dos::Seek(f, 0);
  dos::BlockRead(f, rec, 1);
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 100);
  EXPECT_EQ(dos::IOResult(), 0);
}

// A last record cut short is no record: the size counts whole records and the end of the
// file comes after the last whole one, so a reader that tests Eof reads no piece.
TEST_F(DosFiles, ALastRecordCutShortIsNotCounted) {
  WriteFile("PIECE.DAT", std::string(2 * 4 + 3, 'r'));
  dos::File f;
  dos::Assign(f, "piece.dat");
  dos::Reset(f, 4);
  EXPECT_EQ(dos::FileSize(f), 2);
  char rec[8];
  dos::BlockRead(f, rec, 1);
  EXPECT_FALSE(dos::Eof(f));
  dos::BlockRead(f, rec, 1);
  EXPECT_EQ(dos::FilePos(f), 2);
  EXPECT_TRUE(dos::Eof(f));
  EXPECT_EQ(dos::IOResult(), 0);
  // Reading the piece all the same is a read past the end; counted, it gives no record.
  uint32_t got = 99;
  dos::BlockRead(f, rec, 1, &got);
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(dos::Eof(f));
  dos::Seek(f, 1);
  dos::BlockRead(f, rec, 2);
  EXPECT_EQ(dos::IOResult(), 100);
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 0);
  // A file smaller than one record is empty and at its end at once.
  WriteFile("CRUMB.DAT", "abc");
  dos::Assign(f, "crumb.dat");
  dos::Reset(f, 4);
  EXPECT_EQ(dos::FileSize(f), 0);
  EXPECT_TRUE(dos::Eof(f));
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 0);
}

TEST_F(DosFiles, FirstFailureMakesTheFollowingStepsDoNothing) {
  WriteFile("OTHER.DAT", "12345678");
  dos::File f;
  dos::Assign(f, "Missing.dat");
  dos::Reset(f, 4);
  char rec[4] = {'x', 'x', 'x', 'x'};
  dos::BlockRead(f, rec, 1);
  dos::Close(f);
  // One result covers the three steps.
  EXPECT_EQ(dos::IOResult(), 2);
  EXPECT_EQ(std::string(rec, 4), "xxxx");

  // A pending error stops an open of a file that exists as well.
  dos::Reset(f, 4);
  dos::File g;
  dos::Assign(g, "OTHER.DAT");
  dos::Reset(g, 4);
  EXPECT_EQ(dos::IOResult(), 2);
  dos::BlockRead(g, rec, 1);
  EXPECT_EQ(dos::IOResult(), 103);
}

TEST_F(DosFiles, FailedReadsDoNotUseUpTheHandles) {
  WriteFile("SHORT.DAT", "ab");
  for (int i = 0; i < 40; ++i) {
    dos::File f;
    dos::Assign(f, "SHORT.DAT");
    dos::Reset(f, 4);
    char rec[4];
    dos::BlockRead(f, rec, 1);
    dos::Close(f);
    ASSERT_EQ(dos::IOResult(), 100) << "pass " << i;
  }
}

TEST_F(DosFiles, TooManyOpenFiles) {
  WriteFile("A.DAT", "x");
  std::vector<dos::File> files(20);
  int err = 0;
  for (auto& f : files) {
    dos::Assign(f, "A.DAT");
    dos::Reset(f, 1);
    if ((err = dos::IOResult()) != 0) break;
  }
  EXPECT_EQ(err, 4);
}

TEST_F(DosFiles, WriteProtectedFileOpensForReadingOnly) {
  WriteFile("CONFIG.DAT", "abcd");
  MakeReadOnly("CONFIG.DAT");
  dos::File f;
  dos::Assign(f, "Config.dat");
  dos::Reset(f, 4);
  EXPECT_EQ(dos::IOResult(), 5);
  dos::Rewrite(f, 4);
  EXPECT_EQ(dos::IOResult(), 5);
  dos::Erase(f);
  EXPECT_EQ(dos::IOResult(), 5);

  dos::FileMode = 0;
  dos::Reset(f, 4);
  char rec[4];
  dos::BlockRead(f, rec, 1);
  EXPECT_EQ(dos::IOResult(), 0);
  dos::BlockWrite(f, rec, 1);
  EXPECT_EQ(dos::IOResult(), 5);
  dos::Close(f);
  EXPECT_EQ(ReadFile("CONFIG.DAT"), "abcd");
}

TEST_F(DosFiles, UnassignedAndClosedFiles) {
  dos::File f;
  dos::Reset(f, 1);
  EXPECT_EQ(dos::IOResult(), 102);
  dos::Assign(f, "X.DAT");
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 103);
  char b = 0;
  dos::BlockWrite(f, &b, 1);
  EXPECT_EQ(dos::IOResult(), 103);
}

TEST_F(DosFiles, EraseAndRename) {
  WriteFile("OLD.DAT", "1");
  WriteFile("TAKEN.DAT", "2");
  dos::File f;
  dos::Assign(f, "old.dat");
  dos::Rename(f, "taken.dat");
  EXPECT_EQ(dos::IOResult(), 5);
  dos::Rename(f, "new.dat");
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("NEW.DAT"), "1");
  EXPECT_FALSE(FileExists("OLD.DAT"));
  dos::Erase(f);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_FALSE(FileExists("NEW.DAT"));
  dos::Erase(f);
  EXPECT_EQ(dos::IOResult(), 2);
}

TEST_F(DosFiles, InjectedFaultsHitTheNthOperation) {
  dos::FailNth(dos::DosOp::Create, 2, 5);
  dos::FailNth(dos::DosOp::Write, 1, 101);
  dos::File f;
  dos::Assign(f, "A.DAT");
  dos::Rewrite(f, 1);
  EXPECT_EQ(dos::IOResult(), 0);
  dos::BlockWrite(f, "x", 1);
  EXPECT_EQ(dos::IOResult(), 101);
  dos::BlockWrite(f, "y", 1);
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("A.DAT"), "y");
  dos::Rewrite(f, 1);
  EXPECT_EQ(dos::IOResult(), 5);
  dos::Rewrite(f, 1);
  EXPECT_EQ(dos::IOResult(), 0);
  dos::Close(f);
}

TEST_F(DosFiles, DiskFreeOverrideIsUsedUpAndGivenBack) {
  EXPECT_GT(dos::DiskFree(0), 0);
  EXPECT_EQ(dos::DiskFree(5), -1);  // E: is not mapped
  dos::SetDiskFreeOverride(3, 1000);
  EXPECT_EQ(dos::DiskFree(0), 1000);
  dos::File f;
  dos::Assign(f, "LOG.DAT");
  dos::Rewrite(f, 600);
  std::string rec(600, 'r');
  dos::BlockWrite(f, rec.data(), 1);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(dos::DiskFree(3), 400);
  dos::BlockWrite(f, rec.data(), 1);
  EXPECT_EQ(dos::IOResult(), 101);
  EXPECT_EQ(dos::DiskFree(3), 0);
  dos::Close(f);
  dos::Erase(f);
  EXPECT_EQ(dos::DiskFree(3), 1000);
  dos::SetDiskFreeOverride(3, -1);
  EXPECT_NE(dos::DiskFree(3), 1000);
}

TEST_F(DosFiles, IOCheckingEndsTheProgramWithTheError) {
  dos::IOChecking = true;
  int code = RunUntilHalt([] {
    dos::File f;
    dos::Assign(f, "NONE.DAT");
    dos::Reset(f, 1);
  });
  EXPECT_EQ(code, 2);

  // An error left pending from unchecked code ends the program at the next checked step.
  Restart();
  WriteFile("THERE.DAT", "x");
  code = RunUntilHalt([] {
    dos::File f;
    dos::Assign(f, "NONE.DAT");
    dos::Reset(f, 1);
    dos::IOChecking = true;
    dos::Assign(f, "THERE.DAT");
    dos::Reset(f, 1);
  });
  EXPECT_EQ(code, 2);
}

TEST_F(DosFiles, WrittenFileIsStampedWithTheDosClock) {
  ASSERT_TRUE(dos::SetDate(2026, 12, 18));
  ASSERT_TRUE(dos::SetTime(13, 45, 30, 0));
  dos::File f;
  dos::Assign(f, "STAMP.DAT");
  dos::Rewrite(f, 1);
  dos::BlockWrite(f, "z", 1);
  dos::Close(f);
  dos::SearchRec s;
  dos::FindFirst("STAMP.DAT", dos::kAnyFile, s);
  ASSERT_EQ(dos::DosError, 0);
  EXPECT_EQ(s.time, 0x5D926DAF);  // 2026-12-18 13:45:30

  dos::Reset(f, 1);
  int32_t t = 0;
  dos::GetFTime(f, t);
  EXPECT_EQ(t, 0x5D926DAF);
  dos::SetFTime(f, 0x21010000);  // 1996-08-01 00:00:00
  dos::Close(f);
  dos::Reset(f, 1);
  dos::GetFTime(f, t);
  dos::Close(f);
  EXPECT_EQ(t, 0x21010000);
}

TEST(DosPackTime, PacksAndUnpacksTheDosLayout) {
  platform::DateTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 18;
  t.hour = 13;
  t.minute = 45;
  t.second = 31;  // two-second steps
  // date (46 << 9 | 12 << 5 | 18) = 5D92h, time (13 << 11 | 45 << 5 | 15) = 6DAFh
  EXPECT_EQ(dos::PackTime(t), 0x5D926DAF);
  platform::DateTime u = dos::UnpackTime(0x5D926DAF);
  EXPECT_EQ(u.year, 2026);
  EXPECT_EQ(u.month, 12);
  EXPECT_EQ(u.day, 18);
  EXPECT_EQ(u.hour, 13);
  EXPECT_EQ(u.minute, 45);
  EXPECT_EQ(u.second, 30);
}

}  // namespace
