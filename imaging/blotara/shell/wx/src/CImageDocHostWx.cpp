// CImageDocHostWx.cpp -- the image documents' dialogs and look-ups over the program's windows.
#include "shellwx/CImageDocHostWx.h"

#include "shellwx/CBlotaraApp.h"
#include "shellwx/CBlotaraImageView.h"
#include "shellwx/CMainFrame.h"
#include "shellwx/ZQFileDialog.h"

#include <display/DispXCanvas.h>
#include <drawobj/DOMDoc.h>
#include <imag/Img.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>
#include <ui/MessageBox.h>

#include <algorithm>
#include <vector>

std::optional<SaveFileChoice> CImageDocHostWx::ChooseSaveFile(const SaveFileRequest& request)
{
    ZQFileDialog dialog(FALSE, request.defaultExtension.c_str(), request.initialName.c_str(),
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, m_app.GetMainFrame(), 0);
    // The dialog takes the titles as zero-ended strings closed by an empty one.
    std::string titles;
    std::vector<std::uint32_t> masks;
    for (const auto& [title, mask] : request.filters) {
        titles += title;
        titles.push_back('\0');
        masks.push_back(mask);
    }
    titles.push_back('\0');
    ZQFileDialog::BuildFilter(&dialog, titles.c_str(), masks.data());
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return SaveFileChoice{dialog.GetPathName(), dialog.m_fileType};
}

CDocument* CImageDocHostWx::FindOpenDocument(const char* path, BOOL returnDocument)
{
    return m_app.FindOpenDocument(path, returnDocument);
}

bool CImageDocHostWx::IsExiting()
{
    return m_app.IsClosing();
}

bool CImageDocHostWx::InMessageBox()
{
    return m_app.m_inMessageBox != 0;
}

void CImageDocHostWx::DestroySplash()
{
    m_app.DestroySplash();
}

void CImageDocHostWx::ActivateDocumentFrame(CBlotaraImageDoc& doc)
{
    if (CMainFrame* frame = m_app.GetMainFrame())
        frame->ActivateDocumentFrame(&doc);
}

namespace {

CBlotaraImageView* activeImageView(CBlotaraApp& app)
{
    CMainFrame* frame = app.GetMainFrame();
    return frame ? dynamic_cast<CBlotaraImageView*>(frame->ActiveImageView()) : nullptr;
}

} // namespace

bool CImageDocHostWx::ActiveFrameShowsOverlay()
{
    CBlotaraImageView* view = activeImageView(m_app);
    return view != nullptr && view->Arrangement() == blotara::kArrangementOverlay;
}

int CImageDocHostWx::ActiveViewChannel()
{
    CBlotaraImageView* view = activeImageView(m_app);
    return view != nullptr ? view->m_nChannelIndex : 0;
}

void CImageDocHostWx::DocumentReopened(CBlotaraImageDoc& doc)
{
    // The re-open replaced the document's images: a canvas kept on the old ones would read freed
    // memory.
    for (ui::DocumentView* shown : doc.GetViews())
        if (auto* view = dynamic_cast<CBlotaraImageView*>(shown))
            if (blotara::DispXCanvas* canvas = view->GetCanvas())
                if (Img* image = doc.GetAt(std::max(canvas->GetChannel(), 0)))
                    canvas->SetImage(image);
    CBlotaraImageView* view = activeImageView(m_app);
    blotara::DispXCanvas* canvas =
        view != nullptr && view->GetImageDoc() == &doc ? view->GetCanvas() : nullptr;
    if (canvas == nullptr)
        return;
    canvas->AttachNotifier(view->GetTargetDocument());
    canvas->Redraw();
}

CBlotaraImageDoc* CImageDocHostWx::ActiveImageDocument()
{
    CBlotaraImageView* view = activeImageView(m_app);
    return view != nullptr ? view->GetImageDoc() : nullptr;
}

void CImageDocHostWx::DocumentClosing(CBlotaraImageDoc& doc)
{
    // Documents also go while the main window itself goes (its tabs close with it): a window
    // being deleted has let go of its floating windows already. After it this host is no longer
    // installed, as the main window's wiring goes first.
    CMainFrame* main = m_app.GetMainFrame();
    if (main != nullptr && !main->IsBeingDeleted())
        main->ReleaseDocumentPanes(doc);
}
