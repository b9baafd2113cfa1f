// AutomationSamplesDlg.cpp -- the sample file folders and the progress of their check.
#include <tavikui/AutomationSamplesDlg.h>

#include <tavikui/FolderBrowserDlg.h>
#include <tavikcore/SampleFolders.h>

#include <ui/DialogTemplate.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <wx/gauge.h>
#include <wx/listbox.h>

namespace {

using ui::ControlKind;

// The gauge's range is known only at run time, so the template holds a placeholder of its size:
// 143 wide with 7 units on either side gives the 157 width, and 8 high with 7 above and below
// gives 22.
const ui::DialogTemplate kProgressTemplate{
    CProgressDlg::IDD,
    "",
    157,
    22,
    {
        {ControlKind::Placeholder, CProgressDlg::IDC_PROGRESS, "", 7, 7, 143, 8},
    }};

const ui::DialogTemplate kSamplesTemplate{
    CAutomationSamplesDlg::IDD,
    "Sample File Folders",
    260,
    130,
    {
        {ControlKind::ListBox, CAutomationSamplesDlg::IDC_LIST, "", 7, 7, 190, 116},
        {ControlKind::Button, CAutomationSamplesDlg::IDC_ADD, "Add...", 203, 7, 50, 14},
        {ControlKind::Button, CAutomationSamplesDlg::IDC_EDIT, "Edit...", 203, 25, 50, 14, true},
        {ControlKind::Button, CAutomationSamplesDlg::IDC_REMOVE, "Remove", 203, 43, 50, 14, true},
        {ControlKind::DefaultButton, IDOK, "OK", 203, 91, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 203, 109, 50, 14},
    }};

} // namespace

// The three handlers are how another thread drives this window: it posts kTitle, kPosition and
// kEnd, and the wx calls are made here instead of on the posting thread.
CProgressDlg::CProgressDlg(int items, wxWindow* parent) : CDialog(kProgressTemplate, parent), m_nItems(items)
{
    ui::onMessage(this, kEnd, [this](WPARAM result, LPARAM) {
        EndDialog(int(result));
        return LRESULT(0);
    });
    ui::onMessage(this, kTitle, [this](WPARAM, LPARAM text) {
        // The message carries ownership of a malloc'ed UTF-8 string. It is freed here on every
        // path; a null leaves the title alone, and free accepts null.
        char* owned = reinterpret_cast<char*>(text);
        if (owned)
            SetTitle(wxString::FromUTF8(owned));
        std::free(owned);
        return LRESULT(0);
    });
    ui::onMessage(this, kPosition, [this](WPARAM done, LPARAM) {
        if (m_pProgress)
            m_pProgress->SetValue(int(done));
        return LRESULT(0);
    });
}

BOOL CProgressDlg::OnInitDialog()
{
    ui::replacePlaceholder(GetDlgItem(IDC_PROGRESS), [this](const wxPoint& pos, const wxSize& size) {
        // An empty folder list gives zero items, so the range is raised to 1; three folders give a
        // range of 3.
        m_pProgress = new wxGauge(this, IDC_PROGRESS, std::max(m_nItems, 1), pos, size);
        return m_pProgress;
    });
    m_pProgress->SetValue(0);
    const BOOL result = CDialog::OnInitDialog();
    // Released last, after the gauge exists and the base class has initialised, so a thread
    // waiting on it finds a window ready for its messages.
    m_shown.release();
    return result;
}

CAutomationSamplesDlg::CAutomationSamplesDlg(wxWindow* parent) : CDialog(kSamplesTemplate, parent) { }

BOOL CAutomationSamplesDlg::OnInitDialog()
{
    m_pList = dynamic_cast<wxListBox*>(GetDlgItem(IDC_LIST));
    {
        std::lock_guard lock(m_lock);
        for (const std::string& folder : m_folders)
            m_pList->Append(wxString::FromUTF8(folder));
    }
    m_pList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { updateButtons(); });
    m_pList->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnEdit(); });
    const std::pair<int, void (CAutomationSamplesDlg::*)()> buttons[] = {
        {IDC_ADD, &CAutomationSamplesDlg::OnAdd},
        {IDC_EDIT, &CAutomationSamplesDlg::OnEdit},
        {IDC_REMOVE, &CAutomationSamplesDlg::OnRemove}};
    for (const auto& [id, handler] : buttons)
        GetDlgItem(id)->Bind(wxEVT_BUTTON, [this, h = handler](wxCommandEvent&) { (this->*h)(); });
    // Nothing is selected in the freshly filled list, so Edit and Remove start disabled.
    updateButtons();
    return CDialog::OnInitDialog();
}

