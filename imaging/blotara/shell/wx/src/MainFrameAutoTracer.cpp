// MainFrameAutoTracer.cpp -- the main frame's side of the Auto Tracer: the one dialog, its Setup
// command and its binding to the active image's coordinator.
#include <shellwx/CMainFrame.h>

#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>
#include <shellwx/CBlotaraImageView.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/CAutoTracerDlg.h>

CAutoTracerDlg* CMainFrame::AutoTracerDialog() const
{
    return CAutoTracerDlg::instance();
}

MDrawObjectMgr* CMainFrame::ActiveObjectManager() const
{
    auto* view = dynamic_cast<CBlotaraImageView*>(m_pActiveImageView);
    CBlotaraImageDoc* doc = view ? view->GetImageDoc() : nullptr;
    if (!doc)
        return nullptr;
    // A channel shown on its own works on that channel's objects; overlay and single images on the
    // merged manager, which is a single image's only one.
    if (view->m_nChannelIndex >= 0 && view->Arrangement() != blotara::kArrangementOverlay)
        if (BLOTARA41MDrawObjectMgr* channel = doc->ChannelManager(view->m_nChannelIndex))
            return channel;
    return doc->MergedManager();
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
    if (auto* image = dynamic_cast<CBlotaraImageView*>(view))
        ShowImagePanes(image->GetImageDoc());
    UpdateAutoTracerDialog();
    if (CAutoTracerDlg* dialog = AutoTracerDialog())
        dialog->RefreshValues();
}
