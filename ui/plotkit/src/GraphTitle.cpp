// GraphTitle.cpp -- the title pane's content: a set text, or each series' name in its colour.
#include "plotkit/GraphTitle.h"

#include "plotkit/Graph.h"
#include "plotkit/GraphHint.h"
#include "plotkit/ImageLineData.h"

#include <ui/Contrast.h>

#include <string>

namespace {

// A series' part of the generated title: its name in brackets, and for an image line profile the
// width of the band it was sampled over (a line of width w reaches (w - 1) / 2 pixels each side).
std::string titlePart(const C2DData* data)
{
    std::string part = "[" + (data ? data->GetName() : std::string()) + "] ";
    if (const auto* profile = dynamic_cast<const CImageLineData*>(data)) {
        const int w = profile->iGetLineWidth();
        part += "(width = " + std::to_string(w == 1 ? 1 : (w - 1) / 2) + ") ";
    }
    return part;
}

} // namespace

IMPLEMENT_DYNAMIC(CGraphTitle, CDocument)

CGraphTitle& CGraphTitle::operator=(const CGraphTitle& other)
{
    m_owner = other.m_owner;
    m_title = other.m_title;
    m_font = other.m_font;
    return *this;
}

void CGraphTitle::vSetTitle(const char* title)
{
    m_title = title ? title : "";
    UpdateAllViews(nullptr, kHintTitle);
}

std::string CGraphTitle::GetTitleString() const
{
    if (!m_title.empty() || !m_owner)
        return m_title;
    std::string text;
    for (int i = 0; i < m_owner->GetSize(); ++i)
        text += titlePart(m_owner->GetAt(i)->pGetData());
    return text;
}

int CGraphTitle::iGetWndHeight(CDC& dc)
{
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    m_font.vMap(dc);
    return std::abs(m_font.lfHeight) * 3 / 2;
}

void CGraphTitle::draw(CDC& dc, const CRect& rect, const CDblRange&)
{
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    m_font.vMap(dc);
    dc.SetBkMode(TRANSPARENT);
    CFont font;
    font.CreateFontIndirect(&m_font);
    CFont* old = dc.SelectObject(&font);
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (!m_title.empty() || !m_owner) {
        dc.SetTextColor(m_font.m_color);
        CRect box = rect;
        dc.DrawText(m_title, &box, centred);
    } else {
        const int width = dc.GetTextExtent(GetTitleString()).cx;
        int left = width < rect.right ? (rect.right - width) / 2 : rect.left;
        for (int i = 0; i < m_owner->GetSize(); ++i) {
            const C2DGraph* graph = m_owner->GetAt(i);
            const std::string part = titlePart(graph->pGetData());
            const int partWidth = dc.GetTextExtent(part).cx;
            CRect box(left, rect.top, left + partWidth, rect.bottom);
            // A pale series colour names its series in a shade that reads on the background.
            dc.SetTextColor(ui::readableOn(graph->screenColour(), m_owner->getBackgroundColor()));
            dc.DrawText(part, &box, centred);
            left += partWidth;
        }
    }
    dc.SelectObject(old);
}
