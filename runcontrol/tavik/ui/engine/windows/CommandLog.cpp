// CommandLog.cpp -- the command lines of the selected step and the highlight that follows a run.
#include <tavikui/CommandLog.h>
#include <tavikcore/Conditional.h>
#include <tavikcore/TavikDoc.h>

#include <ui/DC.h>
#include <ui/WxDC.h>

// Shows the command lines of a step and marks the ones being carried out. ShowCommands fills the
// rows and keeps each command's comment under its row index; HighlightCommands sets the marked
// range and scrolls to it, and DrawItem draws that range bold. RedrawConditionalLines rewrites the
// rows that have comments for the current pass. On an abort, AddAbortingLine cuts the rows after
// the highlight and appends the abort commands.
CCommandLog::CCommandLog(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : COwnerDrawListBox(parent, id, pos, size)
{
    SetItemHeight(GetCharHeight() + 2);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        const wxSize s = GetSize();
        // An empty size is ignored, so ScrollToHighlight keeps working with the last real height.
        if (s.x > 0 && s.y > 0)
            m_nWindowHeight = s.y;
        e.Skip();
    });
    m_nWindowHeight = GetSize().y;
}

CFont CCommandLog::CreateBoldFont() const
{
    LOGFONT lf{};
    const wxFont font = GetFont();
    lf.lfHeight = -font.GetPixelSize().y;
    lf.lfWeight = 700;
    const std::string face = font.GetFaceName().ToStdString();
    // One byte is left over; the zeroed structure makes it the terminator of a long face name.
    face.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    CFont bold;
    bold.CreateFontIndirect(&lf);
    return bold;
}

void CCommandLog::ResetHighlight(BOOL clear)
{
    if (clear) {
        m_nFirstHighlighted = 0;
        m_nLastHighlighted = -1;
        m_nHighlighted = 0;
        m_comments.clear();
        return;
    }
    // An empty range just past the end: with 10 rows, first is 10 and last is 9. The comments
    // stay, unlike with clear.
    m_nFirstHighlighted = GetCount();
    m_nLastHighlighted = GetCount() - 1;
    m_nHighlighted = 0;
}

void CCommandLog::ResetContent()
{
    m_nWidestLine = 0;
    COwnerDrawListBox::ResetContent();
}

int CCommandLog::AddLine(const std::string& text)
{
    const CFont bold = CreateBoldFont();
    // Measured in bold, so that the scroll range still fits when the line is highlighted later.
    m_nWidestLine = std::max(m_nWidestLine, GetTextWidth(text, &bold));
    SetHorizontalExtent(m_nWidestLine);
    return AddString(text);
}

void CCommandLog::ShowCommands(const CCommandArray& commands, BOOL clear, BOOL emptyFirst)
{
    if (clear)
        ResetHighlight(TRUE);
    if (emptyFirst)
        ResetContent();
    for (const CEventOut::CCommand& command : commands) {
        const int index = AddLine(command.m_csLine);
        if (!command.m_csComment.empty())
            m_comments[std::to_string(index)] = command.m_csComment;
    }
}

void CCommandLog::HighlightCommands(int first, int count)
{
    // A negative first stands for the start of the abort commands, as AddAbortingLine recorded it.
    if (first < 0)
        first = m_nAbortStart;
    m_nFirstHighlighted = first;
    m_nHighlighted = count;
    m_nLastHighlighted = first + count - 1;
    RefreshAll();
    ScrollToHighlight();
}

void CCommandLog::ScrollToHighlight()
{
    // With a height of 100 and rows of 20, 5 are visible; 2 highlighted rows leave 3 spare, so a
    // highlight at row 10 puts row 9 on top. An item height of 0 gives no visible rows instead of
    // a division by zero.
    const int visible = GetItemHeight() > 0 ? m_nWindowHeight / GetItemHeight() : 0;
    const int spare = visible - m_nHighlighted;
    if (spare < 2)
        SetTopIndex(m_nFirstHighlighted);
    else if (spare / 2 >= m_nFirstHighlighted)
        SetTopIndex(0);
    else
        SetTopIndex(m_nFirstHighlighted - spare / 2);
}

void CCommandLog::AddAbortingLine()
{
    // Deleted from the end: with row 4 last highlighted, rows 0 to 4 stay, the banner takes 5 to 7
    // and m_nAbortStart becomes 8.
    while (GetCount() > m_nLastHighlighted + 1 && GetCount() > 0)
        DeleteString(GetCount() - 1);
    AddLine(" ... ");
    AddLine("<<<<<<<<<<      Aborting:      >>>>>>>>>");
    AddLine(" ");
    ResetHighlight(FALSE);
    m_nAbortStart = GetCount();
    ShowCommands(m_abortCommands, FALSE, FALSE);
}

BOOL CCommandLog::RedrawConditionalLines(CTavikDoc* document, BOOL firstPass, BOOL lastPass)
{
    CEventInOut* run = CEventInOut::FindEvent(CEventInOut::kRunId);
    const int protocol = run ? run->GetProtocol() : 0;
    for (const auto& [key, comment] : m_comments) {
        // A copy, so the stored comment keeps its conditions for the next pass.
        std::string line = comment;
        if (!ApplyStepConditions(line, firstPass != 0, lastPass != 0))
            return FALSE;
        std::string expanded;
        if (!document || !document->ExpandCommand(expanded, line, protocol, FALSE, FALSE))
            return FALSE;
        SetText(std::stoi(key), expanded);
    }
    return TRUE;
}

void CCommandLog::RedrawConditionalMarks(BOOL firstPass, BOOL lastPass)
{
    RedrawConditionalLines(CTavikDoc::GetDocument(), firstPass, lastPass);
}

void CCommandLog::DrawItem(DRAWITEMSTRUCT& dis) const
{
    CDC* dc = dis.pDC;
    const int item = int(dis.itemID);
    const CRect rect(dis.rcItem);
    const COLORREF oldText = dc->GetTextColor();
    const COLORREF oldBk = dc->GetBkColor();
    const CFont bold = CreateBoldFont();
    CFont* oldFont = nullptr;
    if (item >= m_nFirstHighlighted && item <= m_nLastHighlighted)
        oldFont = dc->SelectObject(const_cast<CFont*>(&bold));
    if (dis.itemState & ODS_SELECTED) {
        dc->SetTextColor(CWxDC::systemColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        dc->SetBkColor(CWxDC::systemColour(wxSYS_COLOUR_HIGHLIGHT));
    }
    // Opaque and clipped: the background fills the whole row.
    dc->FillSolidRect(&rect, dc->GetBkColor());
    CRect textRect = rect;
    dc->DrawText(GetText(item), &textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The bold font is a local, so it must leave the device context before it is destroyed.
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBk);
}
