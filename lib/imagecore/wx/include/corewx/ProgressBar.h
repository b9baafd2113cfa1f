// corewx/ProgressBar.h -- the small progress window: a bar and a text line in a mini frame, which
// the user stops with Escape, the cancel command or the close box.
#pragma once

#include <ui/Object.h>
#include <ui/Types.h>

#include <wx/minifram.h>
#include <wx/panel.h>

#include <string>

class wxStaticText;
class ProgressBar;

inline constexpr int IDC_PROGRESS_TEXT = 1000;
inline constexpr int IDC_PROGRESS_BAR = 1001;

/// The child of the progress window: the text control 1000 and the bar control 1001.
class ProgressBarDialog : public wxPanel {
public:
    explicit ProgressBarDialog(ProgressBar* owner);
    /// Shows `percent` in the text and the bar.
    void SetPercent(double percent);
    /// Escape or the cancel command: the owner aborts.
    void OnCancel();
    wxStaticText* text() const { return m_text; }
    wxWindow* bar() const { return m_bar; }

private:
    ProgressBar* m_owner;
    double m_percent = 0;
    wxStaticText* m_text;
    wxWindow* m_bar;
};

class ProgressBar : public wxMiniFrame, public CObject {
    DECLARE_DYNCREATE(ProgressBar)
public:
    ProgressBar();
    ~ProgressBar() override;
    using CObject::IsKindOf;
    using wxMiniFrame::IsKindOf;

    /// Makes the mini frame (popup, border, thick frame whatever `style` says) with its dialog.
    BOOL Create(const char* className, const char* title, long style, const wxRect& rect, wxWindow* parent,
                int id = wxID_ANY, void* context = nullptr);
    /// Clears the abort flag, creates or shows the window centred; 0 when it cannot be made.
    int BeginPercent(const char* title = nullptr);
    /// Shows done/total when `update` is set and handles the events waiting; the abort flag.
    int MonitorPercent(std::uint32_t done, std::uint32_t total, int update);
    /// Hides the window; 1.
    int EndPercent();
    void SetTitle(const char* text);
    ProgressBarDialog* GetProgressBarDialog() const { return m_dialog; }
    double GetPercent() const { return m_percent; }
    int GetAbort() const { return m_abort; }

    /// Called by the dialog: abort, forget the dialog, hide.
    void Abort();

private:
    void makeDialog();

    std::string m_title;
    int m_abort = 0;
    double m_percent = 0;
    ProgressBarDialog* m_dialog = nullptr;
};

/// Paints the bar of `percent` into `window`'s client area: grey, black from the left, and a sunken
/// frame two pixels inside.
void PaintPercent(wxWindow* window, double percent);
