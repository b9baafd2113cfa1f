// FileSystemsTest.cpp -- local disks and the names network shares give their folders.
#include <os/FileSystems.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

// Lines in the kernel's own form: optional fields before the dash, blanks escaped.
constexpr const char* kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:45 / /mnt/lab rw,relatime shared:5 master:2 - nfs4 fs1:/export/lab rw,vers=4.2\n"
    "31 22 0:46 /projects /mnt/win\\040share rw - cifs //nas/data rw\n"
    "32 22 0:47 / /home/me/remote rw - fuse.sshfs me@host:/srv rw\n"
    "not a mount line\n"
    "33 22 0:48 / /mnt/short rw -\n";

} // namespace

TEST(FileSystems, MountInfoNamesTheShareOfAFolder)
{
    const auto mounts = os::parseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[2].mountPoint, "/mnt/win share");
    EXPECT_EQ(mounts[2].root, "/projects");

    struct Case {
        const char* path;
        const char* mountPoint;
        bool network;
    } cases[] = {
        {"/mnt/lab/run1", "/mnt/lab", true},
        {"/mnt/labx", "/", false}, // a sibling whose name starts alike is not inside
        {"/mnt/win share", "/mnt/win share", true},
        {"/home/me/remote/a", "/home/me/remote", true},
        {"/data", "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto m = os::findMount(c.path, mounts);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->mountPoint, c.mountPoint);
        EXPECT_EQ(os::isNetworkType(m->type), c.network);
    }
    EXPECT_FALSE(os::findMount("relative", mounts).has_value());

    // The share's name, then the folder below the mounted part of it.
    EXPECT_EQ(os::networkForm("/mnt/lab/run1", mounts), "fs1:/export/lab/run1");
    EXPECT_EQ(os::networkForm("/mnt/win share/2024", mounts), "//nas/data/projects/2024");
    EXPECT_EQ(os::networkForm("/home/me/remote", mounts), "me@host:/srv");
    EXPECT_EQ(os::networkForm("/data/run1", mounts), "");
    // And back to the folder it is mounted at here.
    EXPECT_EQ(os::localForm("fs1:/export/lab/run1", mounts), "/mnt/lab/run1");
    EXPECT_EQ(os::localForm("//nas/data/projects/2024", mounts), "/mnt/win share/2024");
    EXPECT_EQ(os::localForm("//nas/data/other", mounts), "");
    EXPECT_EQ(os::localForm("fs1:/export/laboratory", mounts), "");
}

TEST(FileSystems, AFolderOnThisMachinesDiskIsFixedAndHasNoNetworkForm)
{
    testkit::TempRoot root;
    const std::string folder = root.path().string();
    // The test's folder may itself lie on a share; what it is decides both answers alike.
    EXPECT_EQ(os::isFixedDisk(folder), os::networkForm(folder).empty());
    EXPECT_FALSE(os::isFixedDisk(folder + "/missing"));
    EXPECT_FALSE(os::isFixedDisk(""));
    EXPECT_EQ(os::networkForm("/proc/self"), "");
}
