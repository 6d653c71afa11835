// Tables indexed from a declared low bound: layout inside packed records, range check.
#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using ArrayTest = testsupport::PcTest;

#pragma pack(push, 1)
struct GuardedTable {
  uint8_t before;
  Array<uint8_t, 1, 3> values;
  uint8_t after;
};
#pragma pack(pop)

static_assert(sizeof(Array<Real6, 1, 6>) == 36 && alignof(Array<Real6, 1, 6>) == 1);
static_assert(sizeof(Array<uint16_t, 1, 3>) == 6 && alignof(Array<uint16_t, 1, 3>) == 1);
static_assert(sizeof(Array<uint8_t, 0, 1999>) == 2000);
static_assert(std::is_trivially_copyable_v<Array<Real6, 1, 6>>);
static_assert(sizeof(GuardedTable) == 5 && offsetof(GuardedTable, after) == 4);

TEST_F(ArrayTest, IndexesWithinItsBounds) {
  Array<int, 1, 6> a;
  EXPECT_EQ(a.Low(), 1);
  EXPECT_EQ(a.High(), 6);
  for (int k = a.Low(); k <= a.High(); ++k) EXPECT_EQ(a[k], 0);
  for (int k = 1; k <= 6; ++k) a[k] = k * 10;
  EXPECT_EQ(a.items[0], 10);
  EXPECT_EQ(a.items[5], 60);
  EXPECT_EQ(std::accumulate(a.begin(), a.end(), 0), 210);
  Array<int, -2, 2> b;
  b[-2] = 5;
  EXPECT_EQ(b.items[0], 5);
  const Array<int, 1, 6>& c = a;
  EXPECT_EQ(c[3], 30);
}

TEST_F(ArrayTest, IndexOutsideEndsWithRangeCheckAndWritesNothing) {
  GuardedTable t{};
  t.before = 0xAA;
  t.after = 0x55;
  EXPECT_EQ(RunUntilHalt([&] { t.values[4] = 1; }), kRangeCheckError);
  EXPECT_EQ(RunUntilHalt([&] { t.values[0] = 1; }), kRangeCheckError);
  EXPECT_EQ(RunUntilHalt([&] { t.values[-1] = 1; }), kRangeCheckError);
  EXPECT_EQ(RunUntilHalt([&] { t.values[4294967297LL] = 1; }), kRangeCheckError);
  EXPECT_EQ(t.before, 0xAA);
  EXPECT_EQ(t.after, 0x55);
  EXPECT_EQ(t.values[1] + t.values[2] + t.values[3], 0);
}

#pragma pack(push, 1)
struct OddTable {
  uint8_t before;
  Array<uint16_t, 1, 2> words;
  Array<int32_t, 0, 0> longs;
};
#pragma pack(pop)
static_assert(sizeof(OddTable) == 9 && offsetof(OddTable, words) == 1 &&
              offsetof(OddTable, longs) == 5);

// A table of wider integers at an odd offset of a record keeps its entries little-endian and
// computes with them as plain integers do.
TEST_F(ArrayTest, WiderIntegersAtAnOddOffsetOfARecord) {
  OddTable t{};
  t.words[1] = 0x1234;
  t.words[2] = 65535;
  ++t.words[2];  // wraps as a 16-bit word does
  t.longs[0] = -5;
  t.longs[0] += 2.7;  // -5 + 2.7 = -2.3, taken back to an integer: -2
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&t);
  EXPECT_EQ(bytes[1], 0x34);
  EXPECT_EQ(bytes[2], 0x12);
  EXPECT_EQ(t.words[2], 0);
  EXPECT_EQ(t.longs[0], -2);
  EXPECT_EQ(bytes[5], 0xFE);
  EXPECT_EQ(bytes[8], 0xFF);
}

}  // namespace
