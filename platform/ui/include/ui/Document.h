// Document.h -- CDocument: the data of a window, with its views as observers.
#pragma once

#include <string>
#include <vector>

#include <ui/Object.h>
#include <ui/Types.h>

class CDocument;

namespace ui {

/// What a document knows of a view: it is told of changes. A window view (CView) derives from it;
/// tests and programs without a display may derive their own. A view leaves its document when it
/// is destroyed, and a document that goes first leaves its views without one.
class DocumentView {
public:
    DocumentView() = default;
    DocumentView(const DocumentView&) = delete;
    DocumentView& operator=(const DocumentView&) = delete;
    virtual ~DocumentView();

    CDocument* GetDocument() const { return m_document; }

    /// Told by CDocument::UpdateAllViews; `sender` is the view that made the change, or null.
    virtual void OnUpdate(DocumentView* sender, LPARAM hint, CObject* hintObject) = 0;

private:
    friend class ::CDocument;
    CDocument* m_document = nullptr;
};

} // namespace ui

class CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    ~CDocument() override;

    /// Attaches `view` (taking it from any document it was attached to); a view attached twice is
    /// kept once.
    void AddView(ui::DocumentView* view);
    void RemoveView(ui::DocumentView* view);
    const std::vector<ui::DocumentView*>& GetViews() const { return m_views; }

    /// Calls OnUpdate of every view except `sender`, in the order they were added. A view may
    /// leave the document or add another during the round; views added during it are not told.
    void UpdateAllViews(ui::DocumentView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    BOOL IsModified() const { return m_modified; }
    void SetModifiedFlag(BOOL modified = 1) { m_modified = modified != 0; }
    const std::string& GetTitle() const { return m_title; }
    virtual void SetTitle(const char* title) { m_title = title ? title : ""; }
    const std::string& GetPathName() const { return m_pathName; }
    virtual void SetPathName(const char* path) { m_pathName = path ? path : ""; }

    /// Empties the document's data; called before a new document starts. The default does nothing.
    virtual void DeleteContents() { }
    /// Starts a new, empty document: DeleteContents, then not modified. Returns TRUE.
    virtual BOOL OnNewDocument();

private:
    std::vector<ui::DocumentView*> m_views;
    std::string m_title;
    std::string m_pathName;
    bool m_modified = false;
};
