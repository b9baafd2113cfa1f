// RunImagePanes.cpp -- the run document's hooks reaching the sample-data view and the status bar.
#include <tavikui/RunImagePanes.h>

#include <tavikui/TavikStatusBar.h>
#include <tavikui/ZQESDView.h>

#include <cstdint>

// Forwards the run document's requests to the sample-data view and the status bar through two
// pointers, either of which may be null. Without its target a command does nothing and a query
// gives a neutral answer, so callers need not test for the panes.
void CRunImagePanes::ShowElectropherogram(std::vector<CElectropherogramTrace> traces,
                                          const std::vector<int>& channels)
{
    if (m_pSampleView && m_pSampleView->GetGraphView())
        m_pSampleView->GetGraphView()->ShowTraces(std::move(traces), channels);
}

// With no view all four channels count as ticked, so the caller's array is filled on either path.
void CRunImagePanes::GetChannelBoxes(BOOL ticked[4])
{
    if (m_pSampleView) {
        m_pSampleView->GetChannelBoxes(ticked);
        return;
    }
    for (int k = 0; k < 4; ++k)
        ticked[k] = TRUE;
}

void CRunImagePanes::SetDisplayState(int id)
{
    // The -1 is the mode, which the view only hands on to its onNoRunningSamples hook.
    if (m_pSampleView)
        m_pSampleView->SetDisplayState(id, -1);
}

void CRunImagePanes::ShowInstrumentStatus(const int* readings, float temperature)
{
    if (!m_pSampleView)
        return;
    std::uint32_t values[4] = {};
    if (readings)
        for (int k = 0; k < 4; ++k)
            values[k] = static_cast<std::uint32_t>(readings[k]);
    // Null readings stay null, so the view blanks its cells instead of showing four zeros.
    m_pSampleView->ShowInstrumentStatus(readings ? values : nullptr, temperature);
}

BOOL CRunImagePanes::IsSelectingCapillaries()
{
    return m_pSampleView ? m_pSampleView->IsCapillarySelectionActive() : FALSE;
}

void CRunImagePanes::ClearCapillarySelection()
{
    if (m_pSampleView)
        m_pSampleView->ClearCapillarySelection();
}

BOOL CRunImagePanes::IsStatusRunning()
{
    return m_pStatusBar ? m_pStatusBar->IsRunning() : FALSE;
}

void CRunImagePanes::SetStatusRunning(BOOL running)
{
    if (m_pStatusBar)
        m_pStatusBar->SetRunning(running);
}

// Zero can mean no bar, no run, or a run still in its first minute.
int CRunImagePanes::GetElapsedRunMinutes()
{
    return m_pStatusBar ? m_pStatusBar->GetElapsedMinutes() : 0;
}

void CRunImagePanes::ClearMainPauseReached()
{
    if (m_pStatusBar)
        m_pStatusBar->m_bMainPauseReached = FALSE;
}
