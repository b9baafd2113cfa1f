// CAxisAttributePane.cpp -- the Axis Attributes pane over the graph data document.
#include "graphswx/CAxisAttributePane.h"

#include "GraphPaneClose.h"

#include <corewx/ModalDialogs.h>
#include <graphs/AxisAttributeText.h>
#include <os/Numbers.h>
#include <plotkit/DataVect.h>
#include <plotkit/DataView.h>
#include <plotkit/Graph.h>
#include <plotkit/GraphVect.h>
#include <settings/CPreferences.h>
#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>

// Shows and changes the font, axis extents, axis modes and value display of the graph panes
// selected in the document's data views. OnUpdate reads what it shows from the first selected
// pane, while the handlers for edits apply a change to all selected panes. Both get the selection
// from selectedPanes, which works it out again at each call. Extents typed by the user go through
// ReadAxisExtents and reach the graphs only when Set is pressed and the fields are accepted. The
// font is held in m_font, which links OnUpdate, ShowFontInfo and the font dialog.
IMPLEMENT_DYNCREATE(CAxisAttributePane, InspectorPane)

namespace {
// The extent fields in the order they are read.
constexpr std::array<int, axisextents::kFieldCount> kExtentFields = {
    CAxisAttributePane::IDC_X_MIN, CAxisAttributePane::IDC_X_MAX, CAxisAttributePane::IDC_Y_MIN,
    CAxisAttributePane::IDC_Y_MAX};
} // namespace

const ui::DialogTemplate& CAxisAttributePane::Template()
{
    using K = ui::ControlKind;
    // The two unit boxes start without a caption and get one from ShowAxisExtents. The mode lists
    // and their labels are shown or hidden by fillModes.
    static const ui::DialogTemplate tpl{
        kTemplateId,
        "",
        164,
        180,
        {
            {K::GroupBox, IDC_STATIC, "Font", 2, 0, 156, 51},
            {K::Static, IDC_STATIC, "Face Name:", 7, 11, 40, 8},
            {K::Static, IDC_FACE, "", 49, 11, 62, 8},
            {K::Static, IDC_STATIC, "Type:", 7, 20, 40, 8},
            {K::Static, IDC_STYLE, "", 49, 20, 62, 8},
            {K::Static, IDC_STATIC, "Point Size:", 7, 30, 40, 8},
            {K::Static, IDC_POINT_SIZE, "", 49, 30, 50, 8},
            {K::Static, IDC_STATIC, "Color:", 7, 40, 40, 8},
            {K::Static, IDC_SWATCH, "", 49, 40, 50, 8},
            {K::Button, IDC_FONT, "&Font...", 113, 21, 40, 16},
            {K::GroupBox, IDC_STATIC, "Axis Extents", 2, 55, 156, 72},
            {K::GroupBox, IDC_X_UNITS, "", 45, 62, 53, 43},
            {K::GroupBox, IDC_Y_UNITS, "", 99, 62, 55, 43},
            {K::Static, IDC_STATIC, "M&in Value:", 5, 76, 40, 8},
            {K::Edit, IDC_X_MIN, "", 47, 71, 49, 14},
            {K::Edit, IDC_Y_MIN, "", 102, 71, 49, 14},
            {K::Static, IDC_STATIC, "M&ax Value:", 5, 90, 40, 8},
            {K::Edit, IDC_X_MAX, "", 47, 86, 49, 14},
            {K::Edit, IDC_Y_MAX, "", 102, 86, 49, 14},
            {K::CheckBox, IDC_VALUE_DISPLAY, "&Value Display", 56, 130, 72, 10},
            {K::Static, IDC_HORIZ_LABEL, "&Horiz. Axis:", 2, 147, 50, 8},
            {K::DropList, IDC_HORIZ_AXIS, "", 55, 146, 98, 14},
            {K::Static, IDC_VERT_LABEL, "V&ert. Axis:", 2, 166, 50, 8},
            {K::DropList, IDC_VERT_AXIS, "", 55, 165, 98, 14},
            // Last in the tab order: the keyboard passes every field before it applies them.
            {K::Button, IDC_SET, "Se&t", 79, 108, 40, 16},
        }};
    return tpl;
}

CAxisAttributePane::CAxisAttributePane() : InspectorPane(Template())
{
    // m_font starts from the report font in the preferences, where these can be reached, and is
    // replaced by the graph's own font once OnUpdate finds a selected pane.
    if (blotara::GraphFrameHost* main = blotara::programMainFrame())
        if (CPreferences* preferences = main->GetPreferences())
            preferences->LoadReportFont(m_font);
    // The handler does not skip the event, so no further close handler runs after OnClose.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnFont(); }, IDC_FONT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSet(); }, IDC_SET);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnValueDisplay(); }, IDC_VALUE_DISPLAY);
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChangeHorizAxis(); }, IDC_HORIZ_AXIS);
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChangeVertAxis(); }, IDC_VERT_AXIS);
}

