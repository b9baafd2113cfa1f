// SelectionToolsTest.cpp -- the multi-select band, the text tool with a scripted dialog, and the
// magic wand's seed handed to its owner.
#include "ToolFixture.h"

#include "tools/MagicWandTool.h"
#include "tools/SelectTools.h"
#include "tools/TextTool.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MRect.h>
#include <drawobj/MText.h>

#include <memory>
#include <optional>

using SelectionTools = ToolTest;

namespace {

// Goes into the third argument of keyDown to mark a repeat of a key already held; a first press
// passes 0.
constexpr unsigned kAutoRepeat = 0x4000;

} // namespace

// Three rectangles, two side by side at the top and one below the first, all unselected. Their
// order of adding fixes the indices 0, 1 and 2 that the tests use.
class MultiSelect : public ToolTest {
protected:
    void SetUp() override
    {
        // The base must run first: it connects the manager to the view before objects are added.
        ToolTest::SetUp();
        for (const CRect& r : {CRect(10, 10, 30, 30), CRect(100, 10, 120, 30), CRect(10, 100, 30, 120)})
            manager.addObject(std::make_unique<MRect>(r.TopLeft(), r.BottomRight()), 0);
        manager.deselectAll();
        tool.setManager(&manager);
    }
    GroupTool tool;
};

// The band from (5, 5) to (125, 40) encloses the two upper rectangles, while the third starts at y
// = 100 and stays out. Dragged backwards, it must give the same two in the same list order.
TEST_F(MultiSelect, BandSelectsTheObjectsInsideWhicheverCornerItStartsFrom)
{
    for (const auto& [from, to] :
         {std::pair{CPoint(5, 5), CPoint(125, 40)}, std::pair{CPoint(125, 40), CPoint(5, 5)}}) {
        // Without this the second pass could succeed on the selection left by the first.
        manager.deselectAll();
        tool.lButtonDown(MK_LBUTTON, from);
        EXPECT_EQ(tool.mouseMove(MK_LBUTTON, to), 1);
        EXPECT_EQ(tool.lButtonUp(0, to), 1);
        const MDrawObjectMgr::Selection selected = manager.getSelectedObjects();
        ASSERT_EQ(selected.size(), 2u);
        EXPECT_EQ(selected[0], manager.getObjectList()[0].get());
        EXPECT_EQ(selected[1], manager.getObjectList()[1].get());
    }
}

TEST_F(MultiSelect, ShiftStartsAnEmptySelectionAndShiftClicksAddOneObjectEach)
{
    // Something has to be selected beforehand, or the emptying by Shift would not show.
    manager.selectObject(manager.getObjectList()[2].get());
    EXPECT_EQ(tool.keyDown(VK_SHIFT, 1, 0), 1);
    EXPECT_TRUE(manager.getSelectedObjects().empty());
    // The points lie inside the first and the second rectangle, and the selection must grow to
    // both instead of being replaced by the second click.
    for (const CPoint at : {CPoint(20, 20), CPoint(110, 20)}) {
        EXPECT_EQ(tool.lButtonDown(MK_LBUTTON | MK_SHIFT, at), 1);
        EXPECT_EQ(tool.mouseMove(MK_LBUTTON | MK_SHIFT, at), 0); // no band with Shift
        EXPECT_EQ(tool.lButtonUp(MK_SHIFT, at), 1);
    }
    EXPECT_EQ(manager.getSelectedObjects().size(), 2u);
    // An auto-repeated Shift does not start the selection again.
    EXPECT_EQ(tool.keyDown(VK_SHIFT, 1, kAutoRepeat), 0);
    EXPECT_EQ(manager.getSelectedObjects().size(), 2u);
    // Ends the Shift mode, which is why the plain press that follows returns 0 where the Shift
    // presses returned 1.
    EXPECT_EQ(tool.keyUp(VK_SHIFT, 1, 0), 1);
    EXPECT_EQ(tool.lButtonDown(MK_LBUTTON, {200, 200}), 0); // no Shift mode: the band starts silently
}

// Only one figure is expected, because after the release there is a last band to remove but no new
// one to draw. The pen=1 in the record is PS_DASH, and the solid pen must be back afterwards.
TEST_F(MultiSelect, BandIsDashedAndTheLastOneIsInvertedAwayAfterTheRelease)
{
    tool.lButtonDown(MK_LBUTTON, {5, 5});
    tool.mouseMove(MK_LBUTTON, {60, 60});
    tool.lButtonUp(0, {60, 60});
    view.dc.clear();
    tool.drawTracking(&view.dc);
    ASSERT_EQ(view.dc.calls().size(), 1u);
    EXPECT_EQ(view.dc.records()[0].rfind("rectangle 5,5,60,60 pen=1/", 0), 0u) << view.dc.records()[0];
    EXPECT_EQ(view.dc.calls()[0].rop, R2_NOT);
    EXPECT_EQ(view.dc.GetCurrentPen().style(), PS_SOLID);
}

