// "PLCELAST.DAT" against a hand-made image, the six attempts with their tones, the short
// file, and an index outside the ring.
#include "services/plc_event_file.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/plc_values.h"
#include "platform/dos/dos.h"
#include "platform/pc/speaker.h"
#include "tests/services/record_files_fixture.h"

namespace {

using namespace services;
namespace dos = platform::dos;

// Checks that "PLCELAST.DAT" and the PLC event store in machine:: hold the same data in both
// directions. Each test writes Image(), a changed copy or no file at all, calls ReadPlcEventFile,
// then looks at the store, the screen and the tones the speaker logged. A failed attempt is heard
// as one tone, so the number of tones tells how many attempts failed.
class PlcEventFileTest : public testsupport::RecordFileTest {
 protected:
  std::string Image() {
    std::string image = Zeros(4898);
    // Words are stored low byte first: 0x01 * 256 + 0x23 = 291.
    PutBytes(image, 0, {0x23, 0x01});  // index 291
    PutBytes(image, 2, {0x04});        // fault bit 3
    // Fault bits count from 1, eight to a byte from offset 2: byte 19 of the field, bit 8, is 19 *
    // 8 + 8 = 160.
    PutBytes(image, 21, {0x80});       // fault bit 160
    // Slot 0: fault bit 3 came.
    PutBytes(image, 22, {0xEB, 0x03, 0x00, 0x00, 1, 0, 0x10, 0xB3, 0x80, 0x70, 0x00, 0x00});
    // Slot 400: fault bit 65 went; the second word kept from before.
    PutBytes(image, 22 + 400 * 12,
             {0x29, 0x04, 0xEF, 0xBE, 0, 1, 0xFF, 0xB2, 0x7F, 0x51, 0x01, 0x00});
    // The message bits follow the 401 slots of 12 bytes: 22 + 401 * 12 = 4834, and their 64 bytes
    // end the file at 4898.
    PutBytes(image, 4834, {0x01});  // message bit 1
    PutBytes(image, 4897, {0x80});  // message bit 512
    return image;
  }
  std::deque<platform::Tone> Tones() { return Pc().speaker->Tones(); }
  void ExpectDataFileTones(std::size_t count) {
    auto tones = Tones();
    ASSERT_EQ(tones.size(), count);
    for (const auto& t : tones) {
      EXPECT_EQ(t.frequency, 100);
      // Adding half a millisecond before the division rounds to the nearest one, so small timing
      // remainders do not fail the check.
      EXPECT_EQ((t.durationNs + 500'000) / 1'000'000, 500);
    }
  }
};

TEST_F(PlcEventFileTest, StoreFieldsAndTheWriteBack) {
  WriteFile("PLCELAST.DAT", Image());
  ReadPlcEventFile();
  EXPECT_EQ(machine::PlcEventIndex, 291);
  EXPECT_EQ(machine::PreviousFaultBits[0], 0x04);
  EXPECT_EQ(machine::PreviousFaultBits[19], 0x80);
  const PlcEventRecord& first = machine::PlcEventRing[0];
  EXPECT_EQ(first.Code, 1003);
  EXPECT_EQ(first.Came, 1);
  EXPECT_EQ(first.Type, 0);
  EXPECT_EQ(first.Day, 0xB310);
  EXPECT_EQ(testsupport::Copy(first.Seconds), 0x7080);
  const PlcEventRecord& last = machine::PlcEventRing[400];
  EXPECT_EQ(last.Code, 1065);
  EXPECT_EQ(last.SecondWord, 0xBEEF);
  EXPECT_EQ(last.Came, 0);
  EXPECT_EQ(last.Type, 1);
  EXPECT_EQ(testsupport::Copy(last.Seconds), 86399);
  EXPECT_EQ(machine::PreviousMessageBits[0], 0x01);
  EXPECT_EQ(machine::PreviousMessageBits[63], 0x80);
  EXPECT_TRUE(Tones().empty());

  // With the old file gone, the comparison can only pass on bytes that WritePlcEventFile wrote
  // itself.
  std::filesystem::remove(workDir() / "PLCELAST.DAT");
  WritePlcEventFile();
  EXPECT_EQ(ReadFile("PLCELAST.DAT"), Image());
}

TEST_F(PlcEventFileTest, ReadAtTheThirdAttemptGivesTwoTonesAndNoMessage) {
  WriteFile("PLCELAST.DAT", Image());
  dos::FailNth(dos::DosOp::Open, 1, dos::kAccessDenied);
  dos::FailNth(dos::DosOp::Open, 2, dos::kAccessDenied);
  ReadPlcEventFile();
  ExpectDataFileTones(2);
  EXPECT_EQ(machine::PlcEventIndex, 291);
  EXPECT_FALSE(testsupport::ScreenContains("PLCELAST"));
}

TEST_F(PlcEventFileTest, MissingFileGivesSixTonesTheMessageAndAnEmptyStore) {
  // The store starts with non-zero values, so the zeros below prove that the failed read cleared
  // it.
  machine::PlcEventIndex = 17;
  machine::PlcEventRing[5].Code = 2001;
  machine::PreviousFaultBits[3] = 0xFF;
  // The key must be queued before the call, because the wait for it is inside ReadPlcEventFile.
  PushEnter();
  ReadPlcEventFile();
  ExpectDataFileTones(6);
  EXPECT_EQ(machine::PlcEventIndex, 0);
  EXPECT_EQ(machine::PlcEventRing[5].Code, 0);
  EXPECT_EQ(machine::PreviousFaultBits[3], 0);
  EXPECT_EQ(testsupport::RowText(2, 1, 63),
            "plcfejlinformations data ikke laest / er slettet (PLCELAST.DAT)");
  EXPECT_FALSE(KeysLeft());
}

TEST_F(PlcEventFileTest, AShortFileIsUnreadable) {
  // One byte is missing at the very end. The index and bits that are present must still not be
  // kept.
  WriteFile("PLCELAST.DAT", Image().substr(0, 4897));
  PushEnter();
  ReadPlcEventFile();
  ExpectDataFileTones(6);
  EXPECT_EQ(machine::PlcEventIndex, 0);
  EXPECT_EQ(machine::PreviousMessageBits[0], 0);
  EXPECT_TRUE(testsupport::ScreenContains("(PLCELAST.DAT)"));
}

TEST_F(PlcEventFileTest, AnIndexOutsideTheRingStartsAtSlotZero) {
  // 400 is the last slot, 401 the first value outside and 0xFFFF the largest a word can hold.
  for (int index : {400, 401, 0xFFFF}) {
    std::string image = Image();
    PutBytes(image, 0, {index & 0xFF, index >> 8});
    WriteFile("PLCELAST.DAT", image);
    ReadPlcEventFile();
    EXPECT_EQ(machine::PlcEventIndex, index == 400 ? 400 : 0) << index;
    // Only the index is reset; the ring's records are still loaded.
    EXPECT_EQ(machine::PlcEventRing[400].Code, 1065);
  }
}

}  // namespace
