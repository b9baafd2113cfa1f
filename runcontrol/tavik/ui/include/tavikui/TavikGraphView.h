// TavikGraphView.h -- the electropherogram of the capillary selected in the run image: its dye
// channels as traces over time in the colours of the run image, or a message while none is chosen.
#pragma once

#include <tavikcore/TavikViews.h>

#include <plotkit/DataView.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CElectropherogramRange;

class CTavikGraphView : public CNDataVectorView {
    DECLARE_DYNCREATE(CTavikGraphView)
public:
    static constexpr int kPaneId = 59648;

    CTavikGraphView();
    ~CTavikGraphView() override;

    /// Builds the graph pane from the data vector's traces (nothing when it holds none).
    void OnInitialUpdate() override;
    /// Removes every selected pane and lays the rest out again.
    void vDelete() override;
    /// Leaves the view without panes.
    void SelectAllGraphs();
    /// The data vector's traces become `traces`; `channels` is the trace-to-channel table. The
    /// panes are cleared first and the graph is built again.
    void ShowTraces(std::vector<CElectropherogramTrace> traces, const std::vector<int>& channels);

    CNDataVector& GetDataVector() { return *m_pData; }

    /// The text shown while no capillary is selected.
    std::string m_csMessage;
    /// The channel (0 to 3) of each trace, in the order of the data vector.
    std::vector<int> m_naTraceChannels;
    /// The intensity range; null: autoscale.
    const CElectropherogramRange* m_pRange = nullptr;
    /// The run document's selected capillary (1-based, 0: none).
    std::function<int()> getSelectedCapillary;
    /// The run image's colour index of a channel with its label (the base letter, empty for
    /// genotyping); unset: the channel index.
    std::function<int(int channel, const std::string& label)> getTraceColorIndex;

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;

private:
    std::unique_ptr<CNDataVector> m_pData;
};
