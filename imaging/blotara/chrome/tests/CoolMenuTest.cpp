// CoolMenuTest.cpp -- the menus' model: images from toolbars, accelerator texts, conversion on
// open and close, and mnemonic keys.
#include "chrome/CCoolMenuManager.h"

#include <gtest/gtest.h>

namespace {

// Checks the menu model without a window: each test fills a CCoolMenuManager by hand and compares
// its answers with worked results. The menus are plain CoolMenu values built with menuItem, so a
// test can read the record the model hangs on an item while a popup is open. The tests go from
// image numbering and toolbar parsing to accelerator texts, then through open and close, and end
// with mnemonic keys. Each test makes its own manager, so nothing carries over between tests, but
// inside a test the order of calls matters, because images and popups build up in the manager.
CoolMenuItem menuItem(UINT id, const char* text, UINT type = 0)
{
    CoolMenuItem item;
    item.id = id;
    item.text = text;
    item.type = type;
    return item;
}

constexpr UINT kOpen = 57601;
constexpr UINT kSave = 57603;
constexpr UINT kPrint = 57607;

} // namespace

// Images are numbered across toolbars in the order of adding, and the 0 entries, which are gaps,
// take no number. So the first layout gives kOpen 0, kSave 1 and kPrint 2.
TEST(CoolMenu, TheFirstToolbarFixesTheImageSizeAndCommandsKeepTheirFirstImage)
{
    CCoolMenuManager menus;
    const ToolbarLayout first{16, 15, {kOpen, 0, kSave, kPrint}};
    const ToolbarLayout second{16, 15, {kSave, 5000, 0, 5001}};
    const ToolbarLayout large{24, 24, {6000}};
    EXPECT_TRUE(menus.AddToolbarImages(188, &first));
    EXPECT_TRUE(menus.AddToolbarImages(210, &second));
    // 24 x 24 differs from the 16 x 15 that the first toolbar fixed, so the whole toolbar is
    // refused: its command 6000 has no image (-1) and 211 is not in the toolbar list.
    EXPECT_FALSE(menus.AddToolbarImages(211, &large));
    EXPECT_FALSE(menus.AddToolbarImages(212, nullptr));
    // The button is the image plus 4 each way: 16 + 4 = 20 and 15 + 4 = 19.
    EXPECT_EQ(menus.buttonSize(), CSize(20, 19));
    EXPECT_EQ(menus.imageOf(kOpen), 0);
    EXPECT_EQ(menus.imageOf(kSave), 1);
    EXPECT_EQ(menus.imageOf(kPrint), 2);
    // The second toolbar's images start at 3: its own kSave image is 3, unused; 5000 is 4.
    EXPECT_EQ(menus.imageOf(5000), 4);
    EXPECT_EQ(menus.imageOf(5001), 5);
    EXPECT_EQ(menus.imageOf(6000), -1);
    EXPECT_EQ(menus.toolbars(), (std::vector<UINT>{188, 210}));

    // A colour change reloads every toolbar in its first order: the images stay.
    menus.ReloadImages([&](UINT id) { return id == 188 ? &first : id == 210 ? &second : nullptr; });
    EXPECT_EQ(menus.imageOf(kSave), 1);
    EXPECT_EQ(menus.imageOf(5001), 5);
    EXPECT_EQ(menus.toolbars(), (std::vector<UINT>{188, 210}));
}

TEST(CoolMenu, ToolbarResourcesAreReadWithinTheirSize)
{
    // Little-endian words: 1, width 16, height 15, count 3, then three commands. The bytes 0x01,
    // 0xE1 make 0xE101 = 57601, which is kOpen, and 0x03, 0xE1 make 57603, which is kSave.
    const std::uint8_t data[] = {1, 0, 16, 0, 15, 0, 3, 0, 0x01, 0xE1, 0, 0, 0x03, 0xE1};
    ToolbarLayout layout;
    ASSERT_TRUE(ToolbarLayout::parse(data, layout));
    EXPECT_EQ(layout.imageWidth, 16);
    EXPECT_EQ(layout.imageHeight, 15);
    EXPECT_EQ(layout.commands, (std::vector<WORD>{kOpen, 0, kSave}));
    ToolbarLayout untouched{1, 1, {7}};
    // The full data is 8 header bytes and 3 x 2 command bytes, 14 in all. 13 bytes cut the last
    // command and 5 cut the header; both must fail and leave the caller's layout as it was.
    EXPECT_FALSE(ToolbarLayout::parse(std::span(data).first(13), untouched));
    EXPECT_FALSE(ToolbarLayout::parse(std::span(data).first(5), untouched));
    EXPECT_EQ(untouched.commands, (std::vector<WORD>{7}));
}

