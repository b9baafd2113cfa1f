// ZQESDView.cpp -- the sample-data view: its control row, the display states, the readings, the
// pin and refresh timer, and the electropherogram view below.
#include <tavikui/ZQESDView.h>

#include <tavikui/BrickListCtrl.h>
#include <tavikcore/PelixLink.h>
#include <tavikcore/RunImageParameters.h>
#include <tavikui/RunImageView.h>
#include <tavikcore/RunTimePanes.h>
#include <tavikcore/TavikDoc.h>

#include <sampleio/Sampleio.h>
#include <ui/DialogTemplate.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/tglbtn.h>

namespace {

using ui::ControlKind;

// Runs the sample-data form, a row of controls above an electropherogram graph. Create turns the
// template's placeholders into the pin, the two-state Update button and the value lists;
// CreateGraphView follows, because it needs the row's height. SetDisplayState switches between a
// capillary and three messages, and brings the graph, the controls and the brick selection into
// line. Reloads, from the Update button or from the timer while pinned, go through the run image
// view's ConfirmCapillary.
const ui::DialogTemplate kSampleDataForm{
    CZQESDView::IDD,
    "",
    511,
    120,
    {
        {ControlKind::Static, -1, "Well:", 4, 7, 18, 9},
        {ControlKind::Static, CZQESDView::IDC_WELL, "", 23, 7, 24, 9},
        {ControlKind::Button, CZQESDView::IDC_UPDATE, "Update", 48, 4, 36, 14},
        {ControlKind::Placeholder, CZQESDView::IDC_PIN, "", 86, 4, 10, 14},
        {ControlKind::Static, CZQESDView::IDC_PMT_LABEL, "PMT's: ", 100, 7, 24, 9},
        {ControlKind::Placeholder, CZQESDView::IDC_READINGS4, "", 125, 4, 108, 14},
        {ControlKind::Placeholder, CZQESDView::IDC_READINGS2, "", 125, 4, 40, 14},
        {ControlKind::Static, CZQESDView::IDC_VOLTS, "(volts)", 235, 7, 24, 9},
        {ControlKind::Static, CZQESDView::IDC_TEMPERATURE_LABEL, "Tmpr:", 262, 7, 20, 9},
        {ControlKind::Placeholder, CZQESDView::IDC_TEMPERATURE, "", 283, 4, 36, 14},
        {ControlKind::Static, CZQESDView::IDC_CELSIUS,
         "\xC2\xB0"
         "C",
         321, 7, 8, 9},
        {ControlKind::Button, CZQESDView::ID_ZOOM_IN, "Zoom In", 332, 4, 34, 14},
        {ControlKind::Button, CZQESDView::ID_ZOOM_OUT, "Zoom Out", 368, 4, 38, 14},
        {ControlKind::Static, CZQESDView::IDC_CHANNEL_LABEL, "Chan. :", 409, 7, 24, 9},
        {ControlKind::CheckBox, CZQESDView::IDC_CHANNEL1, "1", 434, 6, 18, 10},
        {ControlKind::CheckBox, CZQESDView::IDC_CHANNEL1 + 1, "2", 453, 6, 18, 10},
        {ControlKind::CheckBox, CZQESDView::IDC_CHANNEL1 + 2, "3", 472, 6, 18, 10},
        {ControlKind::CheckBox, CZQESDView::IDC_CHANNEL1 + 3, "4", 491, 6, 18, 10},
    },
};

// These are enabled only while a capillary is shown. The pin and the value lists are not among
// them and stay usable under a message.
constexpr int kCapillaryControls[] = {CZQESDView::IDC_CHANNEL1,     CZQESDView::IDC_CHANNEL1 + 1,
                                      CZQESDView::IDC_CHANNEL1 + 2, CZQESDView::IDC_CHANNEL1 + 3,
                                      CZQESDView::IDC_UPDATE,       CZQESDView::ID_ZOOM_IN,
                                      CZQESDView::ID_ZOOM_OUT};

// The controls right of the four-reading list, which move with the two-reading list.
constexpr int kRightOfReadings[] = {CZQESDView::IDC_VOLTS,         CZQESDView::IDC_TEMPERATURE_LABEL,
                                    CZQESDView::IDC_TEMPERATURE,   CZQESDView::IDC_CELSIUS,
                                    CZQESDView::ID_ZOOM_IN,        CZQESDView::ID_ZOOM_OUT,
                                    CZQESDView::IDC_CHANNEL_LABEL, CZQESDView::IDC_CHANNEL1,
                                    CZQESDView::IDC_CHANNEL1 + 1,  CZQESDView::IDC_CHANNEL1 + 2,
                                    CZQESDView::IDC_CHANNEL1 + 3};

// The least room between two groups of the control row, pixels.
constexpr int kMinimumGroupGap = 8;

// The layout groups spread across the row; the readings entry is whichever list is shown.
const std::vector<std::vector<int>> kGroups = {
    {CZQESDView::IDC_PMT_LABEL, CZQESDView::IDC_READINGS4, CZQESDView::IDC_READINGS2, CZQESDView::IDC_VOLTS},
    {CZQESDView::IDC_TEMPERATURE_LABEL, CZQESDView::IDC_TEMPERATURE, CZQESDView::IDC_CELSIUS},
    {CZQESDView::ID_ZOOM_IN, CZQESDView::ID_ZOOM_OUT},
    {CZQESDView::IDC_CHANNEL_LABEL, CZQESDView::IDC_CHANNEL1, CZQESDView::IDC_CHANNEL1 + 1,
     CZQESDView::IDC_CHANNEL1 + 2, CZQESDView::IDC_CHANNEL1 + 3},
};

// A one-row list without a header in place of a placeholder, with `columns` equal columns.
wxListCtrl* makeList(wxWindow* parent, int id, int columns)
{
    // The same mapped id serves for the lookup and for the new list, so the list can later be
    // found under the placeholder's id.
    wxWindow* placeholder = parent->FindWindow(ui::wxIdOf(id));
    if (!placeholder)
        return nullptr;
    const wxRect r = placeholder->GetRect();
    placeholder->Destroy();
    auto* list = new wxListCtrl(parent, ui::wxIdOf(id), r.GetPosition(), r.GetSize(),
                                wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    // Rounded to the nearest pixel: 101 pixels over 4 columns are 25.25, so each gets 25.
    const int width = int(std::trunc(double(list->GetClientSize().x) / columns + 0.5));
    for (int c = 0; c < columns; ++c)
        list->InsertColumn(c, "", wxLIST_FORMAT_CENTRE, width);
    // The row has to exist before SetItem can fill its cells.
    list->InsertItem(0, "");
    return list;
}

} // namespace

IMPLEMENT_DYNCREATE(CZQESDView, CFormView)

CZQESDView::CZQESDView() : CFormView(kSampleDataForm)
{
    m_timer.SetOwner(this, kRefreshTimer);
    Bind(wxEVT_TIMER, [this](wxTimerEvent& e) { OnTimer(e.GetId()); });
}

CZQESDView::~CZQESDView()
{
    m_timer.Stop();
}

wxWindow* CZQESDView::item(int id) const
{
    return GetDlgItem(id);
}

wxListCtrl* CZQESDView::GetReadingsList() const
{
    return dynamic_cast<wxListCtrl*>(item(m_nReadingsId));
}

wxListCtrl* CZQESDView::GetTemperatureList() const
{
    return dynamic_cast<wxListCtrl*>(item(IDC_TEMPERATURE));
}

// The order of the steps matters: the pin comes first because the Update button is placed against
// it, and the lists must exist before the row is shifted and laid out. The method gives up with
// FALSE as soon as a control it needs is missing.
BOOL CZQESDView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!CFormView::Create(parent, id, rect))
        return FALSE;
    // The pointer is held here until the button has a parent, so a failure frees it.
    auto pin = std::make_unique<CPushPinButton>();
    if (!pin->SubclassControl(IDC_PIN, this))
        return FALSE;
    m_pPin = pin.release(); // owned by its parent window from here on
    m_pPin->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPin(); });
    // The Update button can be held down (while pinned): a two-state button in the template's place.
    wxWindow* templateButton = item(IDC_UPDATE);
    if (!templateButton)
        return FALSE;
    const wxSize size = templateButton->GetSize();
    templateButton->Destroy();
    const wxRect p = m_pPin->GetRect();
    // The new button ends where the pin begins: a pin at x 120 and a width of 50 put it at 70.
    auto* update = new wxToggleButton(this, IDC_UPDATE, "Update", wxPoint(p.x - size.x, p.y), size);
    update->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnUpdateButton(); });
    item(ID_ZOOM_IN)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnZoomIn(); });
    item(ID_ZOOM_OUT)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnZoomOut(); });
    item(IDC_WELL)->SetLabel("");
    for (int k = 0; k < 4; ++k)
        if (auto* box = dynamic_cast<wxCheckBox*>(item(IDC_CHANNEL1 + k)))
            box->SetValue(true);

    const bool four = Sampleio::GetInstrumentType() == kInstrument384;
    // Both lists are created on either instrument; this id decides which one GetReadingsList
    // returns and ShowInstrumentStatus fills.
    m_nReadingsId = four ? IDC_READINGS4 : IDC_READINGS2;
    wxListCtrl* readings4 = makeList(this, IDC_READINGS4, 4);
    wxListCtrl* readings2 = makeList(this, IDC_READINGS2, 2);
    wxListCtrl* temperature = makeList(this, IDC_TEMPERATURE, 1);
    if (!readings4 || !readings2 || !temperature)
        return FALSE;
    if (four) {
        readings2->Hide();
    } else {
        const wxRect r4 = readings4->GetRect(), r2 = readings2->GetRect();
        readings2->SetSize(r2.x, r4.y, r2.width, r4.height);
        readings4->Hide();
        // The controls on the right close up by the difference of the right edges: with edges at
        // 300 and 180 they move 120 pixels to the left.
        const int shift = r4.GetRight() - r2.GetRight();
        for (int moved : kRightOfReadings)
            if (wxWindow* w = item(moved))
                w->Move(w->GetPosition().x - shift, w->GetPosition().y);
    }
    for (wxListCtrl* list : {readings4, readings2, temperature}) {
        // The lists only show values: the focus stays with the view.
        list->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            // The focus is moved once the current event is finished, as changing it inside a focus
            // handler would upset the toolkit's own handling.
            CallAfter([this] { SetFocus(); });
        });
    }
    // No capillary is shown yet, so its controls start disabled.
    enableCapillaryControls(FALSE);
    // A form view routes no size messages of its own.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        CRect client;
        GetClientRect(&client);
        OnSize(0, client.Width(), client.Height());
        e.Skip();
    });
    const wxSize client = GetClientSize();
    layoutControls(client.x, client.y);
    return TRUE;
}

