// shellwx/CoolMenus.h -- the frame's menus with the toolbar images beside their commands and the
// accelerator keys after their texts, on the toolkit's own menu items.
#pragma once

#include <shellwx/CSubclassWnd.h>

#include <shell/CCoolMenuManager.h>

#include <map>
#include <vector>

class wxFrame;
class wxMenu;
class wxMenuBar;

/// The command list of a menu toolbar resource (188, 210 to 214); null for another id.
const ToolbarLayout* MenuToolbarLayout(UINT toolbarId);

class CCoolMenuWx : public CSubclassWnd {
public:
    CCoolMenuWx() = default;
    ~CCoolMenuWx() override;

    void AttachToFrame(wxFrame* frame);
    /// Maps the toolbar's commands to its images (the first toolbar wins).
    BOOL AddToolbarImages(UINT toolbarId);
    /// The accelerators in force; their keys are written after the item texts when a menu opens.
    void SetAccelerators(std::vector<ACCEL> table);
    /// Puts the images on the items of `menu` and its submenus. The toolkit takes an item's image
    /// only before the item joins its menu, so each item with an image is taken out and put back.
    void ApplyImages(wxMenu& menu) const;
    void ApplyImages(wxMenuBar& bar) const;

    CCoolMenuManager& model() { return m_model; }

protected:
    bool HandleEvent(wxEvent& event) override;

private:
    void menuOpened(wxMenu* menu);
    void menuClosed();

    CCoolMenuManager m_model;
    std::vector<ACCEL> m_accelerators;
    // The model's view of each native popup converted now.
    std::map<wxMenu*, CoolMenu> m_mirrors;
};
