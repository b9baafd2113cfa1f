// CommandLog.h -- the task view's "Command Log": the command lines of a protocol step, the ones
// being executed in bold, and the abort marker and abort commands after an abort.
#pragma once

#include <tavikcore/CommandLogView.h>
#include <tavikcore/Events.h>

#include <ui/OwnerDrawListBox.h>

#include <map>
#include <string>

class CTavikDoc;

class CCommandLog : public COwnerDrawListBox, public CCommandLogView {
public:
    CCommandLog(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    using CCommandArray = CEventOut::CCommandArray;

    /// Lists `commands` (after emptying the log when `emptyFirst`); `clear` drops the highlight
    /// and the comments first.
    void ShowCommands(const CCommandArray& commands, BOOL clear, BOOL emptyFirst);
    /// The abort macro's commands, listed after an abort.
    void SetCommands(const CCommandArray& commands) { m_abortCommands = commands; }
    /// Marks `count` lines from `first` (-1: from the first line after the abort marker) and
    /// scrolls to them.
    void HighlightCommands(int first, int count) override;
    int GetHighlightEnd() const { return m_nFirstHighlighted + m_nHighlighted; }
    void ScrollToHighlight();
    /// Lines after the highlight go; the abort marker and the abort macro's commands follow.
    void AddAbortingLine() override;
    /// The lines with step conditions, resolved for the pass and expanded again; FALSE when an
    /// expansion failed.
    BOOL RedrawConditionalLines(CTavikDoc* document, BOOL firstPass, BOOL lastPass);
    /// The same with the program's run document.
    void RedrawConditionalMarks(BOOL firstPass, BOOL lastPass) override;
    void ResetHighlight(BOOL clear);
    void ResetContent();
    /// Appends `text`, widening the horizontal extent to it in the bold font; the new index.
    int AddLine(const std::string& text);

    int GetFirstHighlighted() const { return m_nFirstHighlighted; }
    int GetLastHighlighted() const { return m_nLastHighlighted; }
    const std::map<std::string, std::string>& GetComments() const { return m_comments; }

protected:
    void DrawItem(DRAWITEMSTRUCT& dis) const override;

private:
    CFont CreateBoldFont() const;

    int m_nFirstHighlighted = 0, m_nLastHighlighted = -1, m_nHighlighted = 0;
    int m_nWindowHeight = 0;
    int m_nAbortStart = 0; // the first line after the abort marker
    CCommandArray m_abortCommands;
    std::map<std::string, std::string> m_comments; // line index in decimal -> the line as written
    int m_nWidestLine = 0;
};
