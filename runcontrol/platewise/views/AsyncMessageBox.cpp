// AsyncMessageBox.cpp -- the message box the run-control program shows without waiting: a
// modeless dialog on the user-interface thread (the toolkit shows no window from another thread),
// closed by its buttons or by CloseMessageBox.
#include <platewise/PsdFile.h>

#include <ui/Dialog.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/weakref.h>

namespace {

struct ButtonSet {
    unsigned type;
    std::vector<std::pair<int, const char*>> buttons;
};

const std::vector<ButtonSet>& buttonSets()
{
    static const std::vector<ButtonSet> sets = {
        {MB_OK, {{IDOK, "OK"}}},
        {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
        {MB_ABORTRETRYIGNORE, {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}},
        {MB_YESNOCANCEL, {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}},
        {MB_YESNO, {{IDYES, "&Yes"}, {IDNO, "&No"}}},
        {MB_RETRYCANCEL, {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}},
    };
    return sets;
}

// The template is made for the text, so it is built before the dialog that refers to it.
struct MessageTemplate {
    MessageTemplate(const char* text, unsigned type) : m_text(text ? text : "")
    {
        const ButtonSet* set = &buttonSets()[0];
        for (const ButtonSet& s : buttonSets())
            if (s.type == (type & MB_TYPEMASK))
                set = &s;
        // Dialog units: a character is about 4 wide and 8 high; leave room for wide letters.
        int lines = 1, longest = 0, column = 0;
        for (char c : m_text) {
            if (c == '\n') {
                ++lines;
                column = 0;
            } else {
                longest = std::max(longest, ++column);
            }
        }
        constexpr int kButtonWidth = 50, kGap = 7, kButtonHeight = 14;
        const int buttons = int(set->buttons.size());
        const int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kGap;
        const int textWidth = std::max(longest * 5, buttonsWidth);
        const int textHeight = lines * 10;
        m_title = wxTheApp ? wxTheApp->GetAppDisplayName().utf8_string() : std::string();
        m_messageTemplate = {
            0, m_title.c_str(), textWidth + 2 * kGap, textHeight + kButtonHeight + 3 * kGap, {}};
        m_messageTemplate.controls.push_back(
            {ui::ControlKind::Static, IDC_STATIC, m_text.c_str(), kGap, kGap, textWidth, textHeight});
        int x = kGap + (textWidth - buttonsWidth) / 2;
        bool first = true;
        for (const auto& [id, label] : set->buttons) {
            m_messageTemplate.controls.push_back(
                {first ? ui::ControlKind::DefaultButton : ui::ControlKind::Button, id, label, x,
                 2 * kGap + textHeight, kButtonWidth, kButtonHeight});
            x += kButtonWidth + kGap;
            first = false;
        }
    }

    std::string m_text;
    std::string m_title;
    ui::DialogTemplate m_messageTemplate;
};

class CAsyncMessageDlg final : private MessageTemplate, public CDialog {
public:
    CAsyncMessageDlg(const char* text, unsigned type)
        : MessageTemplate(text, type), CDialog(m_messageTemplate)
    { }

    /// The newest box, until it is answered or closed.
    static wxWeakRef<CAsyncMessageDlg> s_newest;

    void close()
    {
        if (s_newest.get() == this)
            s_newest = nullptr;
        Destroy();
    }

protected:
    BOOL OnInitDialog() override
    {
        // Every button answers; nobody waits for the answer.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { close(); });
        return CDialog::OnInitDialog();
    }
    void OnOK() override { close(); }
    void OnCancel() override { close(); }
};

wxWeakRef<CAsyncMessageDlg> CAsyncMessageDlg::s_newest;

} // namespace

void CPSDFileAddInjection::AsyncMessageBox(const char* pszText, UINT nType, UINT /*nIDHelp*/)
{
    auto dlg = std::make_unique<CAsyncMessageDlg>(pszText, nType);
    if (!dlg->Create(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        return;
    // A shown window belongs to the toolkit, which deletes it after Destroy.
    CAsyncMessageDlg::s_newest = dlg.release();
}

BOOL CPSDFileAddInjection::CloseMessageBox()
{
    CAsyncMessageDlg* dlg = CAsyncMessageDlg::s_newest.get();
    if (!dlg || dlg->IsBeingDeleted())
        return FALSE;
    dlg->close();
    return TRUE;
}