TEST(CoolMenu, AcceleratorTextsNameTheLatestEntryFirst)
{
    // kOpen and kPrint have two entries each, so the order of the keys in the text shows. The last
    // entry lacks FVIRTKEY, so its key is a character and is written as it stands, "p".
    const std::vector<ACCEL> table{{FVIRTKEY | FCONTROL, 'O', WORD(kOpen)},
                                   {FVIRTKEY | FCONTROL, 'S', WORD(kSave)},
                                   {FVIRTKEY, 0x71, WORD(kOpen)}, // F2
                                   {FVIRTKEY | FALT | FSHIFT, VK_DELETE, WORD(kPrint)},
                                   {0, 'p', WORD(kPrint)}};
    CCoolMenuManager menus;
    menus.BuildAcceleratorMap(&table);
    struct Case {
        const char* text;
        UINT command;
        BOOL found;
        const char* expected;
    } cases[] = {
        {"&Open...", kOpen, TRUE, "&Open...\tF2, Ctrl+O"},
        {"&Open...\tCtrl+O", kOpen, TRUE, "&Open...\tF2, Ctrl+O"}, // the old text after the tab goes
        {"&Print", kPrint, TRUE, "&Print\tp, Alt+Shift+Del"},
        {"&Close\tCtrl+W", 9999, FALSE, "&Close"},
        {"\tleading tab", 9999, FALSE, "\tleading tab"}, // a tab at position 0 is no tab
    };
    // The return value tells whether the command has a key, not whether the text changed: command
    // 9999 gives FALSE, yet "&Close\tCtrl+W" still loses its old key text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(menus.AppendAcceleratorText(text, c.command), c.found);
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(CCoolMenuManager::keyName(0x7B), "F12");
    EXPECT_EQ(CCoolMenuManager::keyName(VK_NEXT), "Page Down");
}

