// SettingsComboBoxTest.cpp -- named settings in an INI section: loading the default, saving,
// matching the dialog's values, deleting; the file checked as text.
#include "FakeDialog.h"

#include <ledgrid/SettingsComboBox.h>
#include <ledgrid/SettingsLine.h>
#include <os/Profile.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

using namespace ledgridtest;

namespace {

// Runs a combo box of named settings against a fake dialog and an INI file in a temporary folder.
// Saving takes values from the edit controls through the members into an int and a string array,
// which become a line such as "A=0|1|2"; loading goes the opposite way. Tests write the file
// first, then call Load and after it Create, and only then act on the combo. Names typed by the
// user come from a queue, and message boxes are collected as text for comparison.
constexpr unsigned kCombo = 1002, kDefault = 1004, kDeleteSetting = 1308;

// A dialog with two int edits (11, 12) and, optionally, a text edit (13).
class Colours : public CSettingsComboBox {
public:
    // The setting has two ints throughout; a test that wants the text edit stored as well passes 1
    // for nStrs. The last argument caps how many settings are kept.
    Colours(FakeDialog* dlg, const std::string& file, int nStrs = 0, int max = 10)
        : CSettingsComboBox(kCombo, file.c_str(), "Colours", 2, nStrs, dlg, kDefault, kDeleteSetting, max),
          m_dlg(dlg)
    { }
    using CSettingsComboBox::SetHasStandardItem;
    // A nonzero init fills only the members and leaves the controls alone; with zero the values
    // are shown in the dialog too.
    void OnLoadSetting(int* ints, int, std::string* strs, int nStrs, CLedgridWnd*, int init) override
    {
        a = ints[0];
        b = ints[1];
        // With no strings declared there may be no first element, so the count is checked before
        // the array is touched.
        if (nStrs)
            text = strs[0];
        if (!init) {
            m_dlg->control(11).text = std::to_string(a);
            m_dlg->control(12).text = std::to_string(b);
            m_dlg->control(13).text = text;
        }
    }
    // The controls are read only when init is zero, because std::stoi throws on text that is not a
    // number. Otherwise the members are handed over as they stand.
    void OnSaveSetting(int* ints, int, std::string* strs, int nStrs, CLedgridWnd*, int init) override
    {
        if (!init) {
            a = std::stoi(m_dlg->control(11).text);
            b = std::stoi(m_dlg->control(12).text);
            text = m_dlg->control(13).text;
        }
        ints[0] = a;
        ints[1] = b;
        if (nStrs)
            strs[0] = text;
    }
    // These starting values are what Standard gives back, so the tests expect 5 and 6 wherever
    // nothing else was loaded or typed.
    int a = 5, b = 6;
    std::string text;

private:
    FakeDialog* m_dlg;
};

struct SettingsFixture {
    testkit::TempRoot root;
    std::string file = (root / "colours.ini").string();
    FakeDialog dlg;
    Scripted script;
    std::deque<std::string> typed;
    ledgrid::SettingsNameHandler previous;
    SettingsFixture()
    {
        dlg.list(kCombo);
        dlg.button(kDefault);
        dlg.button(kDeleteSetting);
        for (UINT id : {11u, 12u, 13u})
            dlg.control(id);
        // Each queued name is offered to OnOK in turn, so a refused name is followed by the next
        // one, as if the user tried again. An exhausted queue cancels the dialog. The handler
        // captures this fixture, which must therefore stay in place while installed.
        previous = ledgrid::setSettingsNameDialogHandler([this](CSettingsNameDlg& d) {
            while (!typed.empty()) {
                const std::string t = typed.front();
                typed.pop_front();
                if (d.OnOK(t))
                    return IDOK;
            }
            return IDCANCEL;
        });
    }
    // Restoring the previous handler lets two fixtures live in one test: the later one is
    // destroyed first and hands back the earlier one's handler.
    ~SettingsFixture() { ledgrid::setSettingsNameDialogHandler(previous); }
    FakeList& combo() { return dlg.list(kCombo); }
    // The section arrives as lines separated by zero bytes; they become newlines so that a test
    // can compare one plain string.
    std::string section()
    {
        char buf[4096];
        const std::uint32_t n = GetPrivateProfileSection("Colours", buf, sizeof buf, file.c_str());
        std::string s(buf, n);
        for (char& c : s)
            if (c == '\0')
                c = '\n';
        return s;
    }
};

} // namespace

