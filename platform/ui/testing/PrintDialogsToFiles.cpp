// PrintDialogsToFiles.cpp -- print dialogs answered with PostScript files.
#include <ui/PrintDialogsToFiles.h>

#include <wx/dialog.h>
#include <wx/printdlg.h>

namespace ui::testing {

// While an instance is registered, a print dialog is answered with OK and sent to a PostScript
// file in the folder, on A4 paper; other dialogs have their titles kept and are cancelled.
PrintDialogsToFiles::PrintDialogsToFiles(std::filesystem::path folder) : m_folder(std::move(folder))
{
    Register();
}

PrintDialogsToFiles::~PrintDialogsToFiles()
{
    Unregister();
}

int PrintDialogsToFiles::Enter(wxDialog* dialog)
{
    if (auto* print = dynamic_cast<wxPrintDialogBase*>(dialog)) {
        // Numbered by the files already answered: report.ps first, then report-2.ps when one is
        // listed.
        const std::string name =
            files.empty() ? "report.ps" : "report-" + std::to_string(files.size() + 1) + ".ps";
        files.push_back(m_folder / name);
        wxPrintData& data = print->GetPrintDialogData().GetPrintData();
        data.SetPaperId(wxPAPER_A4);
        data.SetFilename(wxString::FromUTF8(files.back().string()));
        data.SetPrintMode(wxPRINT_MODE_FILE);
        return wxID_OK;
    }
    others.push_back(dialog->GetTitle().utf8_string());
    return wxID_CANCEL;
}

} // namespace ui::testing
