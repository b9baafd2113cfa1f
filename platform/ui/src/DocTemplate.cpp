// DocTemplate.cpp -- documents, their tabs and views made by class.
#include <ui/DocTemplate.h>

#include <wx/app.h>

#include <algorithm>
#include <string>

// Makes documents, frames and views from their runtime classes and keeps track of them.
// OpenDocumentFile takes the whole path: it creates a document, lets it initialise itself, gives
// it a title if it has none, builds a frame and runs the first update. The template owns its
// documents but holds frames by weak reference, and each frame points back to it. When a frame
// closes, frameClosed drops the document unless another listed frame still shows it.
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CObject)

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                                     const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_resourceId(resourceId), m_docClass(docClass), m_frameClass(frameClass), m_viewClass(viewClass)
{ }

// Frames may outlive the template, so their back pointers are cleared.
CMultiDocTemplate::~CMultiDocTemplate()
{
    for (auto& frame : m_frames)
        if (frame)
            frame->m_template = nullptr;
}

CDocument* CMultiDocTemplate::CreateNewDocument()
{
    if (m_docClass == nullptr)
        return nullptr;
    // The pointer owns the object until the cast proves its class, so an object of the wrong class
    // is deleted on return.
    std::unique_ptr<CObject> object(m_docClass->CreateObject());
    auto* doc = dynamic_cast<CDocument*>(object.get());
    if (doc == nullptr)
        return nullptr;
    object.release();
    return AddDocument(std::unique_ptr<CDocument>(doc));
}

CDocument* CMultiDocTemplate::AddDocument(std::unique_ptr<CDocument> doc)
{
    if (doc == nullptr)
        return nullptr;
    m_documents.push_back(std::move(doc));
    return m_documents.back().get();
}

// The list is a copy, so a caller may close documents while walking it, but the pointers stay
// owned by the template.
std::vector<CDocument*> CMultiDocTemplate::GetDocuments() const
{
    std::vector<CDocument*> docs;
    for (const auto& doc : m_documents)
        docs.push_back(doc.get());
    return docs;
}

CMDIChildWnd* CMultiDocTemplate::CreateNewFrame(CDocument* doc, CMDIChildWnd* other, CMDIFrameWnd* parent)
{
    // Without a given parent the application's top window serves, provided it is a CMDIFrameWnd.
    if (parent == nullptr)
        parent = wxTheApp ? dynamic_cast<CMDIFrameWnd*>(wxTheApp->GetTopWindow()) : nullptr;
    if (parent == nullptr || m_frameClass == nullptr)
        return nullptr;
    std::unique_ptr<CObject> object(m_frameClass->CreateObject());
    auto* frame = dynamic_cast<CMDIChildWnd*>(object.get());
    if (frame == nullptr)
        return nullptr;
    object.release();
    CCreateContext context;
    context.m_pNewViewClass = m_viewClass;
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = this;
    context.m_pLastView = other ? other->GetActiveView() : nullptr;
    const std::string title = doc ? doc->GetTitle() : std::string();
    frame->m_template = this;
    if (!frame->LoadFrame(parent, title.c_str(), &context)) {
        // Whatever was made goes with the frame; the document stays the caller's to close.
        frame->m_template = nullptr;
        // A frame that already has a window or a parent must go through the toolkit's Destroy; one
        // that never got that far is a plain object and is deleted.
        if (frame->GetHandle() != nullptr || frame->GetParent() != nullptr)
            frame->Destroy();
        else
            delete frame;
        return nullptr;
    }
    m_frames.emplace_back(frame);
    return frame;
}

void CMultiDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, BOOL makeVisible)
{
    if (frame)
        frame->InitialUpdateFrame(doc, makeVisible);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    if (path != nullptr)
        return nullptr;
    CDocument* doc = CreateNewDocument();
    if (doc == nullptr)
        return nullptr;
    if (!doc->OnNewDocument()) {
        // The returned owner is discarded, which deletes the document.
        takeDocument(doc);
        return nullptr;
    }
    if (doc->GetTitle().empty())
        doc->SetTitle("Untitled");
    CMDIChildWnd* frame = CreateNewFrame(doc);
    if (frame == nullptr) {
        takeDocument(doc);
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// Hands ownership to the caller, or returns null for a document that is not in the list.
std::unique_ptr<CDocument> CMultiDocTemplate::takeDocument(CDocument* doc)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [doc](const std::unique_ptr<CDocument>& d) { return d.get() == doc; });
    if (it == m_documents.end())
        return nullptr;
    // Moved out before the erase, so the document's destructor runs when the list no longer holds
    // it.
    std::unique_ptr<CDocument> taken = std::move(*it);
    m_documents.erase(it);
    return taken;
}

void CMultiDocTemplate::frameClosed(CMDIChildWnd* frame, CDocument* doc)
{
    // Entries whose frame has already been destroyed are swept out too.
    std::erase_if(m_frames, [frame](const wxWeakRef<CMDIChildWnd>& f) { return !f || f.get() == frame; });
    if (doc == nullptr)
        return;
    // With two frames on one document, closing the first stops here; closing the second reaches
    // takeDocument and deletes it.
    for (const auto& f : m_frames)
        if (f && f->m_document == doc)
            return;
    takeDocument(doc);
}
