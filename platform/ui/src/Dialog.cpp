// Dialog.cpp -- building, showing and ending template dialogs.
#include <ui/Dialog.h>

#include <vector>

// Runs a dialog described by a template. The window is made once by build, then OnInitDialog loads
// the controls through UpdateData, and OnOK or OnCancel ends the dialog through EndDialog. DoModal
// and Create differ in how they show it, but both have the controls in place before OnInitDialog
// runs. The window outlives a modal run: a later DoModal finds the handle, replaces the controls
// and initialises them again.
IMPLEMENT_DYNAMIC(CDialog, CObject)

CDialog::CDialog(const ui::DialogTemplate& tpl, wxWindow* parent) : m_template(tpl), m_parent(parent) { }

CDialog::~CDialog()
{
    wxDialog::Unbind(wxEVT_SHOW, &CDialog::onShowEvent, this);
    wxDialog::Unbind(wxEVT_SIZE, &CDialog::onSizeEvent, this);
}

void CDialog::onShowEvent(wxShowEvent& event)
{
    OnShowWindow(event.IsShown(), 0);
    event.Skip();
}

void CDialog::onSizeEvent(wxSizeEvent& event)
{
    // OnSize gets the client area, without title bar and borders, not the outer size that the
    // event carries.
    const wxSize client = GetClientSize();
    OnSize(0, client.x, client.y);
    event.Skip();
}

bool CDialog::build(wxWindow* parent)
{
    // A live window is not built twice, which would double its controls and handlers; DoModal
    // takes the rebuildControls path instead.
    if (GetHandle())
        return false;
    if (parent)
        m_parent = parent;
    if (!wxDialog::Create(m_parent, wxID_ANY, wxString::FromUTF8(m_template.title), wxDefaultPosition,
                          wxDefaultSize, wxDEFAULT_DIALOG_STYLE))
        return false;
    SetClientSize(ConvertDialogToPixels(wxSize(m_template.cx, m_template.cy)));
    ui::buildControls(this, m_template);
    // Neither button handler skips its event, so the toolkit's own handling does not run after it
    // and close the dialog when OnOK has kept it open.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    // Through members the destructor unbinds: the toolkit's part of the dialog hides it as it is
    // destroyed, when the handlers of the derived dialog are gone.
    wxDialog::Bind(wxEVT_SHOW, &CDialog::onShowEvent, this);
    wxDialog::Bind(wxEVT_SIZE, &CDialog::onSizeEvent, this);
    // The toolkit's own init-dialog transfer would run again on show; ours ran already.
    Bind(wxEVT_INIT_DIALOG, [](wxInitDialogEvent&) {});
    CentreOnParent();
    return true;
}

void CDialog::rebuildControls()
{
    // Only the controls go: a window of its own the dialog parents (a top-level one) is not ours
    // to end here.
    std::vector<wxWindow*> controls;
    // The children are collected first because Destroy takes each one out of the list this loop
    // walks.
    for (wxWindow* child : GetChildren())
        if (!child->IsTopLevel())
            controls.push_back(child);
    for (wxWindow* child : controls)
        child->Destroy();
    SetClientSize(ConvertDialogToPixels(wxSize(m_template.cx, m_template.cy)));
    ui::buildControls(this, m_template);
    CentreOnParent();
}

int CDialog::DoModal()
{
    const bool reopening = GetHandle() != nullptr;
    if (reopening) {
        if (IsShown()) {
            wxFAIL_MSG("CDialog::DoModal: the dialog is open already");
            return -1;
        }
        rebuildControls();
    } else if (!build(m_parent)) {
        return -1;
    }
    BOOL focusFirst = 0;
    {
        // The flag is set while OnInitDialog runs on a reopened dialog; the guard clears it even
        // when OnInitDialog throws.
        m_reinitialising = reopening;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_reinitialising};
        focusFirst = OnInitDialog();
    }
    // Nonzero asks for the default focus, the first enabled child that accepts it; zero leaves the
    // focus where OnInitDialog put it.
    if (focusFirst) {
        for (wxWindow* child : GetChildren())
            if (child->IsEnabled() && child->AcceptsFocus()) {
                child->SetFocus();
                break;
            }
    }
    const int code = ShowModal();
    if (code == wxID_OK)
        return IDOK;
    if (code == wxID_CANCEL)
        return IDCANCEL;
    return code;
}

BOOL CDialog::Create(wxWindow* parent)
{
    if (!build(parent))
        return 0;
    OnInitDialog();
    Show();
    return 1;
}

void CDialog::EndDialog(int result)
{
    // EndModal is valid only inside a modal loop. A modeless dialog is hidden, not destroyed, so
    // its handle stays.
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.failed();
}

wxWindow* CDialog::GetDlgItem(int id) const
{
    return FindWindow(ui::wxIdOf(id));
}

void CDialog::SetDlgItemText(int id, const std::string& text)
{
    ui::setWindowText(GetDlgItem(id), text);
}

std::string CDialog::GetDlgItemText(int id) const
{
    return ui::windowText(GetDlgItem(id));
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(0);
    return 1;
}

void CDialog::OnOK()
{
    // When the exchange fails, the dialog stays open with what the user typed.
    if (UpdateData(1))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
