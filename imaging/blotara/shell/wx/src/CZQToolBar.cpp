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

// Status prompt and tool tip of every toolbar button.
const ButtonText kButtonTexts[] = {
    {57601, "Open an existing document", "Open"},
    {57603, "Save the active document", "Save"},
    {57607, "Print the active document", "Print"},
    {57635, "Cut the selection and put it on the Clipboard", "Cut"},
    {57634, "Copy the selection and put it on the Clipboard", "Copy"},
    {57637, "Insert Clipboard contents", "Paste"},
    {57667, "List Help topics", "Help Index"},
    {5805, "Move the image by dragging it", "Pan"},
    {5802, "Show the value of the pixel under the pointer", "Pixel Locator"},
    {5803, "Measure the distance between two pixels", "Pixel Distance"},
    {5806, "Drag a frame to zoom into", "Create Frame"},
    {5807, "Return to the previous zoom frame", "Previous Frame"},
    {5810, "Enlarge the area under the pointer", "Magnifier"},
    {5772, "Fit the image to the window", "Fit to Window"},
    {5776, "Show the map of the whole image", "Map"},
    {5775, "Adjust the gray levels and colours", "Gray/Color Adjust"},
    {10073, "Define the region of interest", "Define Region of Interest"},
    {5788, "Select objects", "Object Select"},
    {5789, "Rotate the selected objects", "Object Rotate"},
    {5790, "Draw a line", "Line"},
    {12791, "Draw a polyline", "Polyline"},
    {12792, "Draw a rectangle", "Rectangle"},
    {5793, "Draw a polygon", "Polygon"},
    {5794, "Draw an ellipse", "Ellipse"},
    {5795, "Draw a region", "Region"},
    {5796, "Draw a grid", "Grid"},
    {5797, "Write a text", "Text"},
    {5791, "Trace objects automatically", "AutoTracer"},
    {5804, "Select graphs", "Graph Select"},
    {5824, "Drag a frame to zoom the graph into", "Create Frame"},
    {5825, "Return to the previous graph frame", "Previous Frame"},
    {22171, "Show the graphs apart", "Split Graphs"},
    {22172, "Show the graphs together", "Merge Graphs"},
    {32786, "Maximize the selected graph", "Maximize Graph"},
    {32787, "Restore all graphs", "Restore Graphs"},
    {32780, "Split peaks", "Split peaks"},
    {32781, "Define peaks", "Define peaks"},
    {10062, "Create a graph of the selected objects", "Create Graph"},
    {10008, "Review the areas of the graph", "Area Review"},
    {5836, "Review the volumes of the objects", "Volume Review"},
    {10074, "Show channel 1", "Channel 1"},
    {10075, "Show channel 2", "Channel 2"},
    {10076, "Show channel 3", "Channel 3"},
    {10077, "Show channel 4", "Channel 4"},
    {6000, "Show the channels side by side", "Side-by-Side"},
    {6001, "Show the channels laid over each other", "Overlay"},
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
