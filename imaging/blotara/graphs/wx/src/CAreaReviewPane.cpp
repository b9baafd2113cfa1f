// CAreaReviewPane.cpp -- the peak review pane over a graph document; the readout's texts live in
// BlotaraGraphs.
#include "graphswx/CAreaReviewPane.h"

#include "GraphPaneClose.h"

#include <graphs/GraphHost.h>
#include <inspector/CInspectorWnd.h>
#include <inspector/InspectorPaneInfo.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <graphs/PeakReadout.h>
#include <graphswx/CBlotaraGraphView.h>
#include <plotkit/CoordView.h>
#include <plotkit/DataVect.h>
#include <plotkit/DataView.h>
#include <plotkit/GraphView.h>
#include <plotkit/GraphVect.h>
#include <ui/DialogTemplate.h>

#include <wx/choice.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include <algorithm>

// Shows the peaks of one chosen series one at a time and lets the user step through them or delete
// the current one. The shared state is m_peaks and m_current: OnUpdate loads them for the entry
// selected in the combo, ShowCurrentPeak writes the text fields and UpdatePeakScrollBar fits the
// scroll bar. Scrolling goes through StepPeak and ScrollTo, which also highlight the peak in the
// plot, while a peak selected in the plot comes back through OnUpdate. A deletion changes the
// document first, and update hint 2 then has the peaks loaded again.
IMPLEMENT_DYNCREATE(CAreaReviewPane, InspectorPane)

namespace {
constexpr int kFields[] = {CAreaReviewPane::IDC_PEAK,       CAreaReviewPane::IDC_APEX,
                           CAreaReviewPane::IDC_START,      CAreaReviewPane::IDC_END,
                           CAreaReviewPane::IDC_AREA,       CAreaReviewPane::IDC_HEIGHT,
                           CAreaReviewPane::IDC_SEPARATION, CAreaReviewPane::IDC_PERCENT};
} // namespace

const ui::DialogTemplate& CAreaReviewPane::Template()
{
    using ui::ControlKind;
    static const ui::DialogTemplate tpl{kTemplateId,
                                        "",
                                        163,
                                        180,
                                        {{ControlKind::Static, IDC_STATIC, "&Graph:", 4, 0, 28, 9},
                                         {ControlKind::DropList, IDC_GRAPH_COMBO, "", 4, 10, 153, 14},
                                         {ControlKind::GroupBox, IDC_STATIC, "", 4, 30, 153, 147},
                                         {ControlKind::StaticRight, IDC_STATIC, "Pea&k:", 6, 39, 41, 8},
                                         {ControlKind::Static, IDC_PEAK, "", 52, 39, 87, 10},
                                         {ControlKind::StaticRight, IDC_STATIC, "Apex:", 6, 53, 41, 8},
                                         {ControlKind::Static, IDC_APEX, "", 52, 53, 87, 10},
                                         {ControlKind::StaticRight, IDC_STATIC, "Start:", 6, 67, 41, 8},
                                         {ControlKind::Static, IDC_START, "", 52, 67, 87, 10},
                                         {ControlKind::StaticRight, IDC_STATIC, "End:", 6, 81, 41, 8},
                                         {ControlKind::Static, IDC_END, "", 52, 81, 87, 10},
                                         {ControlKind::StaticRight, IDC_STATIC, "Area:", 6, 95, 41, 8},
                                         {ControlKind::Static, IDC_AREA, "", 52, 95, 87, 10},
                                         {ControlKind::StaticRight, IDC_STATIC, "Height:", 6, 109, 41, 8},
                                         {ControlKind::Static, IDC_HEIGHT, "", 52, 109, 87, 10},
                                         {ControlKind::StaticRight, IDC_STATIC, "Separation:", 6, 123, 41, 8},
                                         {ControlKind::Static, IDC_SEPARATION, "", 52, 123, 87, 10},
                                         {ControlKind::StaticRight, IDC_STATIC, "Percent:", 6, 136, 41, 8},
                                         {ControlKind::Static, IDC_PERCENT, "", 52, 136, 87, 10},
                                         {ControlKind::Placeholder, IDC_SCROLL, "", 146, 31, 10, 145},
                                         {ControlKind::Button, IDC_DELETE, "&Delete", 55, 153, 45, 16}}};
    return tpl;
}