// Call this after Create, whose layout pass sets m_nGraphTop. The graph gets at least one pixel of
// height even when the view is too short for it.
BOOL CZQESDView::CreateGraphView(CTavikDoc* doc)
{
    m_pDoc = doc;
    auto graph = std::make_unique<CTavikGraphView>();
    const wxSize client = GetClientSize();
    if (!graph->Create(this, CTavikGraphView::kPaneId,
                       CRect(0, m_nGraphTop, client.x, std::max(client.y, m_nGraphTop + 1))))
        return FALSE;
    m_pGraphView = graph.release(); // owned by its parent window from here on
    // A view's ground is the window colour, under the message as under the graph.
    m_pGraphView->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    // The document is asked at each call, so the graph sees the current capillary. Without a
    // document the answer is 0, which makes it draw its message.
    m_pGraphView->getSelectedCapillary = [this] { return m_pDoc ? m_pDoc->m_nSelectedCapillary : 0; };
    layoutControls(client.x, client.y);
    return TRUE;
}

void CZQESDView::enableCapillaryControls(BOOL enable)
{
    for (int id : kCapillaryControls)
        if (wxWindow* w = item(id))
            w->Enable(enable != FALSE);
}

// The state is either one of three message ids or a capillary number counted from 1. Both share
// one int, so the ids must stay clear of the capillary numbers. The mode matters only for
// IDS_NO_RUNNING_SAMPLES, whose hook receives it.
void CZQESDView::SetDisplayState(int state, int mode)
{
    const bool message =
        state == IDS_NO_RUNNING_SAMPLES || state == IDS_SELECT_CAPILLARY || state == IDS_WAITING_FOR_SCANNING;
    // Showing a capillary leaves m_bCapillarySelection as it was, so timed reloads go on if
    // selection was already active.
    if (!message) {
        if (m_pDoc)
            m_pDoc->m_nSelectedCapillary = state;
        // Sampleio counts capillaries from 0, so state 5 asks for index 4.
        item(IDC_WELL)->SetLabel(wxString::FromUTF8(Sampleio::GetCapFileSuffix(state - 1, true)));
        enableCapillaryControls(TRUE);
        return;
    }
    CPelixLink* link = CTavikDoc::GetLink();
    if (state == IDS_NO_RUNNING_SAMPLES) {
        if (link)
            link->SetScanDisplay(FALSE);
        // The next run's first electropherogram may again find its trailer file not written yet.
        if (m_pDoc)
            m_pDoc->m_bTrailerExpected = TRUE;
        if (onNoRunningSamples)
            onNoRunningSamples(mode);
    }
    // The other two messages end the selection: bricks can no longer be picked and OnTimer stops
    // reloading until IDS_SELECT_CAPILLARY sets the flag again.
    if (state != IDS_SELECT_CAPILLARY) {
        if (allowBrickSelection)
            allowBrickSelection(FALSE);
        if (state == IDS_WAITING_FOR_SCANNING && link)
            link->SetScanDisplay(TRUE);
        m_bCapillarySelection = FALSE;
    }
    if (m_pGraphView) {
        m_pGraphView->m_csMessage = DisplayStateText(state);
        // This deletes the panes, which would otherwise cover the message.
        m_pGraphView->SelectAllGraphs();
    }
    // The graph draws its message only for capillary 0, so this must be set before the Refresh at
    // the end.
    if (m_pDoc)
        m_pDoc->m_nSelectedCapillary = 0;
    item(IDC_WELL)->SetLabel("");
    enableCapillaryControls(FALSE);
    if (state == IDS_SELECT_CAPILLARY) {
        if (allowBrickSelection)
            allowBrickSelection(TRUE);
        m_bCapillarySelection = TRUE;
        if (clearWarningFlags)
            clearWarningFlags();
    }
    if (m_pGraphView)
        m_pGraphView->Refresh();
}

