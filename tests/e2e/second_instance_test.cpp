#include "kelvora_process.h"

#include <gtest/gtest.h>

namespace kelvora::e2e
{
namespace
{

TEST(SingleInstance, SecondInstanceExitsAtOnceAndTheFirstEndsCleanly)
{
    KelvoraProcess first;
    ASSERT_TRUE(first.Started());
    ASSERT_NE(WaitForPanel(), nullptr) << "the first instance never created its panel";

    KelvoraProcess second;
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.WaitForExit(30s)) << "a second instance kept running";
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_FALSE(first.WaitForExit(0ms)) << "the first instance ended with the second";

    ASSERT_TRUE(first.EndSession());
    EXPECT_EQ(first.ExitCode(), 0u);
}

} // namespace
} // namespace kelvora::e2e
