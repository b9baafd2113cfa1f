// NameDialogs.cpp -- the record name and setting name dialogs as windows.
#include <ledgrid/LedgridWx.h>
#include <ledgrid/SettingsComboBox.h>

#include <wx/app.h>

namespace {

// Puts the library's two name prompts on screen as modal windows. A template supplies the
// controls, NameWindow moves the name between the edit field and its own string, and the core
// dialog passed in decides whether OK may close the window. installWxDialogs registers a handler
// for each prompt, which builds the window on the stack and returns what DoModal gives. The window
// holds the core dialog by reference, so that dialog must outlive the modal run.
const ui::DialogTemplate kRecordName{28501,
                                     "Enter a name for the new record",
                                     160,
                                     72,
                                     {{ui::ControlKind::Edit, 32007, "", 23, 14, 115, 15},
                                      {ui::ControlKind::DefaultButton, IDOK, "OK", 23, 40, 50, 14},
                                      {ui::ControlKind::Button, IDCANCEL, "Cancel", 88, 40, 50, 14}}};

const ui::DialogTemplate kSettingName{28500,
                                      "Enter the name for new setting",
                                      160,
                                      61,
                                      {{ui::ControlKind::Edit, 32007, "", 23, 14, 115, 15},
                                       {ui::ControlKind::DefaultButton, IDOK, "OK", 23, 40, 50, 14},
                                       {ui::ControlKind::Button, IDCANCEL, "Cancel", 88, 40, 50, 14}}};

// A name dialog: the checks of OK belong to the core dialog `Checks`.
template <class Checks>
class NameWindow : public CDialog {
public:
    NameWindow(const ui::DialogTemplate& tpl, Checks& checks, const std::string& proposed,
               const std::string& title)
        : CDialog(tpl, wxTheApp ? wxTheApp->GetTopWindow() : nullptr), m_text(proposed), m_checks(checks),
          m_title(title)
    { }
    // A copy of the proposed name, so typing does not by itself change the core dialog's
    // m_strName.
    std::string m_text;

protected:
    BOOL OnInitDialog() override
    {
        if (!m_title.empty()) {
            SetTitle(wxString::FromUTF8(m_title));
            // A caption wider than the dialog widens it; the controls move right by half of it.
            const int need = GetTextExtent(GetTitle()).x + 40 + 20;
            const int have = GetClientSize().x;
            // With a caption 200 pixels wide, need is 260; a client width of 240 then grows by 20
            // and the children move right by 10.
            if (need > have) {
                SetClientSize(need, GetClientSize().y);
                for (wxWindow* child : GetChildren())
                    child->Move(child->GetPosition() + wxPoint((need - have) / 2, 0));
            }
        }
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 32007, m_text); }
    void OnOK() override
    {
        // The field is read first, so the check sees the typed name; if either step refuses, the
        // window stays open.
        if (UpdateData(TRUE) && m_checks.OnOK(m_text))
            EndDialog(IDOK);
    }

private:
    Checks& m_checks;
    std::string m_title;
};

} // namespace

namespace ledgrid {

void installWxDialogs()
{
    setNameDialogHandler([](CRecordNameDlg& dlg) {
        NameWindow<CRecordNameDlg> window(kRecordName, dlg, dlg.m_strName, dlg.m_strTitle);
        return window.DoModal();
    });
    setSettingsNameDialogHandler([](CSettingsNameDlg& dlg) {
        NameWindow<CSettingsNameDlg> window(kSettingName, dlg, dlg.m_strName, dlg.m_strTitle);
        return window.DoModal();
    });
}

} // namespace ledgrid
