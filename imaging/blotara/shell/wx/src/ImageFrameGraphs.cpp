// ImageFrameGraphs.cpp -- the image frame's Create Graph (10062) and Create Histogram (10054): the
// selected objects of the active channel as a new line graph or histogram window, and the rules
// that enable them.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "shellwx/ImageFrameHost.h"

#include <display/DispXCanvas.h>
#include <display/DispXView.h>
#include <drawobj/MDrawObjectMgr.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <graphs/CBlotaraHistogramDoc.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/QntCoordinator.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>
#include <shell/SelectionGraphs.h>
#include <ui/Commands.h>
#include <ui/DocTemplate.h>
#include <ui/Splitter.h>
#include <ui/WaitCursor.h>

#include <memory>

namespace {

// The coordinator of the merged manager of the main window's active image.
QntCoordinator* activeImageCoordinator(ImageAppHost* app)
{
    ImageFrameHost* main = app ? app->ImageFrame() : nullptr;
    auto* view = main ? dynamic_cast<CBlotaraImageView*>(main->ActiveImageView()) : nullptr;
    CBlotaraImageDoc* doc = view ? view->GetImageDoc() : nullptr;
    BLOTARA41MDrawObjectMgr* merged = doc ? doc->MergedManager() : nullptr;
    return merged ? merged->getCoordinator() : nullptr;
}

} // namespace

void CBlotaraImageMDI::OnCreateGraph()
{
    openSelectionGraph(false);
}

void CBlotaraImageMDI::OnCreateHistogram()
{
    openSelectionGraph(true);
}

void CBlotaraImageMDI::openSelectionGraph(bool histogram)
{
    ui::CWaitCursor wait;
    CBlotaraImageView* view = ActiveImageView();
    if (view == nullptr)
        return;
    int column = 0;
    if (CSplitterWnd* splitter = GetSideBySideSplitter())
        if (splitter->GetActivePane(nullptr, &column) == nullptr)
            column = 0;
    blotara::DispXView* display = view->GetDisplayView();
    blotara::DispXCanvas* canvas = display ? display->GetCanvas() : nullptr;
    Img* image = canvas ? canvas->GetImage() : nullptr;
    CBlotaraImageDoc* doc = view->GetImageDoc();
    if (image == nullptr || doc == nullptr)
        return;
    const auto& caches = *doc->pGetImageArray();
    DiscardImage* cache = column >= 0 && static_cast<std::size_t>(column) < caches.size()
                              ? caches[static_cast<std::size_t>(column)].get()
                              : nullptr;
    // The histogram counts through the coordinator; only profiles read the cache.
    if (cache == nullptr && !histogram)
        return;
    MDrawObjectMgr* manager = view->GetActiveObjectManager();
    if (manager == nullptr)
        return;
    const MDrawObjectMgr::Selection selection = manager->getSelectedObjects();
    if (selection.empty())
        return;
    ImageAppHost* app = imageAppHost();
    CMultiDocTemplate* tpl = app ? app->SelectionGraphTemplate(histogram) : nullptr;
    if (tpl == nullptr)
        return;
    std::unique_ptr<CBlotaraGraphDoc> graph;
    BOOL filled = FALSE;
    if (histogram) {
        auto histogramDoc = std::make_unique<CBlotaraHistogramDoc>();
        filled = blotara::AddHistograms(selection, *histogramDoc, *image, activeImageCoordinator(app));
        graph = std::move(histogramDoc);
    } else {
        graph = std::make_unique<CBlotaraGraphDoc>();
        filled = blotara::AddLineProfiles(selection, *graph, *cache, *image);
    }
    // A document its routine refused is closed: no window shows it.
    if (!filled) {
        graph->OnCloseDocument();
        return;
    }
    CDocument* kept = tpl->AddDocument(std::move(graph));
    if (CMDIChildWnd* frame = tpl->CreateNewFrame(kept))
        tpl->InitialUpdateFrame(frame, kept, TRUE);
}

void CBlotaraImageMDI::bindGraphCommands()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnCreateGraph(); }, ui::wxIdOf(ID_CREATE_GRAPH));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnCreateHistogram(); }, ui::wxIdOf(ID_CREATE_HISTOGRAM));
    // Without an image view both are off, and in the overlay of a split view; a view without a
    // manager leaves them as they are.
    const auto bindSelectionRule = [this](int id, BOOL (*rule)(std::span<MDrawObject* const>)) {
        Bind(
            wxEVT_UPDATE_UI,
            [this, rule](wxUpdateUIEvent& event) {
                if (m_nArrangement == blotara::kArrangementOverlay && GetSideBySideSplitter() != nullptr)
                    return event.Enable(false);
                CBlotaraImageView* view = ActiveImageView();
                if (view == nullptr)
                    return event.Enable(false);
                if (MDrawObjectMgr* manager = view->GetActiveObjectManager())
                    event.Enable(rule(manager->getSelectedObjects()) != FALSE);
            },
            ui::wxIdOf(id));
    };
    bindSelectionRule(ID_CREATE_GRAPH, blotara::SelectionHasProfileObjects);
    bindSelectionRule(ID_CREATE_HISTOGRAM, blotara::SelectionHasAreaObjects);
}
