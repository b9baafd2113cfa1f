// CGraphInfoPane.cpp -- the Graph Info pane over the graph data document.
#include "graphswx/CGraphInfoPane.h"

#include "GraphPaneClose.h"

#include <graphs/CImageHistogramData.h>
#include <graphs/GraphInfoText.h>
#include <plotkit/DataVect.h>
#include <plotkit/ImageLineData.h>
#include <ui/DialogTemplate.h>

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Shows where the selected graph comes from: its image file and, for a line drawn on an image, the
// line width, units and vertex coordinates. OnUpdate refills the graph list or just the details,
// depending on the hint, and ShowGraphInfo fills the fields according to the type of the series.
// List positions match series positions in the data document. The reading methods at the end
// return what the controls currently display and do not consult the document.
IMPLEMENT_DYNCREATE(CGraphInfoPane, InspectorPane)

const ui::DialogTemplate& CGraphInfoPane::Template()
{
    using K = ui::ControlKind;
    static const ui::DialogTemplate tpl{kTemplateId,
                                        "",
                                        164,
                                        180,
                                        {
                                            {K::Static, IDC_STATIC, "&Graph:", 2, 0, 28, 10},
                                            {K::DropList, IDC_GRAPH, "", 3, 10, 153, 14},
                                            {K::Static, IDC_STATIC, "Image File:", 2, 29, 41, 9},
                                            {K::Static, IDC_STATIC, "Line Width:", 2, 65, 42, 9},
                                            {K::Static, IDC_LINE_WIDTH, "", 53, 65, 30, 9},
                                            {K::Static, IDC_STATIC, "Coordinates:", 2, 81, 45, 9},
                                            {K::Static, IDC_STATIC, "X", 58, 81, 10, 9},
                                            {K::Static, IDC_STATIC, "Y", 86, 81, 10, 9},
                                            {K::ListBox, IDC_COORDS, "", 50, 91, 70, 47},
                                            {K::Static, IDC_UNITS, "", 122, 65, 36, 9},
                                            {K::Edit, IDC_IMAGE_FILE, "", 5, 40, 153, 14},
                                        }};
    return tpl;
}

CGraphInfoPane::CGraphInfoPane() : InspectorPane(Template())
{
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChangeGraph(); }, IDC_GRAPH);
}

BOOL CGraphInfoPane::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!InspectorPane::Create(parent, id, rect))
        return 0;
    // The file name sits in an edit control that is made read-only, so it can be selected and
    // copied but not changed.
    if (auto* file = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_IMAGE_FILE)))
        file->SetEditable(false);
    return 1;
}

C2DDataVect* CGraphInfoPane::dataDoc() const
{
    return dynamic_cast<C2DDataVect*>(GetDocument());
}

void CGraphInfoPane::OnInitialUpdate()
{
    OnUpdate(nullptr, 9, nullptr);
}

// Hints 0 and 9 refill the list and select the first graph; 1, 8 and 11 keep the selection and
// refresh the details. With a single graph the list is disabled, as there is nothing to choose.
void CGraphInfoPane::OnUpdate(ui::DocumentView*, LPARAM hint, CObject*)
{
    auto* list = dynamic_cast<wxChoice*>(GetDlgItem(IDC_GRAPH));
    if (list == nullptr)
        return;
    if (hint == 0 || hint == 9) {
        list->Clear();
        const C2DDataVect* doc = dataDoc();
        const int count = doc ? doc->GetSize() : 0;
        for (int i = 0; i < count; ++i)
            list->Append(wxString::FromUTF8(doc->GetAt(i)->GetName()));
        if (count > 0)
            list->SetSelection(0);
        list->Enable(count > 1);
    }
    if (hint == 0 || hint == 1 || hint == 8 || hint == 9 || hint == 11)
        ShowGraphInfo();
}

