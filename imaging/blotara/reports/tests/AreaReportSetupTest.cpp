// AreaReportSetupTest.cpp -- what the Area Report Setup stores: the profile in its own units code,
// the main window's and the open windows' settings after the question, one graph's in mode 0.
#include <reports/AreaReportSetup.h>

#include <settings/BlotaraProfile.h>

#include <ui/MessageBox.h>

#include <os/Profile.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Opt = CAreaReportOptions;

// Stands in for the program's windows: the preferences are plain members, so a test can read
// directly what storeAreaSetup changed.
class Windows : public reports::AreaReportSetupHost {
public:
    CPreferences* mainPreferences() override { return &main; }
    // The last open window counts as the active one, so with two windows open[1] is the active
    // graph and open[0] the bystander.
    CPreferences* activeGraphPreferences() override { return open.empty() ? nullptr : &open.back(); }
    std::vector<CPreferences*> openWindowPreferences() override
    {
        // The pointers lead into `open` and hold only until that vector is resized.
        std::vector<CPreferences*> out;
        for (CPreferences& p : open)
            out.push_back(&p);
        return out;
    }
    CPreferences main;
    std::vector<CPreferences> open;
};

class AreaSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::setAreaReportSetupHost(&windows);
        // The handler reads `answer` when a box appears, so a test can change the reply between
        // two calls. It also checks that each box is a Yes/No question.
        m_oldBox = ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            asked.emplace_back(text);
            EXPECT_EQ(type, MB_YESNO | MB_ICONQUESTION);
            return answer;
        });
    }
    // The message box handler, the host and m_GraphParam are global to the process; without this
    // reset a later test would start with this one's units and switches, and the host would point
    // to a destroyed fixture.
    void TearDown() override
    {
        ui::setMessageBoxHandler(m_oldBox);
        reports::setAreaReportSetupHost(nullptr);
        CImageLineData::m_GraphParam = CGrParam();
    }
    // Gives "<missing>" for a key that was never written, which tells it apart from a stored "0"
    // or an empty value.
    static std::string stored(const char* key)
    {
        return os::readProfileString(kPrefAreaSection, key, "<missing>", blotara::kProfileFile);
    }

    testkit::TempRoot root;
    Windows windows;
    std::vector<std::string> asked;
    int answer = IDNO;

private:
    ui::MessageBoxHandler m_oldBox;
};

TEST_F(AreaSetup, DefaultsGoToTheProfileInItsOwnUnitsCode)
{
    // A value planted beforehand: if storeAreaSetup wrote the variance key, the 7 would be gone by
    // the check below.
    ASSERT_TRUE(WritePrivateProfileString(kPrefAreaSection, "AREA_RPT_VARIANCE", "7", blotara::kProfileFile));
    // The profile swaps the first two unit codes and keeps the third: record 0 is stored as "1", 1
    // as "0" and 2 as "2".
    const struct {
        int units;
        const char* stored;
    } cases[] = {{0, "1"}, {1, "0"}, {2, "2"}};
    for (const auto& c : cases) {
        Opt record;
        // Clears every switch that comes before Units, so the keys checked below must read "0"
        // whatever the defaults of a new record are.
        for (int s = 0; s < Opt::Units; ++s)
            record.set(Opt::Switch(s), 0);
        record.set(Opt::Units, c.units);
        record.set(Opt::ResultsOnly, 1);
        reports::storeAreaSetup(1, record);
        EXPECT_EQ(stored("AREA_RPT_UNITS"), c.stored) << c.units;
        for (const char* key : {"AREA_RPT_USER_NAME", "AREA_RPT_PREP_TIME_DATE", "AREA_RPT_PEAK_NUMBER",
                                "AREA_RPT_PERCENT", "AREA_RPT_SEPARATION"})
            EXPECT_EQ(stored(key), "0") << key;
        EXPECT_EQ(stored("AREA_RPT_PRINT_FORMAT"), "1");
        EXPECT_EQ(stored("AREA_RPT_VARIANCE"), "7") << "the variance switch is not written";
        EXPECT_EQ(windows.main.areaOptions(), record);
        // Read back as the dialog opens it.
        EXPECT_EQ(reports::areaSetupRecord(1).get(Opt::Units), c.units);
    }
    EXPECT_TRUE(asked.empty()) << "no open window, no question";
    EXPECT_EQ(CImageLineData::m_GraphParam.positionUnits, 0) << "nor a change of the open profiles' record";
}

