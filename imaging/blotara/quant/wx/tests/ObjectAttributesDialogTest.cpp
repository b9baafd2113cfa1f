// ObjectAttributesDialogTest.cpp -- the Object Attributes dialog over a private profile: opening
// pushes the stored values into the class defaults, OK stores field by field and stops at the first
// refused one, and Python's configparser reads back what OK wrote.
#include "quantwx/CObjectAttributesDlg.h"
#include "quantwx/ColourChooser.h"

#include <drawobj/MGrid.h>
#include <drawobj/MRect.h>
#include <os/Profile.h>
#include <os/Root.h>
#include <settings/BlotaraProfile.h>
#include <settings/CPreferences.h>
#include <testkit/TempRoot.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Seeds a profile section with known values, opens the dialog on it and checks three places that
// have to agree: the controls, the class-wide defaults of MGrid and MDrawObject, and the profile
// itself. Tests reach controls through resource ids and push buttons with synthesized events, then
// read the results back. The defaults are shared by the whole process, so the fixture takes them
// before the dialog can change them and puts them back in TearDown. CPreferences is built from the
// seeded profile, and a test that rewrites the profile has to build a new one.
class ObjectAttributesDialog : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        const std::pair<const char*, const char*> stored[] = {
            {"OBJ_ATTR_PEN_COLOR_RED", "10"},  {"OBJ_ATTR_PEN_COLOR_GREEN", "20"},
            {"OBJ_ATTR_PEN_COLOR_BLUE", "30"}, {"OBJ_ATTR_PEN_SIZE", "4"},
            {"OBJ_ATTR_LINE_WIDTH", "7"},      {"OBJ_ATTR_GRID_ROW", "5"},
            {"OBJ_ATTR_GRID_COLUMN", "6"},     {"OBJ_ATTR_SHOW_NAME", "0"},
            {"OBJ_ATTR_SHOW_COMMENT", "1"},    {"OBJ_ATTR_NAME_POSITION", "5"},
            {"OBJ_ATTR_COMMENT_POSITION", "1"}};
        // A failed write ends SetUp here; gtest then skips the test body but still runs TearDown.
        for (const auto& [key, value] : stored)
            ASSERT_TRUE(WritePrivateProfileString(kPrefObjectSection, key, value, blotara::kProfileFile));
        // Built after the writes, so the seeded values are in place whenever it reads them.
        preferences = std::make_unique<CPreferences>();
    }
    void TearDown() override
    {
        // Choosers installed by the tests can hold references to their locals, which are gone by
        // now; the empty one drops them before another test can open a colour choice.
        quantwx::setColourChooser({});
        // The class defaults as the other tests of the program found them.
        MGrid::setDefaultRows(m_rows);
        MGrid::setDefaultColumns(m_columns);
        MDrawObject::setDefaultPenColor(m_penColor);
        MDrawObject::setDefaultPenSize(m_penSize);
        MDrawObject::setDefaultShowName(m_showName);
        MDrawObject::setDefaultShowComment(m_showComment);
        MDrawObject::setDefaultNamePosition(m_namePosition);
        MDrawObject::setDefaultCommentPosition(m_commentPosition);
        GuiTest::TearDown();
    }
    static std::string stored(const char* key)
    {
        // Reads the profile directly instead of asking preferences, so a check sees what was
        // really written. The fallback text keeps an absent key apart from an empty value.
        return os::readProfileString(kPrefObjectSection, key, "<missing>", blotara::kProfileFile);
    }
    CObjectAttributesDlg* open()
    {
        auto* dialog = new CObjectAttributesDlg(*preferences);
        // EXPECT, because the ASSERT macros return without a value and cannot stand in a function
        // that returns a pointer.
        EXPECT_TRUE(dialog->Create(nullptr));
        pump();
        return dialog;
    }
    void press(CObjectAttributesDlg& dialog, int id)
    {
        // The event carries the wx id that belongs to the resource id. It starts at the button
        // and, being a command event, travels up to the dialog's handlers as a real click would;
        // the pump then lets the queued work finish before the test looks at the result.
        wxCommandEvent event(wxEVT_BUTTON, ui::wxIdOf(id));
        event.SetEventObject(dialog.GetDlgItem(id));
        dialog.GetDlgItem(id)->GetEventHandler()->ProcessEvent(event);
        pump();
    }
    static std::string choice(CObjectAttributesDlg& dialog, int id)
    {
        // The cast is unchecked, so the id must be that of a wxChoice. With nothing selected the
        // result is an empty string.
        return static_cast<wxChoice*>(dialog.GetDlgItem(id))->GetStringSelection().utf8_string();
    }
    static bool ticked(CObjectAttributesDlg& dialog, int id)
    {
        return static_cast<wxCheckBox*>(dialog.GetDlgItem(id))->GetValue();
    }

    // Declared before preferences, so it is destroyed after it and the private root outlasts the
    // object that uses the profile.
    testkit::TempRoot m_root;
    std::unique_ptr<CPreferences> preferences;

