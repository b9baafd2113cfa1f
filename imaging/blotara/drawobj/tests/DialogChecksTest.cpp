// DialogChecksTest.cpp -- what the name dialogs accept, refuse and propose, and what the text
// dialog writes into its object, without a display.
#include "drawobj/MDrawObjectMgr.h"
#include "drawobj/MRect.h"
#include "drawobj/MText.h"
#include "drawobj/ObjectNameCheck.h"
#include "drawobj/TextInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace drawobj;

namespace {

/// A manager that answers as the program's manager of one channel does.
class ChannelManager : public MDrawObjectMgr {
public:
    // The two arguments stand for what the name check asks a manager: whether it is the program's
    // manager, and which channel role it has. Both are fixed for the manager's life, so a test
    // needs a new one for each role.
    ChannelManager(bool program, int role) : m_program(program), m_role(role) { }
    bool isProgramManager() const override { return m_program; }
    int getChannelRole() const override { return m_role; }
    void holdName(const std::string& name)
    {
        auto r = std::make_unique<MRect>(CPoint(1, 1), CPoint(5, 5));
        r->setName(name);
        // The map gets a plain pointer and m_objects gets the ownership. The pointer has to be
        // taken before the move on the next line, which leaves r null.
        m_names[name] = r.get();
        m_objects.push_back(std::move(r));
    }

private:
    bool m_program;
    int m_role;
};

} // namespace

TEST(NameDialogChecks, EmptyTrimmedUnchangedAndTakenNames)
{
    // Role 0 brings no parenthesis rule into these cases, so each refusal comes from the empty or
    // the taken rule.
    ChannelManager manager(true, 0);
    manager.holdName("Spot");
    manager.holdName("Band 1");
    const struct {
        const char* typed;
        const char* bound;
        bool accepted;
        const char* text;
        const char* message;
    } cases[] = {
        {"   ", "Old", false, "   ", kEmptyNameMessage},
        {"", "Old", false, "", kEmptyNameMessage},
        {"  Lane 2 ", "Old", true, "Lane 2", ""},
        {"\tLane ", "Old", true, "\tLane", ""}, // only spaces are trimmed
        {"Spot", "Old", false, "Spot", kNameTakenMessage},
        {" Spot", "Spot", true, "Spot", ""}, // unchanged: its own name
        {"spot", "Old", true, "spot", ""}, // letter case counts
        {"Band 1", "band 1", false, "Band 1", kNameTakenMessage},
    };
    // The bound name is the one the object already has. " Spot" bound to "Spot" trims to the same
    // name and passes although the manager holds it, while "Band 1" bound to "band 1" differs in
    // case, counts as a new name and is refused as taken.
    for (const auto& c : cases) {
        const NameCheck check = checkObjectName(c.typed, c.bound, &manager, NameDialogKind::ObjectName);
        EXPECT_EQ(check.accepted, c.accepted) << '"' << c.typed << '"';
        // A blank entry comes back as typed, with its spaces, whereas an accepted one comes back
        // trimmed.
        EXPECT_EQ(check.text, c.text) << '"' << c.typed << '"';
        EXPECT_EQ(check.message, c.message) << '"' << c.typed << '"';
        // The beep goes with a taken name; an empty one is refused silently.
        EXPECT_EQ(check.beep, check.message == kNameTakenMessage);
    }
    EXPECT_TRUE(checkObjectName("Spot", "Old", nullptr, NameDialogKind::BaseName).accepted)
        << "without a manager only the empty rule holds";
}

