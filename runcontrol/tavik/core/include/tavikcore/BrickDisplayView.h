// BrickDisplayView.h -- what the run document asks of the run image page's capillary brick
// display: the run's scan data on its way to the bricks, and the run image attributes.
#pragma once

#include <ui/Types.h>

#include <cstdint>
#include <span>

struct CRunImageParameters;

/// The brick display; without one the scan data goes nowhere and nothing is selected.
class CBrickDisplayView {
public:
    virtual ~CBrickDisplayView() = default;
    /// The bricks forget the run shown (at a step's start and end, and while waiting for the
    /// first scan again); `resetScale` also marks every capillary used again.
    virtual void ResetBrickDisplay(BOOL redraw, BOOL resetScale) = 0;
    virtual void MarkCapillaryUnused(int capillary) = 0;
    /// One scan line: four channel values per brick, one current per brick.
    virtual void AddBrickScanData(std::span<const std::uint32_t> values,
                                  std::span<const std::uint32_t> currents)
    {
        (void)values;
        (void)currents;
    }
    virtual void SetBrickCurrentClass(int brick, int currentClass)
    {
        (void)brick;
        (void)currentClass;
    }
    virtual void SetBrickFullPaint(BOOL on) { (void)on; }
    /// The brick display takes the run image attributes' scaling window, noise multipliers and
    /// switches (`CBrickListCtrl::SetImageParameters`); with `recompute` it colours the rows again.
    virtual void SetBrickImageParameters(const CRunImageParameters& parameters, BOOL recompute)
    {
        (void)parameters;
        (void)recompute;
    }
    /// The display repaints only every second packet now (run mode with narrow rows, odd add count).
    virtual BOOL IsBrickRepaintDeferred() { return FALSE; }
    /// Repaints the bricks at once and arms the next full paint.
    virtual void RedrawBricks() { }
    /// The four baseline values of the selected brick while its separation is on, else null.
    virtual const float* GetSelectedBrickBaseline() { return nullptr; }
    /// The run image attributes' spectral-separation and normalisation switches.
    virtual void GetTraceSwitches(BOOL& separation, BOOL& normalise) = 0;
};

/// A program without a brick display: nothing is reset or marked, and a trace is loaded raw and
/// normalised.
class CNoBrickDisplay : public CBrickDisplayView {
public:
    void ResetBrickDisplay(BOOL redraw, BOOL resetScale) override
    {
        (void)redraw;
        (void)resetScale;
    }
    void MarkCapillaryUnused(int capillary) override { (void)capillary; }
    void GetTraceSwitches(BOOL& separation, BOOL& normalise) override
    {
        separation = FALSE;
        normalise = TRUE;
    }
};
