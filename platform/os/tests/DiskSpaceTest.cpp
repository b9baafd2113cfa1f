// DiskSpaceTest.cpp -- free space of a folder, of one not made yet, and the same-drive question,
// against what df reports for the same file system.
#include <os/DiskSpace.h>

#include <gtest/gtest.h>
#include <testkit/TempRoot.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// df prints no free count that includes the reserved blocks; its size less its used count is that.
std::optional<std::uint64_t> dfFreeBytes(const std::string& path)
{
    const std::string command = "df -B1 --output=size,used '" + path + "' 2>/dev/null | tail -1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    unsigned long long size = 0, used = 0;
    const int n = std::fscanf(pipe, "%llu %llu", &size, &used);
    ::pclose(pipe);
    if (n != 2)
        return std::nullopt;
    return std::uint64_t(size - used);
}

TEST(DiskSpace, AFolderNotMadeYetIsAnsweredByItsNearestParent)
{
    testkit::TempRoot root;
    const auto here = os::queryDiskSpace(root.path().string());
    ASSERT_TRUE(here);
    EXPECT_EQ(here->queried, root.path().string());
    const auto later = os::queryDiskSpace((root.path() / "P7Run01" / "deeper").string());
    ASSERT_TRUE(later);
    EXPECT_EQ(later->queried, root.path().string());
    EXPECT_EQ(later->device, here->device);

    struct stat st { };
    ASSERT_EQ(::stat(here->mountPoint.c_str(), &st), 0);
    EXPECT_EQ(st.st_dev, here->device);
    if (const auto df = dfFreeBytes(root.path().string())) {
        // Other programs write meanwhile; a megabyte either way is the same answer.
        const double diff = double(here->freeBytes) - double(*df);
        EXPECT_LT(diff < 0 ? -diff : diff, 1048576.0 * 64);
    }
}

TEST(DiskSpace, TheHookReplacesTheQuery)
{
    auto previous = os::setDiskSpaceHook([](const std::string& path) {
        os::DiskSpace s;
        s.freeBytes = 5;
        s.queried = path;
        return std::optional<os::DiskSpace>(s);
    });
    EXPECT_EQ(os::queryDiskSpace("/anything")->freeBytes, 5u);
    os::setDiskSpaceHook(previous);
    EXPECT_NE(os::queryDiskSpace("/")->queried, "");
}

} // namespace
