// plotkit/DataView.h -- the view of a data document: a stack of graph panes with selection, copy,
// cut, paste and delete through the clipboard, merge and split, maximize, print and the panes'
// interaction modes; and the instrument programs' data view with one pane for all series.
#pragma once

#include "plotkit/DataVect.h"
#include "plotkit/GraphView.h"

using C2DGraphViewList = CTypedPtrArray<C2DGraphView>;

/// Commands of the instrument data view's View menu.
enum DataViewCommand : int {
    ID_VIEW_ZOOMIN = 32772,
    ID_VIEW_ZOOMOUT = 32773,
    ID_VIEW_SELECT = 32774,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
};

class C2DDataView : public CView, public plotkit::IGraphPanes, public plotkit::PaneStack {
    DECLARE_DYNCREATE(C2DDataView)
public:
    C2DDataView() = default;
    C2DDataVect* GetDocument() const;
    void OnInitialUpdate() override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    /// Stays the active view when one of its own panes (or their parts) is clicked, so commands
    /// keep reaching it; the clicked window keeps the keyboard.
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;

    virtual void vSelectOnly(int childId);
    virtual BOOL bCanPrint();
    virtual BOOL bCanCut();
    virtual BOOL bCanCopy();
    virtual BOOL bCanPaste();
    virtual BOOL bCanDelete();
    virtual void vCut();
    virtual void vCopy();
    virtual void vPaste();
    virtual void vDelete();
    virtual BOOL bCanMerge();
    virtual BOOL bCanSplit();
    virtual void vMerge();
    virtual void vSplit();
    virtual BOOL bCanMaximize();
    virtual BOOL bIsMaximized();
    virtual void vMaximize();
    virtual void vRestore();
    virtual BOOL bHasPeaks();
    virtual BOOL bCanModifyPeaks();
    virtual BOOL bCanSelectBaseline();
    virtual void vSelectBaseline();
    virtual void vSetNullMode();
    virtual void vSetZoomMode();
    virtual void vSetReduceMode();
    virtual void vResetAxes();
    virtual void vSetSplitPeaksMode();
    virtual void vSetDrawPeaksMode();

    /// A left double click in a pane's plot or on one of its axes; nothing here, for the programs
    /// to refine.
    void OnPaneDblClk(PanePart) override { }
    void vPaneChosenAlone(C2DGraphView& pane) override;
    /// Nothing here: the instrument programs' data view hands it on (CNDataVectorView).
    void vPaneSubDblClk(const CDblPt&, CPoint, char) override { }

    int iGetNumSelected() const;
    int iGetNumVisible() const;
    BOOL IsInZoomMode() const;
    BOOL IsInReduceMode() const;
    BOOL IsInNullMode() const;
    C2DGraphViewList GetSubviews() const { return m_panes; }
    C2DGraphVect* pFindGraphVect(const C2DData* series) const override;
    C2DGraph* pFindGraph(const C2DData* series) const override;
    /// Stacks the visible panes over the client height; the first takes the remainder.
    void vUpdateLayout();
    /// The registered clipboard format of this view's series, or null.
    const char* clipboardFormat() const;

protected:
    void OnDraw(CDC*) override { }
    void OnSize(UINT type, int cx, int cy) override;
    /// A new pane on its own graph document holding `graph`, created in `rect` and initially updated.
    C2DGraphView* newPane(C2DGraph* graph, const CRect& rect, int id);
    void destroyPane(int index);
    std::vector<C2DData*> selectedSeries() const;
    bool onePaneWith(bool (*test)(const C2DData*)) const;

    C2DGraphViewList m_panes;
    int m_counter = 0;
};

/// The graph panes of a data document's data view; empty when its first view is none.
C2DGraphViewList GetDataSubviews(const C2DDataVect& doc);

class CNDataVectorView : public C2DDataView {
    DECLARE_DYNCREATE(CNDataVectorView)
public:
    CNDataVectorView();
    void OnInitialUpdate() override;
    BOOL bCanDelete() override;
    void vDelete() override;
    /// A right double click in a pane's plot; for the programs to refine.
    virtual void OnSubVwButtonDblClk(const CDblPt&, CPoint, char) { }
    void vPaneSubDblClk(const CDblPt& data, CPoint device, char button) override
    {
        OnSubVwButtonDblClk(data, device, button);
    }

    void OnViewZoomin();
    void OnViewZoomout();
    void OnViewSelect();
};
