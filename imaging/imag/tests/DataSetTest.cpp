// DataSetTest.cpp -- data-set files: their lines, the marker test, channel paths, and deleting,
// copying and renaming with the channel directory.
#include <imag/DataSet.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// GLib reads the trash's home once per process: it points into a folder of the test run before any
// test starts.
class TrashHome : public ::testing::Environment {
public:
    // The environment hook runs once, before the first test, so the variable is set before code
    // under test can ask GLib for the trash.
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place and returns the same buffer, so the pattern has to
        // be a writable array and not a pointer to a literal.
        char pattern[] = "/tmp/imag-trash-XXXXXX";
        m_home = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", m_home.c_str(), 1);
    }
    // Runs after the last test, so tests can still look into the trash folder for what they
    // deleted.
    void TearDown() override { fs::remove_all(m_home); }
    static fs::path trashFiles() { return fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files"; }

private:
    std::string m_home;
};
// Registered while statics are initialised, which is before main can start the tests. GoogleTest
// takes ownership of the environment and deletes it, so nothing here frees it.
[[maybe_unused]] const auto* const g_trashHome = ::testing::AddGlobalTestEnvironment(new TrashHome);

// Binary mode keeps the CR LF pairs that the tests compare. A file that cannot be opened gives an
// empty string, not a failure.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The temporary stream is destroyed at the end of the statement, so the
// text is on disk before the next call reads it. The parent folder has to exist already.
void put(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// GoogleTest builds a new fixture object for each test, so tests get their own root and cannot see
// each other's data sets.
class DataSet : public ::testing::Test {
protected:
    std::string at(const std::string& rel) const { return (root / rel).string(); }
    testkit::TempRoot root;
};

TEST_F(DataSet, CreatedFileHasItsLinesKeysAndChannelDirectory)
{
    const std::string ds = at("Gel.DS");
    ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
    const std::string text = slurp(ds);
    // rfind with position 0 can match at the very start only, so this asks whether the text begins
    // with the section line.
    EXPECT_EQ(text.rfind("[ZQ_FILE]\r\n", 0), 0u) << text;
    // From here to the end of the test this local hides the fixture's at(), which is why the paths
    // below are built from root.
    std::size_t at = 0;
    for (const char* line :
         {"ZQDSFILE=1", "[DATASET]", "DSFILETYPE=7", "DS_UNSEP_CHANNEL_COUNT=0", "UNSEP_CHANNEL0=UNSEP0.GEL",
          "UNSEP_CHANNEL1=UNSEP1.GEL", "UNSEP_CHANNEL2=UNSEP2.GEL", "DS_SEP_CHANNEL_COUNT=0",
          "SEP_CHANNEL1=SEP1.GEL", "SEP_CHANNEL2=SEP2.GEL"}) {
        // The search starts at the previous hit, so a line that stands too early in the file is
        // not found. That checks the order as well as the presence.
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in order in\n" << text;
        at = found;
    }
    EXPECT_TRUE(fs::is_directory(root / "Gel.DIR"));
    EXPECT_EQ(IsZQDSFile(ds.c_str()), 1);
    EXPECT_EQ(getDSFileType(ds.c_str()), 7);
    // The setters do not share one convention: this one answers 0 after storing 575, while the two
    // count setters below answer the count they stored.
    EXPECT_EQ(setDSFileType(ds.c_str(), 575), 0);
    EXPECT_EQ(getDSFileType(ds.c_str()), 575);
    EXPECT_EQ(setSepChannelCount(ds.c_str(), 2), 2);
    EXPECT_EQ(getSepChannelCount(ds.c_str()), 2);
    EXPECT_EQ(setUnSepChannelCount(ds.c_str(), 3), 3);
    EXPECT_EQ(getUnSepChannelCount(ds.c_str()), 3);
    // The setter takes a number and no name. The name is formed from it: 4 gives "SEP4.GEL", whose
    // 8 characters are the length returned below.
    EXPECT_EQ(setSepChannelName(ds.c_str(), 4), 1);

    char buffer[DS_MAX_PATH];
    EXPECT_EQ(getSepChannelName(ds.c_str(), 4, buffer), 8);
    EXPECT_STREQ(buffer, "SEP4.GEL");
    // "SEP1.GEL" finds the channel file whatever the case of its name on disk.
    put(root / "Gel.DIR" / "sep1.gel", "x");
    const std::string sep1 = (root / "Gel.DIR" / "sep1.gel").string();
    EXPECT_EQ(getSepChannelFullName(ds.c_str(), 1, buffer), static_cast<int>(sep1.size()));
    EXPECT_EQ(buffer, sep1);
    // UNSEP2.GEL is not on disk, so the path carries the name as the data set spells it. That name
    // has 10 characters against the 8 of sep1.gel, hence the 2 added.
    EXPECT_EQ(getUnSepChannelFullName(ds.c_str(), 2, buffer), static_cast<int>(sep1.size()) + 2);
    EXPECT_EQ(std::string(buffer), (root / "Gel.DIR").string() + "/UNSEP2.GEL");
    // Channel 9 has no entry in the file. The call must also empty the buffer, which still holds
    // the path from the call before.
    EXPECT_EQ(getSepChannelFullName(ds.c_str(), 9, buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(DataSet, MarkerTest)
{
    // Made once for all the cases below, so that a refusal there comes from the text of m.ds and
    // not from an absent channel directory.
    fs::create_directory(root / "m.DIR");
    struct Case {
        const char* name;
        const char* text; // null: no file
        int result;
        int reason; // 99: left alone
    } cases[] = {
        {"blanks and lower case", "  [zq_file]\r\nZQDSFILE=1\r\n", 1, 99},
        {"bracket after byte 20", "                     [ZQ_FILE]\r\nZQDSFILE=1\r\n", 0, 2},
        {"another section first", "[OTHER]\r\n[ZQ_FILE]\r\nZQDSFILE=1\r\n", 0, 2},
        {"marker without its key", "[ZQ_FILE]\r\nOTHER=1\r\n", 0, 99},
        {"key zero", "[ZQ_FILE]\r\nZQDSFILE=0\r\n", 0, 99},
        {"no file", nullptr, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ds = at("m.ds");
        // Without this the "no file" case would find the file left by the case before it.
        fs::remove(ds);
        if (c.text)
            put(ds, c.text);
        // Set again in each round, or a reason left from an earlier case could be taken for one
        // given now.
        int reason = 99;
        EXPECT_EQ(IsZQDSFileEx(ds.c_str(), reason), c.result);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(IsZQDSFile(ds.c_str()), c.result);
    }
    // A valid marker without its channel directory gives reason 3; opening fails without channels.
    const std::string lone = at("lone.ds");
    put(lone, "[ZQ_FILE]\r\nZQDSFILE=1\r\n[DATASET]\r\nDS_SEP_CHANNEL_COUNT=0\r\n");
    int reason = 0;
    EXPECT_EQ(IsZQDSFileEx(lone.c_str(), reason), 0);
    EXPECT_EQ(reason, 3);
    EXPECT_EQ(OpenDSFile(lone.c_str()), 0);
    EXPECT_EQ(openDSSep(lone.c_str()), 0);
    // Two unseparated channels are enough to open, with no separated count in the file. lone.DIR
    // still does not exist, so OpenDSFile looks at the counts and does not repeat the directory
    // check of IsZQDSFileEx.
    put(lone, "[ZQ_FILE]\r\nZQDSFILE=1\r\n[DATASET]\r\nDS_UNSEP_CHANNEL_COUNT=2\r\n");
    EXPECT_EQ(OpenDSFile(lone.c_str()), 1);
}

// Works on the path text alone; none of these files exist. The extension becomes DIR unless the
// parent folder is already the data set's own directory: /x/A.DIR/A.DS stays with /x/A.DIR, but
// /x/B.DIR/A.DS gives /x/B.DIR/A.DIR. An existing a.dir keeps its case.
TEST(DataSetPaths, ChannelDirectoryAndFolder)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* folder;
    } cases[] = {
        {"C:\\x\\A.DS", "C:\\x\\A.DIR", "C:\\x\\"},
        {"C:\\x\\A.DIR\\A.DS", "C:\\x\\A.DIR", "C:\\x\\A.DIR\\"},
        {"C:\\x\\B.gel", "C:\\x\\B.DIR", "C:\\x\\"},
        {"/x/A.DS", "/x/A.DIR", "/x/"},
        {"/x/A.DIR/A.DS", "/x/A.DIR", "/x/A.DIR/"},
        {"/x/a.dir/A.ds", "/x/a.dir", "/x/a.dir/"},
        {"/x/B.DIR/A.DS", "/x/B.DIR/A.DIR", "/x/B.DIR/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[DS_MAX_PATH];
        // The returned length leaves out the terminating null, as strlen does.
        EXPECT_EQ(getDSDIRFullPath(c.path, buffer), static_cast<int>(std::strlen(c.dir)));
        EXPECT_STREQ(buffer, c.dir);
        getDSFullPath(c.path, buffer);
        EXPECT_STREQ(buffer, c.folder);
    }
}

TEST_F(DataSet, ScanCopyRenameAndDelete)
{
    const std::string ds = at("Scan.DS");
    // scanDS makes a data set in one call: type 575, two unseparated channels and the channel
    // directory.
    ASSERT_EQ(scanDS(ds.c_str()), 1);
    EXPECT_EQ(getDSFileType(ds.c_str()), 575);
    EXPECT_EQ(getUnSepChannelCount(ds.c_str()), 2);
    // Closing keeps a copy of the .DS file in the channel directory.
    EXPECT_EQ(slurp(root / "Scan.DIR" / "Scan.DS"), slurp(ds));
    // Stands for a channel image, to show further down that copying leaves it behind and deleting
    // takes it along.
    put(root / "Scan.DIR" / "UNSEP1.GEL", "image");

    // Opened through the copy inside its directory, the data set is the same.
    const std::string inner = at("Scan.DIR/Scan.DS");
    EXPECT_EQ(IsZQDSFile(inner.c_str()), 1);

    const std::string copy = at("Copy.DS");
    ASSERT_EQ(CopyDSFile(ds.c_str(), copy.c_str()), 1);
    // The text is carried over unchanged, while the copy kept in the directory takes the new name,
    // Copy.DS inside Copy.DIR.
    EXPECT_EQ(slurp(copy), slurp(ds));
    EXPECT_EQ(slurp(root / "Copy.DIR" / "Copy.DS"), slurp(ds));
    EXPECT_FALSE(fs::exists(root / "Copy.DIR" / "UNSEP1.GEL")); // images are the caller's
    EXPECT_EQ(IsZQDSFile(copy.c_str()), 1);

    const std::string renamed = at("Renamed.DS");
    // Three things have to change name together: the outer file, the directory and the copy inside
    // it.
    ASSERT_EQ(RenameDSFile(copy.c_str(), renamed.c_str()), 1);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(root / "Renamed.DIR" / "Renamed.DS"));
    EXPECT_EQ(IsZQDSFile(renamed.c_str()), 1);
    // A name whose directory already holds files is refused, and the data set keeps its name.
    fs::create_directory(root / "Taken.DIR");
    // The file makes Taken.DIR non-empty, which is the condition for the refusal. The checks below
    // look at both sides, so a rename that stops halfway would show.
    put(root / "Taken.DIR" / "SEP1.GEL", "other");
    EXPECT_EQ(RenameDSFile(renamed.c_str(), at("Taken.DS").c_str()), 0);
    EXPECT_FALSE(fs::exists(root / "Taken.DS"));
    EXPECT_EQ(IsZQDSFile(renamed.c_str()), 1);
    EXPECT_TRUE(fs::exists(root / "Renamed.DIR" / "Renamed.DS"));
    EXPECT_EQ(slurp(root / "Taken.DIR" / "SEP1.GEL"), "other");

    // Deleting through the copy inside the directory removes the outer file and the directory,
    // both into the trash, from where the user can restore them.
    ASSERT_EQ(DeleteDSFile(inner.c_str()), 1);
    EXPECT_FALSE(fs::exists(ds));
    EXPECT_FALSE(fs::exists(root / "Scan.DIR"));
    EXPECT_TRUE(fs::exists(TrashHome::trashFiles() / "Scan.DS"));
    EXPECT_TRUE(fs::exists(TrashHome::trashFiles() / "Scan.DIR" / "UNSEP1.GEL"));
    // Nothing is left under this name, so a second delete reports 0.
    EXPECT_EQ(DeleteDSFile(ds.c_str()), 0);
    EXPECT_EQ(DeleteDSAll(renamed.c_str()), 1);
    EXPECT_FALSE(fs::exists(renamed));
}

} // namespace
