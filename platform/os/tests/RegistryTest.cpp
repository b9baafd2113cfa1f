// RegistryTest.cpp -- typed values, keys, the hive file on disk, bad hives, and several processes.
#include "os/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <testkit/TempRoot.h>
#include <unistd.h>

namespace fs = std::filesystem;
using os::Registry;

// Checks os::Registry from the outside: keys and typed values go in through its static calls and
// are read back through those calls, or as the plain text of the .reg files below registry/. Each
// test first builds its own testkit::TempRoot, which has to exist before the first Registry call
// and stay alive until the last. State comes either from the setters or from a hive written by
// hand, so both the writer and the parser are covered. Failures show up as false or an empty
// result, with the reason in lastError(), which is checked directly after the call it belongs to.
static const char kKey[] = "HKLM\\SOFTWARE\\Vantorel\\Corvex";

TEST(Registry, TypedValuesRoundTripAndNamesIgnoreCase)
{
    testkit::TempRoot root;
    // Holds a zero and a 0xff byte, so binary data that was cut at a NUL or treated as text would
    // not come back whole.
    const std::uint8_t blob[] = {0x00, 0x7f, 0xff, 0x10};
    // The hive is line-based text with quoted strings, so the backslash, quote, newline, tab and
    // control byte all have to survive being written and parsed; the last two bytes are one UTF-8
    // letter.
    const std::string tricky = "C:\\Data \"quoted\"\n\ttab\x01 \xc3\xa9";
    ASSERT_TRUE(Registry::setString(kKey, "SclPath", tricky)) << Registry::lastError();
    ASSERT_TRUE(Registry::setDword(kKey, "Count", 0xdeadbeef));
    ASSERT_TRUE(Registry::setBinary(kKey, "Blob", blob));
    // An empty item and an item with a comma show that list items are kept apart by their quotes
    // and not by a bare split at commas.
    ASSERT_TRUE(Registry::setMultiString(kKey, "List", {"a", "", "c,d"}));
    ASSERT_TRUE(Registry::setString(kKey, "", "default"));
    ASSERT_TRUE(Registry::setMultiString(kKey, "Empty", {}));

    EXPECT_EQ(Registry::getString("hklm\\software\\VANTOREL\\corvex", "sclpath"), tricky);
    // The long hive name and one trailing backslash lead to the same key as kKey.
    EXPECT_EQ(Registry::getString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantorel\\Corvex\\", "SCLPATH"), tricky);
    EXPECT_EQ(Registry::getDword(kKey, "count"), 0xdeadbeefu);
    EXPECT_EQ(Registry::getBinary(kKey, "BLOB"), std::vector<std::uint8_t>(blob, blob + 4));
    EXPECT_EQ(Registry::getMultiString(kKey, "list"), (std::vector<std::string>{"a", "", "c,d"}));
    EXPECT_EQ(Registry::getMultiString(kKey, "Empty"), std::vector<std::string>{});
    EXPECT_EQ(Registry::getString(kKey, ""), "default");

    // Another type under the same name is not returned as this type; a set replaces it.
    EXPECT_FALSE(Registry::getString(kKey, "Count").has_value());
    EXPECT_NE(Registry::lastError().find("another type"), std::string::npos);
    // The set finds the dword "Count" although the case differs, and replaces its type along with
    // its data.
    EXPECT_TRUE(Registry::setString(kKey, "COUNT", "now text"));
    EXPECT_EQ(Registry::getString(kKey, "Count"), "now text");
    EXPECT_FALSE(Registry::getDword(kKey, "Count").has_value());

    // Names come back sorted, not in the order they were set, and the unnamed default value sorts
    // first. "Count" keeps the spelling it was created with, although the last set said "COUNT".
    EXPECT_EQ(Registry::valueNames(kKey),
              (std::vector<std::string>{"", "Blob", "Count", "Empty", "List", "SclPath"}));
    // The user hive is a separate file.
    EXPECT_FALSE(Registry::getString("HKCU\\SOFTWARE\\Vantorel\\Corvex", "SclPath").has_value());
}

TEST(Registry, KeysAreCreatedListedAndDeletedWithTheirSubkeys)
{
    testkit::TempRoot root;
    EXPECT_TRUE(Registry::createKey("HKCU\\Software\\Vantorel\\Corvex\\Base Calling"));
    // Setting a value creates the missing keys on its path, here both "Instrument Control" and
    // "Deep".
    EXPECT_TRUE(Registry::setDword("HKCU\\Software\\Vantorel\\Corvex\\Instrument Control\\Deep", "x", 1));
    EXPECT_TRUE(Registry::createKey("HKCU\\Software\\Vantorel\\corvex\\apple"));
    EXPECT_TRUE(Registry::keyExists("hkcu\\software\\vantorel\\corvex\\BASE CALLING"));
    // The order ignores case: by plain byte values "Base Calling" would come before "apple", since
    // 'B' is 0x42 and 'a' is 0x61. The lower-case "corvex" above added to the existing key and
    // made no second one.
    EXPECT_EQ(Registry::subKeys("HKCU\\Software\\Vantorel\\Corvex"),
              (std::vector<std::string>{"apple", "Base Calling", "Instrument Control"}));
    EXPECT_EQ(Registry::subKeys("HKCU"), std::vector<std::string>{"Software"});

    // Deleting the last value leaves its key in place; the second delete fails because the value
    // is already gone.
    EXPECT_TRUE(Registry::deleteValue("HKCU\\Software\\Vantorel\\Corvex\\Instrument Control\\Deep", "X"));
    EXPECT_FALSE(Registry::deleteValue("HKCU\\Software\\Vantorel\\Corvex\\Instrument Control\\Deep", "x"));
    EXPECT_TRUE(Registry::keyExists("HKCU\\Software\\Vantorel\\Corvex\\Instrument Control\\Deep"));

    EXPECT_TRUE(Registry::deleteKey("HKCU\\Software\\Vantorel\\Corvex\\INSTRUMENT CONTROL"));
    EXPECT_FALSE(Registry::keyExists("HKCU\\Software\\Vantorel\\Corvex\\Instrument Control\\Deep"));
    EXPECT_FALSE(Registry::deleteKey("HKCU\\Software\\Vantorel\\Corvex\\Instrument Control"));
    // A hive itself cannot be deleted, only keys below it.
    EXPECT_FALSE(Registry::deleteKey("HKCU"));
    // An empty list can mean a key without subkeys or a missing key; lastError() tells them apart.
    EXPECT_TRUE(Registry::subKeys("HKCU\\Nowhere").empty());
    EXPECT_NE(Registry::lastError().find("not found"), std::string::npos);
}

TEST(Registry, InvalidKeyPathsAreRefused)
{
    testkit::TempRoot root;
    // In order: no hive, an unknown hive, a path that starts below the hive, an empty name in the
    // middle, a second trailing backslash (one is accepted), and a newline, which would split the
    // key's header line in the file.
    for (const char* key :
         {"", "HKXX\\Software", "SOFTWARE\\Vantorel", "HKLM\\a\\\\b", "HKLM\\\\", "HKLM\\a\nb"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Registry::setString(key, "v", "x"));
        EXPECT_FALSE(Registry::lastError().empty());
    }
    EXPECT_FALSE(Registry::setString("HKLM", "v", "x")) << "values need a key below the hive";
    // A refused set must not leave even an empty hive file behind.
    EXPECT_FALSE(fs::exists(root / "registry/HKLM.reg"));
}

TEST(Registry, HiveIsAReadableTextFileAndAHandEditIsRead)
{
    testkit::TempRoot root;
    ASSERT_TRUE(Registry::setString(kKey, "SclPath", "C:\\Scl"));
    ASSERT_TRUE(Registry::setDword(kKey, "Count", 26));
    ASSERT_TRUE(Registry::createKey("HKLM\\SOFTWARE\\Empty"));
    // The whole file is compared, so any change to the written format fails here. Parent keys get
    // sections of their own, values stay in the order they were set, and backslashes are doubled
    // in strings but not in key headers. 26 is written as eight hex digits, 0000001a.
    EXPECT_EQ(testkit::readFile(root / "registry/HKLM.reg"), "CORVEX REGISTRY HIVE 1\n"
                                                             "\n[SOFTWARE]\n"
                                                             "\n[SOFTWARE\\Empty]\n"
                                                             "\n[SOFTWARE\\Vantorel]\n"
                                                             "\n[SOFTWARE\\Vantorel\\Corvex]\n"
                                                             "\"SclPath\"=\"C:\\\\Scl\"\n"
                                                             "\"Count\"=dword:0000001a\n");

    // What the reader accepts is wider than what the writer produces: a comment before the header,
    // mixed line ends, blanks around names and data, short or upper-case hex, and @ for the
    // default value.
    testkit::writeFile(root / "registry/HKCU.reg", "; written by hand\r\n"
                                                   "CORVEX REGISTRY HIVE 1\r\n"
                                                   "[Software\\Tool]\r\n"
                                                   "  \"Size\" = dword:FF   \r\n"
                                                   "@=\"d\"\n"
                                                   "\"Raw\"=hex: 01, 0a ,FF\n"
                                                   "\"Names\"=multi:\"x\", \"y\\x41\"\n");
    EXPECT_EQ(Registry::getDword("HKCU\\Software\\Tool", "size"), 255u) << Registry::lastError();
    EXPECT_EQ(Registry::getString("HKCU\\Software\\Tool", ""), "d");
    EXPECT_EQ(Registry::getBinary("HKCU\\Software\\Tool", "Raw"), (std::vector<std::uint8_t>{1, 10, 255}));
    // \x41 is the escape for 'A', so the second item reads "yA".
    EXPECT_EQ(Registry::getMultiString("HKCU\\Software\\Tool", "Names"),
              (std::vector<std::string>{"x", "yA"}));
}

TEST(Registry, EveryHiveAndTypeIsEnumeratedInOrder)
{
    testkit::TempRoot root;
    // Long and short hive names share a file: the first and the last entry both end up in
    // HKCR.reg.
    const char* hives[] = {"HKEY_CLASSES_ROOT\\A", "HKEY_CURRENT_CONFIG\\A", "HKEY_USERS\\A", "HKCR\\B"};
    for (const char* key : hives)
        EXPECT_TRUE(Registry::setDword(key, "n", 1)) << key;
    EXPECT_TRUE(fs::exists(root / "registry/HKCR.reg"));
    EXPECT_TRUE(fs::exists(root / "registry/HKCC.reg"));
    EXPECT_TRUE(fs::exists(root / "registry/HKU.reg"));

    const char key[] = "HKU\\S-1\\Types";
    // The names are deliberately not in alphabetical order, so the loop below proves that
    // enumValue follows the order of setting, unlike valueNames.
    std::vector<os::RegEntry> set(6);
    set[0] = {"Expand", os::RegType::ExpandString, "%Root%\\x", 0, {}, {}};
    set[1] = {"Link", os::RegType::Link, "\\Other", 0, {}, {}};
    // An entry of type None still carries its bytes.
    set[2] = {"Mark", os::RegType::None, "", 0, {1, 2}, {}};
    set[3] = {"Bin", os::RegType::Binary, "", 0, {0x0d, 0xff}, {}};
    set[4] = {"Num", os::RegType::Dword, "", 12, {}, {}};
    set[5] = {"List", os::RegType::MultiString, "", 0, {}, {"a", ""}};
    for (const auto& e : set)
        ASSERT_TRUE(Registry::setEntry(key, e)) << Registry::lastError();
    for (std::size_t i = 0; i < set.size(); ++i) {
        const auto e = Registry::enumValue(key, i);
        ASSERT_TRUE(e) << i;
        EXPECT_EQ(e->name, set[i].name);
        EXPECT_EQ(e->type, set[i].type) << e->name;
        EXPECT_EQ(e->text, set[i].text);
        EXPECT_EQ(e->dword, set[i].dword);
        EXPECT_EQ(e->bytes, set[i].bytes);
        EXPECT_EQ(e->list, set[i].list);
    }
    // Both the end of the values and a missing key give no entry. A caller that loops until
    // nothing comes back has to look at lastError() to know which it was.
    EXPECT_FALSE(Registry::enumValue(key, set.size()));
    EXPECT_TRUE(Registry::lastError().empty()) << "the end of the values is no error";
    EXPECT_FALSE(Registry::enumValue("HKU\\Missing", 0));
    EXPECT_FALSE(Registry::lastError().empty());
    EXPECT_FALSE(Registry::getString(key, "Expand")) << "an expandable string is its own type";
}

TEST(Registry, MalformedHiveGivesAClearErrorAndIsNeverOverwritten)
{
    testkit::TempRoot root;
    // The error is only a fragment looked for in lastError(); its line numbers count from 1 and
    // include the header line.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"not a hive\n", "line 1: not a registry hive"},
        {"CORVEX REGISTRY HIVE 1\n\"v\"=\"x\"\n", "line 2: value before the first key"},
        {"CORVEX REGISTRY HIVE 1\n[a\\\\b]\n", "line 2: invalid key name"},
        {"CORVEX REGISTRY HIVE 1\n[a]\n\"v\"=\"unterminated\n", "line 3: string value: unterminated string"},
        {"CORVEX REGISTRY HIVE 1\n[a]\n\"v\"=dword:123456789\n", "line 3: dword needs 1 to 8"},
        {"CORVEX REGISTRY HIVE 1\n[a]\n\"v\"=hex:1\n", "line 3: binary data"},
        {"CORVEX REGISTRY HIVE 1\n[a]\n\"v\"=\"x\"\n\"V\"=\"y\"\n", "line 4: value \"V\" given twice"},
        {"CORVEX REGISTRY HIVE 1\n[a]\n\"v\"=\"x\" junk\n", "line 3: unexpected text"},
        {"CORVEX REGISTRY HIVE 1\n[a]\n\"v\"=\"\\q\"\n", "line 3: string value: unknown escape"},
    };
    fs::create_directories(root / "registry");
    // The file changes on disk between calls of one process, so a result kept from the previous
    // case would give the wrong message here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testkit::writeFile(root / "registry/HKLM.reg", c.text);
        EXPECT_FALSE(Registry::getString("HKLM\\a", "v").has_value());
        EXPECT_NE(Registry::lastError().find(c.error), std::string::npos) << Registry::lastError();
        EXPECT_NE(Registry::lastError().find("HKLM.reg"), std::string::npos);
        // A set has to parse the existing hive before it can write it back. It must fail on a bad
        // one, or the rewrite would drop whatever could not be parsed.
        EXPECT_FALSE(Registry::setString("HKLM\\a", "w", "x"));
        EXPECT_EQ(testkit::readFile(root / "registry/HKLM.reg"), c.text);
    }
    // A hive that cannot be read (here a folder in its place) is reported and left alone.
    fs::remove(root / "registry/HKLM.reg");
    // A folder in the file's place makes the read fail for every user, whereas removed permissions
    // would not stop root.
    fs::create_directory(root / "registry/HKLM.reg");
    EXPECT_FALSE(Registry::getString("HKLM\\a", "v").has_value());
    EXPECT_NE(Registry::lastError().find("cannot read registry hive"), std::string::npos)
        << Registry::lastError();
    EXPECT_FALSE(Registry::setString("HKLM\\a", "w", "x"));
    EXPECT_TRUE(fs::is_directory(root / "registry/HKLM.reg"));
    fs::remove(root / "registry/HKLM.reg");

    // An empty file is an empty hive.
    testkit::writeFile(root / "registry/HKLM.reg", "");
    // No header is needed when the file has no content at all, and a set may then fill it.
    EXPECT_TRUE(Registry::setString("HKLM\\a", "w", "x")) << Registry::lastError();
    EXPECT_EQ(Registry::getString("HKLM\\a", "w"), "x");
}

