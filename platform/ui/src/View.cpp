// View.cpp -- painting views through CDC and building form views.
#include <ui/View.h>

#include <ui/WxDC.h>

#include <wx/dcbuffer.h>

IMPLEMENT_DYNAMIC(CView, CObject)
IMPLEMENT_DYNAMIC(CFormView, CView)

CView::CView() = default;
CView::~CView() = default;

BOOL CView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!wxScrolledWindow::Create(parent, id, wxPoint(rect.left, rect.top),
                                  wxSize(rect.Width(), rect.Height()), wxHSCROLL | wxVSCROLL))
        return 0;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC paint(this);
        paint.SetBackground(wxBrush(GetBackgroundColour()));
        paint.Clear();
        DoPrepareDC(paint);
        CWxDC dc(paint);
        OnDraw(&dc);
    });
    return 1;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    Refresh();
}

void CView::OnDraw(CDC*) { }

CFormView::CFormView(const ui::DialogTemplate& tpl) : m_template(tpl) { }

BOOL CFormView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!wxScrolledWindow::Create(parent, id, wxPoint(rect.left, rect.top),
                                  wxSize(rect.Width(), rect.Height()), wxHSCROLL | wxVSCROLL))
        return 0;
    ui::buildControls(this, m_template);
    const wxSize form = ConvertDialogToPixels(wxSize(m_template.cx, m_template.cy));
    m_formSize = {form.x, form.y};
    SetScrollRate(0, 0);
    return 1;
}

wxWindow* CFormView::GetDlgItem(int id) const
{
    return FindWindow(ui::wxIdOf(id));
}