// The readings must hold at least as many values as the shown list has columns, four or two. Null
// blanks the cells, while the temperature is written either way.
void CZQESDView::ShowInstrumentStatus(const std::uint32_t* readings, double temperature)
{
    if (wxListCtrl* list = GetTemperatureList())
        list->SetItem(0, 0, wxString::FromUTF8(FormatTemperature(temperature)));
    if (wxListCtrl* list = GetReadingsList()) {
        for (int c = 0; c < list->GetColumnCount(); ++c)
            list->SetItem(0, c, readings ? wxString::FromUTF8(FormatReading(readings[c])) : wxString());
    }
}

void CZQESDView::ReloadCapillary()
{
    if (!m_pRunImageView || !m_pRunImageView->GetBrickCtrl())
        return;
    const int brick = m_pRunImageView->GetBrickCtrl()->GetSelectedBrick();
    if (brick < 0)
        return;
    // This is the same call that confirms a brick picked by the user, so a reload takes the same
    // path. It expects a capillary counted from 0, hence the conversion from the brick.
    m_pRunImageView->ConfirmCapillary(CBrickListCtrl::BrickToCapillary(brick));
}

// Without the pin this does nothing. An unchanged interval leaves the timer running, so repeated
// calls do not put off the next tick.
void CZQESDView::SetRefreshTimer(BOOL restart)
{
    if (!m_pPin || !m_pPin->IsPinned())
        return;
    // The interval is in seconds, 5 when there are no parameters, which gives a timer period of
    // 5000 ms.
    const int interval = m_pRunImageParameters ? m_pRunImageParameters->m_nUpdateFrequency : 5;
    if (interval == m_nRefreshInterval)
        return;
    if (restart)
        m_timer.Stop();
    m_nRefreshInterval = interval;
    m_timer.Start(interval * 1000);
}

