// PlateParamPages.cpp -- the five pages of the plate parameter view inside its tab control: their
// placement at first display, which controls each shows, the optics diagram of the chemistry page
// and the sample table's place and width steps.
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateParamView.h>

#include <cellform/SampleFormView.h>
#include <sampleio/Sampleio.h>

#include <wx/settings.h>

#include <algorithm>
#include <set>

namespace {

bool isInstrumentType2()
{
    return Sampleio::GetInstrumentType() == kInstrument384;
}

// Where the sample page was placed, so a sample form view made again lands there too.
struct SamplePlace {
    // Set during layoutPages; until then placeSampleList does nothing.
    bool stored = false;
    CRect page;
    int gap = 0;
};
// Held outside the class, so it outlasts each sample form view and is shared by all parameter
// views.
SamplePlace g_samplePlace;

} // namespace

CRect CPlateParamView::itemRect(int id) const
{
    wxWindow* w = GetDlgItem(id);
    if (!w)
        return {};
    const wxRect r = w->GetRect();
    return CRect(r.x, r.y, r.x + r.width, r.y + r.height);
}

void CPlateParamView::moveItem(int id, int dx, int dy)
{
    if (wxWindow* w = GetDlgItem(id))
        w->Move(w->GetPosition() + wxPoint(dx, dy));
}

int CPlateParamView::appType() const
{
    return m_pBox ? m_pBox->GetCurrentAppType() : 0;
}

// Replaces the current form, if there is one. On the first call the placing is left to
// layoutPages, which also works out the place; later calls reuse the stored one.
void CPlateParamView::CreateSampleFormView(BOOL bFirst)
{
    if (m_pSampleForm)
        m_pSampleForm->Destroy();
    m_pSampleForm = dynamic_cast<CSampleFormView*>(CRuntimeClass::CreateObject("CSampleFormView"));
    if (!m_pSampleForm)
        return;
    m_pSampleForm->Create(this, kSampleFormChildID, CRect(0, 0, 200, 200));
    m_pSampleForm->SetScrollRate(1, 0);
    m_pSampleForm->Raise();
    m_pSampleForm->Show();
    m_pSampleForm->OnInitialUpdate();
    // The width steps were worked out from the old form's table and must be calculated again.
    m_bWidthsDone = FALSE;
    if (!bFirst && g_samplePlace.stored)
        placeSampleList(false);
}

void CPlateParamView::DropSampleFormView()
{
    if (m_pSampleForm)
        m_pSampleForm->Destroy();
    m_pSampleForm = nullptr;
    m_bWidthsDone = FALSE;
}

void CPlateParamView::OnSwitchInstrParTab(BOOL bFirst)
{
    if (bFirst)
        layoutPages();
    showCurrentPage();
}

