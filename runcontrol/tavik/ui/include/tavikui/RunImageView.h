// RunImageView.h -- the upper pane of the run image tab: the sample name of the selected capillary
// above the live brick display, and the keys that step through the capillaries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <tavikcore/BrickDisplayView.h>
#include <tavikui/BrickListCtrl.h>
#include <ui/View.h>

class CRunImageView : public CFormView, public CBrickDisplayView {
    DECLARE_DYNCREATE(CRunImageView)
public:
    static constexpr int kLabelId = 1401;
    static constexpr int kBricksId = 1088;

    CRunImageView();
    ~CRunImageView() override;

    /// Creates the form, then the brick display in place of control 1088.
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    CBrickListCtrl* GetBrickCtrl() { return m_pBricks; }

    /// The label shows its prefix, two blanks and the sample name of the capillary's well (none
    /// for -1 or a capillary without a well).
    void ShowSampleName(int capillary);
    /// The sample-data view shows the capillary and the run document loads its electropherogram;
    /// returns whether the load succeeded.
    BOOL ConfirmCapillary(int capillary);
    /// Moves the selection `step` bricks on (wrapping), past capillaries that are not used.
    void StepCapillary(int step);
    /// The view became active: lays itself out again.
    void OnActivate();

    // The run document's scan data reaches the bricks; before they exist it goes nowhere.
    void AddBrickScanData(std::span<const std::uint32_t> values,
                          std::span<const std::uint32_t> currents) override;
    void SetBrickCurrentClass(int brick, int currentClass) override;
    void SetBrickFullPaint(BOOL on) override;
    void SetBrickImageParameters(const CRunImageParameters& parameters, BOOL recompute) override;
    BOOL IsBrickRepaintDeferred() override;
    void RedrawBricks() override;
    const float* GetSelectedBrickBaseline() override;
    void ResetBrickDisplay(BOOL redraw, BOOL resetScale) override;
    void MarkCapillaryUnused(int capillary) override;
    /// The switches of the run image attributes the main frame keeps; raw and normalised without.
    void GetTraceSwitches(BOOL& separation, BOOL& normalise) override;

    /// The run image attributes (set by the main frame, which keeps them), or null.
    const CRunImageParameters* m_pImageParameters = nullptr;

    /// Per-well sample names of the current plate (set by the main frame), or null.
    const std::vector<std::string>* m_pSampleNames = nullptr;
    /// The column count of the plate parameter view's sample table; unset: every column.
    std::function<int()> getPlateColumns;
    /// The sample-data view shows capillary number `capillary` + 1.
    std::function<void(int capillary)> onShowCapillary;
    /// The run document loads the selected capillary's electropherogram.
    std::function<BOOL()> onLoadElectropherogram;

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    /// The label across the view and the brick display filling the rest of a `cx` x `cy` client.
    void LayoutControls(int cx, int cy);
    CBrickListCtrl* m_pBricks = nullptr; // a child window: the toolkit destroys it with the form
};
