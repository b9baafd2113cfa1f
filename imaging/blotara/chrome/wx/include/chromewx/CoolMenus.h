// chromewx/CoolMenus.h -- the frame's menus with the toolbar images beside their commands and the
// accelerator keys after their texts, on the toolkit's own menu items.
#pragma once

#include <chromewx/CSubclassWnd.h>

#include <chrome/CCoolMenuManager.h>

#include <ui/Commands.h>

#include <functional>
#include <map>
#include <vector>

class wxFrame;
class wxMenu;
class wxMenuBar;

/// The command list of a menu picture strip (`blotara::picture::kMenuStrips`); null for another id.
const ToolbarLayout* MenuToolbarLayout(UINT toolbarId);
/// Puts the images of the program's toolbar buttons (the menu picture strips) on the items of the
/// same commands.
void ApplyToolbarImages(wxMenu& menu);
void ApplyToolbarImages(wxMenuBar& bar);
/// A window's key table (toolkit keys, toolkit command ids) as the menu model reads it.
std::vector<ACCEL> MenuAccelerators(const std::vector<ui::Accelerator>& keys);

class CCoolMenuWx : public CSubclassWnd {
public:
    CCoolMenuWx() = default;
    ~CCoolMenuWx() override;

    void AttachToFrame(wxFrame* frame);
    /// Maps the toolbar's commands to its images (the first toolbar wins).
    BOOL AddToolbarImages(UINT toolbarId);
    /// The accelerators in force; their keys are written after the item texts when a menu opens.
    void SetAccelerators(std::vector<ACCEL> table);
    /// The active window's keys, asked for each time a menu opens; they come before the fixed
    /// table's.
    void SetAcceleratorSource(std::function<std::vector<ACCEL>()> source);
    /// Puts the images on the items of `menu` and its submenus. The toolkit takes an item's image
    /// only before the item joins its menu, so each item with an image is taken out and put back.
    void ApplyImages(wxMenu& menu) const;
    void ApplyImages(wxMenuBar& bar) const;
    /// After a system colour or theme change: every toolbar's images again in their first order,
    /// put back on the hooked frame's menu bar; the keys are read again when a menu next opens.
    void ReloadImages();

    CCoolMenuManager& model() { return m_model; }

protected:
    bool HandleEvent(wxEvent& event) override;

private:
    void menuOpened(wxMenu* menu);
    void menuClosed();

    CCoolMenuManager m_model;
    std::vector<ACCEL> m_accelerators;
    std::function<std::vector<ACCEL>()> m_source;
    // The keys of the menu open now.
    std::vector<ACCEL> m_inForce;
    // The model's view of each native popup converted now.
    std::map<wxMenu*, CoolMenu> m_mirrors;
};
