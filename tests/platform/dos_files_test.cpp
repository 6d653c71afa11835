// Record files: whole-record reads and writes, the I/O result that makes later steps do
// nothing, write-protected files, faults and a full disk.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/clock.h"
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
  // A save with a failed write makes no file; its close says so.
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 101);
  EXPECT_FALSE(FileExists("A.DAT"));
  dos::Rewrite(f, 1);
  EXPECT_EQ(dos::IOResult(), 5);
  dos::Rewrite(f, 1);
  EXPECT_EQ(dos::IOResult(), 0);
  dos::Close(f);
}

// --- Saves that replace a whole file ---------------------------------------------------

// What the working directory holds on the host, hidden files included.
std::vector<std::string> HostEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Saves "new!" over "old!" in TABLE.DAT; the IOResult of the close, or of the first step
// that failed.
int SaveNew() {
  dos::File f;
  dos::Assign(f, "Table.dat");
  dos::Rewrite(f, 4);
  dos::BlockWrite(f, "new!", 1);
  dos::Close(f);
  return dos::IOResult();
}

TEST_F(DosFiles, ASaveWritesBesideTheOldFileAndTakesItsPlaceAtTheClose) {
  WriteFile("Table.dat", "old!");
  std::filesystem::permissions(workDir() / "Table.dat", std::filesystem::perms(0640));
  dos::File f;
  dos::Assign(f, "TABLE.DAT");
  dos::Rewrite(f, 4);
  dos::BlockWrite(f, "new!", 1);
  EXPECT_EQ(dos::FileSize(f), 1);
  // Until the close the old file is there as it was, and no directory search shows the new.
  EXPECT_EQ(ReadFile("Table.dat"), "old!");
  EXPECT_EQ(HostEntries(workDir()).size(), 2u);
  dos::SearchRec s;
  dos::FindFirst("*.*", dos::kAnyFile, s);
  EXPECT_EQ(s.name, "TABLE.DAT");
  dos::FindNext(s);
  EXPECT_NE(dos::DosError, 0);
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("Table.dat"), "new!");
  EXPECT_EQ(HostEntries(workDir()), std::vector<std::string>{"Table.dat"});
  EXPECT_EQ(std::filesystem::status(workDir() / "Table.dat").permissions(),
            std::filesystem::perms(0640));
}

// Two saves of one file under way at once (two handles) each write into a file of their own,
// and each close puts its own bytes whole in place.
TEST_F(DosFiles, TwoSavesOfOneFileAtOnceKeepTheirBytesApart) {
  WriteFile("Table.dat", "old!");
  dos::File a, b;
  dos::Assign(a, "TABLE.DAT");
  dos::Assign(b, "TABLE.DAT");
  dos::Rewrite(a, 4);
  dos::BlockWrite(a, "aaaa", 1);
  dos::Rewrite(b, 4);
  dos::BlockWrite(b, "bbbb", 1);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(HostEntries(workDir()).size(), 3u);
  dos::Close(a);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("Table.dat"), "aaaa");
  dos::Close(b);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("Table.dat"), "bbbb");
  EXPECT_EQ(HostEntries(workDir()), std::vector<std::string>{"Table.dat"});
}

// Every step of a save, failed or cut off by a kill: the old file stays whole, and the next
// save works over what the cut-off one left behind.
TEST_F(DosFiles, ASaveFailedOrKilledAtAnyStepKeepsTheOldFile) {
  const struct {
    dos::DosOp op;
    int code;
  } steps[] = {{dos::DosOp::Write, dos::kDiskFull}, {dos::DosOp::Close, dos::kDiskFull},
               {dos::DosOp::Sync, dos::kDiskFull},  {dos::DosOp::Replace, dos::kAccessDenied},
               {dos::DosOp::Write, dos::kKilled},   {dos::DosOp::Close, dos::kKilled},
               {dos::DosOp::Sync, dos::kKilled},    {dos::DosOp::Replace, dos::kKilled}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << int(step.op) << " " << step.code);
    Restart();
    WriteFile("Table.dat", "old!");
    dos::FailNth(step.op, 1, step.code);
    if (step.code == dos::kKilled) {
      EXPECT_THROW(SaveNew(), dos::Killed);
      Restart();
    } else {
      EXPECT_EQ(SaveNew(), step.code);
      EXPECT_EQ(HostEntries(workDir()), std::vector<std::string>{"Table.dat"});
    }
    EXPECT_EQ(ReadFile("Table.dat"), "old!");
    EXPECT_EQ(SaveNew(), 0);
    EXPECT_EQ(ReadFile("Table.dat"), "new!");
    EXPECT_EQ(HostEntries(workDir()), std::vector<std::string>{"Table.dat"});
  }
}

