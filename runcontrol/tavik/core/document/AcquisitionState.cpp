// AcquisitionState.cpp -- whether the scan controller acquires, and whether a step waits for the
// first scan of its run.
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

void CTavikDoc::SetAcquiring(BOOL acquiring, BOOL running)
{
    m_bAcquiring = acquiring;
    if (ms_views)
        ms_views->StatusBar().SetStatusRunning(acquiring && running);
    if (acquiring)
        m_bAcquisitionStarted = TRUE;
}

void CTavikDoc::WaitForScanStart()
{
    if (!m_bAcquiring || !ms_views || !ms_views->StatusBar().IsStatusRunning())
        return;
    SetAcquiring(FALSE, FALSE);
    ms_views->BrickDisplay().ResetBrickDisplay(TRUE, FALSE);
    // The view's waiting state also lets scan packets reach the document again. The run files stay
    // open: the next running scan opens them afresh.
    ms_views->SampleDataView().SetDisplayState(53002);
    m_bWaitingForFirstScan = TRUE;
}
