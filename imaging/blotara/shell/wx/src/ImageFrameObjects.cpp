// ImageFrameObjects.cpp -- the image frame's first activation binds each pane's display to the
// object document of its channel and reads the objects kept with the image: a single image's
// into its merged manager, each channel's into the channel's manager.
#include "shellwx/CBlotaraImageMDI.h"

#include <display/DispXCanvas.h>
#include <display/DispXContainer.h>
#include <display/DispXFrame.h>
#include <display/DispXView.h>
#include <drawobj/DBAccess.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <drawobj/MToolMgr.h>
#include <drawobjwx/DispXObjectView.h>
#include <imag/Img.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <shell/CBlotaraImageDoc.h>
#include <ui/Splitter.h>

#include <array>
#include <memory>

namespace {

// The tools every pane's manager holds, in the order the frame creates them (853, the rotate
// action, has no tool of its own: the select tool serves it).
constexpr std::array<unsigned, 11> kPaneTools = {916, 853, 901, 902, 912, 905, 908, 907, 903, 917, 918};
constexpr unsigned kMagicWand = 918;

void attachTools(DOMDoc& channel, BLOTARA41MDrawObjectMgr& manager)
{
    if (channel.getToolManager() == nullptr)
        channel.setToolManager(std::make_unique<MToolMgr>());
    MToolMgr* tools = channel.getToolManager();
    for (unsigned id : kPaneTools)
        tools->createTools(id);
    if (Tool* wand = tools->findTool(kMagicWand))
        wand->setOwner(manager.getCoordinator());
    tools->setObjectManager(&manager);
}

} // namespace

void CBlotaraImageMDI::bindPane(CView* pane, DOMDoc* channel, const std::string& imagePath)
{
    auto* container = dynamic_cast<blotara::DispXContainer*>(pane);
    blotara::DispXFrame* display = container ? container->GetDisplayFrame() : nullptr;
    blotara::DispXView* view = display ? display->GetView() : nullptr;
    auto* manager = channel ? dynamic_cast<BLOTARA41MDrawObjectMgr*>(channel->getObjectManager()) : nullptr;
    if (view == nullptr || manager == nullptr)
        return;
    // A pane the view has bound already keeps its binding; otherwise the display serves the
    // manager, and the canvas hands its drawing and mouse to the channel's object document.
    if (manager->getView() == nullptr) {
        auto objectView = std::make_unique<DispXObjectView>(view);
        manager->setView(objectView.get());
        m_objectViews.emplace_back(manager, std::move(objectView));
    }
    if (blotara::DispXCanvas* canvas = view->GetCanvas(); canvas && canvas->GetAttachedNotifier() == nullptr)
        canvas->AttachNotifier(channel);
    attachTools(*channel, *manager);
    if (manager->getStore() == nullptr && !imagePath.empty())
        manager->setStore(std::make_unique<DBAccess>(imagePath));
    // What the load answers is not shown; a missing object file leaves the manager empty.
    manager->storeLoad(imagePath);
}

void CBlotaraImageMDI::LoadImageObjects()
{
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    DOMgrDoc* holder = doc ? doc->GetDOMgrDoc() : nullptr;
    if (holder == nullptr)
        return;
    CSplitterWnd* splitter = GetSideBySideSplitter();
    if (splitter == nullptr || splitter->GetColumnCount() == 0) {
        bindPane(GetSingleView() ? GetSingleView() : GetActiveView(), holder->getMergedDocument(),
                 doc->GetPathName());
        return;
    }
    for (int c = 0; c < splitter->GetColumnCount(); ++c) {
        Img* image = c < doc->GetSize() ? doc->GetAt(c) : nullptr;
        if (image == nullptr)
            continue;
        ImgInfo info;
        image->getImgInfo(info);
        bindPane(dynamic_cast<CView*>(splitter->GetPane(0, c)), holder->getDocument(c), info.fileName);
    }
}

void CBlotaraImageMDI::releaseObjectViews()
{
    // The managers live with the document, which outlasts the frame's own part.
    for (auto& [manager, view] : m_objectViews)
        manager->releaseView(view.get());
    m_objectViews.clear();
}
