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

}  // namespace
