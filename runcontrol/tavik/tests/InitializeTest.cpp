// InitializeTest.cpp -- the bundled installation loads with no message, and every "?" of its
// protocols has a value on every instrument type.
#include "FakeViews.h"

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <platewise/ChemistryBox.h>
#include <platewise/ParamTemplate.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <sclutil/Scl.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <sstream>

#include <filesystem>

namespace {

// Copies the bundled install folder into a temporary root, points the registry at it and loads it
// through CTavikDoc::Initialize or the plate boxes. The protocols are then expanded, listed and
// parsed with values from FakeViews, and the chemistries are matched with the default template.
// Instrument type, options, registry, message handler and views are process-wide, so they are set
// before the objects under test are used, and the handler and views are put back afterwards.
// Messages are collected instead of shown, and an empty list at the end is part of what the tests
// require.
TEST(Initialize, BundledInstallationLoadsAndExpands)
{
    for (CInstrumentType type : {kInstrument96, kInstrument96On384, kInstrument384}) {
        SCOPED_TRACE(int(type));
        testkit::TempRoot root;
        std::vector<std::string> messages;
        auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
            messages.emplace_back(text);
            // Answering IDOK at once keeps the test from waiting on a message box; the text is
            // kept for the checks below.
            return IDOK;
        });
        CSampleioNaming::SetInstrumentType(type);
        // The options outlive the document, so without this reset and the next one the values
        // loaded for the previous instrument type would still be there.
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes = {};
        const auto folder = root / "install";
        // Without the recursive option this copies the files directly inside install and leaves
        // its subfolders out.
        std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", folder);
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "DataSystemPath", folder.string());
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "Path",
                                folder.string());
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "DefaultDataPath",
                                (root / "data").string());
        {
            CTavikDoc doc;
            // The registry holds the folder without a trailing slash, so the slash expected here
            // has to be added by the document.
            EXPECT_EQ(CTavikDoc::GetDataSystemPath(), folder.string() + "/");
            ASSERT_TRUE(doc.Initialize()) << messages.at(0);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(CMacrosAndApps::GetApplicationName(), "Sequencing");
            EXPECT_EQ(CPlateParamSettings::m_static_IniAttributes.m_csBaseCallerFiles.at(1), "callplug.so");
            // Each sample's calls are exported as FASTA too, and the run and sleep pages start from
            // the bundled instrument template.
            EXPECT_EQ(CProtocolOptions::Get().m_BaseCallOptions.GetCommandLine(),
                      "batchcall -fap -scf -noempty");
            EXPECT_EQ(CProtocolOptions::Get().m_csaDefaultInstrumentTemplate[0], "Sequencing");

            // What run preparation sets before the injection step is expanded.
            doc.m_csRunFolder = (root / "data" / "P7R1").string();
            doc.m_csRunID = "R1";
            // What run preparation sets before the injection step is expanded.
            doc.m_csRunFolder = (root / "data" / "P7R1").string();
            doc.m_csRunID = "R1";
            FakeViews views;
            CTavikDoc::SetViews(&views);
            // The bound is inclusive: the index equal to GetProtocolCount() is visited as well. A
            // protocol with a step count of 0 is still visited once, as step 0, because of the max
            // with 1.
            for (int p = 0; p <= CMacrosAndApps::GetProtocolCount(); ++p)
                for (int s = 0; s < std::max(CMacrosAndApps::GetStepCount(p), 1); ++s) {
                    views.injectionTask = p;
                    // The macro is a run of NUL-terminated lines between start and end. Adding
                    // strlen + 1 steps over the terminator: from "ab" the pointer moves by 3 to
                    // the next line. A null start, the end pointer or an empty line stops the
                    // walk.
                    for (const char* line = CMacrosAndApps::GetMacroStart(p, TRUE, s);
                         line && line < CMacrosAndApps::GetMacroEnd(p, TRUE, s) && *line;
                         line += strlen(line) + 1) {
                        std::string out;
                        EXPECT_TRUE(doc.ExpandCommand(out, line, p, TRUE, FALSE)) << line;
                    }
                }
            // Every step of every protocol lists without a fault.
            views.plate.csPlateID = "P7";
            for (int p = 0; p <= CMacrosAndApps::GetProtocolCount(); ++p)
                for (int s = 0; s < std::max(CMacrosAndApps::GetStepCount(p), 1); ++s) {
                    std::vector<CTavikDoc::CommandPair> listing;
                    EXPECT_TRUE(doc.GetProtocolCommands(p, s, listing, FALSE)) << p << " " << s;
                }
            // The views are held by pointer in static state, and this object dies at the end of
            // the block, before doc, so it has to be detached here.
            CTavikDoc::SetViews(nullptr);
            // The streamed text is evaluated only when the check fails, and then the list has at
            // least one entry for at(0).
            EXPECT_TRUE(messages.empty()) << messages.at(0);
        }
        // The handler's lambda refers to this iteration's messages, so it must not stay installed
        // once they are gone.
        ui::setMessageBoxHandler(previous);
    }
    CSampleioNaming::SetInstrumentType(kInstrument96);
}

