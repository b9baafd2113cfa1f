// MainFrameSampleView.cpp -- what the sample-data view of the run image tab asks of the frame:
// the run image attributes' refresh interval, the end of the samples, the warnings of a run.
#include <tavik/MainFrame.h>

#include <tavik/BaseColorMoreDlg.h>
#include <tavik/ElectrophrgrmDlg.h>
#include <tavik/RunImageView.h>
#include <tavik/TavikDoc.h>
#include <tavik/TavikGraphView.h>
#include <tavik/ZQESDView.h>

void CMainFrame::connectSampleView(CZQESDView* sample)
{
    sample->m_pRunImageParameters = m_pBaseColorMoreDlg.get();
    // The graph keeps to the intensity range of the electropherogram attributes.
    if (sample->GetGraphView() && m_pElectrophrgrmDlg)
        sample->GetGraphView()->m_pRange = &m_pElectrophrgrmDlg->GetRange();
    sample->onNoRunningSamples = [this](int mode) {
        // The samples ended: a cleared run also loses its title, and the label its sample name.
        if (mode == 1 && m_pDoc)
            m_pDoc->SetRunTitle(nullptr, nullptr);
        if (m_pRunImageView)
            m_pRunImageView->ShowSampleName(-1);
    };
    // Choosing a capillary starts a new look at the run: the warnings silenced so far show again.
    sample->clearWarningFlags = [this] { GetWarningSettings().ClearSuppressions(); };
}
