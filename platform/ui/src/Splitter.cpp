// Splitter.cpp -- one row of panes laid out side by side.
#include <ui/Document.h>
#include <ui/Splitter.h>
#include <ui/View.h>

#include <memory>

IMPLEMENT_DYNAMIC(CSplitterWnd, CObject)

CSplitterWnd::~CSplitterWnd()
{
    // The panes go while the column list still exists, so their destroy handler finds it.
    DestroyChildren();
}

BOOL CSplitterWnd::CreateStatic(wxWindow* parent, int rows, int cols, bool visible, int id)
{
    if (parent == nullptr || rows != 1 || cols < 1 || m_cols != 0)
        return FALSE;
    // The toolkit takes identifiers above 32767 for none of its own (see CView::Create).
    const int windowId = id > 32767 ? wxID_ANY : id;
    if (!visible)
        Hide();
    if (!wxWindow::Create(parent, windowId, wxDefaultPosition, wxDefaultSize,
                          wxBORDER_NONE | wxCLIP_CHILDREN))
        return FALSE;
    m_cols = cols;
    m_columns.assign(static_cast<std::size_t>(cols), Column{});
    Bind(wxEVT_SIZE, &CSplitterWnd::onSize, this);
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, CSize initialSize,
                              CDocument* doc)
{
    if (row != 0 || col < 0 || col >= m_cols || viewClass == nullptr || m_columns[col].pane != nullptr)
        return FALSE;
    std::unique_ptr<CObject> object(viewClass->CreateObject());
    auto* view = dynamic_cast<CView*>(object.get());
    if (view == nullptr)
        return FALSE;
    object.release();
    if (doc)
        doc->AddView(view);
    if (!view->Create(this, IdFromRowCol(row, col), CRect(0, 0, initialSize.cx, initialSize.cy))) {
        // A view whose window was never made is not the toolkit's to delete.
        if (doc)
            doc->RemoveView(view);
        delete view;
        return FALSE;
    }
    Column& c = m_columns[col];
    c.pane = view;
    if (c.ideal == 0)
        c.ideal = initialSize.cx;
    view->Bind(wxEVT_DESTROY, &CSplitterWnd::onPaneDestroyed, this);
    RecalcLayout();
    return TRUE;
}

wxWindow* CSplitterWnd::GetPane(int row, int col) const
{
    if (row != 0 || col < 0 || col >= m_cols)
        return nullptr;
    return m_columns[col].pane;
}

bool CSplitterWnd::IsChildPane(const wxWindow* window, int* row, int* col) const
{
    for (int i = 0; window && i < m_cols; ++i)
        if (m_columns[i].pane == window) {
            if (row)
                *row = 0;
            if (col)
                *col = i;
            return true;
        }
    return false;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col < 0 || col >= m_cols)
        return;
    m_columns[col].ideal = std::max(ideal, 0);
    m_columns[col].minimum = std::max(minimum, 0);
}

void CSplitterWnd::GetColumnInfo(int col, int& ideal, int& minimum) const
{
    ideal = minimum = 0;
    if (col < 0 || col >= m_cols)
        return;
    ideal = m_columns[col].ideal;
    minimum = m_columns[col].minimum;
}

void CSplitterWnd::SetActivePane(int row, int col)
{
    if (GetPane(row, col) != nullptr)
        m_active = col;
}

wxWindow* CSplitterWnd::GetActivePane(int* row, int* col) const
{
    wxWindow* pane = GetPane(0, m_active);
    if (pane) {
        if (row)
            *row = 0;
        if (col)
            *col = m_active;
    }
    return pane;
}

void CSplitterWnd::RecalcLayout()
{
    if (m_cols == 0)
        return;
    const wxSize client = GetClientSize();
    const int room = std::max(client.x - kGap * (m_cols - 1), 0);
    // Columns without a width share what the others leave; the last column takes the rest.
    int fixed = 0, open = 0;
    for (const Column& c : m_columns)
        c.ideal > 0 ? fixed += c.ideal : ++open;
    const int share = open > 0 ? std::max(room - fixed, 0) / open : 0;
    int x = 0;
    for (int i = 0; i < m_cols; ++i) {
        const Column& c = m_columns[i];
        int width = c.ideal > 0 ? c.ideal : share;
        if (i == m_cols - 1)
            width = std::max(client.x - x, 0);
        width = std::min(width, std::max(client.x - x, 0));
        if (width < c.minimum)
            width = 0;
        if (c.pane)
            c.pane->SetSize(x, 0, width, client.y);
        x += width + kGap;
    }
}

void CSplitterWnd::onSize(wxSizeEvent&)
{
    RecalcLayout();
}

void CSplitterWnd::onPaneDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    for (Column& c : m_columns)
        if (c.pane == event.GetEventObject())
            c.pane = nullptr;
}