private:
    // These initializers run while gtest constructs the fixture, before SetUp and before a dialog
    // exists, so they hold the values from before the test. Pen colour and size are read off a new
    // MRect, which starts with the defaults.
    int m_rows = MGrid::defaultRows();
    int m_columns = MGrid::defaultColumns();
    COLORREF m_penColor = MRect().getPenColor();
    int m_penSize = MRect().getPenSize();
    BOOL m_showName = MDrawObject::defaultShowName();
    BOOL m_showComment = MDrawObject::defaultShowComment();
    int m_namePosition = MDrawObject::defaultNamePosition();
    int m_commentPosition = MDrawObject::defaultCommentPosition();
};

TEST_F(ObjectAttributesDialog, OpeningSetsTheDefaultsFromThePreferencesEvenOnCancel)
{
    // Defaults other than the stored ones, so the dialog has to set them.
    MDrawObject::setDefaultPenColor(RGB(1, 2, 3));
    MDrawObject::setDefaultPenSize(9);
    MGrid::setDefaultRows(1);
    MGrid::setDefaultColumns(1);
    MDrawObject::setDefaultShowName(1);
    MDrawObject::setDefaultShowComment(0);

    CObjectAttributesDlg* dialog = open();
    EXPECT_EQ(dialog->GetTitle(), "Object Attributes");
    const std::pair<int, const char*> edits[] = {{IDC_ATTR_PEN_SIZE, "4"},
                                                 {IDC_ATTR_LINE_WIDTH, "7"},
                                                 {IDC_ATTR_GRID_ROWS, "5"},
                                                 {IDC_ATTR_GRID_COLUMNS, "6"}};
    for (const auto& [id, text] : edits)
        EXPECT_EQ(dialog->GetDlgItemText(id), text) << id;
    EXPECT_EQ(choice(*dialog, IDC_ATTR_NAME_POSITION), "Bottom") << "position 5 shows as Bottom";
    EXPECT_EQ(choice(*dialog, IDC_ATTR_COMMENT_POSITION), "Center");
    EXPECT_FALSE(ticked(*dialog, IDC_ATTR_SHOW_NAME));
    EXPECT_TRUE(ticked(*dialog, IDC_ATTR_SHOW_COMMENT));
    EXPECT_EQ(dialog->GetDlgItem(IDC_ATTR_SAMPLE)->GetBackgroundColour(), wxColour(10, 20, 30));
    expectLegible(dialog);
    capture(dialog);

    press(*dialog, IDCANCEL);
    EXPECT_FALSE(dialog->IsShown());
    // Constructed after the dialog has closed, so its pen shows what the defaults are now.
    MRect rect;
    EXPECT_EQ(rect.getPenColor(), RGB(10, 20, 30));
    EXPECT_EQ(rect.getPenSize(), 4);
    EXPECT_EQ(MGrid::defaultRows(), 5);
    EXPECT_EQ(MGrid::defaultColumns(), 6);
    EXPECT_FALSE(MDrawObject::defaultShowName());
    EXPECT_TRUE(MDrawObject::defaultShowComment());
    // The 5 makes a good witness: OK would store the same choice as 2, so an unchanged 5 means the
    // position was not written.
    EXPECT_EQ(stored("OBJ_ATTR_NAME_POSITION"), "5") << "Cancel stores nothing";
}