namespace {

/// Answers like the user would: OK with `answer`, or Cancel when it is empty.
class ScriptedTextDialog : public TextToolDialog {
public:
    // Keeps a pointer to the test's answer instead of a copy, so the test can change the reply
    // while a dialog exists.
    explicit ScriptedTextDialog(std::optional<std::string>* answer) : m_answer(answer)
    {
        m_font = MText::initialFont();
        // A height set here and looked for in the placed text shows that the text took its font
        // from the dialog.
        m_font.lfHeight = -30;
        ++made;
    }
    ~ScriptedTextDialog() override { ++ended; }
    void loadFont() override { ++fontLoads; }
    const CLogFont& font() const override { return m_font; }
    void setTextObject(MText* object) override { m_object = object; }
    // Writes into the object given by setTextObject, so that call must come first whenever there
    // is an answer.
    bool runModal() override
    {
        if (!*m_answer)
            return false;
        m_object->setText(**m_answer);
        return true;
    }

    // Static, since the tools own the dialogs and the test counts them from outside; made minus
    // ended is the number alive.
    static inline int made = 0;
    static inline int ended = 0;
    static inline int fontLoads = 0;

private:
    std::optional<std::string>* m_answer;
    CLogFont m_font;
    MText* m_object = nullptr;
};

} // namespace

TEST_F(SelectionTools, TextClickAsksTheSharedDialogAndPlacesTheText)
{
    std::optional<std::string> answer;
    TextTool::DialogRequest asked;
    // The maker captures local variables by reference, so the old one is kept and put back before
    // they go out of scope.
    const auto old = TextTool::setDialogMaker([&](const TextTool::DialogRequest& request) {
        asked = request;
        return std::make_unique<ScriptedTextDialog>(&answer);
    });
    ScriptedTextDialog::made = ScriptedTextDialog::ended = 0;
    {
        // Held by pointer so that it can be destroyed while the second tool lives on.
        auto first = std::make_unique<TextTool>();
        TextTool second; // two image windows: the second tool replaces the one dialog
        EXPECT_EQ(ScriptedTextDialog::made, 2);
        EXPECT_EQ(ScriptedTextDialog::ended, 1);
        EXPECT_EQ(asked.caption, "Input Text");
        EXPECT_EQ(asked.prompt, "Text:");
        EXPECT_EQ(asked.limit, 128);
        second.setManager(&manager);

        // Cancel: nothing.
        EXPECT_EQ(second.lButtonDown(MK_LBUTTON, {40, 50}), 0);
        EXPECT_EQ(objectCount(), 0u);

        // One window's frame closes: the dialog goes, and the next click makes a new one.
        first.reset();
        EXPECT_EQ(TextTool::sharedTextDialog(), nullptr);
        answer = "Lane 1";
        EXPECT_EQ(second.lButtonDown(MK_LBUTTON, {40, 50}), 1);
        EXPECT_EQ(ScriptedTextDialog::made, 3);
        ASSERT_EQ(objectCount(), 1u);
        auto* text = dynamic_cast<MText*>(lastObject());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getText(), "Lane 1");
        EXPECT_EQ(text->getCorner1(), CPoint(40, 50));
        EXPECT_EQ(text->getFont()->lfHeight, -30);
    }
    // The end of the block destroyed the second tool, and the third dialog went with it.
    EXPECT_EQ(TextTool::sharedTextDialog(), nullptr);
    TextTool::setDialogMaker(old);
}

// The press is the same in both passes and only the release carries Shift, so the seed must take
// its Shift flag from the release but its position from the press, (33, 44) and not (35, 44).
TEST_F(SelectionTools, MagicWandHandsItsSeedToTheOwnerBeforeAndAfterTheManagerTakesIt)
{
    RecordingOwner owner;
    MagicWandTool tool;
    tool.setManager(&manager);
    tool.setOwner(&owner);
    // The cast gives both list elements one type, without which the list could not be deduced.
    for (const unsigned keys : {0u, unsigned(MK_SHIFT)}) {
        owner.told.clear();
        EXPECT_EQ(tool.lButtonDown(MK_LBUTTON, {33, 44}), 1);
        EXPECT_EQ(tool.lButtonUp(keys, {35, 44}), 1);
        ASSERT_EQ(owner.told.size(), 2u);
        EXPECT_EQ(owner.told[0].action, 0u);
        EXPECT_EQ(owner.told[1].action, 1u);
        auto* seed = dynamic_cast<DOMagicWand*>(owner.told[0].object);
        ASSERT_NE(seed, nullptr);
        EXPECT_EQ(owner.told[1].object, owner.told[0].object);
        EXPECT_EQ(seed->getSeed(), CPoint(33, 44)); // the press point
        EXPECT_EQ(seed->isShiftClick(), keys ? 1 : 0);
        EXPECT_EQ(lastObject(), seed);
        // Unlike a dragged rectangle, the seed is added without being selected.
        EXPECT_FALSE(manager.isSelected(seed));
    }
}
