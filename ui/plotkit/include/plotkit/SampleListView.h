// plotkit/SampleListView.h -- the view of a sample list: the page's samples as graph panes, with
// removing, maximizing and selecting panes and returning them to a zoom level.
#pragma once

#include "plotkit/DataView.h"
#include "plotkit/SampleListDoc.h"

/// The "New Window" command, which a sample list view swallows.
inline constexpr int ID_WINDOW_NEW = 57648;

class ZQSampleListView : public CNDataVectorView, public plotkit::ISamplePanes {
    DECLARE_DYNCREATE(ZQSampleListView)
public:
    ZQSampleListView();
    ZQSampleListDoc* GetDocument() const;
    /// Panes come with the pages, not with the view.
    void OnInitialUpdate() override { }
    void vDelete() override;
    /// Removes every pane.
    void vDeleteAll() override;
    /// Appends a pane for the graphs of `graphs` (the pane deletes it), stacked with the others.
    C2DGraphView* pAddPane(C2DGraphVect* graphs);

    // Handlers for the owner's commands.
    void OnViewRemove() { vDelete(); }
    void OnViewMaximize();
    void OnUpdateViewMaximize(wxUpdateUIEvent& event);
    void OnEditSelectAll();
    void ReduceToStartPoint(int level);
    /// The next selected pane after `index` (raised to -1 when below); null when there is none.
    C2DGraphView* getNextSelectedView(int& index) const;

private:
    void removeAll(bool selectedOnly);

    int m_unused = 0;
};
