// CoolMenus.cpp -- images and accelerator texts on native menu items.
#include <chromewx/CoolMenus.h>

#include <chromewx/ToolbarArt.h>

#include <chrome/MenuPictures.h>

#include <ui/DialogTemplate.h>
#include <ui/View.h>

#include <wx/frame.h>

#include <algorithm>
#include <wx/menu.h>

namespace {

// Joins the menu model to native menus. The static strip tables tell which command each toolbar
// picture belongs to; the model numbers those pictures, and imageAt turns a number back into a
// bitmap. When a menu opens, its items are copied into a mirror, the model writes the key texts
// there, and changed texts go back to the native items; closing drops the mirrors. Images are set
// apart from this, by ApplyImages.
ToolbarLayout layout(std::vector<WORD> commands)
{
    return ToolbarLayout{blotara::kToolbarImageWidth, blotara::kToolbarImageHeight, std::move(commands)};
}

// Built once on first use and never changed, so MenuToolbarLayout can hand out pointers into it
// that stay valid.
const std::map<UINT, ToolbarLayout>& menuToolbars()
{
    using namespace blotara::picture;
    // Each strip's pictures in order; 0 where the strip leaves a gap.
    static const std::map<UINT, ToolbarLayout> toolbars{
        {kChannelStrip, layout({kChannel1, kChannel2, kChannel3, kChannel4, kSideBySide, kOverlay})},
        {kStandardStrip,
         layout({kFileOpen, kFileSave, 0, kEditCut, kEditCopy, kEditPaste, 0, kFilePrint, kHelpIndex})},
        {kObjectStrip, layout({kObjectSelect, kObjectRotate, kLine, kPolyline, kRectangle, kPolygon, kEllipse,
                               kRegion, kGrid, kText, kAutoTracer})},
        {kImageStrip, layout({kPan, kPixelLocator, kPixelDistance, kCreateFrame, kPreviousFrame, kMagnifier,
                              kMap, kColorAdjust, kRegionOfInterest, kFitToWindow})},
        {kGraphStrip, layout({kGraphSelect, kGraphCreateFrame, kGraphPreviousFrame, kSplitGraphs,
                              kMergeGraphs, kMaximizeGraph, kRestoreGraphs, kSplitPeaks, kDefinePeaks})},
        {kQuantStrip, layout({kCreateGraph, kAreaReview, kVolumeReview})},
    };
    return toolbars;
}

// The image list is the strips of the added toolbars one after the other.
wxBitmap imageAt(const std::vector<UINT>& toolbars, int index)
{
    // Walks the toolbars in their order of adding and takes off each one's picture count until the
    // index falls inside a strip. With the channel strip (6 pictures) first and the standard strip
    // second, index 8 becomes 8 - 6 = 2, the third picture there, kEditCut. Gaps are not counted,
    // as in the model's numbering.
    for (UINT id : toolbars) {
        const ToolbarLayout* l = MenuToolbarLayout(id);
        if (!l)
            continue;
        int count = 0;
        for (WORD command : l->commands)
            count += command != 0;
        if (index < count)
            return blotara::ToolbarImage(static_cast<int>(id), index);
        index -= count;
    }
    return {};
}

} // namespace

const ToolbarLayout* MenuToolbarLayout(UINT toolbarId)
{
    const auto found = menuToolbars().find(toolbarId);
    return found == menuToolbars().end() ? nullptr : &found->second;
}

std::vector<ACCEL> MenuAccelerators(const std::vector<ui::Accelerator>& keys)
{
    std::vector<ACCEL> table;
    for (const ui::Accelerator& key : keys) {
        BYTE flags = FVIRTKEY;
        if (key.modifiers & wxMOD_CONTROL)
            flags |= FCONTROL;
        if (key.modifiers & wxMOD_SHIFT)
            flags |= FSHIFT;
        if (key.modifiers & wxMOD_ALT)
            flags |= FALT;
        // The function keys are the menus' own; the views read no VK code for them.
        const UINT code =
            key.key >= WXK_F1 && key.key <= WXK_F24 ? UINT(0x70 + key.key - WXK_F1) : ::virtualKey(key.key);
        table.push_back({flags, static_cast<WORD>(code), static_cast<WORD>(ui::templateIdOf(key.command))});
    }
    return table;
}

namespace {

// One shared set of images, hooked to no frame, serves the free ApplyToolbarImages functions. The
// static flag makes the strips load once, on the first call; their order in kMenuStrips decides
// which image a repeated command gets.
CCoolMenuWx& programImages()
{
    static CCoolMenuWx images;
    static const bool loaded = [] {
        for (UINT toolbar : blotara::picture::kMenuStrips)
            images.AddToolbarImages(toolbar);
        return true;
    }();
    (void)loaded;
    return images;
}

} // namespace

void ApplyToolbarImages(wxMenu& menu)
{
    programImages().ApplyImages(menu);
}

void ApplyToolbarImages(wxMenuBar& bar)
{
    programImages().ApplyImages(bar);
}

CCoolMenuWx::~CCoolMenuWx() = default;

void CCoolMenuWx::AttachToFrame(wxFrame* frame)
{
    Subclass(frame);
}