TEST_F(ObjectAttributesDialog, OkStopsAtTheFirstRefusedFieldWithItsStoredValueBack)
{
    const char* penMessage = "The pen size must be greater than 0 and less than 10.";
    const char* widthMessage = "The line width must be integers greater than or equal to 0!";
    const char* gridMessage = "Row and column values must be integers greater than 0 and less than 1000!";
    // One refused entry: the control, the text typed into it, the message expected, and the stored
    // value the control must show afterwards.
    struct Case {
        int id;
        const char* text;
        const char* message;
        const char* restored;
    };
    // The pairs lie on the edge of each rule or are no number: pen size 0 is just below the range,
    // while width 0 would be accepted, so the width cases use -3, x and an empty text.
    const Case refused[] = {
        {IDC_ATTR_PEN_SIZE, "0", penMessage, "4"},      {IDC_ATTR_PEN_SIZE, "", penMessage, "4"},
        {IDC_ATTR_LINE_WIDTH, "", widthMessage, "7"},   {IDC_ATTR_LINE_WIDTH, "-3", widthMessage, "7"},
        {IDC_ATTR_LINE_WIDTH, "x", widthMessage, "7"},  {IDC_ATTR_GRID_ROWS, "0", gridMessage, "5"},
        {IDC_ATTR_GRID_COLUMNS, "0", gridMessage, "6"},
    };
    for (const Case& c : refused) {
        CObjectAttributesDlg* dialog = open();
        // A valid pen size goes in first. For a pen size case the next line overwrites it and 4
        // stays stored; for the others 3 is stored before the later field is refused, which shows
        // that the pen size step comes first.
        dialog->SetDlgItemText(IDC_ATTR_PEN_SIZE, "3");
        dialog->SetDlgItemText(c.id, c.text);
        messages.clear();
        press(*dialog, IDOK);
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.id << " \"" << c.text << '"';
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(dialog->GetDlgItemText(c.id), c.restored);
        // The steps before the refused one stay stored.
        EXPECT_EQ(stored("OBJ_ATTR_PEN_SIZE"), c.id == IDC_ATTR_PEN_SIZE ? "4" : "3");
        EXPECT_EQ(stored("OBJ_ATTR_NAME_POSITION"), "5") << "later steps did not run";
        dialog->Destroy(); // gone before the next one takes the active window as its parent
        pump();
        // Without this reset the 3 left by one case would satisfy the next one's check even if
        // nothing had been stored.
        ASSERT_TRUE(
            WritePrivateProfileString(kPrefObjectSection, "OBJ_ATTR_PEN_SIZE", "4", blotara::kProfileFile));
        // Rebuilt so that the next dialog starts from the 4 just written.
        preferences = std::make_unique<CPreferences>();
    }

    // 12a: the rows step reads and stores 12, the final check refuses the text.
    CObjectAttributesDlg* dialog = open();
    dialog->SetDlgItemText(IDC_ATTR_GRID_ROWS, "12a");
    messages.clear();
    press(*dialog, IDOK);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(stored("OBJ_ATTR_GRID_ROW"), "12");
    EXPECT_EQ(MGrid::defaultRows(), 12);
    // The seeded 5 is shown as Bottom, and OK writes that choice back as 2.
    EXPECT_EQ(stored("OBJ_ATTR_NAME_POSITION"), "2") << "the field steps all ran";
}

