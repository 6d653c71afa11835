// The error buffer's 51 slots, the flags, the shared warning bits and the shot head.
#include "cycle/error_buffer.h"

#include <gtest/gtest.h>

#include "cycle/cycle_variables.h"
#include "machine/set_flow_output.h"
#include "tests/support/pc_test.h"

namespace {

using namespace cycle;

// Checks how error codes and warnings collect, what a clear removes and how the current head
// follows the current shot. Errors go into a fixed list with a count and flags, while warnings are
// bits of one word that can be merged into a separate logged set. This state is global, so the
// looped error and warning cases reset it before each code.
class ErrorBufferTest : public testsupport::PcTest {};

// The count stops at 50, the index of the last slot: code 51 fills slot 50 without raising it, and
// code 99 then overwrites that slot alone.
TEST_F(ErrorBufferTest, FiftyOneSlotsAndTheLastOneTakesEveryFurtherCode) {
  ClearErrorBuffer();
  for (uint16_t code = 1; code <= 51; ++code) AddError(code);
  for (int slot = 0; slot < 50; ++slot) EXPECT_EQ(ErrorBuffer.ErrorCodes[slot], slot + 1);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[50], 51);
  EXPECT_EQ(ErrorBuffer.ErrorCount, 50);

  AddError(99);
  for (int slot = 0; slot < 50; ++slot) EXPECT_EQ(ErrorBuffer.ErrorCodes[slot], slot + 1);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[50], 99);
  EXPECT_EQ(ErrorBuffer.ErrorCount, 50);
}

TEST_F(ErrorBufferTest, PlcEventCodesAreAlarmsButNoMeasurementErrors) {
  struct Case {
    uint16_t code;
    bool measurement;
  };
  // The border lies at 100: code 99 still counts as a measurement error and 100 does not, while
  // both set ErrorInShot.
  for (Case c :
       {Case{1005, false}, Case{2512, false}, Case{100, false}, Case{99, true}, Case{49, true}}) {
    ClearErrorBuffer();
    AddError(c.code);
    EXPECT_TRUE(ErrorBuffer.ErrorInShot) << c.code;
    EXPECT_EQ(ErrorBuffer.MeasurementErrorSeen, c.measurement) << c.code;
    EXPECT_EQ(ErrorBuffer.ErrorCodes[0], c.code);
    EXPECT_EQ(ErrorBuffer.ErrorCount, 1);
  }
}

TEST_F(ErrorBufferTest, WarningCodesFromThirtyThreeUpShareTheBitsOfOneToThirtyTwo) {
  struct Case {
    uint8_t code;
    int bit;
  };
  // The bit is (code - 1) modulo 32: code 37 gives 36 - 32 = 4, the same bit as code 5.
  for (Case c : {Case{1, 0}, Case{5, 4}, Case{37, 4}, Case{32, 31}, Case{33, 0}, Case{40, 7},
                 Case{47, 14}, Case{52, 19}, Case{58, 25}, Case{59, 26}}) {
    WarningSet = 0;
    AddWarning(c.code);
    EXPECT_EQ(WarningSet, uint32_t(1) << c.bit) << int(c.code);
  }
  WarningSet = 0;
  AddWarning(5);
  AddWarning(37);
  EXPECT_EQ(WarningSet, 0x10u);
}

TEST_F(ErrorBufferTest, ClearEmptiesThePassButNotTheLoggedWarningsNorShotTimeHigh) {
  AddError(41);
  ErrorBuffer.ShotTimeHigh = true;
  AddWarning(3);
  AccumulateWarnings();
  // Added after the accumulation, so the clear drops it before it is logged; only code 3, bit 2 or
  // 0x4, stays in the logged set.
  AddWarning(52);
  ClearErrorBuffer();
  for (uint16_t code : ErrorBuffer.ErrorCodes) EXPECT_EQ(code, 0);
  EXPECT_EQ(ErrorBuffer.ErrorCount, 0);
  EXPECT_FALSE(ErrorBuffer.ErrorInShot);
  EXPECT_FALSE(ErrorBuffer.MeasurementErrorSeen);
  EXPECT_TRUE(ErrorBuffer.ShotTimeHigh);
  EXPECT_EQ(WarningSet, 0u);
  EXPECT_EQ(LoggedWarningSet, 0x4u);

  AddWarning(52);
  AccumulateWarnings();
  EXPECT_EQ(LoggedWarningSet, 0x4u | 1u << 19);
  ClearLoggedWarnings();
  EXPECT_EQ(LoggedWarningSet, 0u);
}

TEST_F(ErrorBufferTest, ShotHeadComesFromTheShotsEntryOnlyForShotsOneToThree) {
  machine::HeadsPerShot[1] = 1;
  machine::HeadsPerShot[2] = 0;
  machine::HeadsPerShot[3] = 2;
  // None of the three entries holds 7, so a head left alone can be told from a copied one. An
  // entry of 0 is copied like the others.
  CurrentHead = 7;
  // In order: shots outside 1..3 leave the head as it was.
  const struct {
    uint8_t shot;
    uint8_t head;
  } cases[] = {{4, 7}, {0, 7}, {3, 2}, {2, 0}, {1, 1}};
  for (const auto& c : cases) {
    CurrentShot = c.shot;
    SelectShotHead();
    EXPECT_EQ(CurrentHead, c.head) << "shot " << int(c.shot);
  }
}

TEST_F(ErrorBufferTest, MouldMissingHookChangesNothing) {
  // Codes, warnings and head are filled first, so a hook that cleared or added to them would show
  // in the comparison.
  AddError(12);
  AddWarning(12);
  CurrentHead = 1;
  const ErrorBufferType before = ErrorBuffer;
  const uint32_t warnings = WarningSet;
  MouldMissingHook(12);
  EXPECT_EQ(ErrorBuffer.ErrorCodes, before.ErrorCodes);
  EXPECT_EQ(ErrorBuffer.ErrorCount, before.ErrorCount);
  EXPECT_EQ(WarningSet, warnings);
  EXPECT_EQ(CurrentHead, 1);
}

}  // namespace
