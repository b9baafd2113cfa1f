// graphswx/CBlotaraGraphView.h -- the view of a graph window: the graph library's stack of panes
// with the program's commands, the Inspector's graph panes, the question before a delete, the
// read-only mark of the title and the printed page's layout.
#pragma once

#include <chrome/MainFrameActions.h>
#include <plotkit/DataView.h>

#include <wx/cmndata.h>

class wxPrinter;

#include <optional>
#include <string>

class CBlotaraGraphDoc;

class CBlotaraGraphView : public C2DDataView {
    DECLARE_DYNCREATE(CBlotaraGraphView)
public:
    // Commands of the graph menu, toolbars and context menu, by the program's action names.
    enum : int {
        ID_FILE_PRINT = blotara::action::kFilePrint,
        ID_EDIT_CUT = blotara::action::kEditCut,
        ID_EDIT_COPY = blotara::action::kEditCopy,
        ID_EDIT_PASTE = blotara::action::kEditPaste,
        ID_EDIT_DELETE = blotara::action::kEditDelete,
        ID_GRAPH_INFO = blotara::action::kGraphInfo,
        ID_AXIS_ATTRIBUTES = blotara::action::kAxisAttributes,
        ID_LINE_ATTRIBUTES = blotara::action::kLineAttributes,
        ID_SPLIT = blotara::action::kSplitGraphs,
        ID_MERGE = blotara::action::kMergeGraphs,
        ID_MAXIMIZE = blotara::action::kMaximizeGraph,
        ID_RESTORE = blotara::action::kRestoreGraphs,
        ID_SELECT = blotara::action::kGraphSelect,
        ID_CREATE_FRAME = blotara::action::kGraphCreateFrame,
        ID_PREVIOUS_FRAME = blotara::action::kGraphPreviousFrame,
        ID_RESET_FRAME = blotara::action::kGraphResetFrame,
        ID_SELECT_BASELINE = blotara::action::kSelectBaseline,
        ID_SPLIT_PEAKS = blotara::action::kSplitPeaks,
        ID_DEFINE_PEAKS = blotara::action::kDefinePeaks,
        ID_NULL_MODE = blotara::action::kGraphNullMode,
        ID_PEAK_FINDER = blotara::action::kPeakFinder,
        ID_AREA_REVIEW = blotara::action::kAreaReview,
        ID_AREA_REPORT_SETUP = blotara::action::kGraphAreaReportSetup,
        ID_AREA_REPORT = blotara::action::kAreaReport,
        ID_AUTO_AREA_REPORT = blotara::action::kAutoAreaReport,
    };
    /// The Slope Integration pane's "&Display" box.
    static constexpr int kDisplayReportBox = 134;

    /// Records the pane class that owns the Delete key (see OnDeleteKey).
    CBlotaraGraphView();
    /// Hides an Inspector no frame needs any more and stops being the active or closing view.
    ~CBlotaraGraphView() override;

    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    CBlotaraGraphDoc* GetGraphDoc() const;
    /// The panes, select mode, and the read-only mark behind the title.
    void OnInitialUpdate() override;
    /// Half-inch margins; a single graph on portrait paper takes the upper half of the page.
    void OnPrint(CDC* dc, CPrintInfo* info) override;

    /// File Print on the program's shared printer set-up; the printer, paper and orientation
    /// chosen are kept for the next print (KeepPrintSetup). False when nothing printed.
    bool OnFilePrint();
    /// What a print that was not cancelled leaves to the program: `chosen`'s printer and paper,
    /// and its orientation only where the view takes it (a histogram keeps the program's).
    void KeepPrintSetup(wxPrintData chosen) const;
    /// Prints as OnFilePrint without a dialog, as PostScript into `path`, on `setup` (the shared
    /// set-up when null); the shared set-up is left as it was.
    bool PrintToFile(const std::string& path, const wxPrintData* setup = nullptr);
    /// One page, and only with a graph selected.
    BOOL OnPreparePrinting(CPrintInfo* info) override;

    /// Shows the Inspector's pane of `paneClass` for this view's document and makes it the
    /// current graph pane class. Nothing without a document, an Inspector or a class.
    void ShowGraphPane(const CRuntimeClass* paneClass);
    /// The graph pane last shown in the Inspector for any graph or histogram view; null at start.
    /// Every graph frame shows it when one of its views becomes active.
    static const CRuntimeClass* m_pCurrentPaneClass;
    /// Removes the panes of the active graph view's document from the Inspector (destroying them
    /// with `destroy`, which also clears the active graph view).
    void ReleaseInspectorPanes(BOOL destroy);
    /// Edit Delete and the Delete and Backspace keys (taken from whichever of the view's windows
    /// has the keyboard): asks, then deletes the selected graphs.
    virtual void OnDeleteKey();
    /// Whether the keyboard focus is in a control of the pane that owns the Delete key.
    bool DeleteBelongsToPane() const;
    /// A double click in a plot asks the main window for Line Attributes, on an axis for Axis
    /// Attributes, once the click has been handled.
    void OnPaneDblClk(PanePart part) override;

    UINT m_nModeCommand = ID_NULL_MODE;
    const CRuntimeClass* m_pDeleteGuardPaneClass = nullptr;
    BOOL m_bPaneShown = 0;

protected:
    /// The command's action; false for a command the view does not know.
    virtual bool OnGraphCommand(int command);
    /// Enable and check state of a command; false when the view does not answer it.
    virtual bool UpdateGraphCommand(int command, bool& enable, std::optional<bool>& check);
    /// Checked by the pane rule: `paneClass` is the current one and the Inspector is visible.
    bool PaneChecked(const CRuntimeClass* paneClass) const;
    void SetMode(UINT command);
    /// Deletes the selected graphs and marks the document changed, so its save prompt never
    /// loses a deletion.
    void DeleteSelected();
    /// Whether a print's orientation becomes the program's default.
    virtual bool TakesPrintOrientation() const { return true; }

private:
    // The orientation of the print under way: the printer's while its dialog's job runs.
    const wxPrinter* m_printer = nullptr;
    std::optional<wxPrintOrientation> m_printOrientation;
};

/// The view of a histogram window: the graph view whose Delete needs no question and keeps no
/// pane's key, whose Reset records Create Frame, and whose title carries no read-only mark.
class CBlotaraHistogramView : public CBlotaraGraphView {
    DECLARE_DYNCREATE(CBlotaraHistogramView)
public:
    CBlotaraHistogramView() = default;
    void OnInitialUpdate() override;
    void OnDeleteKey() override;

protected:
    bool OnGraphCommand(int command) override;
    bool UpdateGraphCommand(int command, bool& enable, std::optional<bool>& check) override;
    bool TakesPrintOrientation() const override { return false; }
};