// One popup holds an item with keys, a separator, an item without a key and an item that someone
// else draws; the system menu is opened beside it.
TEST(CoolMenu, PopupsConvertOnOpenAndTurnPlainOnCloseWithoutDoubling)
{
    // The table goes straight to PrepareMenuPopup; no BuildAcceleratorMap call is needed before
    // it.
    const std::vector<ACCEL> table{{FVIRTKEY | FCONTROL, 'O', WORD(kOpen)}, {FVIRTKEY, 0x71, WORD(kOpen)}};
    const ToolbarLayout bar{16, 15, {kOpen}};
    CCoolMenuManager menus;
    menus.AddToolbarImages(188, &bar);

    CoolMenu file;
    file.items.push_back(menuItem(kOpen, "&Open...\tCtrl+O"));
    file.items.push_back(menuItem(0, "", MF_SEPARATOR));
    file.items.push_back(menuItem(kSave, "&Save\tCtrl+S"));
    CoolMenuItem foreign = menuItem(4000, "Theirs", MF_OWNERDRAW);
    foreign.foreignData = 0x1234;
    file.items.push_back(std::move(foreign));
    CoolMenu system;
    system.items.push_back(menuItem(0xF060, "&Close\tAlt+F4"));

    // The second round starts from the texts the first one left, such as "&Open...\tF2, Ctrl+O".
    // The keys must replace that tail, not be added to it again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        menus.PrepareMenuPopup(file, &table, FALSE);
        menus.PrepareMenuPopup(file, &table, FALSE); // a second open before closing changes nothing
        menus.PrepareMenuPopup(system, &table, TRUE);
        ASSERT_TRUE(file.items[0].record);
        EXPECT_EQ(file.items[0].record->text, "&Open...\tF2, Ctrl+O");
        EXPECT_EQ(file.items[0].record->image, 0);
        EXPECT_TRUE(file.items[1].record->type & MF_SEPARATOR);
        EXPECT_EQ(file.items[2].record->text, "&Save"); // no accelerator in force for it
        EXPECT_EQ(file.items[2].record->image, -1);
        // The item was already MF_OWNERDRAW before the menu opened, so it belongs to other code
        // and gets no record.
        EXPECT_FALSE(file.items[3].record);
        EXPECT_FALSE(system.items[0].record);
        // The system menu holds only system commands: nothing of it was converted.
        EXPECT_EQ(menus.convertedPopups(), (std::vector<CoolMenu*>{&file}));

        menus.MenuSelectionChanged(0, 0xFFFF, &file); // a selection inside the menu: still open
        EXPECT_EQ(menus.convertedPopups().size(), 1u);
        // Flags 0xFFFF with a null menu is how Windows reports that a menu closed. Every converted
        // popup then turns plain again: the record goes, the owner-draw bit is cleared and the
        // text keeps the keys written on opening.
        menus.MenuSelectionChanged(0, 0xFFFF, nullptr);
        EXPECT_TRUE(menus.convertedPopups().empty());
        EXPECT_EQ(file.items[0].text, "&Open...\tF2, Ctrl+O");
        EXPECT_EQ(file.items[0].type & MF_OWNERDRAW, 0u);
        EXPECT_FALSE(file.items[0].record);
        EXPECT_EQ(file.items[2].text, "&Save");
        EXPECT_EQ(file.items[3].text, "Theirs");
        EXPECT_EQ(system.items[0].text, "&Close\tAlt+F4");
    }

    // Without an accelerator table the texts stay as they are.
    CCoolMenuManager plain;
    CoolMenu edit;
    edit.items.push_back(menuItem(57634, "&Copy\tCtrl+C"));
    plain.PrepareMenuPopup(edit, nullptr, FALSE);
    EXPECT_EQ(edit.items[0].record->text, "&Copy\tCtrl+C");
    plain.MenuSelectionChanged(0, 0xFFFF, nullptr);
    EXPECT_EQ(edit.items[0].text, "&Copy\tCtrl+C");
}

// The result is laid out like the answer to WM_MENUCHAR: the high word is the action, 2 to run the
// item and 3 only to highlight it, and the low word is the item's position. 0 means that no item
// has the key.
TEST(CoolMenu, MnemonicsRunASingleItemAndCycleThroughSeveral)
{
    CCoolMenuManager menus;
    CoolMenu popup;
    for (const char* text : {"&Save", "&Open", "Save &As", "&Select All", "No mnemonic"})
        popup.items.push_back(menuItem(100 + UINT(popup.items.size()), text));
    menus.PrepareMenuPopup(popup, nullptr, FALSE);

    EXPECT_EQ(menus.FindMnemonicItem('o', popup), (LRESULT(2) << 16) | 1);
    // The letter after '&' counts, not the first letter: "Save &As" at position 2 answers to 'a'
    // and not to 's'.
    EXPECT_EQ(menus.FindMnemonicItem('a', popup), (LRESULT(2) << 16) | 2);
    EXPECT_EQ(menus.FindMnemonicItem('x', popup), 0);
    // Two "S" items: first, second, then the first again, following the highlight.
    EXPECT_EQ(menus.FindMnemonicItem('S', popup), (LRESULT(3) << 16) | 0);
    // The search starts after the highlighted item and wraps round: from position 0 it finds
    // "&Select All" at 3, and from 3 it comes back to 0.
    popup.items[0].state = MF_HILITE;
    EXPECT_EQ(menus.FindMnemonicItem('s', popup), (LRESULT(3) << 16) | 3);
    popup.items[0].state = 0;
    popup.items[3].state = MF_HILITE;
    EXPECT_EQ(menus.FindMnemonicItem('s', popup), (LRESULT(3) << 16) | 0);
}