void CZQESDView::OnUpdateButton()
{
    const BOOL pinned = m_pPin && m_pPin->IsPinned();
    // The click has already flipped the two-state button, so its value is set back to match the
    // pin: down while pinned, up otherwise.
    if (auto* update = dynamic_cast<wxToggleButton*>(item(IDC_UPDATE)))
        update->SetValue(pinned != FALSE);
    if (!pinned)
        ReloadCapillary();
}

BOOL CZQESDView::IsUpdateHeldDown() const
{
    const auto* update = dynamic_cast<const wxToggleButton*>(item(IDC_UPDATE));
    return update && update->GetValue() ? TRUE : FALSE;
}

void CZQESDView::OnPin()
{
    if (!m_pPin)
        return;
    m_pPin->Toggle();
    // Pinned, the Update button stays down: the timer does the reloading.
    if (auto* update = dynamic_cast<wxToggleButton*>(item(IDC_UPDATE)))
        update->SetValue(m_pPin->IsPinned() != FALSE);
    if (!m_pPin->IsPinned()) {
        m_timer.Stop();
        // No usable interval equals -1, so the next pinning passes the comparison in
        // SetRefreshTimer and starts the timer again even at the same frequency.
        m_nRefreshInterval = -1;
        return;
    }
    if (m_pGraphView)
        m_pGraphView->OnViewSelect();
    SetRefreshTimer(TRUE);
}

void CZQESDView::OnTimer(int id)
{
    // While selection is off the ticks are ignored, though the timer keeps running as long as the
    // pin is down.
    if (id == kRefreshTimer && m_bCapillarySelection)
        ReloadCapillary();
}

