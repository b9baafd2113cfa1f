// graphswx/CAreaReviewPane.h -- the "Area Review" pane: steps through the integrated peaks of one
// line profile of a graph window, shows each peak's numbers and deletes a peak.
#pragma once

#include "graphswx/GraphPanes.h"

#include <inspector/InspectorPane.h>
#include <plotkit/LineData.h>

class C2DCoordView;
class C2DDataVect;
class CInspectorWnd;
class wxChoice;
class wxScrollBar;

class CAreaReviewPane : public InspectorPane, public blotara::GraphSelectionFollower {
    DECLARE_DYNCREATE(CAreaReviewPane)
public:
    static constexpr int kTemplateId = 1001;
    static constexpr int IDC_GRAPH_COMBO = 158;
    static constexpr int IDC_PEAK = 137;
    static constexpr int IDC_APEX = 1138;
    static constexpr int IDC_START = 139;
    static constexpr int IDC_END = 140;
    static constexpr int IDC_AREA = 141;
    static constexpr int IDC_HEIGHT = 142;
    static constexpr int IDC_SEPARATION = 144;
    static constexpr int IDC_PERCENT = 145;
    static constexpr int IDC_SCROLL = 146;
    static constexpr int IDC_DELETE = 1147;
    static const ui::DialogTemplate& Template();

    CAreaReviewPane();
    ~CAreaReviewPane() override;

    void OnInitialUpdate() override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    /// A chosen graph pane: its entry is selected when it differs from the combo's.
    void GraphChosen(int paneIndex) override;

    void SelectGraph(int index);
    int GetSelectedGraph() const;
    void OnSelchangeGraphCombo();
    /// Steps the current peak: -1 one up, +1 one down, or to `position` when given.
    void StepPeak(int step);
    void ScrollTo(int position);
    void OnDeletePeak();

    int CurrentPeak() const { return m_current; }
    /// The text of the readout field `id`.
    std::string Field(int id) const;

private:
    C2DDataVect* dataDoc() const;
    /// The plot of the active graph view's pane at exactly `index`, when that view shows this
    /// pane's document.
    C2DCoordView* plotAt(int index) const;
    /// The plot at the combo's index highlights the current peak.
    void HighlightCurrentPeak();
    void ShowCurrentPeak();
    void UpdatePeakScrollBar();
    std::string selectedName() const;

    CPeakList m_peaks;
    int m_current = -1;
    wxChoice* m_combo = nullptr;
    wxScrollBar* m_scroll = nullptr;
};
