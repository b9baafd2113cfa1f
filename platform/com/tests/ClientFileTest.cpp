// ClientFileTest.cpp -- the servers' file functions: new-only and replacing whole-file writes, the
// creation check and whole-file reads, each leaving nothing half-done behind.
#include <com/ClientFile.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::size_t filesIn(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(ClientFileTest, NewOnlyAndReplacingWrites)
{
    testkit::TempRoot root;
    const auto target = root / "trace.bin";
    std::string why;
    ASSERT_TRUE(com::writeWholeFile(target, bytesOf("first"), true, &why)) << why;
    EXPECT_EQ(testkit::readFile(target), "first");

    // A new-only write never touches an existing file.
    EXPECT_FALSE(com::writeWholeFile(target, bytesOf("second"), true, &why));
    EXPECT_NE(why.find("exists"), std::string::npos) << why;
    EXPECT_EQ(testkit::readFile(target), "first");

    // A replacing write leaves no tail of a longer old file.
    ASSERT_TRUE(com::writeWholeFile(target, bytesOf("2nd"), false, &why)) << why;
    EXPECT_EQ(testkit::readFile(target), "2nd");

    std::vector<std::uint8_t> read;
    ASSERT_TRUE(com::readWholeFile(target, &read, &why)) << why;
    EXPECT_EQ(std::string(read.begin(), read.end()), "2nd");
    // No temporary file stays behind.
    EXPECT_EQ(filesIn(root.path()), 1u);
}

TEST(ClientFileTest, FailuresNameThePath)
{
    testkit::TempRoot root;
    const auto missing = root / "no such folder" / "x.bin";
    std::string why;
    for (bool mustBeNew : {true, false}) {
        why.clear();
        EXPECT_FALSE(com::writeWholeFile(missing, bytesOf("x"), mustBeNew, &why));
        EXPECT_FALSE(why.empty());
    }
    EXPECT_FALSE(com::canCreate(missing, &why));
    EXPECT_NE(why.find("no such folder"), std::string::npos) << why;
    EXPECT_FALSE(com::writeWholeFile({}, bytesOf("x"), false, &why));
    EXPECT_EQ(why, "No file name was given");
    EXPECT_FALSE(com::canCreate(root.path() / "", &why));

    std::vector<std::uint8_t> read{1, 2};
    EXPECT_FALSE(com::readWholeFile(missing, &read, &why));
    EXPECT_NE(why.find("Unable to open the file"), std::string::npos) << why;
    EXPECT_EQ(read.size(), 2u); // untouched

    EXPECT_TRUE(com::canCreate(root / "fresh.bin", &why)) << why;
    EXPECT_EQ(filesIn(root.path()), 0u); // the check leaves nothing behind
}

TEST(ClientFileTest, WindowsNamesMapUnderTheRoot)
{
    testkit::TempRoot root;
    EXPECT_EQ(com::clientPath("C:\\Data\\run.scf"), root / "drive_c" / "Data" / "run.scf");
    EXPECT_EQ(com::clientPath("sub\\run.scf"), std::filesystem::path("sub") / "run.scf");
}

} // namespace
