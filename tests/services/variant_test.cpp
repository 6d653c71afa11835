// The program's variant is module state: a new PC starts in the variant the program links.
#include "services/variant.h"

#include <gtest/gtest.h>

#include "tests/support/pc_test.h"

namespace {

using VariantTest = testsupport::PcTest;

TEST_F(VariantTest, ANewPcStartsInTheLinkedVariant) {
  EXPECT_EQ(services::LinkedVariant, services::Variant::English);  // the tests link English
  services::ProgramVariant = services::Variant::Spanish;
  ASSERT_TRUE(services::IsSpanish());
  Restart();
  EXPECT_EQ(services::ProgramVariant, services::Variant::English);
  EXPECT_FALSE(services::IsSpanish());
}

}  // namespace
