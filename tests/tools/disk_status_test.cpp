// The disk status's figures of a drive larger than 2 GiB.
#include "tools/disk_status.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/pascal/format.h"
#include "tests/support/pc_test.h"

namespace {

class DiskStatusTest : public testsupport::PcTest {};

// Drive C: with 5 GiB free on a disk at least that large: the size, the free room and the
// share in use are the whole figures, where the DOS calls stop at 2^31 - 1.
TEST_F(DiskStatusTest, ADriveOver2GiBShowsItsWholeFigures) {
  const int64_t free = int64_t{5} << 30;
  platform::dos::SetDiskFreeOverride(3, free);
  struct statvfs vs {};
  ASSERT_EQ(::statvfs(workDir().c_str(), &vs), 0);
  const int64_t size =
      std::max(static_cast<int64_t>(vs.f_blocks) * static_cast<int64_t>(vs.f_frsize), free);
  const int64_t used = (size - free) * 100 / size;
  const std::vector<std::string> lines = tools::DiskStatusLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "C:  size " + platform::IntStr(size, 11) + "  free  5368709120  used " +
                          platform::IntStr(used, 3) + " %");
  EXPECT_EQ(platform::dos::DiskFree(3), 2147483647);
  EXPECT_EQ(platform::dos::DiskSize(3), 2147483647);
}

}  // namespace
