// plotkit/SampleListDoc.h -- a long list of samples shown a page at a time: the paging rules and
// the data documents of the current page. The owner supplies the samples through loadNewPage.
#pragma once

#include "plotkit/DataVect.h"

#include <cstdint>
#include <string>

class C2DGraph;

namespace plotkit {
/// A view of a sample list that shows the page in panes: they go before the page's samples do.
class ISamplePanes {
public:
    virtual ~ISamplePanes() = default;
    virtual void vDeleteAll() = 0;
};
} // namespace plotkit

class ZQSampleListDoc : public CDocument {
    DECLARE_DYNCREATE(ZQSampleListDoc)
public:
    ZQSampleListDoc() = default;
    /// Deletes the samples of the page.
    ~ZQSampleListDoc() override;

    /// Starts the list: `total` samples, `pageSize` per page, the first page loaded.
    virtual void initUpdate(int total, std::uint8_t pageSize);
    virtual void displayMessage(const std::string&) const { }
    /// Must append (with Add) the data documents of samples first .. first + count - 1 that exist.
    virtual void loadNewPage(int, int) { }

    void goNext(BOOL byPage);
    void goPrevious(BOOL byPage);
    void goLast(BOOL byPage);
    void goFirstSample();
    BOOL isFocusAtFirst(BOOL byPage) const;
    BOOL isFocusAtLast(BOOL byPage) const;
    int calculateNumSamplesOnPage() const;

    int Add(C2DDataVect* sample) { return m_samples.Add(sample); }
    C2DDataVect* GetAt(int i) const { return m_samples.GetAt(i); }
    C2DDataVect* operator[](int i) const { return m_samples.GetAt(i); }
    int GetSize() const { return m_samples.GetSize(); }
    int GetUpperBound() const { return m_samples.GetUpperBound(); }
    void RemoveAll() { m_samples.RemoveAll(); }
    /// The i-th sample of the page; null past the end.
    C2DDataVect* getTraceDoc(int i) const;
    C2DDataVect* getSampleOnFocus() const { return m_onFocus; }
    void setSampleOnFocus(C2DDataVect* sample) { m_onFocus = sample; }
    int getPageSize() const { return m_pageSize; }
    int getFocus() const { return m_focus; }
    int getPageStart() const { return m_pageStart; }
    /// Removes the panes of the sample list views, then deletes the page's samples, last first.
    void cleanUpData();
    /// The graph document (or graph) of the first view's panes that draws `series`; null without.
    C2DGraphVect* pGetGraphVect(const C2DData* series) const;
    C2DGraph* pGetGraph(const C2DData* series) const;

private:
    void loadPage(int start);

    CNDataVectList m_samples;
    C2DDataVect* m_onFocus = nullptr;
    int m_focus = 0;
    int m_pageStart = 0;
    std::uint8_t m_pageSize = 0;
    int m_total = 0;
};