// All children add values to the same hive file. Each set reads, changes and rewrites it, so
// without a lock held across all three steps one process would undo another's values.
TEST(Registry, ConcurrentWritersInSeveralProcessesLoseNothing)
{
    testkit::TempRoot root;
    constexpr int kProcesses = 4;
    constexpr int kWrites = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            // The set stands before "&& ok", so the remaining writes still run after one has
            // failed, while the failure is remembered. The child reports only through its exit
            // status, and _exit keeps it from running the parent's destructors or the rest of the
            // tests.
            for (int i = 0; i < kWrites; ++i)
                ok = Registry::setDword(std::string("HKLM\\SOFTWARE\\Race\\P").append(std::to_string(p)),
                                        std::string("v").append(std::to_string(i)),
                                        static_cast<std::uint32_t>(p * 1000 + i)) &&
                     ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Every child has to be finished before the values are read and the folder is counted.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 100 values must be there. The number names its writer and its turn, for example 3024 for
    // v24 below P3, so a mixed-up value shows as well as a lost one.
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(Registry::getDword(std::string("HKLM\\SOFTWARE\\Race\\P").append(std::to_string(p)),
                                         std::string("v").append(std::to_string(i))),
                      static_cast<std::uint32_t>(p * 1000 + i));
    // Only the hive and its lock file: no temporary file was left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "registry"))
        ++entries;
    EXPECT_EQ(entries, 2u);
}
