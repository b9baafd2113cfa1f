// ZQProfileTest.cpp -- CZQProfile: untrimmed keys and values, lists, rewrites of keys and sections,
// backups, long lines and failed writes.
#include <core/ZQProfile.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Runs a profile-file reader and writer against real files and compares results byte for byte,
// including CR LF pairs, blank lines and list terminators. A test seeds a file through put or
// through the writer itself, calls the profile object, then reads back with get or slurp. Within a
// test, later expectations build on the file left by earlier calls, so the order of the calls
// matters. The fixture supplies the temporary folder, the path and the profile object.
std::string slurp(const fs::path& p)
{
    // Binary mode keeps CR LF pairs as stored. A file that cannot be opened reads as an empty
    // string, not as an error.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // profile object opens the file.
    std::ofstream(p, std::ios::binary) << text;
}

class ZQProfile : public ::testing::Test {
protected:
    std::string get(const char* section, const char* key, const char* def = "dflt")
    {
        // Values must stay under 512 bytes to come back whole; the longest one read here has 300.
        char buffer[512];
        profile.ZQGetPrivateProfileString(section, key, def, buffer, sizeof buffer, file.c_str());
        return buffer;
    }
    // A NUL-separated list as "a|b|c|".
    static std::string joined(const char* buffer, std::uint32_t n)
    {
        // Takes n + 1 characters, so the terminator after the counted ones shows up as a bar. The
        // caller must have n + 1 readable bytes in the buffer.
        std::string out(buffer, n + 1);
        for (char& c : out)
            if (c == '\0')
                c = '|';
        return out;
    }

    // Declared before file, whose initialiser builds its path from it.
    testkit::TempRoot root;
    std::string file = (root / "log.ini").string();
    CZQProfile profile;
};