void CPlateParamView::layoutPages()
{
    // Before the first layout the tab control has no page rectangle, so the placeholder in the
    // dialog gives the starting one.
    CRect t = m_pTab->GetPageRect().IsRectEmpty() ? itemRect(50290) : m_pTab->GetPageRect();
    const int h = m_pTab->GetItemHeight();
    if (!isInstrumentType2()) {
        // Without beamsplitter C the optics group is centred.
        const int d = (itemRect(50250).right - itemRect(50236).right) / 2;
        for (int id : m_pages[1])
            if (id != 50322 && id != 50278 && id != 50301 && id != 50299 && id != 50279)
                moveItem(id, d, 0);
    }
    const int frames[5] = {50282, 50254, kSampleFormID, 50313, 50289};
    const CSize margins = m_pSampleForm ? m_pSampleForm->GetListCtrlMargins() : CSize();
    for (int p = 0; p < 5; ++p) {
        CRect f = itemRect(frames[p]);
        if (p == 2) {
            // Room for the table, the row of step buttons and two margins, one of them between
            // table and buttons as in placeSampleList.
            f.bottom = f.top + 2 * margins.cy + itemRect(50311).Height() + m_pSampleForm->CalcHight();
            // The page is as wide as a table that shows every well's "NOT USED" whole.
            f.right =
                std::max(int(f.right), int(f.left) + 2 * margins.cx + m_pSampleForm->GetMinTableWidth());
        }
        // The rectangle grows only to the right and downwards. Its top left corner stays, so pages
        // already placed remain correct and the final size holds the largest page.
        if (t.Width() < f.Width())
            t.right = t.left + f.Width();
        if (t.Height() < h + 3 + f.Height())
            t.bottom = t.top + h + 3 + f.Height();
        // All controls of a page get the same shift, which keeps their arrangement. For a tab at
        // (10, 50) with item height 24 and a frame at (4, 170), the shift is 7 and -93.
        const int dx = t.left + 1 - f.left;
        const int dy = t.top + h + 3 - f.top;
        for (int id : m_pages[std::size_t(p)])
            moveItem(id, dx, dy);
        // The frames only place their pages; the tab control draws the page's border.
        if (p != 2)
            if (wxWindow* w = GetDlgItem(frames[p]))
                w->Hide();
    }
    m_pTab->SetPageRect(t);
    g_samplePlace.page = CRect(t.left + 1, t.top + h + 3, t.right - 1, t.bottom);
    g_samplePlace.gap = margins.cy;
    // Must be set before placeSampleList, which otherwise returns at once.
    g_samplePlace.stored = true;
    placeSampleList(true);

    // The optics diagram: brackets joining two items to the one they lead to.
    const int brackets[3][3] = {{50230, 50232, 50235}, {50233, 50234, 50236}, {50235, 50236, 50250}};
    const CRect tab = m_pTab->GetPageRect();
    // Makes points relative to the tab rectangle, since PaintPage adds its corner again. The
    // controls must be in their final places by now.
    auto local = [&](CPoint p) { return CPoint(p.x - tab.left, p.y - tab.top); };
    CDrawTabCtrl::Outline lines;
    // The third bracket leads to beamsplitter C, which is shown only on instrument type 2.
    for (int b = 0; b < (isInstrumentType2() ? 3 : 2); ++b) {
        const CRect up = itemRect(brackets[b][0]);
        const CRect low = itemRect(brackets[b][1]);
        const CRect target = itemRect(brackets[b][2]);
        const CPoint p1 = local(CPoint(up.right, (up.top + up.bottom) / 2));
        const CPoint p2 = local(CPoint(low.right, (low.top + low.bottom) / 2));
        const CPoint p3 = local(CPoint(target.left, (target.top + target.bottom) / 2));
        // The upright lies halfway between the items and their target: in template units, filters
        // ending at 184 and a beamsplitter starting at 212 put it at 198. The first polyline joins
        // the two items through it, the second leads from it to the target.
        const int xm = (p1.x + p3.x) / 2;
        lines.push_back({p1, CPoint(xm, p1.y), CPoint(xm, p2.y), p2});
        lines.push_back({CPoint(xm, p3.y), p3});
    }
    m_pTab->SetOutline(1, lines);

    const int plateBottom = itemRect(50251).bottom;
    // Leaves the left margin again on the right, and twice the gap between plate ID and tab at the
    // bottom.
    SetVirtualSize(t.right + t.left, t.bottom + 2 * (t.top - plateBottom));
    SetScrollRate(8, 8);
    m_bLaidOut = TRUE;
}

void CPlateParamView::placeSampleList(bool store)
{
    if (!m_pSampleForm || !g_samplePlace.stored)
        return;
    const CRect& page = g_samplePlace.page;
    const int height = m_pSampleForm->CalcHight();
    m_pSampleForm->SetSize(page.left, page.top, page.Width(), height);
    const CRect shrink = itemRect(50311);
    const CRect grow = itemRect(50310);
    const int centre = page.left + page.Width() / 2;
    const int top = page.top + height + g_samplePlace.gap;
    // The right edge of the "<<" button lands on the page's centre. Both buttons get the same
    // shift, so their spacing stays.
    const int dx = centre - shrink.right;
    moveItem(50311, dx, top - shrink.top);
    moveItem(50310, dx, top - grow.top + (grow.top - shrink.top));
    (void)store;
    SetSampleListSize(TRUE);
}

