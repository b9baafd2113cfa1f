// SampleListDoc.cpp -- paging through a sample list.
#include "plotkit/SampleListDoc.h"

#include "plotkit/GraphVect.h"

// Keeps one page of a longer sample list in memory and moves a focus through the whole list.
// m_focus and m_pageStart count from the start of the list, while getTraceDoc takes an index
// within the page, so the moves pass it the difference. A move that leaves the page goes through
// loadPage, which frees the old samples before it asks loadNewPage for others. initUpdate sets the
// total and page size that the moves rely on.
IMPLEMENT_DYNCREATE(ZQSampleListDoc, CDocument)

ZQSampleListDoc::~ZQSampleListDoc()
{
    cleanUpData();
}

void ZQSampleListDoc::cleanUpData()
{
    // The panes draw the samples' series: they go first, so no pane draws a freed series.
    for (ui::DocumentView* view : std::vector<ui::DocumentView*>(GetViews()))
        if (auto* panes = dynamic_cast<plotkit::ISamplePanes*>(view))
            panes->vDeleteAll();
    for (int i = m_samples.GetUpperBound(); i >= 0; --i)
        delete m_samples.GetAt(i);
    m_samples.RemoveAll();
    // It points at one of the samples just deleted, so it must not outlive them.
    m_onFocus = nullptr;
}

C2DGraphVect* ZQSampleListDoc::pGetGraphVect(const C2DData* series) const
{
    const auto* panes =
        GetViews().empty() ? nullptr : dynamic_cast<const plotkit::IGraphPanes*>(GetViews().front());
    return panes ? panes->pFindGraphVect(series) : nullptr;
}

C2DGraph* ZQSampleListDoc::pGetGraph(const C2DData* series) const
{
    return plotkit::findGraph(pGetGraphVect(series), series);
}

C2DDataVect* ZQSampleListDoc::getTraceDoc(int i) const
{
    return i >= 0 && i < m_samples.GetSize() ? m_samples.GetAt(i) : nullptr;
}

void ZQSampleListDoc::loadPage(int start)
{
    m_pageStart = start;
    cleanUpData();
    loadNewPage(start, m_pageSize);
}

void ZQSampleListDoc::initUpdate(int total, std::uint8_t pageSize)
{
    cleanUpData();
    m_pageSize = pageSize;
    m_total = total;
    m_pageStart = 0;
    m_focus = 0;
    loadNewPage(0, m_pageSize);
}

int ZQSampleListDoc::calculateNumSamplesOnPage() const
{
    return std::min<int>(m_pageSize, m_total - m_pageStart);
}

BOOL ZQSampleListDoc::isFocusAtFirst(BOOL byPage) const
{
    return m_focus < m_pageSize && (byPage || m_focus == 0);
}

BOOL ZQSampleListDoc::isFocusAtLast(BOOL byPage) const
{
    return m_total - m_pageStart - 1 < m_pageSize && (byPage || m_focus == m_total - 1);
}

void ZQSampleListDoc::goNext(BOOL byPage)
{
    // When stepping by sample, a new page is loaded only from the last sample of this one: with 10
    // per page and focus 9, next is 10 and equals m_focus + 1.
    const int next = m_pageStart + m_pageSize;
    if (next < m_total && (byPage || next == m_focus + 1))
        loadPage(next);
    if (byPage)
        m_focus = m_pageStart;
    else if (m_focus < m_total - 1)
        ++m_focus;
    if (C2DDataVect* sample = getTraceDoc(m_focus - m_pageStart))
        m_onFocus = sample;
}

void ZQSampleListDoc::goPrevious(BOOL byPage)
{
    const int previous = m_pageStart - m_pageSize;
    if (previous >= 0 && (byPage || m_pageStart == m_focus))
        loadPage(previous);
    if (byPage)
        m_focus = m_pageStart;
    else if (m_focus > 0)
        --m_focus;
    if (m_focus >= m_pageStart)
        m_onFocus = getTraceDoc(m_focus - m_pageStart);
}

void ZQSampleListDoc::goFirstSample()
{
    if (m_pageStart != 0)
        loadPage(0);
    m_focus = 0;
    m_onFocus = getTraceDoc(0); // null when the owner supplied no sample
}

void ZQSampleListDoc::goLast(BOOL byPage)
{
    const int t = m_total;
    const int s = m_pageSize;
    // A list without pages has no last page to go to.
    if (s == 0 || t <= 0)
        return;
    // 25 samples by 10 start the last page at 10 * 2 = 20; 20 samples start it at 20 - 10 = 10,
    // because a page at 20 would be empty.
    if (m_pageStart + s < t)
        loadPage(t % s != 0 ? s * (t / s) : t - s);
    m_focus = byPage ? m_pageStart : t - 1;
    // These moves start pages at multiples of s, so the remainder is the index within the page.
    m_onFocus = getTraceDoc(m_focus % s);
}