CAreaReviewPane::CAreaReviewPane() : InspectorPane(Template()) { }

CAreaReviewPane::~CAreaReviewPane() = default;

C2DDataVect* CAreaReviewPane::dataDoc() const
{
    return dynamic_cast<C2DDataVect*>(GetDocument());
}

// Reaches the plot through the main frame's active graph view, and only if that view shows this
// pane's own document; otherwise a highlight could land in another document's plot. Each miss
// gives null, including index -1 (wxNOT_FOUND) when nothing is selected, so callers test the
// result.
C2DCoordView* CAreaReviewPane::plotAt(int index) const
{
    blotara::GraphFrameHost* main = blotara::programMainFrame();
    auto* view = main ? dynamic_cast<C2DDataView*>(main->ActiveGraphView()) : nullptr;
    if (!view || index < 0 || view->GetDocument() != GetDocument())
        return nullptr;
    const C2DGraphViewList panes = view->GetSubviews();
    if (index >= panes.GetSize() || !panes.GetAt(index))
        return nullptr;
    return panes.GetAt(index)->pGetCoordView();
}

void CAreaReviewPane::HighlightCurrentPeak()
{
    const int graph = GetSelectedGraph();
    if (C2DCoordView* plot = plotAt(graph))
        plot->vSelectPeak(m_current, graph);
}

// An empty string can mean either a blank field or an id with no control behind it.
std::string CAreaReviewPane::Field(int id) const
{
    const wxWindow* field = GetDlgItem(id);
    return field ? field->GetLabel().utf8_string() : std::string();
}

void CAreaReviewPane::OnInitialUpdate()
{
    // Controls are made and bound on the first call only; a second pass would bind each handler
    // again.
    if (!m_combo) {
        m_combo = dynamic_cast<wxChoice*>(GetDlgItem(IDC_GRAPH_COMBO));
        // The template holds just a placeholder, whose position and size the real scroll bar takes
        // over. The pane is the bar's parent, so wxWidgets deletes the bar together with the pane.
        m_scroll = static_cast<wxScrollBar*>(
            ui::replacePlaceholder(GetDlgItem(IDC_SCROLL), [this](const wxPoint& at, const wxSize& size) {
                return new wxScrollBar(this, ui::wxIdOf(IDC_SCROLL), at, size, wxSB_VERTICAL);
            }));
        Bind(
            wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeGraphCombo(); }, ui::wxIdOf(IDC_GRAPH_COMBO));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeletePeak(); }, ui::wxIdOf(IDC_DELETE));
        const auto scrolled = [this](wxScrollEvent& event) {
            const wxEventType type = event.GetEventType();
            const int count = m_peaks.GetSize();
            // Line and page moves both step by a single peak. Thumb events carry a position, which
            // is used directly as the peak index.
            if (type == wxEVT_SCROLL_LINEUP || type == wxEVT_SCROLL_PAGEUP)
                StepPeak(-1);
            else if (type == wxEVT_SCROLL_LINEDOWN || type == wxEVT_SCROLL_PAGEDOWN)
                StepPeak(1);
            else if (type == wxEVT_SCROLL_TOP)
                ScrollTo(0);
            else if (type == wxEVT_SCROLL_BOTTOM)
                ScrollTo(count - 1);
            else if (type == wxEVT_SCROLL_THUMBTRACK || type == wxEVT_SCROLL_THUMBRELEASE)
                ScrollTo(event.GetPosition());
        };
        for (wxEventType type :
             {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
              wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE})
            m_scroll->Bind(wxEventTypeTag<wxScrollEvent>(type), scrolled);
        blotara::hideGraphPaneOnClose(*this);
    }
    // Hint 9 runs both halves of OnUpdate, filling the combo and loading the peaks of its first
    // entry.
    OnUpdate(nullptr, 9, nullptr);
    InspectorPane::OnInitialUpdate();
}

