// The mould record against a hand-made mould file, and the pager: which file a mould comes
// from, when a changed page is written back, longer files, missing files and a pager that
// was never set up.
#include "services/mould_pager.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/set_flow_output.h"
#include "services/data_files.h"
#include "tests/services/record_files_fixture.h"

namespace {

using namespace services;
using platform::Real6;
using testsupport::ScreenContains;

// Runs the pager on files of 100 records of 390 bytes. The tests mostly pass their own state, but
// the page itself lies in the global MouldPageBuffer, which all states share.
class MouldPagerTest : public testsupport::RecordFileTest {
 protected:
  // A mould file whose every record carries its mould number as position number.
  std::string NumberedFile(int file) {
    std::string image = Zeros(39000);
    for (int i = 0; i < 100; ++i) {
      int mould = file * 100 + i;
      // The position number is a word at offset 379, low byte first: mould 1999 is stored as CF
      // 07.
      PutBytes(image, 390 * i + 379, {mould & 0xFF, mould >> 8});
    }
    return image;
  }
  void WriteNumbered(int file) {
    WriteFile("Formda" + std::to_string(file) + ".dat", NumberedFile(file));
  }
  // Takes the index within the page, 0 to 99, not the mould number, and reads whichever page was
  // loaded last. A page must have been read before, as the buffer starts as a null pointer.
  uint16_t PositionOf(uint16_t index) { return MouldPageBuffer->Moulds[index].PositionNumber; }
  MouldPageState state{};
};

TEST_F(MouldPagerTest, MouldRecordFieldsInTheFile) {
  std::string image = Zeros(39000);
  const std::size_t base = 390 * 55;                      // mould 255 in file 2
  // A six-byte Pascal real has its exponent first, biased by 129, and the sign in the top bit of
  // the last byte. 81 gives 2^0 and 40 a fraction of one half, so 1.5; 87 with 48 is 64 * 1.5625 =
  // 100.
  PutBytes(image, base + 0, {0x81, 0, 0, 0, 0, 0x40});    // shot 1 set time 1.5 s
  PutBytes(image, base + 99, {1});                        // separate parts
  PutBytes(image, base + 101, {0x39, 0x30});              // robot 12345
  PutBytes(image, base + 111, {0x87, 0, 0, 0, 0, 0x48});  // mould temperature 2 100.0
  PutText(image, base + 117, "Door panel left");
  PutBytes(image, base + 174, {1});                                 // pause output before shot 3
  // Shot 2 starts at 181 and its flows 12 bytes further on; the third flow lies two reals of 6
  // bytes after the first. The set sign bit makes it -2.
  PutBytes(image, base + 181 + 12 + 12, {0x82, 0, 0, 0, 0, 0x80});  // shot 2 flow 3 -2.0
  PutBytes(image, base + 277, {0x81, 0, 0, 0, 0, 0x40});            // pause before shot 3 1.5 s
  // Shot 3 starts at 283. Its percentages begin 48 bytes in and its pressures 84 bytes in, so the
  // sixth entries are 5 * 6 = 30 and 5 * 2 = 10 bytes further.
  PutBytes(image, base + 283 + 48 + 30, {0x87, 0, 0, 0, 0, 0x48});  // shot 3 percentage 6
  PutBytes(image, base + 283 + 84 + 10, {0xF9, 0xFF});              // shot 3 pressure 6 -7 bar
  PutBytes(image, base + 379, {0xFF, 0x00});                        // position 255
  PutBytes(image, base + 389, {0xC3});                              // last setup byte
  WriteFile("Formda2.dat", image);

  // The result is the index within the page, 255 - 2 * 100 = 55; the file number goes into the
  // state.
  EXPECT_EQ(SelectMouldRecord(255, 0, state), 55);
  EXPECT_EQ(state.Page, 2);
  const MouldRecord& m = MouldPageBuffer->Moulds[55];
  EXPECT_EQ(m.Shot1.SetShotTime, Real6(1.5));
  EXPECT_EQ(m.SeparateParts, 1);
  EXPECT_EQ(testsupport::Copy(m.RobotNumber), 12345);
  EXPECT_EQ(m.SetMouldTemperature2, Real6(100));
  EXPECT_EQ(m.MouldName, "Door panel left");
  EXPECT_EQ(m.PauseOutputShot3, 1);
  EXPECT_EQ(m.Shot(2).SetFlow[3], Real6(-2));
  EXPECT_EQ(m.PauseBeforeShot3, Real6(1.5));
  EXPECT_EQ(m.Shot(3).SetPercentage[6], Real6(100));
  EXPECT_EQ(m.Shot3.SetPressure[6], -7);
  EXPECT_EQ(testsupport::Copy(m.PositionNumber), 255);
  EXPECT_EQ(m.SetupBytes381[8], 0xC3);
  // The record before must still be zero, which would fail if the records overlapped or were
  // shifted.
  EXPECT_EQ(testsupport::Copy(MouldPageBuffer->Moulds[54].PositionNumber), 0);

  WriteMouldFile(2);
  // Reading and writing an unchanged page must give back every byte, including those no field
  // check above looks at.
  EXPECT_EQ(ReadFile("Formda2.dat"), image);
}

TEST_F(MouldPagerTest, MouldNumbersMapToFileAndIndex) {
  WriteNumbered(19);
  WriteNumbered(0);
  // The highest mould number falls on the last record of the last file. Going to mould 0
  // afterwards forces a real read, since the state then holds page 19.
  EXPECT_EQ(SelectMouldRecord(1999, 0, state), 99);
  EXPECT_EQ(state.Page, 19);
  EXPECT_EQ(PositionOf(99), 1999);
  EXPECT_EQ(SelectMouldRecord(0, 0, state), 0);
  EXPECT_EQ(state.Page, 0);
  EXPECT_EQ(PositionOf(0), 0);
  EXPECT_EQ(PositionOf(1), 1);
}

TEST_F(MouldPagerTest, AMouldOfThePageInMemoryReadsNothing) {
  WriteNumbered(3);
  SelectMouldRecord(310, 0, state);
  // Gone from disk: a further read would show the missing-data message.
  std::filesystem::remove(workDir() / "Formda3.dat");
  // The second argument marks the page as changed; 399 is on page 3 like 310, so only the mark and
  // the index are new.
  EXPECT_EQ(SelectMouldRecord(399, 1, state), 99);
  EXPECT_EQ(PositionOf(99), 399);
  EXPECT_EQ(state.Changed, 1);
  EXPECT_FALSE(ScreenContains("Formdata"));
  EXPECT_FALSE(FileExists("Formda3.dat")) << "marking alone writes nothing";
}

TEST_F(MouldPagerTest, AChangedPageIsWrittenBackBeforeTheNextIsRead) {
  WriteNumbered(1);
  WriteNumbered(15);
  // The 1 marks page 1 as changed before the caller writes through the returned reference. Without
  // the mark the new name would be lost at the next page change.
  MouldRecordOf(150, 1, state).MouldName = "Renamed";
  EXPECT_EQ(SelectMouldRecord(1500, 0, state), 0);
  EXPECT_EQ(state.Page, 15);
  EXPECT_EQ(state.Changed, 0);
  EXPECT_EQ(PositionOf(0), 1500);

  std::string expected = NumberedFile(1);
  PutText(expected, 390 * 50 + 117, "Renamed");
  // The whole file is compared, so the write-back may alter nothing but the name in record 50.
  EXPECT_EQ(ReadFile("Formda1.dat"), expected);
}

TEST_F(MouldPagerTest, AReadOnlyPageIsNotWrittenBack) {
  WriteNumbered(1);
  WriteNumbered(15);
  SelectMouldRecord(150, 0, state);
  MouldPageBuffer->Moulds[50].RobotNumber = 77;  // changed without the mark
  SelectMouldRecord(1500, 0, state);
  EXPECT_EQ(ReadFile("Formda1.dat"), NumberedFile(1));
}

TEST_F(MouldPagerTest, InitMouldPagesDropsAChangedPage) {
  WriteNumbered(0);
  WriteNumbered(3);
  WriteNumbered(4);
  MouldRecordOf(321, 1, state).RobotNumber = 9;
  // Cleared so that the 1 checked below can only come from InitMouldPages.
  RecordsReloaded = 0;
  InitMouldPages(state);
  EXPECT_EQ(state.Page, 0);
  EXPECT_EQ(state.Changed, 0);
  EXPECT_EQ(RecordsReloaded, 1);
  EXPECT_EQ(PositionOf(42), 42);
  // Leaving page 0 would write a page still marked as changed; neither file 3 nor file 0 may
  // differ after it.
  SelectMouldRecord(400, 0, state);
  EXPECT_EQ(ReadFile("Formda3.dat"), NumberedFile(3));
  EXPECT_EQ(ReadFile("Formda0.dat"), NumberedFile(0));
}

TEST_F(MouldPagerTest, ALongerFileIsReadAsItsFirstPageAndKeepsItsTail) {
  std::string image = NumberedFile(7) + "TAIL";
  WriteFile("Formda7.dat", image);
  MouldRecordOf(777, 1, state).MouldName = "Seven";
  EXPECT_EQ(PositionOf(77), 777);
  // Writes the page directly, without a page change. Only the first 39000 bytes are replaced; the
  // file must not be cut, so the four bytes after them stay.
  WriteMouldFile(7);
  std::string expected = image;
  PutText(expected, 390 * 77 + 117, "Seven");
  EXPECT_EQ(ReadFile("Formda7.dat"), expected);
}

TEST_F(MouldPagerTest, AMissingFileZeroesThePageAndTheWorkingCopy) {
  WriteNumbered(5);
  SelectMouldRecord(512, 0, state);
  // A value other than zero, so the check below shows that the working copy was cleared too.
  machine::CurrentMouldRecord.RobotNumber = 3;
  // The missing-file message waits for a key, so Enter must be queued before the call.
  PushEnter();
  EXPECT_EQ(SelectMouldRecord(650, 0, state), 50);
  // Index 50 would read 550 and index 12 would read 512 if page 5 were still in the buffer.
  EXPECT_EQ(PositionOf(50), 0);
  EXPECT_EQ(PositionOf(12), 0);
  EXPECT_EQ(testsupport::Copy(machine::CurrentMouldRecord.RobotNumber), 0);
  EXPECT_EQ(testsupport::RowText(2, 1, 48), " Formdata ikke laest / er slettet (FORMDATA.DAT)");
  EXPECT_FALSE(KeysLeft());
}

TEST_F(MouldPagerTest, AMissingFileIsMadeByTheWriteBackAndFoundByTheReader) {
  PushEnter();
  // The missing file gives a zeroed page, which is then marked as changed, so leaving it creates
  // the file.
  MouldRecordOf(1234, 1, state).PositionNumber = 34;  // file 12 does not exist yet
  WriteNumbered(0);
  SelectMouldRecord(5, 0, state);
  ASSERT_TRUE(FileExists("FORMDA12.DAT"));
  std::string written = ReadFile("FORMDA12.DAT");
  // A full page is written, not just the record that was changed.
  ASSERT_EQ(written.size(), 39000u);
  EXPECT_EQ(ByteAt(written, 390 * 34 + 379), 34);
  // No key is queued for this read, so it relies on the new file being found without a message.
  EXPECT_EQ(SelectMouldRecord(1234, 0, state), 34);
  EXPECT_EQ(PositionOf(34), 34);
}

TEST_F(MouldPagerTest, APagerNeverSetUpReadsItsFirstPage) {
  // The state says page 0, but nothing was ever read into a buffer.
  WriteNumbered(0);
  ASSERT_EQ(MouldPageBuffer, nullptr);
  // The page number already matches, so the pager must also notice the null buffer and read. The
  // mark has to survive that read.
  EXPECT_EQ(SelectMouldRecord(42, 1, MouldPages), 42);
  EXPECT_EQ(PositionOf(42), 42);
  EXPECT_EQ(MouldPages.Changed, 1);
}

TEST_F(MouldPagerTest, AMarkedButUnreadPageIsNotWrittenOverItsFile) {
  WriteNumbered(0);
  WriteNumbered(2);
  // Page 0, marked as changed, though this state never read it. Writing it back would put contents
  // that did not come from Formda0.dat over that file.
  MouldPageState marked{0, 1};
  SelectMouldRecord(201, 0, marked);
  EXPECT_EQ(ReadFile("Formda0.dat"), NumberedFile(0));
  EXPECT_EQ(PositionOf(1), 201);
}

TEST_F(MouldPagerTest, AMouldAbove1999IsARangeError) {
  WriteNumbered(19);
  // 201 is Pascal's run-time error for a failed range check. File 19 is there, so a missing file
  // cannot be what stops the call.
  EXPECT_EQ(RunUntilHalt([&] { SelectMouldRecord(2000, 0, state); }), 201);
}

TEST_F(MouldPagerTest, StringLengthIsTheLengthByte) {
  // The string has room for 24 characters, but the length is the 4 stored in its first byte, not
  // the capacity.
  platform::PString<24> name = "Hood";
  EXPECT_EQ(StringLength(name), 4);
}

}  // namespace
