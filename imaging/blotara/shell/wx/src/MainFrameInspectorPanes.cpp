// MainFrameInspectorPanes.cpp -- the main frame fills the pane tables of the Inspector and Image
// Properties windows from the program's table.
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/InspImageHistory.h>
#include <shellwx/InspImageInfoPanes.h>

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <inspector/InspectorFrame.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/InspBackgroundCorrection.h>
#include <quantwx/InspObjectAttributes.h>
#include <quantwx/InspObjectMgr.h>
#include <quantwx/InspSpotFinder.h>
#include <quantwx/InspVolumeReport.h>
#include <quantwx/InspVolumeReview.h>
#include <shell/CBlotaraImageDoc.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// The image information panes lead the Inspector's table.
constexpr std::size_t kImagePaneCount = 4;

// The classes of the panes this library links. Naming them here keeps their runtime classes in
// the program, so the table finds them by name; the graph panes are found the same way when the
// program links the graph windows.
const CRuntimeClass* const kLinkedClasses[] = {
    RUNTIME_CLASS(CBlotaraImageDoc),
    RUNTIME_CLASS(BLOTARA41MDrawObjectMgr),
    RUNTIME_CLASS(InspImageFile),
    RUNTIME_CLASS(InspImageScan),
    RUNTIME_CLASS(InspImageHistory),
    RUNTIME_CLASS(InspImageLab),
    RUNTIME_CLASS(InspObjectAttributes),
    RUNTIME_CLASS(InspObjectMgr),
    RUNTIME_CLASS(InspVolumeReview),
    RUNTIME_CLASS(InspVolumeReport),
    RUNTIME_CLASS(InspBackgroundCorrection),
    RUNTIME_CLASS(InspSpotFinder),
};

// A class the program does not link yet holds its row with a record of its own name that is
// registered nowhere: no pane is ever asked for by that record and no document is of it, so the
// row does nothing, and the rows after it keep their indices.
const CRuntimeClass* slotClass(const char* name)
{
    for (const CRuntimeClass* linked : kLinkedClasses)
        if (std::string_view(linked->m_lpszClassName) == name)
            return linked;
    if (const CRuntimeClass* linked = CRuntimeClass::FromName(name))
        return linked;
    static std::mutex lock;
    static std::deque<CRuntimeClass> slots;
    std::lock_guard<std::mutex> guard(lock);
    for (const CRuntimeClass& slot : slots)
        if (std::string_view(slot.m_lpszClassName) == name)
            return &slot;
    return &slots.emplace_back(CRuntimeClass{name, RUNTIME_CLASS(CObject), nullptr});
}

} // namespace

bool CMainFrame::IsPaneSlot(const CRuntimeClass* cls)
{
    return cls != nullptr && CRuntimeClass::FromName(cls->m_lpszClassName) != cls;
}

int CMainFrame::AddPanes(InspectorFrame& window, std::span<const blotara::PaneRow> rows)
{
    int added = 0;
    for (const blotara::PaneRow& row : rows)
        if (window.AddPane(new InspectorPaneInfo(slotClass(row.docClass), slotClass(row.paneClass), row.title,
                                                 row.dialogId)) >= 0)
            ++added;
    return added;
}

namespace {

bool isImagePane(const CRuntimeClass* cls)
{
    for (std::size_t i = 0; i < kImagePaneCount; ++i)
        if (cls == slotClass(blotara::kInspectorPanes[i].paneClass))
            return true;
    return false;
}

// The documents whose panes an image brings: the image itself, its merged manager and the
// manager of every channel.
std::vector<CDocument*> paneDocuments(CBlotaraImageDoc& doc)
{
    std::vector<CDocument*> docs{&doc};
    if (BLOTARA41MDrawObjectMgr* merged = doc.MergedManager())
        docs.push_back(merged);
    for (int i = 0; i < doc.GetSize(); ++i)
        if (BLOTARA41MDrawObjectMgr* channel = doc.ChannelManager(i))
            if (std::find(docs.begin(), docs.end(), channel) == docs.end())
                docs.push_back(channel);
    return docs;
}

} // namespace

void CMainFrame::ShowImagePanes(CBlotaraImageDoc* doc)
{
    if (doc == nullptr)
        return;
    if (m_pImageProperties && m_pImageProperties->IsShown()) {
        const CRuntimeClass* cls = m_pImageProperties->m_pRequestedClass;
        if (cls == nullptr)
            cls = RUNTIME_CLASS(InspImageFile);
        m_pImageProperties->PreparePane(doc, cls);
        m_pImageProperties->ShowPane(doc, cls);
        m_pImageProperties->Raise();
        doc->UpdateAllViews(nullptr);
    }
    // An Inspector showing an image's information follows the active image; its object panes
    // follow the view's own pane choice.
    if (m_pInspector && m_pInspector->IsShown() && isImagePane(m_pInspector->m_pRequestedClass)) {
        const CRuntimeClass* cls = m_pInspector->m_pRequestedClass;
        m_pInspector->PreparePane(doc, cls);
        m_pInspector->ShowPane(doc, cls);
        doc->UpdateAllViews(nullptr);
    }
}

void CMainFrame::ShowImageProperties()
{
    auto* view = dynamic_cast<CBlotaraImageView*>(m_pActiveImageView);
    CBlotaraImageDoc* doc = view ? view->GetImageDoc() : nullptr;
    if (m_pImageProperties == nullptr || doc == nullptr)
        return;
    if (!m_pImageProperties->IsShown())
        m_pImageProperties->Show();
    m_pImageProperties->PreparePane(doc, RUNTIME_CLASS(InspImageFile));
    m_pImageProperties->ShowPane(doc, RUNTIME_CLASS(InspImageFile));
    doc->UpdateAllViews(nullptr);
    m_pImageProperties->Raise();
}

void CMainFrame::ReleaseDocumentPanes(CBlotaraImageDoc& doc)
{
    const std::vector<CDocument*> docs = paneDocuments(doc);
    for (InspectorFrame* window :
         {static_cast<InspectorFrame*>(m_pInspector), static_cast<InspectorFrame*>(m_pImageProperties)}) {
        if (window == nullptr)
            continue;
        for (CDocument* x : docs) {
            window->HidePane(x, FALSE);
            window->RemoveDocument(x, TRUE);
        }
    }
}
