// ObjectAttributeRulesTest.cpp -- the Object Attributes pane's decisions without a window: the name
// rules of each channel role, the rotation that must stay inside the image, the point rows.
#include "quant/ObjectAttributeRules.h"

#include "ObjectManagerFixture.h"

#include <drawobj/MGrid.h>
#include <drawobj/MGroup.h>
#include <drawobj/MRect.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using objectattr::NameOutcome;

/// A program manager holding "Spot", "(Pair)" and "Band 1" on a 400 x 300 image.
class Manager : public objecttest::ProgramManager {
public:
    // The boxes are 40 x 20 with tops at 10, 50 and 90, so they lie apart and well inside the
    // image, and the boundary test of the program's add has no reason to refuse one.
    explicit Manager(int role) : ProgramManager(role)
    {
        MFactory::ObjectArray array;
        int top = 10;
        for (const char* name : {"Spot", "(Pair)", "Band 1"}) {
            array.push_back(objecttest::box(name, CPoint(10, top), CPoint(50, top + 20)));
            top += 40;
        }
        // A fatal assertion cannot be used in a constructor, so a failed set-up is reported here
        // and the test goes on.
        EXPECT_EQ(addAll(std::move(array)), 3u);
    }
};

// The table fixes which rule wins. Role 1 wants parentheses, roles 2 and 3 refuse them, and role 4
// accepts both. In roles 2 and 5 an object already named in parentheses cannot be renamed at all,
// and that is decided before the field is looked at. Blanks around the field are dropped first: "
// (New)  " is judged and stored as "(New)".
TEST(ObjectAttributeRules, NamesFollowTheChannelRole)
{
    struct Case {
        int role;
        const char* field;
        const char* current;
        NameOutcome outcome;
        const char* message;
        // What a refusal writes back depends on the rule: a parenthesis rule offers the corrected
        // name, such as "(Spot)" for "(Spot", while a taken or blank name brings back the label
        // handed in as the last argument.
        const char* fieldText; // the name field afterwards; for Rename the new name
    };
    const char* merged = objectattr::kMergedName;
    const char* separated = objectattr::kSeparatedName;
    const char* taken = objectattr::kNameTaken;
    const char* channelOwns = objectattr::kMergedRenameRefused;
    const Case cases[] = {
        {1, "Spot", "Spot", NameOutcome::Refused, merged, "(Spot)"},
        {1, "(Spot", "Spot", NameOutcome::Refused, merged, "(Spot)"},
        {1, "  (New)  ", "(Pair)", NameOutcome::Rename, nullptr, "(New)"},
        {2, "(Spot)", "Spot", NameOutcome::Refused, separated, "Spot"},
        {3, "Spot)", "Spot", NameOutcome::Refused, separated, "Spot"},
        {4, "(Spot)", "Band 1", NameOutcome::Rename, nullptr, "(Spot)"}, // no parenthesis rule
        {2, "Anything", "(Pair)", NameOutcome::Refused, channelOwns, "(Pair)"},
        {5, "", "(Pair)", NameOutcome::Refused, channelOwns, "(Pair)"}, // before the empty test
        {0, "   ", "Spot", NameOutcome::Keep, nullptr, "label"},
        {0, "Band 1", "Spot", NameOutcome::Refused, taken, "label"},
        {0, "Spot", "Spot", NameOutcome::Rename, nullptr, "Spot"}, // its own name is not taken
        {0, "Lane 7", "Spot", NameOutcome::Rename, nullptr, "Lane 7"},
    };
    for (const Case& c : cases) {
        // The role belongs to the manager, so each case gets a new one holding the same three
        // objects. That also keeps a name from one case out of the next.
        Manager manager(c.role);
        const objectattr::NameDecision d = objectattr::decideName(manager, c.field, c.current, "label");
        EXPECT_EQ(d.outcome, c.outcome) << c.role << " '" << c.field << "'";
        // The string comparison accepts null on both sides, which is how the rows without a
        // message pass.
        EXPECT_STREQ(d.message, c.message) << c.role << " '" << c.field << "'";
        EXPECT_EQ(d.outcome == NameOutcome::Rename ? d.name : d.fieldText, c.fieldText)
            << c.role << " '" << c.field << "'";
        // A comparison of pointers, not of text: the table rows hold the very pointer in `taken`.
        // Only the refusal for a name in use beeps; rows with a null message expect silence.
        EXPECT_EQ(d.beep, c.message == taken);
    }
    // A manager that is not the program's takes any name, taken or in parentheses.
    MDrawObjectMgr plain;
    EXPECT_EQ(objectattr::decideName(plain, "(x", "Spot", "label").outcome, NameOutcome::Rename);
}