// Before the combo exists the answer is wxNOT_FOUND as well, so callers have one value to test
// for.
int CAreaReviewPane::GetSelectedGraph() const
{
    return m_combo ? m_combo->GetSelection() : wxNOT_FOUND;
}

// An index outside the combo leaves the selection as it is, but the refresh runs either way.
// OnUpdate is called directly because wxChoice::SetSelection sends no event.
void CAreaReviewPane::SelectGraph(int index)
{
    if (m_combo && index >= 0 && index < static_cast<int>(m_combo->GetCount()))
        m_combo->SetSelection(index);
    OnUpdate(nullptr, 1, nullptr);
}

void CAreaReviewPane::GraphChosen(int paneIndex)
{
    // The test spares a reload when that graph is selected already.
    if (GetSelectedGraph() != paneIndex)
        SelectGraph(paneIndex);
}

void CAreaReviewPane::OnSelchangeGraphCombo()
{
    // Hint 1 reloads the peaks and leaves the combo alone; a hint that rebuilds it would put the
    // selection back to entry 0.
    OnUpdate(nullptr, 1, nullptr);
}

// The name ties a combo entry to its series, because the combo skips series without peaks and its
// positions can differ from document indices.
std::string CAreaReviewPane::selectedName() const
{
    const int selected = GetSelectedGraph();
    return selected == wxNOT_FOUND ? std::string()
                                   : m_combo->GetString(static_cast<unsigned>(selected)).utf8_string();
}

// The hint decides which halves run: 0, 3 and 9 rebuild the combo and reload the peaks, 5 rebuilds
// the combo and stops, 1, 2, 6 and 11 only reload the peaks, and other values change nothing. An
// update that arrives before OnInitialUpdate has found the combo is ignored.
void CAreaReviewPane::OnUpdate(ui::DocumentView*, LPARAM hint, CObject*)
{
    C2DDataVect* doc = dataDoc();
    if (!m_combo || !doc)
        return;
    if (hint == 0 || hint == 3 || hint == 5 || hint == 9) {
        m_combo->Clear();
        for (int i = 0; i < doc->GetSize(); ++i)
            if (auto* area = dynamic_cast<IArea*>(doc->GetAt(i)); area && area->bHasPeaks())
                m_combo->Append(wxString::FromUTF8(doc->GetAt(i)->GetName()));
        if (m_combo->GetCount() == 0) {
            m_combo->SetSelection(wxNOT_FOUND);
            m_combo->Disable();
        } else {
            // A rebuild selects the first entry whatever was chosen before.
            m_combo->SetSelection(0);
            m_combo->Enable();
        }
        HighlightCurrentPeak();
    }
    if (hint != 0 && hint != 1 && hint != 2 && hint != 3 && hint != 6 && hint != 9 && hint != 11)
        return;
    if (GetSelectedGraph() != wxNOT_FOUND) {
        const std::string name = selectedName();
        for (int i = 0; i < doc->GetSize(); ++i) {
            C2DData* data = doc->GetAt(i);
            auto* area = dynamic_cast<IArea*>(data);
            if (area && data->GetName() == name) {
                m_peaks = area->GetPeaks();
                const int count = m_peaks.GetSize();
                // The peak number survives a reload where it still fits: 4 in a list now four long
                // becomes 3, and -1 becomes 0 once there are peaks. An empty list gives -1, which
                // OnDeletePeak refuses.
                m_current = count == 0 ? -1 : std::clamp(m_current, 0, count - 1);
                break;
            }
        }
    } else {
        m_peaks = CPeakList();
        m_current = -1;
    }
    ShowCurrentPeak();
    UpdatePeakScrollBar();
    // A peak clicked in the plot becomes the current one here, at this update rather than at the click.
    if (const C2DCoordView* plot = plotAt(GetSelectedGraph()); plot && plot->iGetCurPeak() != -1) {
        // Shown first, which brings an index past a since deleted last peak back into the list.
        m_current = plot->iGetCurPeak();
        ShowCurrentPeak();
        if (m_scroll)
            m_scroll->SetThumbPosition(m_current);
    }
}

