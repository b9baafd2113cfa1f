// Electropherogram.cpp -- the four channels of the selected capillary's sample file as traces for
// the graph, and the labels of the channels.
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <platewise/Attributes.h>
#include <sampleio/Sampleio.h>

#include <os/Root.h>

#include <climits>
#include <limits>

void ShowSampleioError(const CErrorCode& error);

std::string CTavikDoc::GetChannelLabel(int channel) const
{
    const CAttributes* plate = ms_views ? ms_views->PlateEditing().GetCurrentPlate() : nullptr;
    if (!plate || channel < 0 || channel > 3)
        return {};
    return CMacrosAndApps::IsGenotyping() ? plate->csDye[channel] : plate->csBase[channel];
}

BOOL CTavikDoc::LoadElectropherogram()
{
    // A reader of its own: the acquisition's reader keeps its place in the run being written.
    Sampleio reader;
    for (int c = 0; c < m_nCapillaries; ++c) {
        if (m_pRunFileSet && c < m_pRunFileSet->GetCount())
            reader.SetCapFilePrefix(c, m_pRunFileSet->GetFileStem(c).c_str());
    }
    const std::string folder = os::hostPath(m_csRunFolder).string();
    int trailerMissing = m_bTrailerExpected ? 0 : 1;
    while (!reader.Open(folder.c_str(), 0, trailerMissing, 0, nullptr, FALSE)) {
        const CErrorCode error = reader.GetError();
        reader.Close();
        if (trailerMissing == 0 && error.TrailerFileNotFound()) {
            // The run has ended (or its trailer is gone): its sample files are complete.
            m_bTrailerExpected = FALSE;
            trailerMissing = 1;
            continue;
        }
        ShowSampleioError(error);
        return FALSE;
    }
    std::uint32_t* current = nullptr;
    std::uint32_t** raw = nullptr;
    int count = 0;
    if (!reader.Read(m_nSelectedCapillary - 1, SAMPLE_FILE, &current, &raw, 1, INT_MAX, &count)) {
        ShowSampleioError(reader.GetError());
        return FALSE;
    }
    const std::size_t scans = std::size_t(std::max(count, 0));

    BOOL separation = FALSE, normalise = FALSE;
    if (ms_views)
        ms_views->BrickDisplay().GetTraceSwitches(separation, normalise);
    float matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (separation) {
        const CAttributes* plate = ms_views ? ms_views->PlateEditing().GetCurrentPlate() : nullptr;
        const int index = plate ? plate->nLaserModeIndex : -1;
        // A plate whose laser mode has no matrix separates to nothing, as its run headers do.
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                matrix[i][k] = (index >= 0 && index < std::min(m_nSpectralMatrices, 10))
                                   ? m_fSpectralMatrix[index][i][k]
                                   : 0.0f;
    }
    double baseline[4] = {0, 0, 0, 0};
    if (const float* selected = ms_views ? ms_views->BrickDisplay().GetSelectedBrickBaseline() : nullptr)
        for (int k = 0; k < 4; ++k)
            baseline[k] = selected[k];

    BOOL ticked[4] = {FALSE, FALSE, FALSE, FALSE};
    if (ms_views)
        ms_views->SampleDataView().GetChannelBoxes(ticked);
    std::vector<int> channels;
    std::vector<CElectropherogramTrace> traces;
    for (int i = 0; i < 4; ++i) {
        if (!ticked[i])
            continue;
        channels.push_back(i);
        CElectropherogramTrace trace;
        trace.channel = i;
        trace.name = GetChannelLabel(i);
        trace.values.assign(scans, 0.0);
        double maximum = 0.0, minimum = std::numeric_limits<double>::max();
        for (std::size_t s = 0; s < scans; ++s) {
            double value = 0.0;
            for (int k = 0; k < 4; ++k)
                value += (double(raw[k][s]) - baseline[k]) * double(matrix[i][k]);
            if (separation && value < 0)
                value = 0;
            trace.values[s] = value;
            maximum = std::max(maximum, value);
            minimum = std::min(minimum, value);
        }
        if (normalise) {
            // A flat trace has no span to scale by; it lies on the floor of the graph.
            const double span = maximum - minimum;
            for (double& v : trace.values)
                v = span > 0 ? (v - minimum) / span : 0.0;
        }
        traces.push_back(std::move(trace));
    }
    if (ms_views)
        ms_views->SampleDataView().ShowElectropherogram(std::move(traces), channels);
    return TRUE;
}