// The first box turns about (150, 120) into x 130 to 170 and y 70 to 170, which fits. The second
// is 200 x 20 about (102, 20); upright it would run from y = -80 to 120, so it must be refused. A
// turn by 0 degrees counts as done.
TEST(ObjectAttributeRules, RotationStaysInsideTheImageOrDoesNothing)
{
    const CRect image(0, 0, 400, 300);
    struct Case {
        CPoint from, to;
        int degrees;
        bool turned;
    };
    const Case cases[] = {
        {{100, 100}, {200, 140}, 90, true}, // 100 x 40 becomes 40 x 100 about (150, 120)
        {{2, 10}, {202, 30}, 90, false}, // 200 wide along the top: turned upright it reaches y < 0
        {{100, 100}, {200, 140}, 0, true},
    };
    for (const Case& c : cases) {
        MRect rect(c.from, c.to);
        CRect before;
        rect.getBoundingRect(before);
        EXPECT_EQ(objectattr::rotateWithin(rect, c.degrees, image), c.turned) << c.from.x;
        CRect after;
        rect.getBoundingRect(after);
        // A refused turn has to restore the exact bounds, with no rounding left over. The zero
        // turn shares this branch because its bounds must not change either.
        if (!c.turned || c.degrees == 0)
            EXPECT_EQ(after, before) << "turned back";
        else
            EXPECT_EQ(after.Width(), before.Height());
        // Holds for a refused turn as well: the object must not be left hidden by the attempt.
        EXPECT_TRUE(rect.isVisible());
    }
}

TEST(ObjectAttributeRules, PointRowsNumberFromOne)
{
    MRect rect(CPoint(10, 20), CPoint(50, 40));
    const std::vector<std::string> rows = objectattr::pointRows(rect);
    ASSERT_FALSE(rows.empty());
    // The number takes four columns and each coordinate six, aligned right. The caption is spaced
    // to suit these rows, so a change of width affects both.
    EXPECT_EQ(rows.front(), "   1    10    20");
    EXPECT_STREQ(objectattr::pointCaption(rect), "Points   X       Y");

    // A grid lists its corners row by row, left before right, so the third point is the lower left
    // one and not the next corner around the outline.
    MGrid grid(CPoint(5, 6), CPoint(105, 56), 2, 2, nullptr);
    EXPECT_EQ(objectattr::pointRows(grid),
              (std::vector<std::string>{"   1     5     6", "   2   105     6", "   3     5    56",
                                        "   4   105    56"}));

    MGroup::Members members;
    // Both members have the same position and are entered as "b" before "a", so the expected rows
    // show that a group lists names in member order and does not sort them.
    for (const char* name : {"b", "a"}) {
        members.push_back(std::make_unique<MRect>(CPoint(0, 0), CPoint(5, 5)));
        members.back()->setName(name);
    }
    MGroup group(std::move(members));
    EXPECT_EQ(objectattr::pointRows(group), (std::vector<std::string>{"b", "a"}));
    EXPECT_STREQ(objectattr::pointCaption(group), "Elements");
}

} // namespace
