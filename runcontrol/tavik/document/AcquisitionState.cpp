// AcquisitionState.cpp -- whether the scan controller acquires, and whether a step waits for the
// first scan of its run.
#include <tavik/TavikDoc.h>

void CTavikDoc::SetAcquiring(BOOL acquiring, BOOL running)
{
    (void)running;
    m_bAcquiring = acquiring;
    if (acquiring)
        m_bAcquisitionStarted = TRUE;
}

void CTavikDoc::WaitForScanStart()
{
    if (!m_bAcquiring)
        return;
    SetAcquiring(FALSE, FALSE);
    m_bWaitingForFirstScan = TRUE;
}
