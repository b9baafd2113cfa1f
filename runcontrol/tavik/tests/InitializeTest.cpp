// InitializeTest.cpp -- the bundled installation loads with no message, and every "?" of its
// protocols has a value on every instrument type.
#include "FakeViews.h"

#include <tavik/MacrosAndApps.h>
#include <tavik/ProtocolOptions.h>
#include <tavik/TavikDoc.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <platewise/ChemistryBox.h>
#include <platewise/ParamTemplate.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <sstream>

#include <filesystem>

namespace {

TEST(Initialize, BundledInstallationLoadsAndExpands)
{
    for (CInstrumentType type : {kInstrument96, kInstrument96On384, kInstrument384}) {
        SCOPED_TRACE(int(type));
        testkit::TempRoot root;
        std::vector<std::string> messages;
        auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        CSampleioNaming::SetInstrumentType(type);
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
            EXPECT_EQ(CTavikDoc::GetDataSystemPath(), folder.string() + "/");
            ASSERT_TRUE(doc.Initialize()) << messages.at(0);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(CMacrosAndApps::GetApplicationName(), "Sequencing");
            EXPECT_EQ(CPlateParamSettings::m_static_IniAttributes.m_csBaseCallerFiles.at(1), "callplug.so");
            EXPECT_EQ(CProtocolOptions::Get().m_BaseCallOptions.GetCommandLine(), "batchcall -scf -noempty");

            // What run preparation sets before the injection step is expanded.
            doc.m_csRunFolder = (root / "data" / "P7R1").string();
            doc.m_csRunID = "R1";
            // What run preparation sets before the injection step is expanded.
            doc.m_csRunFolder = (root / "data" / "P7R1").string();
            doc.m_csRunID = "R1";
            FakeViews views;
            CTavikDoc::SetViews(&views);
            for (int p = 0; p <= CMacrosAndApps::GetProtocolCount(); ++p)
                for (int s = 0; s < std::max(CMacrosAndApps::GetStepCount(p), 1); ++s) {
                    views.injectionTask = p;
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
            CTavikDoc::SetViews(nullptr);
            EXPECT_TRUE(messages.empty()) << messages.at(0);
        }
        ui::setMessageBoxHandler(previous);
    }
    CSampleioNaming::SetInstrumentType(kInstrument96);
}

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
        for (int i = 0; i < chemistry.GetTotNumItems(); ++i)
            names.push_back(chemistry.GetRecord(chemistry.GetRecordIndex(i))->m_strName);
        EXPECT_EQ(names, (std::vector<std::string>{"Green Terminators", "Blue Terminators"}));

        // Every entry of the default template has its control; the chemistry it names is offered.
        CPlateParamTemplate tpl(&chemistry);
        ASSERT_TRUE(tpl.Load((folder / "Templates" / "Sequencing.tpl").c_str()));
        std::map<std::string, std::string> leftovers;
        tpl.SetScreenStrings(nullptr, &leftovers);
        EXPECT_TRUE(leftovers.empty()) << leftovers.begin()->first;
        ASSERT_NE(tpl.FindValue("RUN TEMPERATURE"), nullptr);
        EXPECT_EQ(*tpl.FindValue("RUN TEMPERATURE"), "40");
        ASSERT_NE(tpl.FindValue("CHEMISTRY"), nullptr);
        EXPECT_TRUE(chemistry.Contains(0, tpl.FindValue("CHEMISTRY")->c_str()));
    }
    EXPECT_TRUE(messages.empty()) << messages.at(0);
    ui::setMessageBoxHandler(previous);
}

} // namespace
