// The DOS-version reporter: its line on standard output and its exit code.
#include "tools/dos_version.h"

#include <gtest/gtest.h>

#include "tests/support/pc_test.h"

namespace {

struct VersionCase {
  const char* setting;
  const char* line;
  int exitCode;
};

class DosVersionTest : public testsupport::PcTest,
                       public ::testing::WithParamInterface<VersionCase> {};

// The setting reaches a new PC before output is captured. The program has to halt: a plain return
// would make RunUntilHalt give -1, which none of the cases expects.
TEST_P(DosVersionTest, WritesTheVersionAndEndsWithTheMajorNumber) {
  Restart({{"DOS_VERSION", GetParam().setting}});
  ::testing::internal::CaptureStdout();
  int code = RunUntilHalt([] { tools::ShowDosVersion(); });
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, std::string(GetParam().line) + "\r\n");
  EXPECT_EQ(code, GetParam().exitCode);
}

// The expected lines pin how the minor number is printed: 4.01 gives 4.1 and 5.00 gives 5.0,
// without a leading zero, while 3.30 keeps both digits.
INSTANTIATE_TEST_SUITE_P(Versions, DosVersionTest,
                         ::testing::Values(VersionCase{"6.22", "This is DOS version 6.22", 6},
                                           VersionCase{"4.01", "This is DOS version 4.1", 4},
                                           VersionCase{"5.00", "This is DOS version 5.0", 5},
                                           VersionCase{"3.30", "This is DOS version 3.30", 3}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           std::string name = std::string("Dos") + info.param.setting;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "6.22" becomes Dos6_22.
                           name[name.find('.')] = '_';
                           return name;
                         });

}  // namespace
