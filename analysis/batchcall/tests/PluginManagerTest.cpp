// PluginManagerTest.cpp -- basecall.ini's plug-ins: listing, loading, selecting and unloading.
#include "BatchFixture.h"

#include <batchcall/CommandLine.h>
#include <batchcall/Messages.h>

using namespace batchcall;

namespace {

// Drives BaseCallerManager through the steps of a run: read the list in basecall.ini, load a
// plug-in, make it current, switch to another. Each context reads the settings files as they
// stand, so a test writes its ini before it calls Init. Two records show the effects: boxes holds
// the messages raised, and calls() the functions the plug-in was asked for. The last test needs no
// manager and checks how the command line is grouped and expanded.
class PluginManagerTest : public fixture::BatchTest { };

TEST_F(PluginManagerTest, ListsEntriesWithIdsAndTagsAndActivatesByDllName)
{
    ::setenv("FAKEPLUG_CODE", "M", 1);
    auto c = context();
    BaseCallerManager& m = *c->manager;
    ASSERT_EQ(m.Init("FAKEPLUGX.SO"), 1);
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[0]->id, 22912);
    EXPECT_EQ(m.entries[1]->id, 22913);
    // The M is the code set in the environment above, so the tag proves that this entry's plug-in
    // was asked for its code although it was not the one selected.
    EXPECT_EQ(m.entries[0]->tag, "_M_ZQ1");
    // The entries own the objects and current only points at one of them.
    ASSERT_EQ(m.current, m.entries[1].get());
    EXPECT_NE(m.current->module, nullptr);
    EXPECT_EQ(m.entries[0]->module, nullptr); // loaded once to learn its code, then let go
    // Drops the calls recorded so far, so that the comparison below sees only those
    // SelectBaseCaller causes.
    calls();
    // Another caller becomes current: the old one is cleaned up and let go after the new loads.
    ASSERT_EQ(m.SelectBaseCaller("fakeplug.so"), 1);
    EXPECT_EQ(m.entries[1]->module, nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"GetBaseCallerCod", "CleanUp"}));
    // Not listed: message 7, the current one stays.
    EXPECT_EQ(m.SelectBaseCaller("none.so"), 0);
    EXPECT_EQ(m.current, m.entries[0].get());
    EXPECT_EQ(boxes.back(), FormatMessage(kMsgNotListed, {"none.so", c->settingsFile}));
}

TEST_F(PluginManagerTest, DefaultEntryAndItsFallbacks)
{
    {
        // The inner block ends this context before the ini is rewritten for the next one.
        auto c = context();
        ASSERT_EQ(c->manager->Init(""), 1);
        EXPECT_EQ(c->manager->current->name, "Other");
    }
    // The default is read as a whole line holding just a name. Written as key=value it matches no
    // entry, so the message quotes the full line and the first entry, Callplug, is used; Init
    // still succeeds.
    writeIni(
        "[Base Callers]\nCallplug\tfakeplug.so\nOther\tfakeplugx.so\n[Default]\nDEFAULT BASE CALLER=Other\n");
    auto c = context();
    ASSERT_EQ(c->manager->Init(""), 1);
    EXPECT_EQ(c->manager->current->name, "Callplug");
    EXPECT_EQ(boxes.back(), FormatMessage(kMsgNotListed, {"DEFAULT BASE CALLER=Other", c->settingsFile}));
}

TEST_F(PluginManagerTest, SyntaxErrorsInTheBaseCallerList)
{
    struct Case {
        const char* what;
        const char* section;
    };
    // A tab parts name from library. Neither may occur twice, and a library of blanks counts as
    // empty.
    const Case cases[] = {
        {"key=value", "Callplug=fakeplug.so\n"},
        {"repeated name", "A\tfakeplug.so\nA\tfakeplugx.so\n"},
        {"repeated dll", "A\tfakeplug.so\nB\tfakeplug.so\n"},
        {"no entry", ""},
        {"empty dll", "A\t \n"},
    };
    for (const Case& k : cases) {
        writeIni(std::string("[Base Callers]\n") + k.section);
        boxes.clear();
        auto c = context();
        // Some rows do list fakeplug.so properly, yet Init fails: one bad line rejects the whole
        // list.
        EXPECT_EQ(c->manager->Init("fakeplug.so"), 0) << k.what;
        ASSERT_FALSE(boxes.empty()) << k.what;
        EXPECT_EQ(boxes.front(), FormatMessage(kMsgSyntaxError, {c->settingsFile, "Base Callers"})) << k.what;
    }
    // Twenty entries are read; a broken 21st line is never looked at.
    std::string twenty = "[Base Callers]\n";
    for (int i = 0; i < 20; ++i)
        twenty += "N" + std::to_string(i) + "\tp" + std::to_string(i) + ".so\n";
    writeIni(twenty + "broken line\n");
    auto c = context();
    // Reading the list loads nothing, so p0.so to p19.so need not exist.
    EXPECT_EQ(c->manager->ReadBaseCallers(), 1);
    EXPECT_EQ(c->manager->entries.size(), 20u);
}

