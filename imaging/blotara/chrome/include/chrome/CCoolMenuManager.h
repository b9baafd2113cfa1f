// chrome/CCoolMenuManager.h -- the menus' model: toolbar images of commands, accelerator texts after
// the item texts, mnemonic keys, and the conversion of a popup's items while it is open. The window
// side shows what the model says on native menu items; the rules live here, without a toolkit.
#pragma once

#include <ui/Types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

/// One accelerator entry: flags (virtual key 0x01, Shift 0x04, Ctrl 0x08, Alt 0x10), the key and
/// the command.
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// Menu item type and state bits the model reads.
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_SEPARATOR = 0x0800;

/// What the manager attaches to each item it converts.
struct MenuItemRecord {
    /// "mid0" read as one little-endian word: item data with another tag is someone else's.
    static constexpr std::uint32_t kTag = 0x3064696D;
    std::uint32_t tag = kTag;
    /// The item's text; while converted followed by a tab and the accelerator text.
    std::string text;
    UINT type = 0;
    /// Index into the image list, -1 without an image.
    int image = -1;
};

struct CoolMenu;

/// A menu item as the model sees it.
struct CoolMenuItem {
    UINT id = 0;
    UINT type = 0;
    UINT state = 0;
    std::string text;
    /// The manager's record while converted.
    std::unique_ptr<MenuItemRecord> record;
    /// Item data of another owner: such items are never touched.
    std::uintptr_t foreignData = 0;
    CoolMenu* submenu = nullptr;
};

struct CoolMenu {
    std::vector<CoolMenuItem> items;
};

/// A toolbar resource: the image size and one command per button, 0 for a separator.
struct ToolbarLayout {
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<WORD> commands;
    /// Reads the resource form (16-bit version, width, height, count, then the commands, little
    /// endian); false, leaving `out` alone, when the data are shorter than they claim.
    static bool parse(std::span<const std::uint8_t> data, ToolbarLayout& out);
};

class CCoolMenuManager {
public:
    /// The images and accelerators are shown; nothing is loaded yet.
    CCoolMenuManager() = default;
    virtual ~CCoolMenuManager() { ReleaseResources(); }

    /// Maps the toolbar's commands to images; FALSE, adding nothing, when the toolbar is missing
    /// or its image size differs from that of the first toolbar. A command keeps its first image.
    BOOL AddToolbarImages(UINT toolbarId, const ToolbarLayout* layout);
    /// Drops the images, the sizes, the toolbar list and the accelerator map.
    virtual void ReleaseResources();
    /// After a colour or settings change: every toolbar again, in its first order. `lookup` gives
    /// the layout of a toolbar id (null when it is gone).
    template <class Lookup>
    void ReloadImages(Lookup lookup)
    {
        const std::vector<UINT> toolbars = m_toolbars;
        ReleaseResources();
        for (UINT id : toolbars)
            AddToolbarImages(id, lookup(id));
    }

    /// The command's image index, -1 when it has none.
    int imageOf(UINT command) const;
    int imageCount() const { return m_imageCount; }
    CSize imageSize() const { return m_imageSize; }
    CSize buttonSize() const { return m_buttonSize; }
    const std::vector<UINT>& toolbars() const { return m_toolbars; }

    /// Makes `table` the accelerators in force (null or empty: none); it is copied, with each
    /// entry's command replaced by the distance back to the previous entry of that command.
    void BuildAcceleratorMap(const std::vector<ACCEL>* table);
    void FreeAcceleratorMap();
    /// The table the copy was made from, compared by identity when a popup opens.
    const std::vector<ACCEL>* acceleratorTable() const { return m_acceleratorTable; }
    bool hasAcceleratorCopy() const { return !m_accelerators.empty(); }
    /// Cuts `text` at its first tab (not at position 0) and appends a tab and the command's keys,
    /// latest entry first, separated by ", "; true when the command has any.
    BOOL AppendAcceleratorText(std::string& text, UINT command) const;

    /// A popup opens: rebuild the accelerator copy when `table` is another, then convert.
    void PrepareMenuPopup(CoolMenu& popup, const std::vector<ACCEL>* table, BOOL sysMenu);
    /// With `ownerDraw` the popup's items get records carrying their text and accelerator text;
    /// without, the records go and the items keep the text with the accelerator text.
    void ConvertMenuItems(CoolMenu& popup, BOOL sysMenu, BOOL ownerDraw);
    /// Flags 0xFFFF with no menu: the menu closed, every converted popup turns plain again.
    void MenuSelectionChanged(UINT itemId, UINT flags, const CoolMenu* menu);
    /// Typed `ch` in `popup`: 0 for no item, (2 << 16 | position) to run the only item with that
    /// mnemonic, (3 << 16 | position) to select the next of several after the highlighted one.
    LRESULT FindMnemonicItem(char ch, const CoolMenu& popup) const;

    /// Popups converted now, most recent first.
    const std::vector<CoolMenu*>& convertedPopups() const { return m_converted; }

    /// The name of a virtual key as the keyboard shows it ("F2", "Del", "Page Up").
    static std::string keyName(WORD key);

private:
    std::vector<UINT> m_toolbars;
    std::map<WORD, int> m_commandImages;
    int m_imageCount = 0;
    CSize m_imageSize{0, 0};
    CSize m_buttonSize{0, 0};
    const std::vector<ACCEL>* m_acceleratorTable = nullptr;
    std::vector<ACCEL> m_accelerators;
    std::map<WORD, std::size_t> m_commandAccelerators;
    std::vector<CoolMenu*> m_converted;
};
