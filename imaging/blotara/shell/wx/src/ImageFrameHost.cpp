// ImageFrameHost.cpp -- the registered application of the image frames.
#include <shellwx/ImageFrameHost.h>

#include <inspector/CInspectorWnd.h>
#include <inspector/InspectorPaneInfo.h>
#include <ui/Object.h>

#include <algorithm>
#include <array>
#include <string_view>

#include <wx/app.h>
#include <wx/window.h>

namespace {

// Keeps one registered application object for the image frames and answers, for the Inspector,
// which pane classes belong together. The pointer is not owned and stays null until a host is set,
// so callers of the lookups must expect null.
ImageAppHost* g_host = nullptr;

} // namespace

ImageAppHost* imageAppHost()
{
    return g_host;
}

// Returns the host it replaces, so a caller can put that one back later; passing null unregisters.
ImageAppHost* setImageAppHost(ImageAppHost* host)
{
    ImageAppHost* previous = g_host;
    g_host = host;
    return previous;
}

ImageFrameHost* topImageFrame()
{
    return dynamic_cast<ImageFrameHost*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

// Matches the exact class name: "InspImageLab" gives 1, "InspSpotFinder" gives 2, and a null or
// unlisted class gives 0.
int blotara::inspectorPaneGroup(const CRuntimeClass* paneClass)
{
    static constexpr std::array<std::string_view, 3> kInformation{"InspImageFile", "InspImageLab",
                                                                  "InspImageScan"};
    static constexpr std::array<std::string_view, 6> kObjects{"InspObjectMgr",    "InspObjectAttributes",
                                                              "InspSpotFinder",   "InspBackgroundCorrection",
                                                              "InspVolumeReport", "InspVolumeReview"};
    if (paneClass == nullptr || paneClass->m_lpszClassName == nullptr)
        return 0;
    const std::string_view name(paneClass->m_lpszClassName);
    if (std::find(kInformation.begin(), kInformation.end(), name) != kInformation.end())
        return 1;
    if (std::find(kObjects.begin(), kObjects.end(), name) != kObjects.end())
        return 2;
    return 0;
}

const CRuntimeClass* blotara::rememberedPaneClass(const CInspectorWnd* inspector)
{
    const CRuntimeClass* shown =
        inspector && inspector->m_pCurrentInfo ? inspector->m_pCurrentInfo->m_pPaneClass : nullptr;
    // A missing inspector or current pane leaves shown null, which is group 0 and so takes the
    // default, as does an unlisted pane.
    return inspectorPaneGroup(shown) != 0 ? shown : CRuntimeClass::FromName("InspObjectAttributes");
}
