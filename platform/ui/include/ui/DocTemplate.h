// DocTemplate.h -- the multiple-document template: it makes documents, their frames (tabs of the
// main window) and views by runtime class, and closes a document of its own when the last frame
// showing it goes.
#pragma once

#include <memory>
#include <vector>

#include <wx/weakref.h>

#include <ui/Document.h>
#include <ui/MDIFrame.h>
#include <ui/Object.h>

class CMultiDocTemplate : public CObject, private ui::ChildFrameOwner {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    /// `resourceId` names the frame's resources (kept, not read here). `frameClass` must be
    /// CMDIChildWnd or derive from it; `viewClass` a CView.
    CMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                      const CRuntimeClass* viewClass);
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;
    /// Frames still open forget the template; its documents go (their views are left without one).
    ~CMultiDocTemplate() override;

    UINT GetResourceId() const { return m_resourceId; }

    /// A new document of the template's class, kept by the template; null when the class makes
    /// no document.
    CDocument* CreateNewDocument();
    /// Hands `doc` (read by the program) to the template, which keeps it from now on.
    CDocument* AddDocument(std::unique_ptr<CDocument> doc);
    /// The template's documents, in the order they came.
    std::vector<CDocument*> GetDocuments() const;

    /// A frame of the template's class showing `doc`, as a tab of the program's main window
    /// (`parent`, or the application's top window when that is a CMDIFrameWnd), with its views
    /// made but not yet updated. `doc` may be one the template does not keep (then it must outlive
    /// the frame). Null, with nothing left behind, when the frame or its views could not be made.
    CMDIChildWnd* CreateNewFrame(CDocument* doc, CMDIChildWnd* other = nullptr,
                                 CMDIFrameWnd* parent = nullptr);
    /// The frame's views get their initial update and, with `makeVisible`, the frame is activated.
    void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);

    /// A new, empty document (OnNewDocument) in a new frame. Files are read by the document
    /// classes' own calls, so `path` must be null; a path, or a document or frame that cannot be
    /// made, gives null and leaves nothing behind.
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);

private:
    // A frame showing `doc` went: the document closes when it is the template's and no frame of
    // the template shows it any more.
    void frameClosed(CMDIChildWnd* frame, CDocument* doc) override;
    std::unique_ptr<CDocument> takeDocument(CDocument* doc);

    UINT m_resourceId;
    const CRuntimeClass* m_docClass;
    const CRuntimeClass* m_frameClass;
    const CRuntimeClass* m_viewClass;
    std::vector<std::unique_ptr<CDocument>> m_documents;
    std::vector<wxWeakRef<CMDIChildWnd>> m_frames;
};