TEST_F(ObjectAttributesDialog, OkWritesTheSectionThatConfigparserReads)
{
    CObjectAttributesDlg* dialog = open();
    COLORREF offered = 0;
    // An optional with a value stands for a colour picked, an empty one for a cancelled choice.
    quantwx::setColourChooser([&offered](COLORREF initial) {
        offered = initial;
        return std::optional<COLORREF>(RGB(0, 0, 255));
    });
    press(*dialog, IDC_ATTR_COLOR);
    EXPECT_EQ(offered, RGB(10, 20, 30)) << "the colour dialog opens on the stored colour";
    EXPECT_EQ(dialog->GetDlgItem(IDC_ATTR_SAMPLE)->GetBackgroundColour(), wxColour(0, 0, 255));
    EXPECT_EQ(dialog->colorChanged, 1);
    dialog->SetDlgItemText(IDC_ATTR_PEN_SIZE, "3");
    // Zero is the smallest width accepted and 999 the largest grid value, so both ends of the
    // ranges must pass.
    dialog->SetDlgItemText(IDC_ATTR_LINE_WIDTH, "0");
    dialog->SetDlgItemText(IDC_ATTR_GRID_COLUMNS, "999");
    // Setting a check box or a choice from code sends no event, so OK has to read these controls
    // itself.
    static_cast<wxCheckBox*>(dialog->GetDlgItem(IDC_ATTR_SHOW_NAME))->SetValue(true);
    static_cast<wxChoice*>(dialog->GetDlgItem(IDC_ATTR_COMMENT_POSITION))->SetSelection(0);
    messages.clear();
    press(*dialog, IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(dialog->IsShown());
    MRect rect;
    EXPECT_EQ(rect.getPenColor(), RGB(0, 0, 255));
    EXPECT_EQ(MDrawObject::defaultNamePosition(), 2);
    EXPECT_EQ(MDrawObject::defaultCommentPosition(), 0);

    // A profile name without a directory belongs to the Windows directory, which hostPath turns
    // into a path of the host.
    const std::filesystem::path file = os::hostPath(std::string("C:\\Windows\\") + blotara::kProfileFile);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const std::string python = "/usr/bin/python3";
    // The checks above have already run; without the interpreter just the comparison below is
    // skipped.
    if (!std::filesystem::exists(python))
        GTEST_SKIP() << "no " << python;
    // Interpolation is off so that a percent sign stays literal, and optionxform keeps the
    // capitals that configparser would otherwise lower. Sorting makes the result independent of
    // the order in the file, and joining with semicolons puts it on one line for a single fgets.
    const std::string command =
        python +
        " -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
        "c.optionxform=str; c.read(sys.argv[1]); "
        "print(';'.join(k+'='+v for k,v in sorted(c['Preferences_Obj_Attr'].items())))\" '" +
        file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[1024] = {};
    // The result is kept until the pipe is closed, so a failing assertion cannot return with it
    // open.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    ASSERT_TRUE(read);
    // The same eleven keys that SetUp seeded, none added. Row 5 and the ticked comment were left
    // alone; the newline is the one print adds, which fgets keeps.
    EXPECT_STREQ(line, "OBJ_ATTR_COMMENT_POSITION=0;OBJ_ATTR_GRID_COLUMN=999;OBJ_ATTR_GRID_ROW=5;"
                       "OBJ_ATTR_LINE_WIDTH=0;OBJ_ATTR_NAME_POSITION=2;OBJ_ATTR_PEN_COLOR_BLUE=255;"
                       "OBJ_ATTR_PEN_COLOR_GREEN=0;OBJ_ATTR_PEN_COLOR_RED=0;OBJ_ATTR_PEN_SIZE=3;"
                       "OBJ_ATTR_SHOW_COMMENT=1;OBJ_ATTR_SHOW_NAME=1\n");
}

// Picks green, then cancels a second choice: the cancel does not fall back to green but to the
// colour in the preferences, and OK stores that.
TEST_F(ObjectAttributesDialog, ACancelledColourChoiceStoresTheStoredColourAgain)
{
    CObjectAttributesDlg* dialog = open();
    quantwx::setColourChooser([](COLORREF) { return std::optional<COLORREF>(RGB(0, 255, 0)); });
    press(*dialog, IDC_ATTR_COLOR);
    // editColor belongs to the class and not to one dialog, so it can be read here without the
    // instance.
    EXPECT_EQ(CObjectAttributesDlg::editColor, RGB(0, 255, 0));
    COLORREF offered = 0;
    quantwx::setColourChooser([&offered](COLORREF initial) {
        offered = initial;
        return std::optional<COLORREF>();
    });
    press(*dialog, IDC_ATTR_COLOR);
    EXPECT_EQ(offered, RGB(10, 20, 30)) << "each choice starts from the stored colour";
    EXPECT_EQ(CObjectAttributesDlg::editColor, RGB(10, 20, 30));
    press(*dialog, IDOK);
    EXPECT_FALSE(dialog->IsShown());
    // The green part tells the two colours apart: it would be 255 had the first choice survived.
    EXPECT_EQ(stored("OBJ_ATTR_PEN_COLOR_GREEN"), "20");
    EXPECT_EQ(MRect().getPenColor(), RGB(10, 20, 30));
}

} // namespace