// An id without a strip passes a null layout, which the model refuses with FALSE.
BOOL CCoolMenuWx::AddToolbarImages(UINT toolbarId)
{
    return m_model.AddToolbarImages(toolbarId, MenuToolbarLayout(toolbarId));
}

void CCoolMenuWx::SetAccelerators(std::vector<ACCEL> table)
{
    m_accelerators = std::move(table);
}

void CCoolMenuWx::SetAcceleratorSource(std::function<std::vector<ACCEL>()> source)
{
    m_source = std::move(source);
}

void CCoolMenuWx::ApplyImages(wxMenu& menu) const
{
    for (std::size_t position = 0; position < menu.GetMenuItemCount(); ++position) {
        wxMenuItem* item = menu.FindItemByPosition(position);
        if (wxMenu* sub = item->GetSubMenu()) {
            ApplyImages(*sub);
            continue;
        }
        // GTK draws a picture only on a plain item: a checkable one shows its check mark instead.
        if (item->IsSeparator() || item->IsCheckable())
            continue;
        // The model knows commands by the program's ids, so the toolkit's id is translated back
        // before the lookup.
        const int image = m_model.imageOf(static_cast<UINT>(ui::templateIdOf(item->GetId())));
        if (image < 0)
            continue;
        const wxBitmap bitmap = imageAt(m_model.toolbars(), image);
        if (!bitmap.IsOk())
            continue;
        // The item goes back to the position it came from, so the loop's count and positions still
        // hold. Remove only detaches the item and does not delete it.
        menu.Remove(item);
        item->SetBitmap(bitmap);
        menu.Insert(position, item);
    }
}

void CCoolMenuWx::ApplyImages(wxMenuBar& bar) const
{
    for (std::size_t i = 0; i < bar.GetMenuCount(); ++i)
        ApplyImages(*bar.GetMenu(i));
}

// The model must reload first, because ApplyImages reads the image numbers and the toolbar order
// from it.
void CCoolMenuWx::ReloadImages()
{
    m_model.ReloadImages([](UINT id) { return MenuToolbarLayout(id); });
    if (auto* frame = dynamic_cast<wxFrame*>(hookedWindow()))
        if (wxMenuBar* bar = frame->GetMenuBar())
            ApplyImages(*bar);
}

bool CCoolMenuWx::HandleEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_SYS_COLOUR_CHANGED)
        ReloadImages();
    else if (event.GetEventType() == wxEVT_MENU_OPEN)
        menuOpened(static_cast<wxMenuEvent&>(event).GetMenu());
    else if (event.GetEventType() == wxEVT_MENU_CLOSE)
        menuClosed();
    // Each goes on to the frame as well.
    return false;
}

void CCoolMenuWx::menuOpened(wxMenu* menu)
{
    if (!menu)
        return;
    // The model keeps pointers to converted popups. Entries of a std::map do not move when others
    // are added, so opening a submenu leaves its parent's mirror where it was.
    CoolMenu& mirror = m_mirrors[menu];
    mirror.items.clear();
    for (wxMenuItem* item : menu->GetMenuItems()) {
        CoolMenuItem entry;
        entry.id = static_cast<UINT>(ui::templateIdOf(item->GetId()));
        entry.type = item->IsSeparator() ? MF_SEPARATOR : 0;
        entry.state = item->IsEnabled() ? 0 : MF_GRAYED;
        // The model keeps the text as the menu resource has it, accelerator part included.
        entry.text = item->GetItemLabel().utf8_string();
        mirror.items.push_back(std::move(entry));
    }
    if (m_source) {
        // The active window's keys first, then the fixed table's for the commands it leaves.
        const std::vector<ACCEL> own = m_source();
        std::vector<ACCEL> keys = own;
        // A fixed key is dropped when the window has any key for the same command: if the window
        // binds Ctrl+O to a command, a fixed F2 for it is not shown. The test is against `own`,
        // not the growing list, so two fixed keys of one command both stay.
        for (const ACCEL& key : m_accelerators)
            if (std::none_of(own.begin(), own.end(), [&](const ACCEL& mine) { return mine.cmd == key.cmd; }))
                keys.push_back(key);
        m_inForce = std::move(keys);
    } else {
        m_inForce = m_accelerators;
    }
    // The table's address stays while its keys change with the active window.
    m_model.BuildAcceleratorMap(m_inForce.empty() ? nullptr : &m_inForce);
    m_model.PrepareMenuPopup(mirror, m_inForce.empty() ? nullptr : &m_inForce, FALSE);
    std::size_t position = 0;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        // The position advances for every item, skipped ones too, because the mirror has one entry
        // per native item in the same order.
        const CoolMenuItem& entry = mirror.items[position++];
        if (!entry.record || item->IsSeparator())
            continue;
        const std::string label = item->GetItemLabel().utf8_string();
        // A key the item's text names that no table in force binds stays written.
        if (entry.record->text.find('\t') == std::string::npos && label.find('\t') != std::string::npos)
            continue;
        if (entry.record->text != label)
            item->SetItemLabel(wxString::FromUTF8(entry.record->text));
    }
}

void CCoolMenuWx::menuClosed()
{
    // The model lets go of its converted popups before the mirrors they point to are destroyed.
    m_model.MenuSelectionChanged(0, 0xFFFF, nullptr);
    m_mirrors.clear();
}
