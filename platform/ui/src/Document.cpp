// Document.cpp -- the document's list of views and its update round.
#include <ui/Document.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CObject)

namespace ui {

DocumentView::~DocumentView()
{
    if (m_document)
        m_document->RemoveView(this);
}

} // namespace ui

CDocument::~CDocument()
{
    for (ui::DocumentView* view : m_views)
        view->m_document = nullptr;
}

void CDocument::AddView(ui::DocumentView* view)
{
    if (!view || view->m_document == this)
        return;
    if (view->m_document)
        view->m_document->RemoveView(view);
    m_views.push_back(view);
    view->m_document = this;
}

void CDocument::RemoveView(ui::DocumentView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_document = nullptr;
}

void CDocument::UpdateAllViews(ui::DocumentView* sender, LPARAM hint, CObject* hintObject)
{
    // A view's OnUpdate may close another view: walk a snapshot and tell only views still attached
    // (looked up in the list, since a view that left may no longer exist).
    const std::vector<ui::DocumentView*> round = m_views;
    for (ui::DocumentView* view : round) {
        if (view == sender || std::find(m_views.begin(), m_views.end(), view) == m_views.end())
            continue;
        view->OnUpdate(sender, hint, hintObject);
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_modified = false;
    return 1;
}