void CZQESDView::OnZoomIn()
{
    // Zooming in releases the pin through OnPin, which stops the timer; a reload ending in
    // ShowTraces would replace the zoomed pane.
    if (m_pPin && m_pPin->IsPinned())
        OnPin();
    if (m_pGraphView)
        m_pGraphView->OnViewZoomin();
}

void CZQESDView::OnZoomOut()
{
    if (m_pGraphView)
        m_pGraphView->OnViewZoomout();
}

// A missing box counts as unticked, unlike a missing view in CRunImagePanes, where all four count
// as ticked.
void CZQESDView::GetChannelBoxes(BOOL ticked[4])
{
    for (int k = 0; k < 4; ++k) {
        const auto* box = dynamic_cast<const wxCheckBox*>(item(IDC_CHANNEL1 + k));
        ticked[k] = box && box->GetValue() ? TRUE : FALSE;
    }
}

void CZQESDView::ShowElectropherogram(std::vector<CElectropherogramTrace> traces,
                                      const std::vector<int>& channels)
{
    if (m_pGraphView)
        m_pGraphView->ShowTraces(std::move(traces), channels);
}

// Readings that are not null must hold four values, even when only the two-reading list is shown.
void CZQESDView::ShowInstrumentStatus(const int* readings, float temperature)
{
    std::uint32_t values[4] = {};
    if (readings)
        for (int k = 0; k < 4; ++k)
            values[k] = static_cast<std::uint32_t>(readings[k]);
    // The unsigned pointer and the double select the other overload; null is passed on so that the
    // cells go blank.
    ShowInstrumentStatus(readings ? values : nullptr, double(temperature));
}

void CZQESDView::OnSize(UINT, int cx, int cy)
{
    layoutControls(cx, cy);
    // The hook runs after the layout, so it finds the controls in their new places.
    if (onSized)
        onSized();
}

// Places the graph below the row, then measures the groups and spreads them over the width right
// of the pin. It needs the Update button and the pin, so calls before both exist do nothing.
void CZQESDView::layoutControls(int cx, int cy)
{
    wxWindow* update = item(IDC_UPDATE);
    if (cx <= 0 || cy <= 0 || !update || !m_pPin)
        return;
    const wxRect u = update->GetRect();
    // The margin above the button is repeated below it: y 6 and height 23 give a bottom of 28 and
    // a graph top of 35.
    m_nGraphTop = u.y + u.GetBottom() + 1;
    if (m_pGraphView)
        m_pGraphView->SetSize(0, m_nGraphTop, cx, std::max(cy - m_nGraphTop, 1));

    // Each group keeps its inner spacing; the gaps between them share the free width.
    struct Extent {
        int left, right;
    };
    std::vector<Extent> extents;
    int total = 0;
    for (const std::vector<int>& group : kGroups) {
        Extent e{INT_MAX, INT_MIN};
        for (int id : group) {
            wxWindow* w = item(id);
            // Hidden controls do not count, so only the readings list in use adds to the group's
            // width.
            if (!w || !w->IsShown())
                continue;
            e.left = std::min(e.left, w->GetPosition().x);
            // GetRight is the last pixel inside the control, so one is added to get the edge after
            // it.
            e.right = std::max(e.right, w->GetRect().GetRight() + 1);
        }
        // A group with nothing shown still holds INT_MAX and INT_MIN, whose difference would
        // overflow; it becomes zero wide instead.
        if (e.left > e.right)
            e = {0, 0};
        extents.push_back(e);
        total += e.right - e.left;
    }
    const int fixed = m_pPin->GetRect().GetRight() + 1;
    // Four groups make five gaps, counting those before the first and after the last. A width of
    // 900 with fixed 150 and total 500 leaves 250, so each gap is 50.
    const int groups = int(kGroups.size());
    // A narrow view keeps a gap a reader sees between the groups (the pin and "PMT's:", "°C" and
    // Zoom In would touch), even when the channel boxes then run past the right edge.
    const int gap =
        std::max(kMinimumGroupGap, int(std::trunc(double(cx - fixed - total) / (groups + 1) + 0.5)));
    int x = fixed + gap;
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
        // One shift moves the whole group, hidden controls included, which keeps its inner
        // spacing. It is taken from the current positions, so a second pass at the same size moves
        // nothing.
        const int shift = x - extents[g].left;
        for (int id : kGroups[g])
            if (wxWindow* w = item(id))
                w->Move(w->GetPosition().x + shift, w->GetPosition().y);
        x += extents[g].right - extents[g].left + gap;
    }
}
