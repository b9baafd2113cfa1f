// CCoolMenuManager.cpp -- image map, accelerator chains and texts, item conversion and mnemonics.
#include "chrome/CCoolMenuManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// An item's text is read into and written from a buffer of this size with its terminator.
constexpr std::size_t kItemTextLimit = 255;

// The caller must have checked that at + 1 lies inside the data.
WORD readWord(std::span<const std::uint8_t> data, std::size_t at)
{
    return WORD(data[at] | (data[at + 1] << 8));
}

char upper(char c)
{
    // toupper is undefined for negative values, which a plain char above 0x7F may have, hence the
    // cast.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace

// The length is checked before any command is read: a count of 3 needs 8 + 6 = 14 bytes, and
// surplus bytes are ignored. The version word is not examined.
bool ToolbarLayout::parse(std::span<const std::uint8_t> data, ToolbarLayout& out)
{
    if (data.size() < 8)
        return false;
    const WORD count = readWord(data, 6);
    if (data.size() < 8 + 2 * std::size_t(count))
        return false;
    // Filled separately and moved at the end, so a failed parse leaves the caller's layout as it
    // was.
    ToolbarLayout layout;
    layout.imageWidth = readWord(data, 2);
    layout.imageHeight = readWord(data, 4);
    for (std::size_t i = 0; i < count; ++i)
        layout.commands.push_back(readWord(data, 8 + 2 * i));
    out = std::move(layout);
    return true;
}

BOOL CCoolMenuManager::AddToolbarImages(UINT toolbarId, const ToolbarLayout* layout)
{
    if (!layout)
        return FALSE;
    const CSize size(layout->imageWidth, layout->imageHeight);
    // A size of 0 by 0 means that no toolbar has set it yet. The first one fixes it for all later
    // ones, with buttons 4 larger each way: 16 by 15 images give 20 by 19 buttons.
    if (m_imageSize == CSize(0, 0)) {
        m_imageSize = size;
        m_buttonSize = CSize(size.cx + 4, size.cy + 4);
    } else if (!(size == m_imageSize)) {
        return FALSE;
    }
    int image = m_imageCount;
    for (WORD command : layout->commands) {
        if (command == 0)
            continue; // a separator has no image
        auto it = m_commandImages.find(command);
        if (it == m_commandImages.end() || it->second < 0)
            m_commandImages[command] = image;
        // Advances even when the command already had an image, because each button occupies a
        // place in the image list. Commands {10, 0, 20} followed by a toolbar {20, 30} give 10
        // image 0, 20 image 1 and 30 image 3; place 2 is the unused second picture of 20.
        ++image;
    }
    m_imageCount = image;
    m_toolbars.push_back(toolbarId);
    return TRUE;
}

// Popups that are converted at this moment stay listed, so closing the menu still restores them.
void CCoolMenuManager::ReleaseResources()
{
    m_commandImages.clear();
    m_imageCount = 0;
    m_imageSize = CSize(0, 0);
    m_buttonSize = CSize(0, 0);
    m_toolbars.clear();
    FreeAcceleratorMap();
}

int CCoolMenuManager::imageOf(UINT command) const
{
    // Ids are compared by their low 16 bits, the width of a toolbar command.
    auto it = m_commandImages.find(WORD(command));
    return it == m_commandImages.end() ? -1 : it->second;
}

void CCoolMenuManager::FreeAcceleratorMap()
{
    m_commandAccelerators.clear();
    m_accelerators.clear();
    // With the pointer cleared, the next popup that brings a table builds the copy again.
    m_acceleratorTable = nullptr;
}

// Links all entries of one command into a chain that starts at its latest entry. If entries 0 and
// 2 belong to command A and entry 1 to B, the stored distances are 0, 0 and 2, and the map points
// A to 2 and B to 1. The table's address is kept only for comparison, so a table edited in place
// is not noticed until this is called again.
void CCoolMenuManager::BuildAcceleratorMap(const std::vector<ACCEL>* table)
{
    FreeAcceleratorMap();
    m_acceleratorTable = table;
    if (!table || table->empty())
        return;
    m_accelerators = *table;
    for (std::size_t i = 0; i < m_accelerators.size(); ++i) {
        // Read first, because the same field is overwritten with the distance below.
        const WORD command = m_accelerators[i].cmd;
        auto it = m_commandAccelerators.find(command);
        // Each entry leads back to the previous entry of its command; 0 ends the chain.
        m_accelerators[i].cmd = it == m_commandAccelerators.end() ? 0 : WORD(i - it->second);
        m_commandAccelerators[command] = i;
    }
}

BOOL CCoolMenuManager::AppendAcceleratorText(std::string& text, UINT command) const
{
    // Removing the old key text first lets the same text pass through here repeatedly without
    // growing. The cut happens even when the command has no keys and FALSE is returned.
    const std::size_t tab = text.find('\t');
    if (tab != std::string::npos && tab > 0)
        text.erase(tab);
    auto it = m_commandAccelerators.find(WORD(command));
    if (it == m_commandAccelerators.end())
        return FALSE;
    // Follows the chain backwards. With Ctrl+C at entry 0 and Ctrl+Ins at entry 2, "&Copy" becomes
    // "&Copy", a tab and "Ctrl+Ins, Ctrl+C".
    for (std::size_t i = it->second, n = 0;; ++n) {
        const ACCEL& entry = m_accelerators[i];
        text += n == 0 ? "\t" : ", ";
        if (entry.fVirt & FALT)
            text += "Alt+";
        if (entry.fVirt & FCONTROL)
            text += "Ctrl+";
        if (entry.fVirt & FSHIFT)
            text += "Shift+";
        if (entry.fVirt & FVIRTKEY)
            text += keyName(entry.key);
        else
            text += static_cast<char>(entry.key);
        // A distance larger than the index would wrap the unsigned i, so it ends the walk like 0
        // does.
        if (entry.cmd == 0 || entry.cmd > i)
            break;
        i -= entry.cmd;
    }
    return TRUE;
}

void CCoolMenuManager::PrepareMenuPopup(CoolMenu& popup, const std::vector<ACCEL>* table, BOOL sysMenu)
{
    // Has to precede the conversion, which writes the accelerator texts from the copy.
    if (table != m_acceleratorTable)
        BuildAcceleratorMap(table);
    ConvertMenuItems(popup, sysMenu, TRUE);
}

// Works in both directions, and repeating either is harmless to the texts, since old key text is
// replaced. While an item is converted the key text goes into its record and the item's own text
// stays unchanged; turning it back writes the record's text into the item.
void CCoolMenuManager::ConvertMenuItems(CoolMenu& popup, BOOL sysMenu, BOOL ownerDraw)
{
    for (CoolMenuItem& item : popup.items) {
        if (item.foreignData != 0)
            continue;
        // Ids from 0xF000 up in a system menu are the window system's own commands and stay
        // native.
        if (sysMenu && item.id >= 0xF000)
            continue;
        if (item.text.size() > kItemTextLimit)
            item.text.resize(kItemTextLimit);
        if (ownerDraw) {
            // An item that is already owner-drawn keeps its record, and only its accelerator text
            // is refreshed below.
            if (!(item.type & MF_OWNERDRAW)) {
                item.type |= MF_OWNERDRAW;
                if (!item.record) {
                    item.record = std::make_unique<MenuItemRecord>();
                    item.record->type = item.type;
                    item.record->image = imageOf(item.id);
                }
                if (!item.text.empty())
                    item.record->text = item.text;
            }
            // Each popup is listed once, newest in front, and only if at least one item got past
            // the checks above. The list holds plain pointers, so a popup must live until the menu
            // has closed.
            if (std::find(m_converted.begin(), m_converted.end(), &popup) == m_converted.end())
                m_converted.insert(m_converted.begin(), &popup);
            if (item.record && hasAcceleratorCopy())
                AppendAcceleratorText(item.record->text, item.id);
        } else {
            std::string text = item.text;
            if (item.type & MF_OWNERDRAW) {
                item.type &= ~MF_OWNERDRAW;
                // The record's text must be taken before the record is released below.
                if (item.record)
                    text = item.record->text;
            }
            item.record.reset();
            if (hasAcceleratorCopy())
                AppendAcceleratorText(text, item.id);
            // The accelerator text may have pushed the length over the limit again.
            if (text.size() > kItemTextLimit)
                text.resize(kItemTextLimit);
            item.text = std::move(text);
        }
    }
}

void CCoolMenuManager::MenuSelectionChanged(UINT /*itemId*/, UINT flags, const CoolMenu* menu)
{
    if (flags != 0xFFFF || menu)
        return;
    while (!m_converted.empty()) {
        CoolMenu* popup = m_converted.front();
        // Taken off the list before it is turned back; that direction adds nothing to the list, so
        // the loop ends.
        m_converted.erase(m_converted.begin());
        ConvertMenuItems(*popup, FALSE, FALSE);
    }
}

// Only items converted by this manager take part, and only the first '&' in a text counts; one at
// the very end names no letter. A single match at position 4 returns 0x20004.
LRESULT CCoolMenuManager::FindMnemonicItem(char ch, const CoolMenu& popup) const
{
    std::vector<int> matches;
    int highlighted = -1;
    for (std::size_t pos = 0; pos < popup.items.size(); ++pos) {
        const CoolMenuItem& item = popup.items[pos];
        if (item.state & MF_HILITE)
            highlighted = int(pos);
        if (!(item.type & MF_OWNERDRAW) || !item.record || item.record->tag != MenuItemRecord::kTag)
            continue;
        const std::string& text = item.record->text;
        const std::size_t amp = text.find('&');
        if (amp != std::string::npos && amp + 1 < text.size() && upper(text[amp + 1]) == upper(ch))
            matches.push_back(int(pos));
    }
    if (matches.empty())
        return 0;
    if (matches.size() == 1)
        return LRESULT(2) << 16 | matches.front();
    // Steps to the first match after the highlighted item and wraps round. For matches 1, 4 and 6,
    // a highlight on 4 selects 6, one on 6 selects 1, and no highlight (-1) selects 1.
    auto next = std::find_if(matches.begin(), matches.end(), [&](int pos) { return pos > highlighted; });
    return LRESULT(3) << 16 | (next == matches.end() ? matches.front() : *next);
}

// Ranges are tried before single keys: 0x7B gives 0x7B - 0x70 + 1 = 12, thus "F12". Letters and
// digits have their character codes as key codes.
std::string CCoolMenuManager::keyName(WORD key)
{
    if (key >= 0x70 && key <= 0x87) // F1 to F24
        return "F" + std::to_string(key - 0x70 + 1);
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, char(key));
    if (key >= 0x60 && key <= 0x69) // the number pad's digits
        return "Num " + std::to_string(key - 0x60);
    switch (key) {
    case VK_BACK:
        return "Backspace";
    case VK_TAB:
        return "Tab";
    case VK_RETURN:
        return "Enter";
    case VK_ESCAPE:
        return "Esc";
    case VK_SPACE:
        return "Space";
    case VK_PRIOR:
        return "Page Up";
    case VK_NEXT:
        return "Page Down";
    case VK_END:
        return "End";
    case VK_HOME:
        return "Home";
    case VK_LEFT:
        return "Left";
    case VK_UP:
        return "Up";
    case VK_RIGHT:
        return "Right";
    case VK_DOWN:
        return "Down";
    case VK_INSERT:
        return "Ins";
    case VK_DELETE:
        return "Del";
    case 0x6A:
        return "Num *";
    case VK_ADD:
        return "Num +";
    case VK_SUBTRACT:
        return "Num -";
    case 0x6E:
        return "Num Del";
    case 0x6F:
        return "Num /";
    default:
        break;
    }
    // A key without a name shows its number, such as "0xBA". The longest result, "0xFFFF", fits
    // the buffer with its terminator.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", unsigned(key));
    return hex;
}