C2DDataVect* CAxisAttributePane::dataDoc() const
{
    return dynamic_cast<C2DDataVect*>(GetDocument());
}

// The vector is built new for each call, so a loop over it runs through the selection as it stood
// at the start, even if applying a change alters that selection. Without a data document it is
// empty, and such loops do nothing.
std::vector<C2DGraphView*> CAxisAttributePane::selectedPanes() const
{
    std::vector<C2DGraphView*> panes;
    const C2DDataVect* doc = dataDoc();
    if (doc == nullptr)
        return panes;
    const C2DGraphViewList all = GetDataSubviews(*doc);
    for (int i = 0; i < all.GetSize(); ++i)
        if (C2DGraphView* pane = all.GetAt(i); pane != nullptr && pane->bIsSelected())
            panes.push_back(pane);
    return panes;
}

void CAxisAttributePane::OnInitialUpdate()
{
    OnUpdate(nullptr, 5, nullptr);
    // The length limit restrains what the user types; text set by the program is not cut by it.
    for (int id : kExtentFields)
        if (auto* field = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
            field->SetMaxLength(axisextents::kFieldLimit);
}

// Names are only appended, so the caller must have cleared the list. A mode number outside the
// list leaves nothing selected. List and label appear only when there is a choice to make: a
// series with one X mode gets that name selected, but both controls stay hidden.
void CAxisAttributePane::fillModes(int listId, int labelId, int count, int current,
                                   const std::vector<std::string>& names)
{
    auto* list = dynamic_cast<wxChoice*>(GetDlgItem(listId));
    wxWindow* label = GetDlgItem(labelId);
    if (list == nullptr || label == nullptr)
        return;
    for (const std::string& name : names)
        list->Append(wxString::FromUTF8(name));
    if (current >= 0 && current < static_cast<int>(list->GetCount()))
        list->SetSelection(current);
    const bool several = count > 1;
    list->Show(several);
    label->Show(several);
    list->Enable(several);
    label->Enable(several);
}

// Hints 0, 1, 4, 5, 8 and 11 refresh the pane and others are ignored. The first selected pane
// stands for all of them: if two panes with different fonts are selected, the first one's font is
// shown.
void CAxisAttributePane::OnUpdate(ui::DocumentView*, LPARAM hint, CObject*)
{
    if (hint != 0 && hint != 1 && hint != 4 && hint != 5 && hint != 8 && hint != 11)
        return;
    auto* xModes = dynamic_cast<wxChoice*>(GetDlgItem(IDC_HORIZ_AXIS));
    auto* yModes = dynamic_cast<wxChoice*>(GetDlgItem(IDC_VERT_AXIS));
    auto* readout = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_VALUE_DISPLAY));
    if (xModes == nullptr || yModes == nullptr || readout == nullptr)
        return;
    // Both lists are emptied even if no pane is selected, so that names from an earlier graph do
    // not stay behind, and because fillModes appends.
    xModes->Clear();
    yModes->Clear();
    const std::vector<C2DGraphView*> panes = selectedPanes();
    C2DGraphVect* graphDoc = panes.empty() ? nullptr : panes.front()->GetDocument();
    if (graphDoc != nullptr) {
        readout->Enable();
        readout->SetValue(panes.front()->bIsTraceVisible() != 0);
        // Taking over the graph's font here makes a later OnFont start from what the graph uses.
        m_font = graphDoc->GetFont();
        m_font.vMap();
        const C2DGraph* first = graphDoc->GetSize() > 0 ? graphDoc->GetAt(0) : nullptr;
        const C2DData* series = first ? first->pGetData() : nullptr;
        if (series != nullptr) {
            std::vector<std::string> xNames, yNames;
            for (int i = 0; i < series->iGetNumXModes(); ++i)
                xNames.push_back(series->GetXModeName(i));
            for (int i = 0; i < series->iGetNumYModes(); ++i)
                yNames.push_back(series->GetYModeName(i));
            fillModes(IDC_HORIZ_AXIS, IDC_HORIZ_LABEL, series->iGetNumXModes(), series->iGetXMode(), xNames);
            fillModes(IDC_VERT_AXIS, IDC_VERT_LABEL, series->iGetNumYModes(), series->iGetYMode(), yNames);
        }
        ShowFontInfo(true);
    } else {
        readout->Disable();
        xModes->Disable();
        yModes->Disable();
        ShowFontInfo(false);
    }
    ShowAxisExtents(graphDoc);
    // fillModes may have shown or hidden controls, so the layout is worked out again after it.
    Layout();
}

