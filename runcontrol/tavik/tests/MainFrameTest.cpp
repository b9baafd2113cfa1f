// MainFrameTest.cpp -- the program's main frame started on the bundled installation: the
// instrument it finds, the tab strip at its bottom and its pages, the tab rules, closing, and a
// later start meeting the running copy.
#include <tavik/MainFrame.h>
#include <tavik/ExtraParDlg.h>
#include <tavik/MacrosAndApps.h>
#include <tavik/ProtocolOptions.h>
#include <tavik/RunImageView.h>
#include <tavik/SftTabs.h>
#include <tavik/TaskListBox.h>
#include <tavik/TaskView.h>
#include <tavik/TavikApp.h>
#include <tavik/TavikDoc.h>

#include <os/InstanceSocket.h>
#include <os/Profile.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/notebook.h>

#include <filesystem>

namespace {

class MainFrameWindow : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A toolkit complaint is printed, never shown in a box that waits for a click.
        previousLog = wxLog::SetActiveTarget(&log);
        savedType = CSampleioNaming::GetInstrumentType();
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes = {};
        folder = root / "install";
        std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", folder);
        const std::string corvex = std::string(kRegstoreRoot) + "\\Corvex";
        os::Registry::setString(corvex, "DataSystemPath", folder.string());
        os::Registry::setString(corvex + "\\Base Calling", "Path", folder.string());
        os::Registry::setString(corvex + "\\Base Calling", "DefaultDataPath", (root / "data").string());
        prefs = (folder / "Preferences.ini").string();
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        frame = nullptr;
        GuiTest::TearDown();
        wxLog::SetActiveTarget(previousLog);
        document.reset();
        CSampleioNaming::SetInstrumentType(savedType);
        CProtocolOptions::Get() = CProtocolOptions();
    }
    void setIdentifier(const char* id)
    {
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "InstrumentID", id);
    }
    int start()
    {
        document = std::make_unique<CTavikDoc>();
        frame = new CMainFrame(document.get());
        const int created = frame->OnCreate();
        if (created == 0) {
            frame->Show();
            frame->CompleteStartup();
            pump();
        }
        return created;
    }

    wxLogStderr log;
    wxLog* previousLog = nullptr;
    testkit::TempRoot root;
    std::filesystem::path folder;
    std::string prefs;
    std::unique_ptr<CTavikDoc> document;
    CMainFrame* frame = nullptr;
    CInstrumentType savedType = kInstrument96;
};

TEST_F(MainFrameWindow, StartsWithItsInstrumentAndShowsEveryTab)
{
    setIdentifier("ZQ01");
    ASSERT_EQ(start(), 0) << (messages.empty() ? "" : messages.front());
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(CSampleioNaming::GetInstrumentType(), kInstrument96);
    EXPECT_EQ(frame->GetInstrument().laserMode, "Green");
    EXPECT_EQ(os::readProfileString("Global Parameters", "Instrument Type", "", prefs.c_str()), "96");
    EXPECT_EQ(frame->GetTitle().utf8_string().rfind("Tavik", 0), 0u);

    CSftTabs* tabs = frame->GetTabStrip();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 3);
    EXPECT_EQ(tabs->GetTabText(0), "Plate Setup");
    EXPECT_EQ(tabs->GetTabText(1), "Instrument Control");
    EXPECT_EQ(tabs->GetTabText(2), "Run Image");
    // The strip lies along the bottom of the client area, the pages fill the rest.
    const wxSize client = frame->GetClientSize();
    EXPECT_EQ(tabs->GetRect(), wxRect(0, client.y - CMainFrame::kReservedHeight, client.x, 27));
    ASSERT_NE(frame->GetTaskView(), nullptr);
    ASSERT_NE(frame->GetRunImageView(), nullptr);
    EXPECT_EQ(frame->GetTaskView()->GetSize().y, client.y - 27);
    // Start-up made both pages; the plate set-up page is the one shown.
    EXPECT_FALSE(frame->GetTaskView()->IsShown());
    EXPECT_FALSE(frame->GetRunImageView()->IsShown());

    EXPECT_EQ(frame->GetInjectionTask(), CTaskList::FindInjectionTask());

    std::filesystem::create_directories(screenshotFolder());
    for (int tab : {1, 2, 0}) {
        SCOPED_TRACE(tab);
        const CRect r = tabs->GetTabRect(tab);
        click(tabs, wxPoint((r.left + r.right) / 2, r.bottom / 2));
        pump();
        EXPECT_EQ(frame->GetCurrentTab(), tab);
        EXPECT_EQ(frame->GetTaskView()->IsShown(), tab == 1);
        EXPECT_EQ(frame->GetRunImageView()->IsShown(), tab == 2);
        expectLegible(frame);
        capture(frame).SaveFile(screenshotFolder() + "/MainFrameWindow.Tab" + std::to_string(tab) + ".png",
                                wxBITMAP_TYPE_PNG);
    }
    frame->SelectTab(1, TRUE);
    pump();
    capture(frame);
}