TEST_F(AreaSetup, OpenWindowsChangeOnlyWhenTheUserSaysYes)
{
    windows.open.resize(2);
    // A copy taken before the first store, to prove that No leaves both windows as they were.
    const Opt before = windows.open[0].areaOptions();
    Opt record;
    record.set(Opt::UserName, 1);
    record.set(Opt::Units, 2);

    // No protects only the open windows and m_GraphParam; the main window's preferences and the
    // profile take the new record either way.
    answer = IDNO;
    reports::storeAreaSetup(1, record);
    EXPECT_EQ(asked, std::vector<std::string>{"Propagate Changes to all open files?"});
    EXPECT_EQ(windows.main.areaOptions(), record);
    EXPECT_EQ(stored("AREA_RPT_USER_NAME"), "1");
    for (const CPreferences& p : windows.open)
        EXPECT_EQ(p.areaOptions(), before);
    EXPECT_EQ(CImageLineData::m_GraphParam.showUserName, 0);

    // The same record is stored again, so the answer alone accounts for the windows and
    // m_GraphParam changing now.
    answer = IDYES;
    reports::storeAreaSetup(1, record);
    for (const CPreferences& p : windows.open)
        EXPECT_EQ(p.areaOptions(), record);
    EXPECT_EQ(CImageLineData::m_GraphParam.showUserName, 1);
    EXPECT_EQ(CImageLineData::m_GraphParam.positionUnits, 2);
}

TEST_F(AreaSetup, ModeZeroChangesOnlyTheActiveGraph)
{
    windows.open.resize(2);
    Opt record;
    record.set(Opt::Units, 1);
    record.set(Opt::ResultsOnly, 1);
    reports::storeAreaSetup(0, record);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(windows.open[1].areaOptions(), record);
    EXPECT_NE(windows.open[0].areaOptions(), record);
    EXPECT_NE(windows.main.areaOptions(), record);
    // The profile starts without this key, so "<missing>" shows that mode 0 wrote no defaults.
    EXPECT_EQ(stored("AREA_RPT_UNITS"), "<missing>");
    EXPECT_EQ(CImageLineData::m_GraphParam.positionUnits, 1);
    EXPECT_EQ(CImageLineData::m_GraphParam.printFormat, 1);
    EXPECT_EQ(reports::areaSetupRecord(0), record);

    // Every switch lands in its own field of the graph library's record.
    Opt numbered;
    // Each switch gets a number of its own, so two fields exchanged in toGraphParam would show up,
    // which a plain 0 or 1 could not reveal.
    for (int s = 0; s < Opt::Count; ++s)
        numbered.set(Opt::Switch(s), 100 + s);
    const CGrParam g = reports::toGraphParam(numbered);
    // Listed in the order of Opt::Switch, since the index is the switch: positionUnits at index 16
    // must hold 116. A new switch needs its field at the same place here.
    const std::int32_t fields[] = {g.showUserName,    g.showGraphName, g.showImageName, g.showImageComment,
                                   g.showPresentTime, g.showScanTime,  g.showPrepTime,  g.peakNumberColumn,
                                   g.areaColumn,      g.heightColumn,  g.percentColumn, g.varianceColumn,
                                   g.startColumn,     g.apexColumn,    g.endColumn,     g.separationColumn,
                                   g.positionUnits,   g.printFormat};
    for (int s = 0; s < Opt::Count; ++s)
        EXPECT_EQ(fields[s], 100 + s) << s;
}

} // namespace
