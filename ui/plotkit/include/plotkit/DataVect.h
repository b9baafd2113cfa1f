// plotkit/DataVect.h -- the data documents: the series of one graph window and their graph file.
#pragma once

#include "plotkit/SeriesHolder.h"
#include "plotkit/Types.h"

#include <ui/Document.h>

#include <span>
#include <string>

class C2DGraph;
class C2DGraphVect;

namespace plotkit {
/// What a data document asks of the view that shows it in graph panes (the window library's data
/// view answers): the pane graph document that draws a series.
class IGraphPanes {
public:
    virtual ~IGraphPanes() = default;
    /// The graph document of the first pane with a graph of `series`; null when none has one.
    virtual C2DGraphVect* pFindGraphVect(const C2DData* series) const = 0;
    /// The graph of `series` in that pane; null when none has one.
    virtual C2DGraph* pFindGraph(const C2DData* series) const = 0;
};
} // namespace plotkit

class C2DDataVect : public CDocument, public plotkit::SeriesHolder {
    DECLARE_DYNCREATE(C2DDataVect)
public:
    /// Starts modified.
    C2DDataVect();
    /// Destroys every series still held, last first.
    ~C2DDataVect() override;

    /// Appends the series (owned from now on) and returns its index.
    int Add(C2DData* data);
    void RemoveAt(int index, int count = 1) { m_data.RemoveAt(index, count); }
    /// Drops `data` from the list without destroying it.
    void vRemove(C2DData* data) override;
    C2DDataVect* pDataDocument() override { return this; }
    C2DData* GetAt(int i) const { return m_data.GetAt(i); }
    C2DData* operator[](int i) const { return m_data.GetAt(i); }
    int GetSize() const { return m_data.GetSize(); }
    int GetUpperBound() const { return m_data.GetUpperBound(); }
    /// Gives the series up: back pointers cleared, list emptied, nothing destroyed.
    void vDetachData();
    C2DGraphVect* getGraphAttribute() const { return m_graphAttribute; }
    /// The document's first view (its data view), or null.
    ui::DocumentView* pGetDataView() const { return GetViews().empty() ? nullptr : GetViews().front(); }
    /// The graph document of the first pane of the data view drawing `series`; null without one.
    C2DGraphVect* pGetGraphVect(const C2DData* series) const;
    /// The graph that draws `series` there.
    C2DGraph* pGetGraph(const C2DData* series) const;

    virtual std::string getCaption() const { return {}; }
    /// The colours the graphs of this document's series offer when the program has a table of its
    /// own; their lines then take these colours on screen as well, not the palette's. Empty: the
    /// library's colours.
    virtual std::span<const COLORREF> graphColours() const { return {}; }
    /// A data document is never created empty through File New.
    BOOL OnNewDocument() override { return 0; }
    /// Appends the line profiles of a graph file and the series of the program's registered kinds
    /// (plotkit/SeriesKinds.h), in file order; FALSE when it cannot be opened.
    virtual BOOL OnOpenDocument(const char* path);
    /// Writes every series as a graph file. The file is built beside nothing and replaces `path`
    /// only when complete, so a failed save keeps the old file.
    virtual BOOL OnSaveDocument(const char* path);

    /// Writes every series into an open graph file in define mode; false at the first failure.
    bool bWriteAll(int file);

protected:
    /// Reads the series of an open graph file, building each line profile as `Series`, and the
    /// registered kinds' series when `otherKinds`.
    template <class Series>
    void vReadProfiles(int file, bool integrate, bool otherKinds);

    C2DDataList m_data;
    C2DGraphVect* m_graphAttribute = nullptr;
};

/// The instrument programs' data document: line profiles come back as plain line series.
class CNDataVector : public C2DDataVect {
    DECLARE_DYNCREATE(CNDataVector)
public:
    /// As OnOpenDocument, then integrates each series again with its stored parameters.
    virtual BOOL loadDocument(const char* path);
    BOOL OnOpenDocument(const char* path) override;
};
