// ProfileTest.cpp -- the profile functions against the documented Windows behaviour.
#include "os/Profile.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <testkit/TempRoot.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kSample[] = "; settings of the run\r\n"
                       "[Run]\r\n"
                       "Voltage = 12.5 \r\n"
                       "Name=\"  quoted  \"\r\n"
                       "Single='x'\r\n"
                       "Half=\"open\r\n"
                       "Empty=\r\n"
                       "NoValue\r\n"
                       "; a comment = not a key\r\n"
                       "Count=42abc\r\n"
                       "Neg=-3\r\n"
                       "Hex=0x1F\r\n"
                       "Word=none\r\n"
                       "\r\n"
                       "[Other]\r\n"
                       "voltage=7\r\n"
                       "[run]\r\n"
                       "Voltage=shadowed\r\n";

std::string list(const char* buf, std::uint32_t n)
{
    std::string s(buf, n);
    for (char& c : s)
        if (c == '\0')
            c = '|';
    return s;
}

class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_file = (m_root / "run.ini").string();
        testkit::writeFile(m_file, kSample);
    }
    std::string get(const char* section, const char* key, const char* def = "dflt", std::uint32_t size = 64)
    {
        std::string buf(size, '#');
        std::uint32_t n = GetPrivateProfileString(section, key, def, buf.data(), size, m_file.c_str());
        EXPECT_EQ(buf[n], '\0');
        return buf.substr(0, n);
    }
    testkit::TempRoot m_root;
    std::string m_file;
};

} // namespace

TEST_F(Profile, ReadsValuesLikeWindows)
{
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Run", "Voltage", "12.5"}, // blanks around '=' and at the end dropped
        {"RUN", "voltage", "12.5"}, // names ignore case; the first section of a name counts
        {"Run", "Name", "  quoted  "}, // one pair of quotes dropped, what is inside kept
        {"Run", "Single", "x"},         {"Run", "Half", "\"open"}, // unmatched quote kept
        {"Run", "Empty", ""},           {"Run", "NoValue", "dflt"}, // a line without '=' has no value
        {"Run", "; a comment", "dflt"}, {"Other", "Voltage", "7"},
        {"Run", "Missing", "dflt"},     {"Nowhere", "Voltage", "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(get(c.section, c.key), c.expected);
    }
    EXPECT_EQ(get("Run", "Missing", "with blanks  "), "with blanks"); // trailing blanks of the default go
    EXPECT_EQ(get("Run", "Missing", nullptr), "");
}

TEST_F(Profile, TruncatesToSizeMinusOne)
{
    EXPECT_EQ(get("Run", "Voltage", "", 3), "12");
    EXPECT_EQ(get("Run", "Voltage", "", 1), "");
    EXPECT_EQ(get("Run", "Missing", "default", 4), "def");
    char untouched = 'z';
    EXPECT_EQ(GetPrivateProfileString("Run", "Voltage", "", &untouched, 0, m_file.c_str()), 0u);
    EXPECT_EQ(untouched, 'z');
}

TEST_F(Profile, ReadsLongValuesWhole)
{
    const std::string longValue(3000, 'v');
    ASSERT_TRUE(WritePrivateProfileString("Run", "Long", longValue.c_str(), m_file.c_str()));
    EXPECT_EQ(os::readProfileString("Run", "Long", "", m_file.c_str()), longValue);
    EXPECT_EQ(os::readProfileString("Run", "Voltage", "", m_file.c_str()), "12.5");
    EXPECT_EQ(os::readProfileString("Run", "Missing", "dflt", m_file.c_str()), "dflt");
}

