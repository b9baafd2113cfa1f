// ModalDialogs.cpp -- default parents and the nesting-counted disabling of the other windows.
#include "corewx/ModalDialogs.h"

#include <ui/PrintChoice.h>
#include <ui/PrintDataCopy.h>

#include <wx/app.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

IMPLEMENT_DYNAMIC(CXModalDlg, CDialog)
IMPLEMENT_DYNAMIC(CXFileDlg, CObject)
IMPLEMENT_DYNAMIC(CXFontDlg, CObject)
IMPLEMENT_DYNAMIC(CXPrintDlg, CObject)

namespace {

wxWindow* parentOr(wxWindow* parent)
{
    return parent ? parent : CXActiveWindow();
}

void enableOthers(wxWindow* except, bool enable)
{
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (main && main != except)
        main->Enable(enable);
    // The popup windows of the thread: every top-level window but the main one.
    for (wxWindow* w : wxTopLevelWindows)
        if (w != main && w != except)
            w->Enable(enable);
}

} // namespace

wxWindow* CXActiveWindow()
{
    if (wxWindow* active = wxGetActiveWindow())
        return active;
    wxWindow* focus = wxWindow::FindFocus();
    return focus ? wxGetTopLevelParent(focus) : nullptr;
}

void CXBaseModal::vEnterModal(wxWindow* window)
{
    if (iModCnt == 0)
        enableOthers(window, false);
    ++iModCnt;
}

void CXBaseModal::vExitModal(wxWindow* window)
{
    --iModCnt;
    if (iModCnt == 0)
        enableOthers(window, true);
}

CXModalDlg::CXModalDlg(const ui::DialogTemplate& tpl, wxWindow* parent) : CDialog(tpl, parentOr(parent)) { }

CXFileDlg::CXFileDlg(int open, const char* defaultExt, const char* fileName, long flags, const char* filter,
                     wxWindow* parent)
    : ui::FileDialog(parentOr(parent), wxFileSelectorPromptStr, wxEmptyString,
                     wxString::FromUTF8(fileName ? fileName : ""),
                     filter ? wxString::FromUTF8(filter) : wxString(wxFileSelectorDefaultWildcardStr),
                     (open ? wxFD_OPEN : wxFD_SAVE) | flags),
      m_defaultExt(defaultExt ? defaultExt : ""), m_open(open != 0)
{ }

int CXFileDlg::DoModal()
{
    return ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

std::string CXFileDlg::GetPathName() const
{
    const wxString chosen = GetPath();
    std::string path = (chosen.empty() ? m_path : chosen).utf8_string();
    if (path.empty() || m_defaultExt.empty())
        return path;
    const std::filesystem::path given(path);
    if (given.has_extension() || given.filename().empty())
        return path;
    // An open dialog takes a bare name that exists as it is.
    std::error_code ec;
    if (m_open && std::filesystem::exists(given, ec))
        return path;
    return path + "." + m_defaultExt;
}

void CXFileDlg::SetPath(const wxString& path)
{
    m_path = path;
    ui::FileDialog::SetPath(path);
}

CXFontDlg::CXFontDlg(const LOGFONT* initial, DWORD flags, CDC* printer, wxWindow* parent)
    : CFontDialog(initial, flags, printer, parentOr(parent))
{ }

namespace {

// The dialog copies what it is given; the copy lives until the dialog is made. It shares no print
// job with the data given, which other dialogs may be seeded with too.
std::unique_ptr<wxPrintDialogData> seed(const wxPrintData* initial)
{
    return initial ? std::make_unique<wxPrintDialogData>(ui::unsharedPrintData(*initial)) : nullptr;
}

} // namespace

CXPrintDlg::CXPrintDlg(int setupOnly, long, wxWindow* parent, const wxPrintData* initial)
    : wxPrintDialog(parentOr(parent), seed(initial).get()), m_setupOnly(setupOnly)
{ }

int CXPrintDlg::DoModal()
{
    return ui::runPrintChoice(*this) ? IDOK : IDCANCEL;
}
