// ZQESDView.h -- the lower pane of the run image tab: what the run image shows, the instrument
// readings of the last status inquiry, the channel choice, zoom, refresh and pin of the
// electropherogram, and the electropherogram view below its control row.
#pragma once

#include <tavikui/PushPinButton.h>
#include <tavikui/TavikGraphView.h>

#include <tavikcore/SampleDataView.h>

#include <ui/View.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/timer.h>

class CTavikDoc;
class CRunImageView;
struct CRunImageParameters;
class wxListCtrl;

class CZQESDView : public CFormView, public CSampleDataView {
    DECLARE_DYNCREATE(CZQESDView)
public:
    enum {
        IDD = 160,
        IDC_WELL = 1077,
        IDC_UPDATE = 1078,
        IDC_CHANNEL_LABEL = 1178,
        IDC_CHANNEL1 = 1190,
        IDC_PMT_LABEL = 1314,
        IDC_VOLTS = 1315,
        IDC_PIN = 1316,
        IDC_TEMPERATURE_LABEL = 1317,
        IDC_CELSIUS = 1318,
        IDC_TEMPERATURE = 1453,
        IDC_READINGS4 = 1456,
        IDC_READINGS2 = 1457,
        ID_ZOOM_IN = 32772,
        ID_ZOOM_OUT = 32773,
        kRefreshTimer = 1,
    };

    CZQESDView();
    ~CZQESDView() override;

    /// Creates the form, the pin and the lists for the instrument type.
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    /// Creates the electropherogram view below the control row, on `doc`.
    BOOL CreateGraphView(CTavikDoc* doc);
    CTavikGraphView* GetGraphView() { return m_pGraphView; }
    CPushPinButton* GetPinButton() { return m_pPin; }

    /// A capillary number (1-based), or state 53000, 53001 or 53002 with `mode` (1: the run title
    /// is cleared, 2: only after a complete run of a plate chosen without a parameter sheet).
    void SetDisplayState(int state, int mode);
    /// The readings (four, or null: none) and the temperature (-1000: none).
    void ShowInstrumentStatus(const std::uint32_t* readings, double temperature);
    /// The brick display's selected capillary is confirmed again, which reloads it.
    void ReloadCapillary();
    /// While pinned: (re)starts the timer at the run image attributes' update frequency.
    void SetRefreshTimer(BOOL restart);

    void OnUpdateButton();
    void OnPin();
    void OnTimer(int id);
    void OnZoomIn();
    void OnZoomOut();
    /// The channel boxes 1 to 4.
    void GetChannelBoxes(BOOL ticked[4]) override;
    /// The refresh interval in seconds, -1 while the timer is off.
    int GetRefreshInterval() const { return m_nRefreshInterval; }
    /// The Update button is held down (it is while pinned).
    BOOL IsUpdateHeldDown() const;
    BOOL IsCapillarySelectionActive() const { return m_bCapillarySelection; }
    /// The scan that made capillaries selectable has ended.
    void ClearCapillarySelection() override { m_bCapillarySelection = FALSE; }

    // The run document's side.
    void ShowElectropherogram(std::vector<CElectropherogramTrace> traces,
                              const std::vector<int>& channels) override;
    /// A state string (53000, 53002) without a mode.
    void SetDisplayState(int id) override { SetDisplayState(id, -1); }
    /// Readings with all bits set (-1) are missing.
    void ShowInstrumentStatus(const int* readings, float temperature) override;
    BOOL IsSelectingCapillaries() override { return IsCapillarySelectionActive(); }
    wxListCtrl* GetReadingsList() const;
    wxListCtrl* GetTemperatureList() const;

    // What the main frame wires in.
    CRunImageView* m_pRunImageView = nullptr;
    const CRunImageParameters* m_pRunImageParameters = nullptr;
    /// Capillary selection by mouse on the brick display.
    std::function<void(BOOL allow)> allowBrickSelection;
    /// The end of the samples (state 53000) with its mode: the document's first-load flag, the
    /// run title and the run image view's sample name.
    std::function<void(int mode)> onNoRunningSamples;
    /// The warning message settings forget what they were told this run.
    std::function<void()> clearWarningFlags;
    /// Stores the run image split proportion after a size change.
    std::function<void()> onSized;

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void enableCapillaryControls(BOOL enable);
    void layoutControls(int cx, int cy);
    wxWindow* item(int id) const;

    CTavikDoc* m_pDoc = nullptr;
    CTavikGraphView* m_pGraphView = nullptr; // a child window: the toolkit destroys it with the form
    CPushPinButton* m_pPin = nullptr; // likewise
    wxTimer m_timer;
    int m_nRefreshInterval = -1;
    int m_nGraphTop = 0;
    int m_nReadingsId = IDC_READINGS2; // the list shown for the instrument type at creation
    BOOL m_bCapillarySelection = FALSE;
};