void CAutomationSamplesDlg::updateButtons()
{
    const bool selected = m_pList && m_pList->GetSelection() != wxNOT_FOUND;
    GetDlgItem(IDC_EDIT)->Enable(selected);
    GetDlgItem(IDC_REMOVE)->Enable(selected);
}

// The list box itself holds the edits in progress. Rows come back in display order as UTF-8, and
// the result is empty while the list does not exist yet.
std::vector<std::string> CAutomationSamplesDlg::GetRows() const
{
    std::vector<std::string> rows;
    if (m_pList)
        for (unsigned i = 0; i < m_pList->GetCount(); ++i)
            rows.push_back(m_pList->GetString(i).utf8_string());
    return rows;
}

void CAutomationSamplesDlg::AddFolder(const std::string& folder)
{
    std::lock_guard lock(m_lock);
    m_pList->Append(wxString::FromUTF8(tavik::SampleFolderRow(folder)));
}

void CAutomationSamplesDlg::ReplaceSelected(const std::string& folder)
{
    std::lock_guard lock(m_lock);
    const int row = m_pList->GetSelection();
    if (row != wxNOT_FOUND)
        m_pList->SetString(unsigned(row), wxString::FromUTF8(folder));
}

void CAutomationSamplesDlg::OnAdd()
{
    CFolderBrowserDlg chooser("Sample File Folder", std::filesystem::current_path().string(), FALSE, this);
    if (chooser.DoModal() == IDOK)
        AddFolder(chooser.GetFolder());
}

void CAutomationSamplesDlg::OnEdit()
{
    // A double click arrives here as well as the Edit button, so the selection is checked here and
    // not left to the button's enabled state.
    const int row = m_pList->GetSelection();
    if (row == wxNOT_FOUND)
        return;
    CFolderBrowserDlg chooser("Sample File Folder", m_pList->GetString(unsigned(row)).utf8_string(), FALSE,
                              this);
    if (chooser.DoModal() == IDOK)
        ReplaceSelected(chooser.GetFolder());
}

void CAutomationSamplesDlg::OnRemove()
{
    std::lock_guard lock(m_lock);
    const int row = m_pList->GetSelection();
    if (row == wxNOT_FOUND)
        return;
    m_pList->Delete(unsigned(row));
    // The selected row has just gone, so the buttons are brought up to date at once without
    // waiting for a selection event.
    updateButtons();
}

BOOL CAutomationSamplesDlg::ConfirmDiscard()
{
    // m_folders is the list last accepted by OK, so unchanged rows close without a question.
    // Otherwise No is the default button, and Enter keeps the dialog open.
    if (!tavik::SampleFoldersDiffer(GetRows(), m_folders))
        return TRUE;
    return AfxMessageBox(tavik::kDiscardChanges, MB_YESNO | MB_DEFBUTTON2) == IDYES ? TRUE : FALSE;
}

void CAutomationSamplesDlg::OnCancel()
{
    if (ConfirmDiscard())
        EndDialog(IDCANCEL);
}

void CAutomationSamplesDlg::OnOK()
{
    const std::vector<std::string> folders = GetRows();
    CProgressDlg progress(int(folders.size()), this);
    std::string failures;
    // The worker reads its own copy of the list and reaches the window only by posted messages.
    std::thread worker([&progress, &failures, folders] {
        progress.WaitUntilShown();
        failures = tavik::CheckSampleFolders(
            folders, {[&](const std::string& folder) {
                          // The text is built in a temporary that dies before the posted message
                          // is handled, so a heap copy is sent and the kTitle handler frees it.
                          ui::postMessage(&progress, CProgressDlg::kTitle, 0,
                                          reinterpret_cast<LPARAM>(strdup(("Checking: " + folder).c_str())));
                      },
                      [&](int done) { ui::postMessage(&progress, CProgressDlg::kPosition, WPARAM(done)); }});
        // Posted after the check has returned, so failures is already filled in when this closes
        // the progress dialog.
        ui::postMessage(&progress, CProgressDlg::kEnd, IDOK);
    });
    progress.DoModal();
    // The worker holds references to progress and failures, so it must finish before failures is
    // read or either goes out of scope. Destroying a thread that was not joined would also
    // terminate the program.
    worker.join();
    if (!failures.empty() && AfxMessageBox((std::string(tavik::kStr59145) + failures).c_str(),
                                           MB_OKCANCEL | MB_DEFBUTTON2) == IDCANCEL)
        return;
    // The folders stay for the next opening: the list starts from what OK last accepted.
    m_folders = folders;
    EndDialog(IDOK);
}