TEST_F(Profile, ListsSectionsAndKeysWithDoubleNulAndTruncation)
{
    char buf[128];
    std::uint32_t n = GetPrivateProfileSectionNames(buf, sizeof buf, m_file.c_str());
    EXPECT_EQ(list(buf, n + 1), "Run|Other|run||");
    EXPECT_EQ(n, 14u);
    n = GetPrivateProfileString(nullptr, "ignored", "d", buf, sizeof buf, m_file.c_str());
    EXPECT_EQ(list(buf, n + 1), "Run|Other|run||");

    n = GetPrivateProfileString("Run", nullptr, "d", buf, sizeof buf, m_file.c_str());
    EXPECT_EQ(list(buf, n + 1), "Voltage|Name|Single|Half|Empty|Count|Neg|Hex|Word||");

    n = GetPrivateProfileSection("run", buf, sizeof buf, m_file.c_str());
    EXPECT_EQ(list(buf, n + 1),
              "Voltage=12.5|Name=\"  quoted  \"|Single='x'|Half=\"open|Empty=|NoValue|Count=42abc|Neg=-3|"
              "Hex=0x1F|Word=none||");

    // Too small: the list is cut to size-2 characters and ends with two NULs; size-2 is returned.
    char small[8];
    n = GetPrivateProfileSectionNames(small, sizeof small, m_file.c_str());
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(list(small, 8), "Run|Ot||");
    n = GetPrivateProfileSection("Other", small, 8, m_file.c_str());
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(list(small, 8), "voltag||");
    // Exactly fitting: "voltage=7", its NUL and the final NUL in 11; one less cuts it.
    char exact[11];
    n = GetPrivateProfileSection("Other", exact, sizeof exact, m_file.c_str());
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(list(exact, 11), "voltage=7||");
    n = GetPrivateProfileSection("Other", exact, 10, m_file.c_str());
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(list(exact, 10), "voltage=||");

    // Nothing to list.
    n = GetPrivateProfileSection("Nowhere", buf, sizeof buf, m_file.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(list(buf, 2), "||");
}

TEST_F(Profile, IntegersTakeTheLeadingNumber)
{
    struct Case {
        const char* key;
        unsigned expected;
    } cases[] = {
        {"Count", 42u},   {"Neg", static_cast<unsigned>(-3)},
        {"Hex", 31u},     {"Word", 0u},
        {"Voltage", 12u}, {"Empty", 99u},
        {"Missing", 99u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileInt("Run", c.key, 99, m_file.c_str()), c.expected);
    }
    EXPECT_EQ(GetPrivateProfileInt("Run", "Count", -1, (m_root / "none.ini").c_str()),
              static_cast<unsigned>(-1));
    EXPECT_EQ(GetPrivateProfileInt(nullptr, "Count", 5, m_file.c_str()), 5u);
}

TEST_F(Profile, MissingFileGivesDefaultsAndEmptyLists)
{
    std::string missing = (m_root / "missing.ini").string();
    char buf[16] = "junk";
    EXPECT_EQ(GetPrivateProfileString("Run", "Voltage", "def", buf, sizeof buf, missing.c_str()), 3u);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, sizeof buf, missing.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileSection("Run", buf, sizeof buf, missing.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileString("Run", "Voltage", "def", buf, sizeof buf, nullptr), 3u);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(Profile, WritesChangeOnlyTheirLinesAndKeepTheRest)
{
    const char* f = m_file.c_str();
    EXPECT_TRUE(WritePrivateProfileString("RUN", "voltage", "13", f)); // keeps the line's own spelling
    EXPECT_TRUE(WritePrivateProfileString("Other", "Added", "1", f)); // appended to its section
    EXPECT_TRUE(WritePrivateProfileString("Run", "Neg", nullptr, f)); // deletes one key
    EXPECT_TRUE(WritePrivateProfileString("Run", "Nothing", nullptr, f)); // nothing to delete
    EXPECT_TRUE(WritePrivateProfileString("New", "K", "v", f)); // new section at the end
    EXPECT_EQ(testkit::readFile(m_file), "; settings of the run\r\n"
                                         "[Run]\r\n"
                                         "Voltage=13\r\n"
                                         "Name=\"  quoted  \"\r\n"
                                         "Single='x'\r\n"
                                         "Half=\"open\r\n"
                                         "Empty=\r\n"
                                         "NoValue\r\n"
                                         "; a comment = not a key\r\n"
                                         "Count=42abc\r\n"
                                         "Hex=0x1F\r\n"
                                         "Word=none\r\n"
                                         "\r\n"
                                         "[Other]\r\n"
                                         "voltage=7\r\n"
                                         "Added=1\r\n"
                                         "[run]\r\n"
                                         "Voltage=shadowed\r\n"
                                         "[New]\r\n"
                                         "K=v\r\n");
    EXPECT_EQ(get("run", "Voltage"), "13");

    // A new key goes before the blank lines that end its section.
    EXPECT_TRUE(WritePrivateProfileString("Run", "Last", "z", f));
    EXPECT_NE(testkit::readFile(m_file).find("Word=none\r\nLast=z\r\n\r\n[Other]"), std::string::npos);

    // Deleting a section takes its header and all its lines, comments included.
    EXPECT_TRUE(WritePrivateProfileString("run", nullptr, nullptr, f));
    EXPECT_EQ(testkit::readFile(m_file).rfind("; settings of the run\r\n[Other]\r\n", 0), 0u);
    EXPECT_EQ(get("Run", "Voltage"), "shadowed"); // the second [run] is now the first
}

TEST_F(Profile, SectionsAreReplacedWhole)
{
    const char* f = m_file.c_str();
    // The body goes, blank lines before the next section stay, other sections are untouched.
    EXPECT_TRUE(WritePrivateProfileSection("other", "B=1|2\0A=0| \0", f));
    EXPECT_NE(testkit::readFile(m_file).find("Word=none\r\n\r\n[Other]\r\nB=1|2\r\nA=0| \r\n[run]\r\n"),
              std::string::npos);
    char buf[64];
    const std::uint32_t n = GetPrivateProfileSection("Other", buf, sizeof buf, f);
    EXPECT_EQ(list(buf, n), "B=1|2|A=0||");
    EXPECT_TRUE(WritePrivateProfileSection("Other", nullptr, f)); // an empty section
    EXPECT_EQ(GetPrivateProfileSection("Other", buf, sizeof buf, f), 0u);
    EXPECT_TRUE(WritePrivateProfileSection("Fresh", "k=v\0", f)); // created at the end
    EXPECT_EQ(get("Fresh", "k"), "v");
    EXPECT_FALSE(WritePrivateProfileSection("Fresh", "k=v\r\n[Evil]\0", f));
    EXPECT_EQ(get("Fresh", "k"), "v");
}

TEST_F(Profile, NewFilesAndUnixLineEnds)
{
    std::string fresh = (m_root / "fresh.ini").string();
    EXPECT_TRUE(WritePrivateProfileString("A", "x", "1", fresh.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", fresh.c_str()));
    EXPECT_EQ(testkit::readFile(fresh), "[A]\r\nx=1\r\ny=2\r\n");

    std::string unix = (m_root / "unix.ini").string();
    testkit::writeFile(unix, "[A]\nx=1"); // no final line end
    EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", unix.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("B", "z", "3", unix.c_str()));
    EXPECT_EQ(testkit::readFile(unix), "[A]\nx=1\ny=2\n[B]\nz=3\n");

    // Deleting from a missing file creates nothing.
    std::string none = (m_root / "none.ini").string();
    EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, none.c_str()));
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(Profile, WindowsNamesAreMappedAndFoundWithoutRegardToCase)
{
    fs::create_directories(m_root / "drive_c/Corvex");
    testkit::writeFile(m_root / "drive_c/Corvex/Tavik.INI", "[Plate]\r\nRows=8\r\n");
    EXPECT_EQ(GetPrivateProfileInt("plate", "rows", 0, "C:\\corvex\\tavik.ini"), 8u);
    EXPECT_TRUE(WritePrivateProfileString("Plate", "Cols", "12", "c:\\CORVEX\\TAVIK.ini"));
    EXPECT_EQ(testkit::readFile(m_root / "drive_c/Corvex/Tavik.INI"), "[Plate]\r\nRows=8\r\nCols=12\r\n");
    // A new file in an existing folder spelled in another case.
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "C:\\CORVEX\\New.ini"));
    EXPECT_TRUE(fs::exists(m_root / "drive_c/Corvex/New.ini"));
    // A bare name lies in the Windows folder, which a write makes in a fresh root.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 5, "bare.ini"), 5u);
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "w", "bare.ini"));
    EXPECT_EQ(testkit::readFile(m_root / "drive_c/Windows/bare.ini"), "[S]\r\nk=w\r\n");
}

