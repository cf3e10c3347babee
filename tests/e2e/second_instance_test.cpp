/*
 * Two single-instance tests, each starting from cleared storage: a plain second start beside a
 * resident instance exits at once with code 0, leaving the first running with its panel hidden;
 * and a /save start with no instance running writes its profile and stays resident itself.
 */
#include "running_instance.h"

#include <filesystem>

namespace kelvora::e2e
{
namespace
{

TEST(SingleInstance, SecondInstanceExitsAtOnceAndTheFirstEndsCleanly)
{
    ClearStorage();
    RunningInstance first("single-instance", "three_monitors.txt");
    ASSERT_TRUE(first.Ready());

    // No parameters: a plain start while the first instance is still resident.
    KelvoraProcess second;
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.WaitForExit(30s)) << "a second instance kept running";
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_TRUE(first.Process.Running()) << "the first instance ended with the second";
    // The first instance was not signalled: it did nothing on its own.
    ASSERT_TRUE(first.Settle());
    EXPECT_FALSE(first.Panel.Visible());

    ASSERT_TRUE(first.Process.EndSession());
    EXPECT_EQ(first.Process.ExitCode(), 0u);
}

TEST(SingleInstance, SaveWithoutARunningInstanceSavesAndStaysResident)
{
    ClearStorage();
    RunningInstance instance("save-resident", "three_monitors.txt", {L"/save", L"evening"});
    ASSERT_TRUE(instance.Ready()) << "the instance that saved did not stay resident";
    // One record per monitor of three_monitors.txt, hence three.
    const auto records = ReadProfile(UserStorage() / "evening.kvpf");
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->size(), 3u);
    EXPECT_FALSE(instance.Panel.Visible());
}

} // namespace
} // namespace kelvora::e2e
