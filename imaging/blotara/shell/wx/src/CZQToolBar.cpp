// CZQToolBar.cpp -- the main frame's toolbars and the texts of their buttons.
#include <shellwx/CZQToolBar.h>

#include <shellwx/CChannelComboBox.h>
#include <chromewx/ToolbarArt.h>

#include <ui/DialogTemplate.h>

#include <wx/control.h>

IMPLEMENT_DYNAMIC(CZQToolBar, CObject)

namespace {

struct ButtonText {
    UINT command;
    const char* prompt;
    const char* tip;
};

// Status prompt and tool tip of every toolbar button: the same texts the commands carry in the
// frames' menus, so a button and its menu item name the command alike.
const ButtonText kButtonTexts[] = {
    {57601, "Open an existing document", "Open"},
    {57603, "Save the active document", "Save"},
    {57607, "Print the active document", "Print"},
    {57635, "Cuts selected object(s) and copies to the Clipboard", "Cut"},
    {57634, "Copy selected object(s) to the Clipboard", "Copy"},
    {57637, "Insert Clipboard contents", "Paste"},
    {57667, "List Help topics", "Help Index"},
    {5805, "Set Pan Mode", "Pan"},
    {5802, "Sets Pixel Locator mode", "Pixel Locator"},
    {5803, "Sets Pixel Distance mode", "Pixel Distance"},
    {5806, "Set Create Frame Mode", "Create Frame"},
    {5807, "Set Previous Frame Mode", "Previous Frame"},
    {5810, "Set Magnifier Mode", "Magnifier"},
    {5772, "Scale image to fit the currect window size.", "Fit to Window"},
    {5776, "Toggles Map Window", "Map"},
    {5775, "Toggles Gray/Color Adjust Window", "Gray/Color Adjust"},
    {10073, "Creates a Region of Interest", "Define Region of Interest"},
    {5788, "Sets Object Select mode", "Object Select"},
    {5789, "Sets Object Rotate mode", "Object Rotate"},
    {5790, "Sets Line mode", "Line"},
    {12791, "Sets Polyline mode", "Polyline"},
    {12792, "Sets Rectangle mode", "Rectangle"},
    {5793, "Sets Polygon mode", "Polygon"},
    {5794, "Set Ellipse mode", "Ellipse"},
    {5795, "Set Region mode", "Region"},
    {5796, "Set Grid mode", "Grid"},
    {5797, "Set Text mode", "Text"},
    {5791, "Sets AutoTracer mode", "AutoTracer"},
    {5804, "Set Graph in select mode", "Graph Select"},
    {5824, "Set Create Frame Mode", "Create Frame"},
    {5825, "Set Previous Frame Mode", "Previous Frame"},
    {22171, "Separate merged data from selected graphs into new individual graphs", "Split Graphs"},
    {22172, "Merge data from the selected graphs into a new combined graph", "Merge Graphs"},
    {32786, "Maximize selected graph to fit the window", "Maximize Graph"},
    {32787, "Restore graphs to original view", "Restore Graphs"},
    {32780, "Split a merged peak into two peaks", "Split peaks"},
    {32781, "Freehand draw peaks", "Define peaks"},
    {10062, "Creates a line graph", "Create Graph (Ctrl+F)"},
    {10008, "Review the peak statistics for each peak in a graph.", "Area Review"},
    {5836, "Display the Volume Quantitation statistics for each object", "Volume Review"},
    {10074, "Channel 1", "Channel 1"},
    {10075, "Channel 2", "Channel 2"},
    {10076, "Channel 3", "Channel 3"},
    {10077, "Channel 4", "Channel 4"},
    {6000, "Display the MultiChannel image with the channels in a side-by-side view.", "Side-by-Side"},
    {6001, "Overlay channels of a multi-channel image.", "Overlay"},
};

const ButtonText* textOf(UINT command)
{
    for (const ButtonText& text : kButtonTexts)
        if (text.command == command)
            return &text;
    return nullptr;
}

} // namespace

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
    event.Skip();
}

BOOL CZQToolBar::LoadBitmap(int bitmapId)
{
    wxBitmap strip = blotara::LoadToolbarBitmap(bitmapId);
    if (!strip.IsOk())
        return FALSE;
    m_strip = strip;
    m_bitmapId = bitmapId;
    applyImages();
    return TRUE;
}

BOOL CZQToolBar::SetButtons(std::span<const UINT> commands)
{
    std::size_t images = 0;
    for (UINT command : commands)
        images += command != 0;
    if (!m_strip.IsOk() || static_cast<int>(images) * blotara::kToolbarImageWidth > m_strip.GetWidth())
        return FALSE;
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
    SetTips(m_tips);
    Realize();
    return TRUE;
}

void CZQToolBar::applyImages()
{
    int index = 0;
    for (UINT command : m_commands) {
        if (command == 0)
            continue;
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

std::string CZQToolBar::TipOf(UINT command)
{
    const ButtonText* text = textOf(command);
    return text ? text->tip : "";
}

std::string CZQToolBar::PromptOf(UINT command)
{
    const ButtonText* text = textOf(command);
    return text ? text->prompt : "";
}

CChannelToolBar::CChannelToolBar(wxWindow* parent, int id, const char* title) : CZQToolBar(parent, id, title)
{ }

// The box is a child window of the bar; the bar's own destruction takes it.
CChannelToolBar::~CChannelToolBar() = default;