TEST_F(PluginManagerTest, APluginLackingARequiredExportIsNotLoaded)
{
    // Good is the default, so the unusable first entry does not keep Init from succeeding.
    writeIni("[Base Callers]\nBad\tfakeplugbad.so\nGood\tfakeplug.so\n[Default]\nGood\n");
    auto c = context();
    ASSERT_EQ(c->manager->Init(""), 1);
    EXPECT_EQ(c->manager->SelectBaseCaller("fakeplugbad.so"), 0);
    EXPECT_EQ(boxes.back(), FormatMessage(kMsgCannotLoad, {"fakeplugbad.so"}));
    // A failed selection leaves the earlier plug-in in use.
    EXPECT_EQ(c->manager->current->name, "Good");
    EXPECT_NE(testkit::readFile(c->startUpLog).find("no export ReportSequence"), std::string::npos);

    // Under -E the one named plug-in must load, or nothing is set up.
    auto e = context(true);
    EXPECT_EQ(e->manager->InitForInstrument("fakeplugbad.so"), 0);
    auto ok = context(true);
    // The list's name is found without regard to case; the library file by its own name.
    ASSERT_EQ(ok->manager->InitForInstrument("FakePlug.so"), 0);
    ASSERT_EQ(ok->manager->InitForInstrument("fakeplug.so"), 1);
    EXPECT_EQ(ok->manager->entries.back()->name, "Good");
    // Setting up for the instrument makes no entry current, so current must not be followed after
    // it succeeds.
    EXPECT_EQ(ok->manager->current, nullptr);
}

TEST_F(PluginManagerTest, GeneralSettingsAndTheDyeMatrix)
{
    testkit::writeFile(settings / "general.ini", "[General]\nEXPORT TO SUBFOLDERS\tn\nQUALITY WINDOW\t7x\n"
                                                 "AllOW USER GOOD REGION\tT\nexport good region only\ty\n");
    auto c = context();
    BaseCallerManager& m = *c->manager;
    m.ReadGeneralSettings((settings / "general.ini").string());
    EXPECT_EQ(m.exportToSubfolders, 0);
    // The number ends at the first character that is no digit, so 7x gives 7.
    EXPECT_EQ(m.qualityWindow, 7);
    EXPECT_EQ(m.userGoodRegion, 1);
    EXPECT_EQ(m.goodRegionOnly, 0); // keys compare exactly

    testkit::writeFile(settings / "dyeMethod1.ini", "CAGT rows\n1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16\n");
    m.ReadDyeMatrix();
    // The pointer is fetched once and used after every later read, so ReadDyeMatrix must refill
    // the same rows in place.
    const float* const* d = m.DyeMatrix();
    // File row C lands in row 1; file column A in column 0, G in column 3, T in column 2.
    EXPECT_EQ(d[1][1], 1.0f);
    EXPECT_EQ(d[1][0], 2.0f);
    EXPECT_EQ(d[1][3], 3.0f);
    EXPECT_EQ(d[1][2], 4.0f);
    // The second file row belongs to A, the second letter of CAGT, and goes to row 0; its first
    // number stands under C, which is column 1.
    EXPECT_EQ(d[0][1], 5.0f);
    // An unknown letter, a repeated letter and too few numbers each give the identity matrix. The
    // first pass starts from the values loaded above, which shows that a failed read does not
    // leave old numbers behind.
    for (const char* bad : {"ACTX\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n",
                            "AACT\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", "ACTG\n1 2 3\n"}) {
        testkit::writeFile(settings / "dyeMethod1.ini", bad);
        m.ReadDyeMatrix();
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(d[r][k], r == k ? 1.0f : 0.0f) << bad;
    }
}

TEST(CommandLineTest, GroupsSwitchesAndExpandsInputs)
{
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "data/p2");
    std::filesystem::create_directories(root / "data/p1");
    testkit::writeFile(root / "data/loose.rsd", "x");
    testkit::writeFile(root / "data/p1/s1.rsd", "x");
    testkit::writeFile(root / "data/p1/s2.RSD", "x");
    const std::string data = (root / "data").string();
    const std::string p1 = data + "/p1";
    const std::vector<std::string> args = {"batchcall", "a.esd", "-Bc",         "x.DLL", "-if", "b.esd",
                                           "-IF",       "*.rsd", p1 + "/*.rsd", "-ID",   data,  "-ip",
                                           p1,          p1,      data + "/p*"};
    // The pointers refer to the strings in args, which must outlive argv and stay unchanged.
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    CommandLine line;
    line.GroupArguments(static_cast<int>(argv.size()), argv.data());
    // a.esd stands before any switch and joins no group. The two -IF switches stay separate
    // groups, which makes five with -BC, -ID and -IP.
    ASSERT_EQ(line.groups.size(), 5u);
    // The switch is raised to capitals while its parameter keeps its case.
    EXPECT_EQ(line.groups[0].key, "-BC");
    EXPECT_EQ(line.groups[0].parameters, (std::vector<std::string>{"x.DLL"}));
    line.ExpandInputs({"*.esd", "*.rsd"});
    // b.esd is listed although no such file was made: a plain name is taken as given, and only
    // wildcards are looked up. s2.RSD matches *.rsd despite its case.
    EXPECT_EQ(line.sampleFiles, (std::vector<std::string>{"b.esd", p1 + "/s1.rsd", p1 + "/s2.RSD"}));
    // -ID takes the first level below; plain -IP repeats, a wildcard adds nothing twice.
    EXPECT_EQ(line.plateFolders, (std::vector<std::string>{p1, data + "/p2", p1, p1}));
}

} // namespace