TEST(SettingsLine, ReadsFieldsAndDefaultMark)
{
    bool broken = false;
    EXPECT_TRUE(ledgrid::IsDefaultSettingLine("B=1|3|4", broken));
    EXPECT_FALSE(broken);
    EXPECT_FALSE(ledgrid::IsDefaultSettingLine("A=0|1|2", broken));
    EXPECT_FALSE(broken);
    // The mark must be a single 0 or 1, so "12" makes the line broken rather than merely not the
    // default.
    EXPECT_FALSE(ledgrid::IsDefaultSettingLine("X=12|5", broken));
    EXPECT_TRUE(broken);
    EXPECT_FALSE(ledgrid::IsDefaultSettingLine("=1|2", broken)); // no name: not examined
    // The flag was TRUE after the previous call, so this also shows that each call resets it.
    EXPECT_FALSE(broken);

    std::vector<int> ints(3);
    std::vector<std::string> strs(3);
    ledgrid::ParseSetting("N=0|7||-2| |text", ints, strs); // empty fields are skipped
    // After the mark the fields are 7, -2, a space and "text". The space counts as a field and
    // gives the third int 0, which leaves "text" for the first string.
    EXPECT_EQ(ints, (std::vector<int>{7, -2, 0}));
    EXPECT_EQ(strs, (std::vector<std::string>{"text", "", ""}));
    EXPECT_EQ(ledgrid::BuildSettingLine("N", '0', {1, 2}, {"", "x"}), "N=0|1|2| |x");
}

TEST(SettingsComboBox, DefaultLineOpensTheDialog)
{
    SettingsFixture fx;
    testkit::writeFile(fx.file, "[Colours]\r\nA=0|1|2\r\nB=1|3|4\r\n");
    Colours box(&fx.dlg, fx.file);
    EXPECT_TRUE(box.Load());
    EXPECT_EQ(box.a, 3);
    EXPECT_EQ(box.b, 4);
    box.Create();
    EXPECT_EQ(fx.combo().items, (std::vector<std::string>{"Standard", "A", "B"}));
    // Standard takes index 0, so a line's combo index is its file index plus one: B is 1 in the
    // file and 2 here.
    EXPECT_EQ(fx.combo().sel, 2);
    EXPECT_EQ(fx.dlg.control(11).text, "3");
    EXPECT_TRUE(fx.dlg.button(kDeleteSetting).enabled);

    fx.dlg.chooseInCombo(kCombo, 0); // Standard: the values the dialog had when it opened
    EXPECT_EQ(fx.dlg.control(11).text, "5");
    EXPECT_FALSE(fx.dlg.button(kDeleteSetting).enabled);
    EXPECT_TRUE(fx.dlg.button(kDefault).enabled);

    // "Set as default" on Standard clears every mark.
    box.SetAsDefault();
    EXPECT_EQ(fx.section(), "A=0|1|2\nB=0|3|4\n");
}

TEST(SettingsComboBox, BrokenLineIsReported)
{
    SettingsFixture fx;
    testkit::writeFile(fx.file, "[Colours]\r\nA=0|1|2\r\nX=12|5\r\nB=1|3|4\r\n");
    Colours box(&fx.dlg, fx.file);
    EXPECT_FALSE(box.Load());
    EXPECT_EQ(fx.script.messages, (std::vector<std::string>{"The file:\n" + fx.file + "\nis corrupted"}));
    // Reading stops at the broken line: A before it is kept, while B after it is lost, and its
    // default mark with it.
    EXPECT_EQ(box.GetSettings(), (std::vector<std::string>{"A=0|1|2"}));
    EXPECT_EQ(box.a, 5); // no default applied

    SettingsFixture none;
    Colours missing(&none.dlg, none.file);
    // A missing file also makes Load return FALSE, but without a message, and the box still works
    // with Standard alone.
    EXPECT_FALSE(missing.Load());
    EXPECT_TRUE(none.script.messages.empty());
    missing.Create();
    EXPECT_EQ(none.combo().items, (std::vector<std::string>{"Standard"}));
}