void CGraphInfoPane::ShowGraphInfo()
{
    auto* list = dynamic_cast<wxChoice*>(GetDlgItem(IDC_GRAPH));
    auto* coords = dynamic_cast<wxListBox*>(GetDlgItem(IDC_COORDS));
    const C2DDataVect* doc = dataDoc();
    const int selected = list ? list->GetSelection() : wxNOT_FOUND;
    // The selection is compared with the document's size because the list may still hold entries
    // from before series were removed; GetAt would then be given an index past the end.
    if (coords == nullptr || doc == nullptr || selected == wxNOT_FOUND || selected >= doc->GetSize()) {
        if (coords)
            coords->Clear();
        setText(IDC_IMAGE_FILE, "");
        setText(IDC_UNITS, "");
        return;
    }
    const C2DData* series = doc->GetAt(selected);
    // The type of the series decides which details exist. A line has a width, units and vertices;
    // the width text is worked out from the X resolution alone, while each vertex uses both
    // resolutions. For a histogram the image file name is set.
    if (const auto* line = dynamic_cast<const CImageLineData*>(series)) {
        const int mode = line->iGetXMode();
        setText(IDC_IMAGE_FILE, line->GetImageInfo().fileName);
        const double xRes = line->dGetXRes();
        const double yRes = line->dGetYRes();
        setText(IDC_LINE_WIDTH, graphinfo::lineWidthText(line->iGetLineWidth(), xRes, mode));
        coords->Clear();
        for (int i = 0; i < line->iGetNumVert(); ++i)
            coords->Append(wxString::FromUTF8(graphinfo::vertexText(line->GetVertex(i), xRes, yRes, mode)));
        setText(IDC_UNITS, line->GetXUnits());
    } else if (const auto* histogram = dynamic_cast<const CImageHistogramData*>(series)) {
        setText(IDC_IMAGE_FILE, histogram->GetImageInfo().fileName);
    } else {
        coords->Clear();
        setText(IDC_IMAGE_FILE, "");
        setText(IDC_UNITS, "");
    }
}

// An index outside the list, such as 2 with two graphs, clears the selection. The update is called
// by hand because SetSelection raises no event; hint 1 leaves the list itself alone.
void CGraphInfoPane::SelectGraph(int index)
{
    auto* list = dynamic_cast<wxChoice*>(GetDlgItem(IDC_GRAPH));
    if (list == nullptr)
        return;
    list->SetSelection(index >= 0 && index < static_cast<int>(list->GetCount()) ? index : wxNOT_FOUND);
    OnUpdate(nullptr, 1, nullptr);
}

void CGraphInfoPane::OnSelChangeGraph()
{
    OnUpdate(nullptr, 1, nullptr);
}

void CGraphInfoPane::OnClose()
{
    blotara::closeGraphPane(*this);
}

// Serves both the edit field and the static texts, so callers need not know which kind an id has;
// an id that is neither is ignored. ChangeValue is used because, unlike SetValue, it sends no text
// event.
void CGraphInfoPane::setText(int id, const std::string& text)
{
    const wxString label = wxString::FromUTF8(text);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
        edit->ChangeValue(label);
    else if (auto* field = dynamic_cast<wxStaticText*>(GetDlgItem(id)))
        field->SetLabel(label);
}

// The counterpart of setText: returns the text as UTF-8, or an empty string if the id is neither
// an edit field nor a static text.
std::string CGraphInfoPane::controlText(int id) const
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
        return edit->GetValue().utf8_string();
    if (auto* field = dynamic_cast<wxStaticText*>(GetDlgItem(id)))
        return field->GetLabel().utf8_string();
    return {};
}

std::vector<std::string> CGraphInfoPane::graphNames() const
{
    std::vector<std::string> names;
    if (auto* list = dynamic_cast<wxChoice*>(GetDlgItem(IDC_GRAPH)))
        for (unsigned i = 0; i < list->GetCount(); ++i)
            names.push_back(list->GetString(i).utf8_string());
    return names;
}

// A missing list gives the same result as an empty selection, wxNOT_FOUND.
int CGraphInfoPane::selectedGraph() const
{
    auto* list = dynamic_cast<wxChoice*>(GetDlgItem(IDC_GRAPH));
    return list ? list->GetSelection() : wxNOT_FOUND;
}

// One string per vertex row in display order; empty if the list box does not exist.
std::vector<std::string> CGraphInfoPane::coordinates() const
{
    std::vector<std::string> rows;
    if (auto* coords = dynamic_cast<wxListBox*>(GetDlgItem(IDC_COORDS)))
        for (unsigned i = 0; i < coords->GetCount(); ++i)
            rows.push_back(coords->GetString(i).utf8_string());
    return rows;
}