// Displays m_font, which must therefore be up to date before a call with true. A call with false
// blanks the texts and disables the Font button, but leaves m_font as it is.
void CAxisAttributePane::ShowFontInfo(bool shown)
{
    wxWindow* swatch = GetDlgItem(IDC_SWATCH);
    wxWindow* button = GetDlgItem(IDC_FONT);
    if (!shown) {
        setText(IDC_FACE, "");
        setText(IDC_STYLE, "");
        setText(IDC_POINT_SIZE, "");
        if (swatch)
            swatch->Hide();
        if (button)
            button->Disable();
        return;
    }
    setText(IDC_FACE, m_font.lfFaceName);
    setText(IDC_STYLE, axisextents::fontStyleText(m_font.lfWeight, m_font.lfItalic != 0));
    setText(IDC_POINT_SIZE, axisextents::pointSizeText(m_font.m_pointSize));
    if (swatch) {
        // The swatch is painted in the font's colour; the toolkit keeps one brush per colour.
        swatch->SetBackgroundColour(
            wxColour(GetRValue(m_font.m_color), GetGValue(m_font.m_color), GetBValue(m_font.m_color)));
        swatch->Show();
        swatch->Refresh();
    }
    if (button)
        button->Enable();
}

// The ranges come from the graph document, the units and decimals from the series of its first
// graph. If either is missing, the fields are emptied and disabled together with Set, so the
// button cannot submit blank extents.
void CAxisAttributePane::ShowAxisExtents(C2DGraphVect* graphDoc)
{
    const C2DGraph* first = graphDoc && graphDoc->GetSize() > 0 ? graphDoc->GetAt(0) : nullptr;
    const C2DData* series = first ? first->pGetData() : nullptr;
    std::array<std::string, axisextents::kFieldCount> texts;
    std::string xUnits, yUnits;
    if (graphDoc != nullptr && series != nullptr) {
        xUnits = series->GetXUnits();
        yUnits = series->GetYUnits();
        const CDblRange x = graphDoc->GetXRange();
        const CDblRange y = graphDoc->GetYRange();
        const int xPrec = series->iGetXPrec();
        const int yPrec = series->iGetYPrec();
        // The order has to follow kExtentFields: X minimum, X maximum, Y minimum, Y maximum. The
        // precision sets the decimals, so a maximum of 12.3456 at precision 2 appears as 12.35.
        texts = {os::format("%.*f", xPrec, x.dGetMin()), os::format("%.*f", xPrec, x.dGetMax()),
                 os::format("%.*f", yPrec, y.dGetMin()), os::format("%.*f", yPrec, y.dGetMax())};
    }
    for (auto [id, text] : {std::pair{IDC_X_UNITS, &xUnits}, std::pair{IDC_Y_UNITS, &yUnits}})
        if (wxWindow* box = GetDlgItem(id)) {
            box->Hide();
            box->SetLabel(wxString::FromUTF8(*text));
            box->Show();
        }
    const bool enabled = graphDoc != nullptr && series != nullptr;
    for (std::size_t i = 0; i < kExtentFields.size(); ++i) {
        setText(kExtentFields[i], texts[i]);
        if (wxWindow* field = GetDlgItem(kExtentFields[i]))
            field->Enable(enabled);
    }
    if (wxWindow* set = GetDlgItem(IDC_SET))
        set->Enable(enabled);
}

// The texts are gathered in kExtentFields order, and the Field reported for a rejected entry
// indexes that same array, so both must keep one order. The callback shows the message and then
// selects the rejected text, ready to be typed over. Callers use x and y only when the result is
// 1.
BOOL CAxisAttributePane::ReadAxisExtents(CDblRange& x, CDblRange& y)
{
    std::array<std::string, axisextents::kFieldCount> texts;
    for (std::size_t i = 0; i < kExtentFields.size(); ++i)
        texts[i] = controlText(kExtentFields[i]);
    const bool good =
        axisextents::readAxisExtents(texts, x, y, [this](axisextents::Field f, const char* message) {
            AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
            if (auto* field =
                    dynamic_cast<wxTextCtrl*>(GetDlgItem(kExtentFields[static_cast<std::size_t>(f)]))) {
                // The caret goes to the end first: moving it afterwards would drop the selection.
                field->SetFocus();
                field->ShowPosition(field->GetLastPosition());
                field->SelectAll();
            }
        });
    return good ? 1 : 0;
}

