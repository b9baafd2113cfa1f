// shellwx/CZQToolBar.h -- the toolbars of the main frame: buttons cut from one image strip, with
// tool tips and status prompts that can be switched off, repainted whole whenever they move.
#pragma once

#include <wx/toolbar.h>

#include <ui/Object.h>
#include <ui/Types.h>

#include <span>
#include <string>
#include <vector>

class CChannelComboBox;

class CZQToolBar : public wxToolBar, public CObject {
    DECLARE_DYNAMIC(CZQToolBar)
public:
    /// A flat bar of 16 x 15 buttons; `id` is the bar's window id (also its show/hide command).
    /// `orientation` is wxTB_HORIZONTAL for the top and bottom docks, wxTB_VERTICAL for the sides.
    CZQToolBar(wxWindow* parent, int id, const char* title, long orientation = wxTB_HORIZONTAL);
    ~CZQToolBar() override;

    using CObject::IsKindOf;
    using wxToolBar::IsKindOf;

    /// Takes the strip numbered `bitmapId` for the buttons (and gives the buttons already set
    /// their images from it). FALSE when the program has no such strip.
    BOOL LoadBitmap(int bitmapId);
    /// Makes the buttons, 0 for a separator; each further button takes the next image of the
    /// strip. FALSE when the strip has too few images.
    BOOL SetButtons(std::span<const UINT> commands);
    int bitmapId() const { return m_bitmapId; }
    /// The bar's own id; the window's id is the toolkit's stand-in for it when it is too high.
    int barId() const { return m_barId; }
    const std::vector<UINT>& buttons() const { return m_commands; }

    /// Tool tips and status prompts on or off.
    void SetTips(bool on);
    bool HasTips() const { return m_tips; }

    /// The tip of a button's command ("" when it has none) and its status prompt.
    static std::string TipOf(UINT command);
    static std::string PromptOf(UINT command);

private:
    void applyImages();
    void onMoved(wxEvent& event);

    int m_barId;
    int m_bitmapId = 0;
    wxBitmap m_strip;
    std::vector<UINT> m_commands;
    bool m_tips = true;
};

/// The multichannel bar, which carries the channel selection box.
class CChannelToolBar : public CZQToolBar {
public:
    CChannelToolBar(wxWindow* parent, int id, const char* title);
    ~CChannelToolBar() override;
    CChannelComboBox* m_wndChannelBox = nullptr;
};