TEST_F(MainFrameWindow, TabRulesAndClosingRememberTheParameterPage)
{
    setIdentifier("ZQ00");
    ASSERT_EQ(start(), 0);
    struct Move {
        int from, to;
        BOOL force;
        int shown;
    };
    // Run image only from instrument control, instrument control only from run image, the plate
    // page only when forced (or under remote control).
    for (const Move& m :
         {Move{0, 2, FALSE, 0}, Move{0, 1, FALSE, 0}, Move{0, 1, TRUE, 1}, Move{1, 2, FALSE, 2},
          Move{2, 1, FALSE, 1}, Move{1, 0, FALSE, 1}, Move{1, 0, TRUE, 0}}) {
        SCOPED_TRACE(std::to_string(m.from) + "->" + std::to_string(m.to));
        frame->SelectTab(m.from, TRUE);
        frame->SelectTab(m.to, m.force);
        EXPECT_EQ(frame->GetCurrentTab(), m.shown);
    }
    EXPECT_EQ(frame->SelectTab(5, FALSE), frame->GetCurrentTab());

    frame->SelectTab(1, TRUE);
    frame->GetTaskView()->SelectParameterTab(1);
    pump();
    frame->Close(true);
    frame = nullptr;
    pump();
    EXPECT_EQ(os::readProfileString("Global Parameters", "Instrument Param Page", "", prefs.c_str()), "1");
    EXPECT_EQ(os::readProfileString("Global Parameters", "Tool Tips", "", prefs.c_str()), "1");
}

TEST_F(MainFrameWindow, RefusesToStartWithoutAKnownInstrument)
{
    struct Case {
        const char* identifier;
        const char* message;
    };
    for (const Case& c :
         {Case{"Z", "Unknown Instrument Type: \"Z\""}, Case{"ZQ05", "Unknown Laser Mode: \"ZQ05\""},
          Case{"", "The instrument identifier is not set (InstrumentID)"}}) {
        SCOPED_TRACE(c.identifier);
        messages.clear();
        setIdentifier(c.identifier);
        EXPECT_EQ(start(), -1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        frame->Destroy();
        frame = nullptr;
        pump();
    }
}

TEST(TavikApp, ALaterStartIsRefusedItsCommandLineAndRaisesTheRunningCopy)
{
    testkit::TempRoot root;
    EXPECT_FALSE(CTavikApp::HandOverCommandLine("/A"));
    std::vector<std::string> heard;
    os::InstanceSocket running;
    ASSERT_TRUE(running.Listen(CTavikApp::WindowClassPath(), [&](std::string_view message) {
        heard.emplace_back(message);
        return message == "raise";
    }));
    EXPECT_EQ(CTavikApp::WindowClassPath(), root / "run" / "tavik" / "TavikClass");
    EXPECT_FALSE(CTavikApp::HandOverCommandLine(""));
    EXPECT_FALSE(CTavikApp::HandOverCommandLine("/A"));
    EXPECT_EQ(heard, std::vector<std::string>{"open /A"});
}

} // namespace