// Shows the current page's controls, except those that the application type or the instrument does
// not have, and hides those of the other pages. Type 0 is also what appType returns without a box.
void CPlateParamView::showCurrentPage()
{
    std::set<int> hidden;
    const int app = appType();
    if (app == 0 || app == 1)
        hidden.insert({50339, 50340, 50341, 50342, 50343, 50344, 50345, 50346});
    if (app == 1 || app == 2)
        hidden.insert({50312, 50317});
    if (!isInstrumentType2())
        hidden.insert({50306, 50307, 50350, 50351, 50352, 50353, 50250, 50285});
    const int current = m_pTab->GetCurSel();
    for (int p = 0; p < 5; ++p)
        for (int id : m_pages[std::size_t(p)])
            if (wxWindow* w = GetDlgItem(id))
                w->Show(p == current && !hidden.count(id));
    // The step buttons share their page with the sample form view and must stay above it.
    for (int id : {50311, 50310})
        if (wxWindow* w = GetDlgItem(id))
            w->Raise();
    m_pTab->DrawOutline(current, TRUE);
}

// Has to run before the selection changes, because it finds the page to leave through GetCurSel.
// An edit still open in the sample table is saved here.
void CPlateParamView::PreSwitchInstrParTab()
{
    const int current = m_pTab->GetCurSel();
    if (current < 0)
        return;
    for (int id : m_pages[std::size_t(current)])
        if (wxWindow* w = GetDlgItem(id))
            w->Hide();
    if (current == 2 && m_pSampleForm)
        m_pSampleForm->GetSampleListCtrl()->SaveEdit();
    m_pTab->DrawOutline(current, FALSE);
}

// Goes through the same steps as a page switch needs: hide the old page, select, show the new one.
// SetCurSel runs no callbacks, so nothing happens twice.
void CPlateParamView::SetInstrParTabPage(int page)
{
    if (!m_pTab || page < 0 || page >= m_pTab->GetItemCount())
        return;
    PreSwitchInstrParTab();
    m_pTab->SetCurSel(page);
    OnSwitchInstrParTab(FALSE);
}

// The label changes at once, but the tab's title waits for RefreshInstrParTabPage, which
// m_bTitlesChanged tells to set it.
void CPlateParamView::SetAppSpecificTitles(BOOL bPlateSet)
{
    m_csSamplePageTitle = bPlateSet ? "File Names" : "Sample Names";
    m_csPlateIDLabel = bPlateSet ? "Plate Set ID (or .psd file name)" : "Plate ID (or .psd file name)";
    SetDlgItemText(50323, m_csPlateIDLabel);
    if (m_pTab && m_pTab->GetItemCount() > 0)
        m_bTitlesChanged = TRUE;
}

void CPlateParamView::RefreshInstrParTabPage()
{
    if (!m_pTab)
        return;
    if (m_bTitlesChanged) {
        m_pTab->SetItemText(2, m_csSamplePageTitle.c_str());
        m_bTitlesChanged = FALSE;
        m_pTab->Refresh();
        m_pTab->Update();
    }
    OnSwitchInstrParTab(FALSE);
}

void CPlateParamView::rearrangeOptionalPage()
{
    auto toRowOf = [this](int id, int other) {
        wxWindow* w = GetDlgItem(id);
        wxWindow* o = GetDlgItem(other);
        if (w && o)
            w->Move(w->GetPosition().x, o->GetPosition().y);
    };
    // Base caller and run temperature move up into the rows of PMT4 and PMT3, which are hidden on
    // these instruments.
    if (!isInstrumentType2()) {
        toRowOf(50317, 50351);
        toRowOf(50312, 50307);
        toRowOf(50283, 50350);
        toRowOf(50228, 50306);
        toRowOf(50318, 50352);
    }
    // Comes last, because it takes the base caller's row after any move above. The two can share
    // it: for application types 0, 1 and 2, showCurrentPage shows at most one of them.
    toRowOf(50345, 50317);
    toRowOf(50346, 50312);
}

