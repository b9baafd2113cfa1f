// MainFrameSampleView.cpp -- what the sample-data view of the run image tab asks of the frame:
// the run image attributes' refresh interval, the end of the samples, the warnings of a run.
#include <tavikshell/MainFrame.h>

#include <tavikui/BaseColorMoreDlg.h>
#include <tavikui/ElectrophrgrmDlg.h>
#include <tavikcore/LastRunRecord.h>
#include <tavikui/RunImageView.h>
#include <tavikcore/TavikDoc.h>
#include <tavikui/TavikGraphView.h>
#include <tavikui/ZQESDView.h>

#include <ui/Splitter.h>

#include <wx/statusbr.h>

void CMainFrame::connectSampleView(CZQESDView* sample)
{
    sample->m_pRunImageParameters = m_pBaseColorMoreDlg.get();
    // The graph keeps to the intensity range of the electropherogram attributes.
    if (sample->GetGraphView() && m_pElectrophrgrmDlg)
        sample->GetGraphView()->m_pRange = &m_pElectrophrgrmDlg->GetRange();
    sample->onNoRunningSamples = [this](int mode) { OnNoRunningSamples(mode); };
    sample->onSized = [this] {
        // The split as the operator left it (a drag of the bar), not as the frame lays it out:
        // the upper pane's share of the splitter's height.
        if (m_bLayingOutRunPage || !m_pRunSplitter || !m_pRunImageView)
            return;
        const int image = m_pRunImageView->GetSize().y;
        const int total = m_pRunSplitter->GetClientSize().y;
        if (image > 0 && total > 0)
            m_fRunImageSplit = double(image) / total;
    };
    // Choosing a capillary starts a new look at the run: the warnings silenced so far show again.
    sample->clearWarningFlags = [this] { GetWarningSettings().ClearSuppressions(); };
}

void CMainFrame::OnNoRunningSamples(int mode)
{
    if (!m_pDoc)
        return;
    // A cleared run loses its title; at the end of a run only a whole last run of a plate chosen
    // without a parameter sheet does, as nothing more will be added to it.
    const CLastRunRecord* record = CTavikDoc::GetLastRunRecord();
    if (mode == 1 || (mode == 2 && m_pTaskView && record && record->IsComplete() &&
                      m_pDoc->m_csParameterSheetName.empty()))
        m_pDoc->SetRunTitle(nullptr, nullptr);
    if (m_pRunImageView)
        m_pRunImageView->ShowSampleName(-1);
}

int CMainFrame::GetStatusBarHeight() const
{
    const wxStatusBar* bar = GetStatusBar();
    return bar && bar->IsShown() ? bar->GetSize().y : 0;
}