// A save that was not finished keeps the old file: one never closed (the program ended
// first), one whose steps an error waiting from before left undone, and one that did not fit
// on the disk, which needs the room of the new file beside the old.
TEST_F(DosFiles, AnUnfinishedSaveKeepsTheOldFile) {
  WriteFile("Table.dat", "old!");
  dos::File f;
  dos::Assign(f, "Table.dat");
  dos::Rewrite(f, 4);
  dos::BlockWrite(f, "new!", 1);
  Restart();
  EXPECT_EQ(HostEntries(workDir()), std::vector<std::string>{"Table.dat"});

  dos::Assign(f, "Table.dat");
  dos::Rewrite(f, 4);
  dos::File missing;
  dos::Assign(missing, "NONE.DAT");
  dos::Reset(missing, 1);
  dos::BlockWrite(f, "new!", 1);
  EXPECT_EQ(dos::IOResult(), dos::kFileNotFound);
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), dos::kDiskFull);
  EXPECT_EQ(ReadFile("Table.dat"), "old!");

  dos::SetDiskFreeOverride(3, 3);
  EXPECT_EQ(SaveNew(), dos::kDiskFull);
  EXPECT_EQ(ReadFile("Table.dat"), "old!");
  EXPECT_EQ(dos::DiskFree(3), 3);
  // Counted, the short write is no error of its own; the close tells it.
  dos::Rewrite(f, 4);
  uint32_t written = 9;
  dos::BlockWrite(f, "new!", 1, &written);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(dos::IOResult(), 0);
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), dos::kDiskFull);
  EXPECT_EQ(ReadFile("Table.dat"), "old!");
  dos::SetDiskFreeOverride(3, 4);
  EXPECT_EQ(SaveNew(), 0);
  EXPECT_EQ(dos::DiskFree(3), 4);  // the old file's room came back
  EXPECT_EQ(HostEntries(workDir()), std::vector<std::string>{"Table.dat"});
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
  // The save did not fit: no file, and its room is free again.
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 101);
  EXPECT_FALSE(FileExists("LOG.DAT"));
  EXPECT_EQ(dos::DiskFree(3), 1000);
  dos::SetDiskFreeOverride(3, -1);
  EXPECT_NE(dos::DiskFree(3), 1000);
  EXPECT_GE(dos::DiskClusterSize(3), 1);

  // A disk that gives files whole clusters: 600 bytes take two of 512, 100 more none.
  dos::SetDiskFreeOverride(3, 1500, 512);
  EXPECT_EQ(dos::DiskClusterSize(3), 512);
  dos::Assign(f, "LOG.DAT");
  dos::Rewrite(f, 1);
  dos::BlockWrite(f, rec.data(), 600);
  EXPECT_EQ(dos::DiskFree(3), 1500 - 1024);
  dos::BlockWrite(f, rec.data(), 100);
  EXPECT_EQ(dos::DiskFree(3), 1500 - 1024);
  // Of 476 bytes free, no whole cluster: the next byte does not fit.
  dos::BlockWrite(f, rec.data(), 400);
  EXPECT_EQ(dos::IOResult(), 101);
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 101);
  EXPECT_EQ(dos::DiskFree(3), 1500);
  // An erased file gives its clusters back.
  WriteFile("OLD.DAT", std::string(700, 'o'));
  dos::Assign(f, "OLD.DAT");
  dos::Erase(f);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(dos::DiskFree(3), 1500 + 1024);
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