TEST_F(ZQProfile, LineClasses)
{
    // The splitting rules in small: blanks round the equals sign stay, a second equals sign and a
    // CR are dropped from the value, and a section header is split at its equals sign too, leaving
    // "x]" as the value. An empty line has the same class as a key with an empty name.
    struct Case {
        const char* line;
        int code;
        const char* key;
        const char* value;
    } cases[] = {
        {" key = value ", CZQProfile::kKey, "key ", " value "},
        {"k==\rv", CZQProfile::kKey, "k", "v"},
        {"\t[Section]", CZQProfile::kSection, "Section", ""},
        {"[Sec=x]", CZQProfile::kSection, "Sec", "x]"},
        {"  ; note", CZQProfile::kComment, "", ""},
        {"", CZQProfile::kKey, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string key, value;
        EXPECT_EQ(profile.GetKeyValue(c.line, key, value), c.code);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(value, c.value);
    }
    std::string key, value;
    EXPECT_EQ(profile.GetKeyValue(nullptr, key, value), CZQProfile::kNone);
}

TEST_F(ZQProfile, ReadsKeepBlanksListAndFallBack)
{
    put(file, "[One]\r\n key = spaced \r\nnum=42abc\r\nword=none\r\n\r\n[two]\r\nA=1\r\nB=2\r\n");
    EXPECT_EQ(get("One", "key"), "dflt"); // the key is "key " with its blank
    // Section and key names match without regard to case, but the trailing blank still counts.
    EXPECT_EQ(get("one", "KEY "), " spaced ");
    EXPECT_EQ(get("Missing", "key"), "dflt");
    // Leading digits are enough: "42abc" gives 42, while "none" has no digits and yields the
    // default.
    EXPECT_EQ(profile.ZQGetPrivateProfileInt("One", "num", 7, file.c_str()), 42u);
    EXPECT_EQ(profile.ZQGetPrivateProfileInt("One", "word", 7, file.c_str()), 7u);
    EXPECT_EQ(profile.ZQGetPrivateProfileInt("One", "nothing", 7, file.c_str()), 7u);
    EXPECT_EQ(profile.ZQGetPrivateProfileInt("One", "num", 7, (root / "none.ini").c_str()), 7u);

    char buffer[64];
    std::uint32_t n =
        profile.ZQGetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, file.c_str());
    // The count for a list of names leaves out both closing NULs: "One", NUL, "two" makes 7, so n
    // + 1 is passed to show the two terminators. A section's list counts the last entry's NUL as
    // well, hence 8 for two entries of three characters.
    EXPECT_EQ(joined(buffer, n + 1), "One|two||");
    n = profile.ZQGetPrivateProfileString("two", nullptr, "", buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(joined(buffer, n + 1), "A|B||");
    n = profile.ZQGetPrivateProfileSection("two", buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(joined(buffer, n), "A=1|B=2||");
    // A list that does not fit ends with two NULs at size - 2 and size - 1.
    n = profile.ZQGetPrivateProfileSection("two", buffer, 6, file.c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(joined(buffer, 5), "A=1|||");
    n = profile.ZQGetPrivateProfileString("One", "KEY ", "", buffer, 4, file.c_str());
    EXPECT_EQ(n, 3u);
    EXPECT_STREQ(buffer, " sp");
}

TEST_F(ZQProfile, KeyWritesKeepTheRestOfTheFile)
{
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Log", "First", "1", file.c_str()), 1);
    EXPECT_EQ(slurp(file), "[Log]\r\nFirst=1\r\n\r\n");
    // The rewrite drops the blank line and the comment inside the section, but keeps the comment
    // ahead of it. The key stays spelled FIRST as in the file, and the key of the same name under
    // [Next] is untouched.
    put(file, "; head\r\n[Log]\r\n\r\n; inside\r\nFIRST=1\r\nOther=x\r\n[Next]\r\nfirst=keep\r\n");
    EXPECT_EQ(profile.ZQWritePrivateProfileString("log", "first", "2", file.c_str()), 1);
    EXPECT_EQ(slurp(file), "; head\r\n[Log]\r\nFIRST=2\r\nOther=x\r\n[Next]\r\nfirst=keep\r\n");
    // A null value deletes the key; a null key, further down, deletes the whole section.
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Log", "first", nullptr, file.c_str()), 1);
    EXPECT_EQ(slurp(file), "; head\r\n[Log]\r\nOther=x\r\n[Next]\r\nfirst=keep\r\n");
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Log", "Added", "3", file.c_str()), 1);
    EXPECT_EQ(slurp(file), "; head\r\n[Log]\r\nOther=x\r\nAdded=3\r\n\r\n[Next]\r\nfirst=keep\r\n");
    EXPECT_EQ(profile.ZQWritePrivateProfileString("New", "k", "v", file.c_str()), 1);
    EXPECT_EQ(slurp(file).substr(slurp(file).size() - 12), "[New]\r\nk=v\r\n");
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Next", nullptr, nullptr, file.c_str()), 1);
    EXPECT_EQ(slurp(file).find("first=keep"), std::string::npos);
    // Deleting what is not there changes nothing and is no failure.
    const std::string before = slurp(file);
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Log", "absent", nullptr, file.c_str()), 1);
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Gone", nullptr, nullptr, file.c_str()), 1);
    EXPECT_EQ(slurp(file), before);
    EXPECT_EQ(profile.ZQWritePrivateProfileString("", "k", "v", file.c_str()), 0);
}

TEST_F(ZQProfile, SectionWritesReplaceTheSectionAndKeepABackup)
{
    put(file, "[A]\r\nold=1\r\nolder=2\r\n[B]\r\nb=1\r\n");
    // The written NUL plus the literal's own terminator form the double NUL that ends the list.
    const char text[] = "x=1\0y=2\0";
    EXPECT_EQ(profile.ZQWritePrivateProfileSection("a", text, file.c_str()), 1);
    EXPECT_EQ(slurp(file), "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nb=1\r\n");
    // The backup name swaps the last letter for B, and its content is the file before the
    // replacement.
    EXPECT_EQ(slurp(root / "log.inB"), "[A]\r\nold=1\r\nolder=2\r\n[B]\r\nb=1\r\n");
    EXPECT_EQ(profile.ZQWritePrivateProfileSection("C", text, file.c_str()), 1);
    EXPECT_EQ(slurp(file).substr(slurp(file).size() - 17), "[C]\r\nx=1\r\ny=2\r\n\r\n");
    const std::string fresh = (root / "fresh.ini").string();
    EXPECT_EQ(profile.ZQWritePrivateProfileSection("S", text, fresh.c_str()), 1);
    EXPECT_EQ(slurp(fresh), "[S]\r\nx=1\r\ny=2\r\n\r\n");
    // Even a file that did not exist gets a backup, holding just the new section's header.
    EXPECT_EQ(slurp(root / "fresh.inB"), "[S]\r\n");

    // Names ending in the letters the temporary and backup files once took keep files of their own.
    for (const char* name : {"changes.Q", "changes.X", "changes.B"}) {
        SCOPED_TRACE(name);
        const std::string f = (root / name).string();
        EXPECT_EQ(profile.ZQWritePrivateProfileString("S", "k", "v", f.c_str()), 1);
        EXPECT_EQ(profile.ZQWritePrivateProfileSection("S", text, f.c_str()), 1);
        EXPECT_EQ(slurp(f), "[S]\r\nx=1\r\ny=2\r\n\r\n");
    }
    // A name already ending in B gets another B appended, since swapping the letter would name the
    // file itself. The content is the state between the two writes.
    EXPECT_EQ(slurp(root / "changes.BB"), "[S]\r\nk=v\r\n\r\n");
}

TEST_F(ZQProfile, LongLinesAreReadWholeAndFailedWritesChangeNothing)
{
    const std::string record(300, 'r');
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Log", "entry", record.c_str(), file.c_str()), 1);
    // This second write has to carry the 300-character line over intact while adding its own key.
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Log", "next", "1", file.c_str()), 1);
    EXPECT_EQ(get("Log", "entry"), record);
    EXPECT_EQ(slurp(file), "[Log]\r\nentry=" + record + "\r\nnext=1\r\n");

    EXPECT_EQ(profile.FileTextCopy(file.c_str(), (root / "copy.ini").c_str()), 1);
    EXPECT_EQ(slurp(root / "copy.ini"), slurp(file));
    EXPECT_EQ(profile.FileTextCopy((root / "none").c_str(), (root / "copy.ini").c_str()), 0);

    // A folder that does not exist fails for every user, the super-user too.
    const std::string lost = (root / "no" / "such" / "file.ini").string();
    EXPECT_EQ(profile.ZQWritePrivateProfileString("S", "k", "v", lost.c_str()), 0);
    EXPECT_FALSE(fs::exists(root / "no"));
    // The prefix test would reject log.inB, so key writes must leave neither a backup of that name
    // nor a stray temporary file.
    for (const auto& entry : fs::directory_iterator(root.path()))
        EXPECT_TRUE(entry.path().filename().string().rfind("log.ini", 0) == 0 ||
                    entry.path().filename() == "copy.ini")
            << "stray file " << entry.path();
}

} // namespace

namespace {

TEST_F(ZQProfile, EmptyKeyIsReadAndRewrittenLikeAnyOther)
{
    // A change log keeps its count under the empty key: what a write puts there reads back, and a
    // second write replaces it; a blank line is no key.
    put(file, "[Count]\r\n\r\n=7\r\n");
    EXPECT_EQ(get("Count", ""), "7");
    EXPECT_EQ(profile.ZQGetPrivateProfileInt("Count", "", 0, file.c_str()), 7u);
    EXPECT_EQ(profile.ZQWritePrivateProfileString("Count", "", "3", file.c_str()), 1);
    EXPECT_EQ(slurp(file), "[Count]\r\n=3\r\n");
    EXPECT_EQ(profile.ZQGetPrivateProfileInt("Count", "", 0, file.c_str()), 3u);
    put(file, "[Count]\r\n\r\nk=v\r\n");
    // The line splitter reports a blank line as a key with an empty name, so the lookup has to
    // tell it from "=7" and fall back to the default.
    EXPECT_EQ(get("Count", ""), "dflt");
}

} // namespace