// ---- width steps of the sample table ----

void CPlateParamView::CalcWidths()
{
    if (m_bWidthsDone || !m_pSampleForm)
        return;
    CTableCtrl* table = m_pSampleForm->GetSampleListCtrl();
    CRect r;
    table->GetRectInOwner(&r);
    const int s = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int w0 = r.Width();
    const int m = m_pSampleForm->GetListCtrlMargins().cx;
    const int n = table->GetNumColumns();
    // Gives each column a quarter of the usable screen width. With a screen of 1920, margins of 10
    // and 12 columns, 1900 * 3 * 12 / 12 makes 5700. Tables of up to two columns keep their width.
    const int w = n > 2 ? int(double(s - 2 * m) * 3 * n * 0.083333336 + 0.5) : w0;
    static const int steps[7] = {1, 1, 2, 3, 3, 4, 4};
    // Halving picks the entry: 6 columns give 3 steps, 12 give 4. Other column counts leave
    // m_nNumSteps as it is.
    if (n >= 2 && n <= 12)
        m_nNumSteps = steps[n / 2];
    // With four steps from 600 to 2400 the widths are 600, 1200, 1800 and 2400; with three they
    // are 600, 1200 and 2400.
    m_widths.assign(std::size_t(m_nNumSteps), w0);
    if (m_nNumSteps > 2)
        m_widths[1] = w0 + (w - w0) / 3;
    if (m_nNumSteps > 3)
        m_widths[2] = (m_widths[1] + w) / 2;
    m_widths[std::size_t(m_nNumSteps - 1)] = w;
    m_bWidthsDone = TRUE;
}

// Applies the current width step to the table. A reset first goes back to the narrowest step and
// sets both buttons to match.
void CPlateParamView::SetSampleListSize(BOOL bReset)
{
    if (!m_pSampleForm)
        return;
    if (bReset) {
        m_nWidthStep = 0;
        enableItem(50311, FALSE);
        // Every well shown (-1) is more than 16 capillaries.
        const int shown = CSampleFormView::m_static_nNumSparvexCapillaries;
        enableItem(50310, shown == -1 || shown > 16);
        CalcWidths();
    }
    if (m_widths.empty())
        return;
    CTableCtrl* table = m_pSampleForm->GetSampleListCtrl();
    CRect r;
    table->GetRectInOwner(&r);
    CRect placed(r.left, r.top, r.left + m_widths[std::size_t(m_nWidthStep)], r.top + r.Height());
    m_pSampleForm->SetSkipOnSize(TRUE);
    table->MoveWindow(&placed);
    m_pSampleForm->PosFrame();
    const int margin = m_pSampleForm->GetListCtrlMargins().cx;
    // Makes the form scroll sideways over a table that is wider than the page.
    m_pSampleForm->SetVirtualSize(2 * margin + placed.Width(), r.Height());
    m_pSampleForm->SetSkipOnSize(FALSE);
    // Shows the current page again without a new layout, so this does not lead back into
    // layoutPages.
    if (bReset)
        SetInstrParTabPage(m_pTab->GetCurSel());
}

void CPlateParamView::SwitchSize(BOOL bWider)
{
    CalcWidths();
    const int last = m_nNumSteps - 1;
    // At either end the call does nothing, which keeps m_nWidthStep a valid index into m_widths.
    if (bWider ? m_nWidthStep >= last : m_nWidthStep <= 0)
        return;
    // The tests look at the step before the change. With four steps, going from 0 to 1 enables
    // "<<", and going from 2 to 3 disables ">>".
    if (m_nWidthStep == 0)
        enableItem(50311, TRUE);
    if (m_nWidthStep == last)
        enableItem(50310, TRUE);
    if (!bWider && m_nWidthStep == 1)
        enableItem(50311, FALSE);
    if (bWider && m_nWidthStep + 1 == last)
        enableItem(50310, FALSE);
    m_nWidthStep += bWider ? 1 : -1;
    SetSampleListSize(FALSE);
}
