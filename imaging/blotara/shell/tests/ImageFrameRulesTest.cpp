// ImageFrameRulesTest.cpp -- the image frame's undo texts, magnification marks, Save As rule,
// overlay names, side-by-side widths and channel toggle.
#include "shell/ImageFrameRules.h"

#include <gtest/gtest.h>

#include <array>

namespace blotara {
namespace {

// An item is enabled when both the record count and the code count are nonzero, so zero records
// with one code still give "Can't Undo" although head 59 has a name. The tab separates the menu
// label from its shortcut.
TEST(ImageFrameRules, UndoAndRedoTexts)
{
    struct Case {
        bool redo;
        std::size_t records, codes;
        int head;
        const char* text;
        bool enabled;
    };
    // A head with no action name, here 60 or -1, leaves the item enabled with the bare verb. Heads
    // 59 and 0 beside them do have names, which pins both ends of the range.
    const Case cases[] = {
        {false, 0, 0, 0, "Can't Undo\tCtrl+Z", false},
        {true, 0, 0, 0, "Can't Redo\tCtrl+R", false},
        {false, 1, 0, 59, "Can't Undo\tCtrl+Z", false}, // a record without its code
        {false, 0, 1, 59, "Can't Undo\tCtrl+Z", false},
        {false, 1, 1, 59, "Undo Move Objects\tCtrl+Z", true},
        {true, 2, 2, 59, "Redo Move Objects\tCtrl+R", true},
        {false, 1, 1, 60, "Undo\tCtrl+Z", true},
        {false, 1, 1, -1, "Undo\tCtrl+Z", true},
        {false, 1, 1, 0, "Undo Add Object\tCtrl+Z", true},
        {false, 1, 1, 11, "Undo Cut\tCtrl+Z", true},
        {false, 1, 1, 20, "Undo Align Vert. Center\tCtrl+Z", true},
        {true, 1, 1, 34, "Redo Font\tCtrl+R", true},
        {false, 1, 1, 37, "Undo Hide Objects\tCtrl+Z", true},
    };
    for (const Case& c : cases) {
        const UndoItemState s = UndoItem(c.redo, c.records, c.codes, c.head);
        EXPECT_EQ(s.text, c.text) << c.head;
        EXPECT_EQ(s.enabled, c.enabled) << c.text;
    }
    // Codes 58 and 59 differ only in singular and plural, so a name table shifted by one place
    // would show up here.
    EXPECT_EQ(UndoActionName(25), "Align None");
    EXPECT_EQ(UndoActionName(58), "Move Object");
}

// The match allows a small error but does not pick the nearest factor: 2.0004 marks 2.0, while
// 1/3, about 0.033 away from 0.3, marks neither 0.3 nor 0.25.
TEST(ImageFrameRules, MagnificationMarks)
{
    struct Case {
        double zoom, factor;
        bool checked;
    };
    const Case cases[] = {
        {2.0, 2.0, true},         {2.0, 1.0, false}, {1.0 / 3.0, 0.3, false},
        {1.0 / 3.0, 0.25, false}, {0.3, 0.3, true},  {0.25, 0.25, true},
        {0.5, 0.5, true},         {8.0, 8.0, true},  {2.0004, 2.0, true}, // within the fraction's tolerance
        {0.0, 1.0, true}, // no fraction: counted as 1:1
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMagnificationChecked(c.zoom, c.factor), c.checked) << c.zoom << " vs " << c.factor;
}

TEST(ImageFrameRules, SaveAsAndOverlayNames)
{
    // Only a name ending in ".tif", in any case, is refused. "x.tiff" passes because its last four
    // characters are "tiff", and names shorter than the ending must pass too.
    EXPECT_FALSE(SaveAsAllowed("/gels/X.TIF"));
    EXPECT_FALSE(SaveAsAllowed("/gels/x.tif"));
    EXPECT_FALSE(SaveAsAllowed("/gels/x.Tif"));
    EXPECT_TRUE(SaveAsAllowed("/gels/x.tiff"));
    EXPECT_TRUE(SaveAsAllowed("/gels/x.gel"));
    EXPECT_TRUE(SaveAsAllowed("if"));
    EXPECT_TRUE(SaveAsAllowed(""));

    // Both parentheses are required, but the text between them may be empty.
    EXPECT_TRUE(IsOverlayObjectName("(a)"));
    EXPECT_TRUE(IsOverlayObjectName("()"));
    EXPECT_FALSE(IsOverlayObjectName("a"));
    EXPECT_FALSE(IsOverlayObjectName("(a"));
    EXPECT_FALSE(IsOverlayObjectName("a)"));
    EXPECT_FALSE(IsOverlayObjectName(")"));
    EXPECT_FALSE(IsOverlayObjectName(""));
}

TEST(ImageFrameRules, SideBySideWidths)
{
    // Channels 0 and 2 of four shown: columns 1 and 3 are zero wide, column 2 is left active.
    std::array<int, 4> flags{1, 0, 1, 0};
    // Each shown channel gets an equal share of the width less 8: 800 / 2 - 8 = 392. The last
    // shown column becomes the active one.
    ColumnLayout l = SideBySideColumns(800, 4, 4, flags);
    EXPECT_EQ(l.widths, (std::vector<int>{392, 0, 392, 0}));
    EXPECT_EQ(l.activeColumn, 2);

    // A fifth-channel flag or a channel past the document does not count.
    flags = {1, 1, 1, 1};
    // All four flags are set, but the document has two channels, so the width is shared by two:
    // 600 / 2 - 8 = 292. The vector still has one entry per column.
    l = SideBySideColumns(600, 4, 2, flags);
    EXPECT_EQ(l.widths, (std::vector<int>{292, 292, 0, 0}));
    EXPECT_EQ(l.activeColumn, 1);

    // Nothing shown: channel 0 is shown alone.
    flags = {0, 0, 0, 0};
    // The call writes the fallback into the caller's array, so flags[0] is 1 afterwards and the
    // single column gets 500 - 8 = 492.
    l = SideBySideColumns(500, 3, 3, flags);
    EXPECT_EQ(l.widths, (std::vector<int>{492, 0, 0}));
    EXPECT_EQ(flags[0], 1);

    // With zero columns the result has no widths at all, rather than zero-wide ones.
    EXPECT_TRUE(SideBySideColumns(500, 0, 3, flags).widths.empty());
}

// The function changes the flags in place and returns how many channels are shown afterwards. The
// calls share one array, so each expectation depends on the calls before it.
TEST(ImageFrameRules, ToggleKeepsTheLastShownChannel)
{
    std::array<int, 4> flags{1, 1, 0, 0};
    EXPECT_EQ(ToggleChannelFlag(flags, 2, 2, 0), 1);
    EXPECT_EQ(flags, (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(ToggleChannelFlag(flags, 2, 2, 1), 1) << "the last shown channel stays";
    EXPECT_EQ(flags, (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(ToggleChannelFlag(flags, 2, 2, 0), 2);
    EXPECT_EQ(flags, (std::array<int, 4>{1, 1, 0, 0}));
    // An index past the channels or below zero leaves the flags alone and still returns the
    // current count.
    EXPECT_EQ(ToggleChannelFlag(flags, 2, 2, 3), 2) << "no such channel";
    EXPECT_EQ(flags, (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_EQ(ToggleChannelFlag(flags, 2, 2, -1), 2);
}

} // namespace
} // namespace blotara