void CAreaReviewPane::ShowCurrentPeak()
{
    // The clamp is left out for an empty list, since std::clamp needs its lower bound not to
    // exceed the upper one, and count - 1 would be -1.
    const int count = m_peaks.GetSize();
    if (count > 0)
        m_current = std::clamp(m_current, 0, count - 1);
    const blotara::PeakReadout r = blotara::peakReadout(m_peaks, m_current);
    // The table points into r, so r has to stay alive until the loop below has set the labels.
    const std::pair<int, const std::string*> texts[] = {{IDC_PEAK, &r.peak},
                                                        {IDC_APEX, &r.apex},
                                                        {IDC_START, &r.start},
                                                        {IDC_END, &r.end},
                                                        {IDC_AREA, &r.area},
                                                        {IDC_HEIGHT, &r.height},
                                                        {IDC_SEPARATION, &r.separation},
                                                        {IDC_PERCENT, &r.percent}};
    for (const auto& [id, text] : texts)
        if (wxWindow* field = GetDlgItem(id))
            field->SetLabel(wxString::FromUTF8(*text));
}

void CAreaReviewPane::UpdatePeakScrollBar()
{
    wxWindow* remove = GetDlgItem(IDC_DELETE);
    const bool any = m_peaks.GetSize() > 0 && GetSelectedGraph() != wxNOT_FOUND;
    if (m_scroll) {
        m_scroll->Enable(any);
        // Thumb and page size are 1 over a range of the peak count, so five peaks give positions 0
        // to 4, the same numbers as m_current. Without peaks the range is 1 and the position 0.
        m_scroll->SetScrollbar(any ? m_current : 0, 1, any ? m_peaks.GetSize() : 1, 1);
    }
    if (remove)
        remove->Enable(any);
}

// A step past either end keeps the number but still goes on to ScrollTo, which then only renews
// the highlight.
void CAreaReviewPane::StepPeak(int step)
{
    if (GetSelectedGraph() == wxNOT_FOUND)
        return;
    const int count = m_peaks.GetSize();
    int next = m_current;
    if (step < 0 && m_current > 0)
        --next;
    else if (step > 0 && m_current < count - 1)
        ++next;
    ScrollTo(next);
}

// The readout comes before the thumb because ShowCurrentPeak clamps m_current: position 7 in a
// list of five peaks ends as 4 in both. The highlight is sent even when the position has not
// changed.
void CAreaReviewPane::ScrollTo(int position)
{
    if (GetSelectedGraph() == wxNOT_FOUND)
        return;
    if (position != m_current) {
        m_current = position;
        ShowCurrentPeak();
        if (m_scroll)
            m_scroll->SetThumbPosition(m_current);
    }
    HighlightCurrentPeak();
}

// The peak is deleted in the series itself, and m_peaks is not touched here; OnUpdate loads it
// again. Views of the graphs that belong to the series are told first, then the document's views.
// Hint 2 reloads the peaks without rebuilding the combo, so the selected graph stays selected.
void CAreaReviewPane::OnDeletePeak()
{
    C2DDataVect* doc = dataDoc();
    if (!doc || m_current < 0 || GetSelectedGraph() == wxNOT_FOUND)
        return;
    const std::string name = selectedName();
    for (int i = 0; i < doc->GetSize(); ++i) {
        C2DData* data = doc->GetAt(i);
        auto* area = dynamic_cast<IArea*>(data);
        if (area && data->GetName() == name && area->bDeletePeak(m_current)) {
            if (C2DGraphVect* graphs = doc->pGetGraphVect(data))
                graphs->UpdateAllViews(nullptr, 2);
            break;
        }
    }
    doc->UpdateAllViews(nullptr, 2);
}