TEST(NameDialogChecks, ChannelRulesProposeTheConventionalName)
{
    // Role 1 wants the name enclosed in parentheses and completes a half-open one: "(Spot" becomes
    // "(Spot)". Roles 2 and 3 want none at the ends, so "Spot)" becomes "Spot", but those inside
    // "Sp(o)t" stay. Roles 4 and 5 take the name as it is.
    const struct {
        int role;
        const char* typed;
        bool accepted;
        const char* text;
        const char* message;
    } cases[] = {
        {1, "Spot", false, "(Spot)", kMergedNameMessage},
        {1, "(Spot", false, "(Spot)", kMergedNameMessage},
        {1, "(Spot)", true, "(Spot)", ""},
        {2, "(Spot)", false, "Spot", kSeparatedNameMessage},
        {3, "Spot)", false, "Spot", kSeparatedNameMessage},
        {2, "Sp(o)t", true, "Sp(o)t", ""},
        {4, "(Spot)", true, "(Spot)", ""},
        {5, "(Spot)", true, "(Spot)", ""},
    };
    for (const auto& c : cases) {
        // This manager holds no names, so uniqueness cannot refuse a case that is meant to show
        // the channel rule.
        ChannelManager manager(true, c.role);
        const NameCheck check = checkObjectName(c.typed, "Old", &manager, NameDialogKind::ObjectName);
        EXPECT_EQ(check.accepted, c.accepted) << c.role << " " << c.typed;
        EXPECT_EQ(check.text, c.text) << c.role << " " << c.typed;
        EXPECT_EQ(check.message, c.message) << c.role << " " << c.typed;
    }
}

TEST(NameDialogChecks, OtherManagersCheckOnlyBaseNamesForUniqueness)
{
    // With role 1 the program's manager would refuse "Spot" for its missing parentheses; with
    // program false the role has no effect.
    ChannelManager manager(false, 1);
    manager.holdName("Spot");
    EXPECT_TRUE(checkObjectName("Spot", "Old", &manager, NameDialogKind::ObjectName).accepted);
    const NameCheck base = checkObjectName("Spot", "Old", &manager, NameDialogKind::BaseName);
    EXPECT_FALSE(base.accepted);
    EXPECT_EQ(base.message, kNameTakenMessage);
    EXPECT_TRUE(checkObjectName("Lane", "Old", &manager, NameDialogKind::BaseName).accepted)
        << "no channel rule outside the program's manager";
    EXPECT_STREQ(kBaseNameOrders[4], "Y Position");
}

TEST(TextDialogEntries, TrimmingEmptyTextsAndOrientation)
{
    MText text("old", CPoint(10, 10));
    CLogFont font;
    // No value means the entry was applied; otherwise the result is the message to show. The same
    // text object is carried through the test, so each expectation builds on the calls before it.
    EXPECT_EQ(applyTextInput(&text, font, "  abc  ", "Input Text", kHorizontalButton), std::nullopt);
    EXPECT_EQ(text.getText(), "abc");
    EXPECT_EQ(applyTextInput(&text, font, "   ", "Input Text", kHorizontalButton), std::nullopt);
    EXPECT_EQ(text.getText(), "abc") << "blanks only keep the text";
    EXPECT_EQ(applyTextInput(&text, font, "", "Input Text", kHorizontalButton), kTextRequiredMessage);
    EXPECT_EQ(text.getText(), "abc");
    // The dialog title decides what an empty entry means: under "Input Text" it is refused, under
    // "Modified Comments" it clears the text.
    EXPECT_EQ(applyTextInput(&text, font, "", "Modified Comments", kHorizontalButton), std::nullopt);
    EXPECT_EQ(text.getText(), "") << "an empty comment clears it";

    EXPECT_EQ(applyTextInput(&text, font, "up", "Text", kUpButton), std::nullopt);
    // Font angles count tenths of a degree, so 900 is a quarter turn and the 2700 below is three
    // quarters.
    EXPECT_EQ(text.getFont()->lfEscapement, 900);
    EXPECT_EQ(text.getFont()->lfOrientation, 900);
    EXPECT_EQ(text.getFont()->lfOutPrecision, 7);
    EXPECT_EQ(orientationButton(*text.getFont()), kUpButton) << "the dialog opens on the middle button again";
    applyTextInput(&text, font, "down", "Text", kDownButton);
    EXPECT_EQ(text.getFont()->lfEscapement, 2700);
    EXPECT_EQ(orientationButton(*text.getFont()), kDownButton);
    // The object's font still stands at 2700 here, so this shows that a flat entry undoes an
    // earlier turn.
    applyTextInput(&text, font, "flat", "Text", kHorizontalButton);
    EXPECT_EQ(orientationButton(*text.getFont()), kHorizontalButton);
    EXPECT_EQ(applyTextInput(nullptr, font, "", "Input Text", kUpButton), std::nullopt)
        << "no object: it only closes";
}