// The scan controller's own parser accepts every line the bundled protocols list with the values
// of a real run, on every instrument type.
TEST(Initialize, BundledProtocolsListOnlyLinesTheScanControllerAccepts)
{
    // The switch is global to the parser and is changed in the loop, so its value is kept here and
    // put back after the last type.
    const int previousSwitch = GetNeedIndexPosition();
    for (CInstrumentType type : {kInstrument96, kInstrument96On384, kInstrument384}) {
        SCOPED_TRACE(int(type));
        testkit::TempRoot root;
        std::vector<std::string> messages;
        auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        CSampleioNaming::SetInstrumentType(type);
        // Only the instrument with index positions has the scan controller expect them.
        SetNeedIndexPosition(type == kInstrument96On384);
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes = {};
        const auto folder = root / "install";
        std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", folder);
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "DataSystemPath", folder.string());
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "Path",
                                folder.string());
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "DefaultDataPath",
                                (root / "data").string());
        {
            CTavikDoc doc;
            ASSERT_TRUE(doc.Initialize()) << messages.at(0);
            // The space in "Data Runs" is deliberate input: the folder must come through listing
            // and parsing in one piece, which the dataset check below compares.
            doc.m_csRunFolder = (root / "Data Runs" / "P7R1").string();
            doc.m_csRunID = "R1";
            FakeViews views;
            // The parser judges the values as well as the syntax, so the pages need usable numbers
            // here; a focus position of 0, for one, is refused.
            views.run = {120, 30, 30, 60, 20, 10, 10, {700, 700, 650, 650}, 50, 30, 5, 15, 1, 60, 1.5f};
            views.sleep = {2, 25};
            views.focus = 1350;
            views.plate.csPlateID = "P7";
            views.plate.fInjectionVoltage = 1.5f;
            views.plate.nInjectionTime = 20;
            views.plate.fRunVoltage = 15;
            views.plate.nRunTime = 60;
            CTavikDoc::SetViews(&views);
            // Counted per instrument type. Without the minimum checked after the loops, empty
            // listings would let the test pass with nothing parsed.
            int lines = 0;
            for (int p = 0; p <= CMacrosAndApps::GetProtocolCount(); ++p) {
                views.injectionTask = p;
                for (int s = 0; s < std::max(CMacrosAndApps::GetStepCount(p), 1); ++s) {
                    std::vector<CTavikDoc::CommandPair> listing;
                    ASSERT_TRUE(doc.GetProtocolCommands(p, s, listing, FALSE)) << p << " " << s;
                    for (const auto& [line, comment] : listing) {
                        // A new zeroed buffer for each line, so the record checks below cannot
                        // match bytes left by an earlier line.
                        std::vector<unsigned char> out(kSclOutputSize);
                        int id = 0;
                        // ParseSCL returns 0 for a line it accepts and writes the message kind to
                        // id. The kind is checked separately, so that an accepted line must also
                        // be a recognised one.
                        EXPECT_EQ(ParseSCL(line.c_str(), &id, out.data(), nullptr), 0) << line;
                        EXPECT_NE(id, SCL_MSG_UNKNOWN) << line;
                        // The run's folder and names reach the scan controller as they are spelt.
                        const char* record = reinterpret_cast<const char*>(out.data());
                        if (id == SCL_MSG_DATASET) {
                            EXPECT_EQ(std::string(record + 36), doc.m_csRunFolder);
                        }
                        if (id == SCL_MSG_RUNINFO) {
                            // The two names sit in fixed fields, 18 bytes from the start and then
                            // 40. strnlen stops at the field's width, so a name that fills its
                            // field without a terminator is not read into the next one; "P7" gives
                            // length 2.
                            EXPECT_EQ(std::string(record, strnlen(record, 18)), "P7");
                            EXPECT_EQ(std::string(record + 18, strnlen(record + 18, 40)), "R1");
                        }
                        ++lines;
                    }
                }
            }
            EXPECT_GT(lines, 15);
            CTavikDoc::SetViews(nullptr);
            EXPECT_TRUE(messages.empty()) << messages.at(0);
        }
        ui::setMessageBoxHandler(previous);
    }
    SetNeedIndexPosition(previousSwitch);
    CSampleioNaming::SetInstrumentType(kInstrument96);
}

