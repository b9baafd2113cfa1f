// CZQToolBar.cpp -- the main frame's toolbars and the texts of their buttons.
#include <shellwx/CZQToolBar.h>

#include <shellwx/CChannelComboBox.h>
#include <chromewx/ToolbarArt.h>
#include <chrome/MainFrameActions.h>

#include <ui/DialogTemplate.h>

#include <wx/control.h>

// Builds a toolbar from a bitmap strip and a list of command ids in which 0 stands for a
// separator. The strip has to be loaded before the buttons are set, because the button list is
// refused if the strip is missing or too narrow for it. A strip loaded later is cut up again for
// the buttons already there. Images and tips are both applied by walking the stored command list,
// and the texts come from the main frame's action table.
IMPLEMENT_DYNAMIC(CZQToolBar, CObject)

CZQToolBar::CZQToolBar(wxWindow* parent, int id, const char* title, long orientation)
    : wxToolBar(parent, ui::wxIdOf(id), wxDefaultPosition, wxDefaultSize,
                wxTB_FLAT | wxTB_NODIVIDER | orientation),
      m_barId(id)
{
    SetName(wxString::FromUTF8(title));
    SetLabel(wxString::FromUTF8(title));
    SetToolBitmapSize(wxSize(blotara::kToolbarImageWidth, blotara::kToolbarImageHeight));
    // A bar that is docked, floated or dragged repaints all of itself.
    Bind(wxEVT_MOVE, &CZQToolBar::onMoved, this);
    Bind(wxEVT_SIZE, &CZQToolBar::onMoved, this);
}

CZQToolBar::~CZQToolBar() = default;

void CZQToolBar::onMoved(wxEvent& event)
{
    Refresh(true);
    // Skip lets the toolbar's own handling of the move or size event run as well.
    event.Skip();
}

BOOL CZQToolBar::LoadBitmap(int bitmapId)
{
    wxBitmap strip = blotara::LoadToolbarBitmap(bitmapId);
    if (!strip.IsOk())
        return FALSE;
    // The members change only once the new strip has loaded, so a failed load keeps the old images
    // and id.
    m_strip = strip;
    m_bitmapId = bitmapId;
    applyImages();
    return TRUE;
}

BOOL CZQToolBar::SetButtons(std::span<const UINT> commands)
{
    // Separators use no image, so a list such as {a, 0, b} needs a strip just two images wide.
    std::size_t images = 0;
    for (UINT command : commands)
        images += command != 0;
    if (!m_strip.IsOk() || static_cast<int>(images) * blotara::kToolbarImageWidth > m_strip.GetWidth())
        return FALSE;
    // The old tools go only after the width check, so a refused list leaves the bar as it was.
    ClearTools();
    m_commands.assign(commands.begin(), commands.end());
    for (UINT command : m_commands) {
        if (command == 0) {
            AddSeparator();
            continue;
        }
        // The bitmap is set by applyImages below, from the strip in force.
        AddTool(ui::wxIdOf(static_cast<int>(command)), wxString::FromUTF8(TipOf(command)),
                wxBitmap(blotara::kToolbarImageWidth, blotara::kToolbarImageHeight), wxString(),
                wxITEM_CHECK);
    }
    applyImages();
    // The tools are new, so the current setting is applied again; with tips off this clears the
    // short help given to AddTool.
    SetTips(m_tips);
    // wxToolBar needs Realize after tools are added, or they do not show up properly.
    Realize();
    return TRUE;
}

void CZQToolBar::applyImages()
{
    int index = 0;
    for (UINT command : m_commands) {
        if (command == 0)
            continue;
        // The index advances for each nonzero command, even when its button is not found, so the
        // later buttons keep their own images; the third image starts at twice the image width.
        const int x = index++ * blotara::kToolbarImageWidth;
        if (FindById(ui::wxIdOf(static_cast<int>(command))) &&
            x + blotara::kToolbarImageWidth <= m_strip.GetWidth())
            SetToolNormalBitmap(ui::wxIdOf(static_cast<int>(command)),
                                m_strip.GetSubBitmap(
                                    wxRect(x, 0, blotara::kToolbarImageWidth, blotara::kToolbarImageHeight)));
    }
    Refresh(true);
}

void CZQToolBar::SetTips(bool on)
{
    m_tips = on;
    for (UINT command : m_commands)
        if (command != 0 && FindById(ui::wxIdOf(static_cast<int>(command)))) {
            SetToolShortHelp(ui::wxIdOf(static_cast<int>(command)),
                             on ? wxString::FromUTF8(TipOf(command)) : wxString());
            SetToolLongHelp(ui::wxIdOf(static_cast<int>(command)),
                            on ? wxString::FromUTF8(PromptOf(command)) : wxString());
        }
}

// A button names its command as the command's menu items do: the texts are the main window's
// actions'.
std::string CZQToolBar::TipOf(UINT command)
{
    const blotara::Action* action = blotara::FindMainFrameAction(static_cast<int>(command));
    // A command without an action gets an empty text.
    return action ? action->tip : "";
}

std::string CZQToolBar::PromptOf(UINT command)
{
    const blotara::Action* action = blotara::FindMainFrameAction(static_cast<int>(command));
    return action ? action->prompt : "";
}

CChannelToolBar::CChannelToolBar(wxWindow* parent, int id, const char* title) : CZQToolBar(parent, id, title)
{ }

// The box is a child window of the bar; the bar's own destruction takes it.
CChannelToolBar::~CChannelToolBar() = default;
