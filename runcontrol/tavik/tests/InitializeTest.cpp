// InitializeTest.cpp -- the bundled installation loads with no message, and every "?" of its
// protocols has a value on every instrument type.
#include "FakeViews.h"

#include <tavik/MacrosAndApps.h>
#include <tavik/ProtocolOptions.h>
#include <tavik/TavikDoc.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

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
            CTavikDoc::SetViews(nullptr);
            EXPECT_TRUE(messages.empty()) << messages.at(0);
        }
        ui::setMessageBoxHandler(previous);
    }
    CSampleioNaming::SetInstrumentType(kInstrument96);
}

} // namespace