// --- Reading ahead ---------------------------------------------------------------------

constexpr uint32_t kLogRecord = 559;  // a shot record of the day logs

// A file of records whose every byte tells its place.
std::string PlaceBytes(int records) {
  std::string s(static_cast<std::size_t>(records) * kLogRecord, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

// Up to count records from the file's position, as many as there are.
std::string ReadRecords(dos::File& f, uint32_t count) {
  std::string r(static_cast<std::size_t>(count) * f.recSize, '\0');
  uint32_t got = 0;
  dos::BlockRead(f, r.data(), count, &got);
  r.resize(static_cast<std::size_t>(got) * f.recSize);
  return r;
}

TEST_F(DosFiles, ReadsAnywhereGiveTheFileBytes) {
  const int32_t kRecords = 700;  // more than the largest read-ahead window holds
  const std::string bytes = PlaceBytes(kRecords);
  auto records = [&](int32_t first, int32_t count) {
    first = std::min(first, kRecords);
    return bytes.substr(static_cast<std::size_t>(first) * kLogRecord,
                        static_cast<std::size_t>(count) * kLogRecord);
  };
  WriteFile("DAY.LOG", bytes);
  dos::File f;
  dos::Assign(f, "DAY.LOG");
  dos::Reset(f, kLogRecord);
  // Start to end as a scan reads a day log; each call costs what a DOS call costs.
  const int64_t t0 = Pc().clock.Now();
  for (int32_t i = 0; !dos::Eof(f); ++i) {
    ASSERT_EQ(dos::FilePos(f), i);
    ASSERT_EQ(ReadRecords(f, 1), records(i, 1)) << i;
  }
  EXPECT_EQ(Pc().clock.Now() - t0, (3 * kRecords + 1) * platform::kBiosCallNs);
  // Back from the end, record by record.
  for (int32_t i = kRecords - 1; i >= kRecords - 150; --i) {
    dos::Seek(f, i);
    ASSERT_EQ(ReadRecords(f, 1), records(i, 1)) << i;
  }
  // Here and there: blocks larger than a window, across a window's end, past the file's end.
  const struct {
    int32_t first, count;
  } steps[] = {{3, 1},  {2, 1},  {10, 120},  {130, 2}, {131, 1}, {0, 700},
               {5, 40}, {44, 3}, {650, 100}, {699, 1}, {700, 1}, {1000, 2}};
  for (const auto& s : steps) {
    dos::Seek(f, s.first);
    EXPECT_EQ(ReadRecords(f, static_cast<uint32_t>(s.count)), records(s.first, s.count))
        << s.first << " " << s.count;
    EXPECT_EQ(dos::FilePos(f), std::max(s.first, std::min(s.first + s.count, kRecords)));
  }
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 0);
}

TEST_F(DosFiles, AWriteThroughAnyHandleIsSeenByLaterReads) {
  const std::string bytes = PlaceBytes(100);
  WriteFile("SHARED.DAT", bytes);
  auto original = [&](int32_t first, int32_t count) {
    return bytes.substr(static_cast<std::size_t>(first) * kLogRecord,
                        static_cast<std::size_t>(count) * kLogRecord);
  };
  const std::string b(kLogRecord, 'B'), c(kLogRecord, 'C'), d(60 * kLogRecord, 'D');
  dos::File reader, writer;
  dos::Assign(reader, "SHARED.DAT");
  dos::Reset(reader, kLogRecord);
  dos::Assign(writer, "shared.dat");
  dos::Reset(writer, kLogRecord);
  EXPECT_EQ(ReadRecords(reader, 1), original(0, 1));  // the records behind it read ahead

  dos::Seek(writer, 1);
  dos::BlockWrite(writer, b.data(), 1);
  EXPECT_EQ(ReadRecords(reader, 1), b);
  // Through the reading handle itself, and a block reaching past what it read ahead.
  dos::BlockWrite(reader, c.data(), 1);
  dos::Seek(writer, 20);
  dos::BlockWrite(writer, d.data(), 60);
  dos::Seek(reader, 2);
  EXPECT_EQ(ReadRecords(reader, 2), c + original(3, 1));
  dos::Seek(reader, 19);
  EXPECT_EQ(ReadRecords(reader, 62), original(19, 1) + d + original(80, 1));

  // Cut by the other handle behind what the reader read ahead: it finds the end there.
  dos::Seek(reader, 8);
  EXPECT_EQ(ReadRecords(reader, 1), original(8, 1));
  dos::Seek(writer, 10);
  dos::Truncate(writer);
  EXPECT_EQ(ReadRecords(reader, 5), original(9, 1));
  EXPECT_TRUE(dos::Eof(reader));
  EXPECT_EQ(dos::FileSize(reader), 10);
  // Made anew by the other handle: the reader goes on reading the file it opened, as the
  // host keeps it, and a reader opened after the save reads the new one.
  dos::Seek(reader, 0);
  EXPECT_EQ(ReadRecords(reader, 1), original(0, 1));
  dos::Rewrite(writer, kLogRecord);
  dos::BlockWrite(writer, c.data(), 1);
  dos::Close(writer);
  dos::Seek(reader, 0);
  EXPECT_EQ(dos::FileSize(reader), 10);
  EXPECT_EQ(ReadRecords(reader, 1), original(0, 1));
  dos::Close(reader);
  dos::Reset(reader, kLogRecord);
  EXPECT_EQ(ReadRecords(reader, 2), c);
  dos::Close(reader);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("SHARED.DAT"), c);
}

