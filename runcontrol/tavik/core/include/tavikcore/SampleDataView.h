// SampleDataView.h -- what the run document and the scan controller link ask of the run image
// page's sample-data view and its electropherogram graph.
#pragma once

#include <ui/Types.h>

#include <string>
#include <vector>

/// One channel of a capillary's electropherogram: a point per scan, x from 1.0 in steps of 1/105;
/// the graph's axes name their units.
struct CElectropherogramTrace {
    int channel = 0;
    std::string name;
    std::vector<double> values;
    double xStart = 1.0, xStep = 1.0 / 105;
    std::string xUnits = "Time", yUnits = "Intensity";
};

/// The sample-data view; without one nothing shows, every channel counts as ticked and no
/// capillary is being selected.
class CSampleDataView {
public:
    virtual ~CSampleDataView() = default;
    /// The graph gets the traces of a loaded capillary; `channels` is its trace-to-channel table.
    virtual void ShowElectropherogram(std::vector<CElectropherogramTrace> traces,
                                      const std::vector<int>& channels)
    {
        (void)traces;
        (void)channels;
    }
    /// The sample-data view's channel boxes 1 to 4.
    virtual void GetChannelBoxes(BOOL ticked[4])
    {
        for (int i = 0; i < 4; ++i)
            ticked[i] = TRUE;
    }
    /// The sample-data view shows string `id` (53000, 53002).
    virtual void SetDisplayState(int id) { (void)id; }
    /// The sample-data view shows four instrument readings (null: none) and a temperature
    /// (-1000: none).
    virtual void ShowInstrumentStatus(const int* readings, float temperature)
    {
        (void)readings;
        (void)temperature;
    }
    /// The sample-data view is in its capillary-selection state (a scan is under way), and leaves it.
    virtual BOOL IsSelectingCapillaries() { return FALSE; }
    virtual void ClearCapillarySelection() { }
};
