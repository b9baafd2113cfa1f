// ApplicationFileCommands.cpp -- the application's File Open prompt and Print Setup.
#include "shellwx/CBlotaraApp.h"
#include "shellwx/CMainFrame.h"

#include <display/ReportPrintDlg.h>
#include <ui/WaitCursor.h>

#include <wx/filedlg.h>

#include <string_view>

namespace {

constexpr DWORD kAllowMultiSelect = 0x200;
constexpr DWORD kFileMustExist = 0x1000;

// The toolkit's dialog reports the chosen files only after it was shown; a path set from outside
// (a scripted answer) is remembered and counts as the one choice.
class OpenPrompt : public wxFileDialog {
public:
    using wxFileDialog::wxFileDialog;
    void SetPath(const wxString& path) override
    {
        m_set = path;
        wxFileDialog::SetPath(path);
    }
    wxArrayString chosen() const
    {
        wxArrayString paths;
        if (HasFlag(wxFD_MULTIPLE))
            GetPaths(paths);
        else
            paths.push_back(GetPath());
        if (paths.empty() || (paths.size() == 1 && paths[0].empty()))
            paths.assign(1, m_set);
        return paths;
    }

private:
    wxString m_set;
};

} // namespace

std::string CBlotaraApp::ToolkitFilter(std::string_view filter)
{
    // The toolkit takes "title|pattern|..." without the closing bars; a blank before or after a
    // pattern would be part of it and match nothing.
    std::string out;
    bool pattern = false;
    std::size_t start = 0;
    while (start < filter.size()) {
        std::size_t end = filter.find('|', start);
        if (end == std::string_view::npos)
            end = filter.size();
        std::string_view part = filter.substr(start, end - start);
        if (part.empty() && !pattern)
            break; // the empty title closes the list
        if (pattern) {
            while (!part.empty() && part.front() == ' ')
                part.remove_prefix(1);
            while (!part.empty() && part.back() == ' ')
                part.remove_suffix(1);
        }
        if (!out.empty())
            out += '|';
        out += part;
        pattern = !pattern;
        start = end + 1;
    }
    return out;
}

int CBlotaraApp::PromptFileNames(std::vector<std::string>& names, const char* title, DWORD flags)
{
    m_fileFilter = kFileFilter;
    long style = wxFD_OPEN;
    if (flags & kAllowMultiSelect)
        style |= wxFD_MULTIPLE;
    if (flags & kFileMustExist)
        style |= wxFD_FILE_MUST_EXIST;
    OpenPrompt dialog(m_mainFrame, wxString::FromUTF8(title ? title : "Open"), wxString(), wxString(),
                      wxString::FromUTF8(ToolkitFilter(m_fileFilter)), style);
    if (dialog.ShowModal() != wxID_OK)
        return IDCANCEL;
    for (const wxString& path : dialog.chosen())
        names.push_back(path.utf8_string());
    return IDOK;
}

void CBlotaraApp::OnFileOpen()
{
    std::vector<std::string> names;
    if (PromptFileNames(names, "Open", 0x1204) != IDOK)
        return;
    for (const std::string& name : names)
        if (!name.empty())
            OpenDocumentFile(name.c_str());
}

void CBlotaraApp::OnFilePrintSetup()
{
    // The printer chosen here is the one image and report printing use next.
    blotara::CReportPrintDlg dialog;
    dialog.SelectPrinter();
}
