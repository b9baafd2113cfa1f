// AtomicFileTest.cpp -- a file is replaced whole or not at all, and no temporary file is left behind.
#include "os/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <testkit/TempRoot.h>

namespace fs = std::filesystem;

static std::size_t entriesIn(const fs::path& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

TEST(AtomicFile, CommitReplacesTheTargetAndKeepsItsMode)
{
    testkit::TempRoot root;
    fs::path target = root / "settings.ini";
    testkit::writeFile(target, "old contents that are longer");
    ::chmod(target.c_str(), 0640);
    {
        os::AtomicFile file(target);
        ASSERT_TRUE(file.ok()) << file.error();
        EXPECT_TRUE(file.write("new "));
        const std::byte tail[] = {std::byte{'o'}, std::byte{'k'}};
        EXPECT_TRUE(file.write(std::span<const std::byte>(tail)));
        // Until the commit, readers still see the old file.
        EXPECT_EQ(testkit::readFile(target), "old contents that are longer");
        std::string error;
        EXPECT_TRUE(file.commit(&error)) << error;
    }
    EXPECT_EQ(testkit::readFile(target), "new ok");
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entriesIn(root.path()), 1u);
}

TEST(AtomicFile, UncommittedWriteLeavesTargetAndNoTemporaryFile)
{
    testkit::TempRoot root;
    fs::path target = root / "data.bin";
    testkit::writeFile(target, "keep me");
    {
        os::AtomicFile file(target);
        file.write("half a reco");
    }
    EXPECT_EQ(testkit::readFile(target), "keep me");
    EXPECT_EQ(entriesIn(root.path()), 1u);

    os::AtomicFile dropped(target);
    dropped.write("x");
    dropped.discard();
    std::string error;
    EXPECT_FALSE(dropped.commit(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testkit::readFile(target), "keep me");
}

TEST(AtomicFile, ReplaceFileCreatesAndReportsFailures)
{
    testkit::TempRoot root;
    std::string error;
    EXPECT_TRUE(os::replaceFile(root / "new.txt", "hello", &error)) << error;
    EXPECT_EQ(testkit::readFile(root / "new.txt"), "hello");
    EXPECT_TRUE(os::replaceFile(root / "new.txt", "", &error));
    EXPECT_EQ(testkit::readFile(root / "new.txt"), "");

    EXPECT_FALSE(os::replaceFile(root / "missing-folder/x.txt", "data", &error));
    EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;

    // A folder in the target's place cannot be replaced; the folder stays.
    fs::create_directory(root / "adir");
    error.clear();
    EXPECT_FALSE(os::replaceFile(root / "adir", "data", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(root / "adir"));
    EXPECT_EQ(entriesIn(root / "adir"), 0u);
}

TEST(AtomicFile, ASymbolicLinkStaysAndItsFileIsReplaced)
{
    testkit::TempRoot root;
    fs::create_directory(root / "real");
    testkit::writeFile(root / "real/settings.ini", "old");
    fs::create_symlink("real/settings.ini", root / "link.ini");
    std::string error;
    ASSERT_TRUE(os::replaceFile(root / "link.ini", "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(root / "link.ini"));
    EXPECT_EQ(testkit::readFile(root / "real/settings.ini"), "new");
    EXPECT_EQ(entriesIn(root / "real"), 1u);
}
