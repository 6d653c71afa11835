// The backup of the day files when the copy fails on the way.
#include "tools/log_backup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "tests/support/pc_test.h"

namespace {

class LogBackupTest : public testsupport::PcTest {};

// A day file of two blocks whose second read fails, and a shorter copy of it on the drive
// from an earlier backup: the failed copy takes nothing from the drive, the earlier copy
// stays whole; a write that fails keeps it as well.
TEST_F(LogBackupTest, ACopyThatFailsOnTheWayKeepsTheEarlierCopy) {
  const std::string day(6000, '\x5A'), earlier(559, '\x11');
  WriteFile("LOG/19950101.LO5", day);
  WriteFile("D/LOG/19950101.LO5", earlier);
  for (platform::dos::DosOp op : {platform::dos::DosOp::Read, platform::dos::DosOp::Write}) {
    SCOPED_TRACE(static_cast<int>(op));
    platform::dos::FailNth(op, 2, 29);
    bool full = true;
    EXPECT_EQ(tools::BackupDayFiles(4, full), 0);
    EXPECT_FALSE(full);
    EXPECT_EQ(ReadFile("D/LOG/19950101.LO5"), earlier);
  }
  bool full = true;
  EXPECT_EQ(tools::BackupDayFiles(4, full), 1);
  EXPECT_EQ(ReadFile("D/LOG/19950101.LO5"), day);
}

}  // namespace