TEST_F(Profile, FailedWritesLeaveTheFileAsItWas)
{
    // No folder to create the file in.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", (m_root / "no/such/dir.ini").c_str()));
    // A line break in a name or value would turn into other keys or sections when read back.
    EXPECT_FALSE(WritePrivateProfileString("Run", "Voltage", "1\r\n[Evil]\r\nx=1", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Run\n", "k", "v", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Run", "k\n", "v", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Run", "k", "v", nullptr));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", m_file.c_str()));
    EXPECT_EQ(testkit::readFile(m_file), kSample);
    // A folder in the file's place cannot be read and is left alone.
    fs::create_directory(m_root / "dir.ini");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", (m_root / "dir.ini").c_str()));
    EXPECT_TRUE(fs::is_directory(m_root / "dir.ini"));
}

TEST_F(Profile, WritersInSeveralProcessesLoseNoChange)
{
    // Each process reads, changes and replaces the whole file; without a lock held across
    // processes one of them renames over a change the other made meanwhile.
    constexpr int kProcesses = 6;
    constexpr int kKeysEach = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeysEach; ++k) {
                const std::string key =
                    std::string("p").append(std::to_string(p)).append("k").append(std::to_string(k));
                ok = WritePrivateProfileString("Shared", key.c_str(), "1", m_file.c_str()) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int missing = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < kKeysEach; ++k) {
            const std::string key =
                std::string("p").append(std::to_string(p)).append("k").append(std::to_string(k));
            if (GetPrivateProfileInt("Shared", key.c_str(), 0, m_file.c_str()) != 1)
                ++missing;
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(get("Run", "Voltage"), "12.5"); // the rest of the file is kept
}