void CAxisAttributePane::OnSet()
{
    if (dataDoc() == nullptr)
        return;
    CDblRange x(0, 0), y(0, 0);
    // A rejected entry ends the call before the loop, so no graph receives part of the new
    // extents.
    if (!ReadAxisExtents(x, y))
        return;
    for (C2DGraphView* pane : selectedPanes())
        if (C2DGraphVect* graphDoc = pane->GetDocument())
            graphDoc->vPushAxes(x, y);
}

// m_pointSize counts tenths of a point, and the height is worked out for 96 pixels per inch: 120,
// which is 12 points, gives 96 * 120 / 720 = 16 pixels. The integer division drops the remainder,
// so 85 gives 11. Colour, size and style name are handed to the dialog separately, and the graphs
// are changed only after OK.
void CAxisAttributePane::OnFont()
{
    if (dataDoc() == nullptr)
        return;
    // The font dialog takes the cell height in screen pixels.
    m_font.lfHeight = 96 * m_font.m_pointSize / 720;
    CXFontDlg dialog(&m_font, CF_SCREENFONTS | CF_EFFECTS);
    dialog.m_color = m_font.m_color;
    dialog.m_pointSize = m_font.m_pointSize;
    // 700 is the Windows weight for bold (FW_BOLD). A weight of 700 with italic set gives "Bold
    // Italic", while 400 without italic gives "Regular".
    const bool bold = m_font.lfWeight >= 700;
    dialog.m_styleName = bold && m_font.lfItalic ? "Bold Italic"
                         : bold                  ? "Bold"
                         : m_font.lfItalic       ? "Italic"
                                                 : "Regular";
    if (dialog.DoModal() != IDOK)
        return;
    // GetCurrentFont writes into m_font, so the width is set aside first and put back afterwards;
    // the choice in the dialog thus leaves lfWidth unchanged.
    const LONG width = m_font.lfWidth;
    dialog.GetCurrentFont(&m_font);
    m_font.lfWidth = width;
    m_font.m_color = dialog.GetColor();
    m_font.m_pointSize = dialog.GetSize();
    ShowFontInfo(true);
    for (C2DGraphView* pane : selectedPanes())
        if (C2DGraphVect* graphDoc = pane->GetDocument())
            graphDoc->vSetFont(m_font);
}

// The list position serves as the mode number. This holds because OnUpdate adds the names from
// mode 0 upwards without leaving one out, so the list must not be sorted or filtered.
void CAxisAttributePane::OnSelChangeHorizAxis()
{
    auto* list = dynamic_cast<wxChoice*>(GetDlgItem(IDC_HORIZ_AXIS));
    if (dataDoc() == nullptr || list == nullptr || list->GetSelection() == wxNOT_FOUND)
        return;
    for (C2DGraphView* pane : selectedPanes())
        if (C2DGraphVect* graphDoc = pane->GetDocument())
            graphDoc->vSetXMode(list->GetSelection());
}

// List positions are mode numbers here too, this time for the Y modes.
void CAxisAttributePane::OnSelChangeVertAxis()
{
    auto* list = dynamic_cast<wxChoice*>(GetDlgItem(IDC_VERT_AXIS));
    if (dataDoc() == nullptr || list == nullptr || list->GetSelection() == wxNOT_FOUND)
        return;
    for (C2DGraphView* pane : selectedPanes())
        if (C2DGraphVect* graphDoc = pane->GetDocument())
            graphDoc->vSetYMode(list->GetSelection());
}

// The value display is switched on the view itself, not on its graph document as font, extents and
// modes are.
void CAxisAttributePane::OnValueDisplay()
{
    auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_VALUE_DISPLAY));
    if (dataDoc() == nullptr || box == nullptr)
        return;
    for (C2DGraphView* pane : selectedPanes())
        pane->vShowTrace(box->GetValue() ? 1 : 0);
}

void CAxisAttributePane::OnClose()
{
    blotara::closeGraphPane(*this);
}

// ChangeValue fills an edit field without sending a text event, so a refresh is not taken for
// typing. The edit test must come first: a wxTextCtrl is a wxWindow too, but its content is its
// value and not its label.
void CAxisAttributePane::setText(int id, const std::string& text)
{
    const wxString label = wxString::FromUTF8(text);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
        edit->ChangeValue(label);
    else if (wxWindow* w = GetDlgItem(id))
        w->SetLabel(label);
}

// Uses the same order of tests as setText. An id without a control gives an empty string, which
// ReadAxisExtents passes on just like a blank field.
std::string CAxisAttributePane::controlText(int id) const
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
        return edit->GetValue().utf8_string();
    if (wxWindow* w = GetDlgItem(id))
        return w->GetLabel().utf8_string();
    return {};
}