// The collector may add shots to the day log a reader is at the end of; so may a text
// file's Append where a Ctrl-Z ended the text, or a program run meanwhile.
TEST_F(DosFiles, WhatOthersAddIsReadOnPastTheOldEnd) {
  WriteFile("GROW.DAT", PlaceBytes(3));
  dos::File f;
  dos::Assign(f, "GROW.DAT");
  dos::Reset(f, kLogRecord);
  EXPECT_EQ(ReadRecords(f, 3).size(), 3 * kLogRecord);
  EXPECT_TRUE(dos::Eof(f));
  {
    std::ofstream out(workDir() / "GROW.DAT", std::ios::binary | std::ios::app);
    out << std::string(kLogRecord + 100, 'n');  // a record and a piece
  }
  EXPECT_FALSE(dos::Eof(f));
  EXPECT_EQ(dos::FileSize(f), 4);
  EXPECT_EQ(ReadRecords(f, 2), std::string(kLogRecord, 'n'));
  dos::Close(f);

  WriteFile("NOTE.TXT", "line\r\n\x1A");
  dos::Assign(f, "NOTE.TXT");
  dos::Reset(f, 1);
  EXPECT_EQ(ReadRecords(f, 10), "line\r\n\x1A");
  dos::TextFile t;
  dos::Assign(t, "NOTE.TXT");
  dos::Append(t);
  dos::WriteLn(t, "more");
  dos::Close(t);
  dos::Seek(f, 6);
  EXPECT_EQ(ReadRecords(f, 10), "more\r\n");
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 0);

  // The program-start tests' probe writes its folder into the file EXECPROBE_OUT names.
  WriteFile("PROBE.TXT", std::string(100, 'o'));
  dos::Assign(f, "PROBE.TXT");
  dos::Reset(f, 1);
  EXPECT_EQ(ReadRecords(f, 1), "o");
  setenv("EXECPROBE_OUT", (workDir() / "PROBE.TXT").c_str(), 1);
  dos::Exec("C:\\BIN\\ExecProbe.exe", "");
  unsetenv("EXECPROBE_OUT");
  ASSERT_EQ(dos::DosError, 0);
  dos::Seek(f, 0);
  EXPECT_EQ(ReadRecords(f, 1), "/");
  dos::Close(f);
  EXPECT_EQ(dos::IOResult(), 0);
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
