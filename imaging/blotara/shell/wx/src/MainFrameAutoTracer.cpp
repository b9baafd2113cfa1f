// MainFrameAutoTracer.cpp -- the main frame's side of the Auto Tracer: the one dialog, its Setup
// command and its binding to the active image's coordinator.
#include <shellwx/CMainFrame.h>

#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/CAutoTracerDlg.h>

CAutoTracerDlg* CMainFrame::AutoTracerDialog() const
{
    return CAutoTracerDlg::instance();
}

MDrawObjectMgr* CMainFrame::ActiveObjectManager() const
{
    return nullptr;
}

void CMainFrame::UpdateAutoTracerDialog()
{
    CAutoTracerDlg* dialog = AutoTracerDialog();
    if (!dialog || !m_pActiveImageView)
        return;
    if (auto* manager = dynamic_cast<BLOTARA41MDrawObjectMgr*>(ActiveObjectManager()))
        dialog->m_coordinator = manager->getCoordinator();
}

void CMainFrame::ShowAutoTracer(wxWindow* parent)
{
    const bool existed = AutoTracerDialog() != nullptr;
    CAutoTracerDlg* dialog = CAutoTracerDlg::open(parent ? parent : this);
    if (!dialog)
        return;
    dialog->Iconize(false);
    dialog->Show(true);
    if (existed)
        dialog->Raise();
    UpdateAutoTracerDialog();
}

void CMainFrame::ImageViewActivated(CView* view)
{
    SetActiveImageView(view);
    UpdateAutoTracerDialog();
    if (CAutoTracerDlg* dialog = AutoTracerDialog())
        dialog->RefreshValues();
}