TEST(SettingsComboBox, SaveReplacesOrDropsTheOldest)
{
    SettingsFixture fx;
    std::string text = "[Colours]\r\n";
    for (int i = 0; i < 10; ++i)
        text += "S" + std::to_string(i) + "=0|" + std::to_string(i) + "|0\r\n";
    testkit::writeFile(fx.file, text);
    Colours box(&fx.dlg, fx.file);
    box.Load();
    box.Create();
    fx.dlg.control(11).text = "70";
    fx.typed = {"New one"};
    EXPECT_TRUE(box.SaveSettings());
    EXPECT_EQ(box.GetSettings().size(), 10u);
    // Ten lines fill the limit, so the eleventh setting pushes out S0, the first in the file.
    EXPECT_EQ(box.GetSettings().front(), "S1=0|1|0");
    EXPECT_EQ(box.GetSettings().back(), "New one=0|70|6");
    EXPECT_EQ(fx.combo().items.back(), "New one");
    EXPECT_EQ(fx.combo().sel, 10);

    // A name differing only in case asks, and Yes replaces the line in place with the new spelling.
    fx.script.answers = {IDYES};
    fx.typed = {"s5"};
    fx.dlg.control(12).text = "9";
    EXPECT_TRUE(box.SaveSettings());
    EXPECT_EQ(fx.script.messages.back(), "Settings with this name already exist. Do you want to overwrite?");
    // With S0 gone, S5 sits at index 4. The 70 is still in the first edit from the save before.
    EXPECT_EQ(box.GetSettings()[4], "s5=0|70|9");
    EXPECT_NE(fx.section().find("S4=0|4|0\ns5=0|70|9\nS6=0|6|0\n"), std::string::npos);
}

TEST(SettingsComboBox, NamesAndValuesTheLineCannotHold)
{
    SettingsFixture fx;
    Colours box(&fx.dlg, fx.file, 1);
    box.Load();
    box.Create();
    // The first three names are refused one after another, the first because blanks and case are
    // ignored when comparing with Standard. "Fine" is a valid name, but then the text value holds
    // the field separator.
    fx.typed = {"  standard ", "a=b", "   ", "Fine"};
    fx.dlg.control(13).text = "red|green";
    EXPECT_FALSE(box.SaveSettings());
    EXPECT_EQ(fx.script.messages,
              (std::vector<std::string>{"You must specify a name that differs from \"Standard\"",
                                        "A setting name cannot contain \"=\".", "You must specify a name.",
                                        "A setting value cannot contain \"|\"."}));
    EXPECT_EQ(fx.section(), "");

    // An empty string is written as one space and reads back empty.
    fx.dlg.control(13).text = "";
    fx.typed = {"Blank"};
    EXPECT_TRUE(box.SaveSettings());
    EXPECT_NE(testkit::readFile(fx.file).find("Blank=0|5|6| "), std::string::npos);
    fx.dlg.control(13).text = "something";
    fx.dlg.chooseInCombo(kCombo, 1);
    EXPECT_EQ(fx.dlg.control(13).text, "");
}

TEST(SettingsComboBox, SelectionFollowsTheDialogValues)
{
    SettingsFixture fx;
    testkit::writeFile(fx.file, "[Colours]\r\nA=0|1|2\r\n");
    Colours box(&fx.dlg, fx.file);
    box.Load();
    box.Create();
    fx.dlg.chooseInCombo(kCombo, 1);
    fx.dlg.control(11).text = "9";
    box.SetModified();
    // 9 and 2 match neither Standard (5, 6) nor A (1, 2), so nothing is selected, and with no
    // selection there is nothing to make the default.
    EXPECT_EQ(fx.combo().sel, -1);
    EXPECT_FALSE(fx.dlg.button(kDefault).enabled);
    fx.dlg.control(11).text = "1";
    box.SetModified();
    EXPECT_EQ(fx.combo().sel, 1);

    // Delete asks, removes the line and goes back to Standard.
    fx.script.answers = {IDYES};
    EXPECT_TRUE(box.DeleteSetting());
    EXPECT_EQ(fx.combo().items, (std::vector<std::string>{"Standard"}));
    EXPECT_EQ(fx.combo().sel, 0);
    EXPECT_EQ(fx.section(), "");
}

TEST(SettingsComboBox, ConfigurationErrorsAreShown)
{
    SettingsFixture fx;
    Colours noDialog(nullptr, fx.file);
    noDialog.Create();
    fx.dlg.buttons.erase(kDeleteSetting);
    Colours badIDs(&fx.dlg, fx.file);
    badIDs.Load();
    badIDs.Create();
    ASSERT_GE(fx.script.messages.size(), 2u);
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // message and leaves the rest of its wording free.
    EXPECT_EQ(fx.script.messages[0].rfind("CSettingsComboBox: You didn't pass the pointer", 0), 0u);
    EXPECT_EQ(fx.script.messages[1].rfind("CSettingsComboBox: The ID of the \"Delete Setting\" button", 0),
              0u);
}