// Loads the chemistry list and the default plate template from the same copied folder, then checks
// them against each other: the template's entries must find controls, and the chemistry it names
// must be in the list.
TEST(Initialize, BundledChemistriesAndPlateTemplateFitTogether)
{
    testkit::TempRoot root;
    std::vector<std::string> messages;
    auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        messages.emplace_back(text);
        return IDOK;
    });
    CSampleioNaming::SetInstrumentType(kInstrument96);
    const auto folder = root / "install";
    // Recursive, unlike the copies in the other tests, because the template is loaded from the
    // Templates subfolder.
    std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", folder,
                          std::filesystem::copy_options::recursive);
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "DataSystemPath", folder.string());
    {
        CPlateCatalogBoxTavik catalog(nullptr, nullptr);
        catalog.SetCurrentApp("Sequencing", 0);
        CChemistryBox chemistry(nullptr, nullptr);
        chemistry.SetCurrentApp("Sequencing", CChemistryBox::kSequencing);
        chemistry.Initialize();
        std::vector<std::string> names;
        // A list position is turned into a record index first, and the names are collected in list
        // order, so the comparison below checks the order too.
        for (int i = 0; i < chemistry.GetTotNumItems(); ++i)
            names.push_back(chemistry.GetRecord(chemistry.GetRecordIndex(i))->m_strName);
        EXPECT_EQ(names, (std::vector<std::string>{"Green Terminators", "Blue Terminators"}));

        // Every entry of the default template has its control; the chemistry it names is offered.
        CPlateParamTemplate tpl(&chemistry);
        ASSERT_TRUE(tpl.Load((folder / "Templates" / "Sequencing.tpl").c_str()));
        std::map<std::string, std::string> leftovers;
        // Entries that find no control are returned in leftovers; a failure prints the first such
        // key.
        tpl.SetScreenStrings(nullptr, &leftovers);
        EXPECT_TRUE(leftovers.empty()) << leftovers.begin()->first;
        // FindValue gives a null pointer for a key the template lacks, so this must stop the test
        // before the value is dereferenced.
        ASSERT_NE(tpl.FindValue("RUN TEMPERATURE"), nullptr);
        EXPECT_EQ(*tpl.FindValue("RUN TEMPERATURE"), "40");
        ASSERT_NE(tpl.FindValue("CHEMISTRY"), nullptr);
        EXPECT_TRUE(chemistry.Contains(0, tpl.FindValue("CHEMISTRY")->c_str()));
    }
    EXPECT_TRUE(messages.empty()) << messages.at(0);
    ui::setMessageBoxHandler(previous);
}

} // namespace

// A fresh installation stores no focus offset, so the stage position its focus task would send is
// 0, which the instrument's parser refuses: the task first has the operator set the offset in the
// focus dialog, whose smallest offset (1, of the default step 3) moves the stage by a step the
// parser takes.
TEST(Initialize, TheFreshFocusTaskAsksForTheOffsetBeforeItMovesTheStage)
{
    testkit::TempRoot root;
    std::vector<std::string> messages;
    auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        messages.emplace_back(text);
        return IDOK;
    });
    CSampleioNaming::SetInstrumentType(kInstrument96);
    // The focus task is to be seen as on a fresh installation, so options left by earlier tests
    // must not reach it.
    CProtocolOptions::Get() = CProtocolOptions();
    CPlateParamSettings::m_static_IniAttributes = {};
    const auto folder = root / "install";
    std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", folder);
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "DataSystemPath", folder.string());
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "Path", folder.string());
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "DefaultDataPath",
                            (root / "data").string());
    {
        CTavikDoc doc;
        ASSERT_TRUE(doc.Initialize()) << messages.at(0);
        // The task is found by its title, so the test does not depend on its place in the protocol
        // list. -1 means not found and must not be passed on as an index, hence the assertion
        // after the loop.
        int focusTask = -1;
        for (int p = 0; p <= CMacrosAndApps::GetProtocolCount(); ++p)
            if (CMacrosAndApps::GetProtocolTitle(p, TRUE) == "Focus Capillaries")
                focusTask = p;
        ASSERT_GE(focusTask, 0);
        const char* start = CMacrosAndApps::GetMacroStart(focusTask, TRUE, 0);
        const char* end = CMacrosAndApps::GetMacroEnd(focusTask, TRUE, 0);
        ASSERT_TRUE(start && end);
        std::istringstream text(std::string(start, end));
        std::string first;
        std::getline(text, first);
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(first.rfind("Confirm_Box:", 0), 0u) << first;
        EXPECT_NE(first.find("| Focus Dialog"), std::string::npos) << first;

        FakeViews views;
        CTavikDoc::SetViews(&views);
        // Lists the focus task with the view at the given position and returns the parser's result
        // for its FOCUS lines, in listing order; other lines are passed over.
        const auto focusLines = [&](int position) {
            views.focus = position;
            std::vector<CTavikDoc::CommandPair> listing;
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // this lambda returns a vector.
            EXPECT_TRUE(doc.GetProtocolCommands(focusTask, 0, listing, FALSE));
            std::vector<int> results;
            for (const auto& [line, comment] : listing)
                if (line.rfind("FOCUS", 0) == 0) {
                    std::vector<unsigned char> out(kSclOutputSize);
                    int id = 0;
                    results.push_back(ParseSCL(line.c_str(), &id, out.data(), nullptr));
                }
            return results;
        };
        // Two FOCUS lines are listed. Position 3 gives {0, 0}, both accepted; position 0 gives {0,
        // 50}, so the first line passes either way and the second is the one refused.
        EXPECT_EQ(focusLines(3), (std::vector<int>{0, 0}));
        EXPECT_EQ(focusLines(0), (std::vector<int>{0, 50})) << "the step of a stage never focused";
        CTavikDoc::SetViews(nullptr);
    }
    EXPECT_TRUE(messages.empty()) << messages.at(0);
    ui::setMessageBoxHandler(previous);
}
