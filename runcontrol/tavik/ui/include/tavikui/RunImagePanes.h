// RunImagePanes.h -- the run document's calls to the sample-data view, its electropherogram and
// the status bar, as the main frame's CTavikViews passes them on.
#pragma once

#include <tavikcore/TavikViews.h>

#include <vector>

class CZQESDView;
class CTavikStatusBar;

/// Each member answers the CTavikViews hook of its name; a pane that is not there does nothing
/// and gives the hook's default.
class CRunImagePanes {
public:
    CZQESDView* m_pSampleView = nullptr;
    CTavikStatusBar* m_pStatusBar = nullptr;

    void ShowElectropherogram(std::vector<CElectropherogramTrace> traces, const std::vector<int>& channels);
    void GetChannelBoxes(BOOL ticked[4]);
    /// A state string (53000, 53002) without a mode.
    void SetDisplayState(int id);
    /// Readings with all bits set (-1) are missing.
    void ShowInstrumentStatus(const int* readings, float temperature);
    BOOL IsSelectingCapillaries();
    void ClearCapillarySelection();

    BOOL IsStatusRunning();
    void SetStatusRunning(BOOL running);
    int GetElapsedRunMinutes();
    void ClearMainPauseReached();
};
