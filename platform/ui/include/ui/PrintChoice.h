// PrintChoice.h -- a print dialog shown before the pages exist (a report that lays its pages out
// after the printer is chosen), and the file a printer choice prints into.
#pragma once

#include <wx/cmndata.h>
#include <wx/printdlg.h>

#include <string>

namespace ui {

/// Shows `dialog` and answers whether the user chose to print; the dialog's data then holds the
/// printer, paper and file chosen. Cancel answers false and leaves the data as it was. The file
/// printer's output format starts on PostScript, the one format pages go to a file in.
bool runPrintChoice(wxPrintDialog& dialog);

/// The file a print choice writes into: its local path and format ("ps", "pdf", "svg"), both
/// empty when the choice prints to no file.
struct PrintFile {
    std::string path;
    std::string format;
};
PrintFile printFileOf(const wxPrintData& data);

/// A choice of the file printer writing PostScript becomes a print into that file
/// (wxPRINT_MODE_FILE), which the program writes itself. A file in another format is refused with kPostScriptOnly in a message box: false. Any
/// other choice stays as it is: true.
bool adoptPostScriptFile(wxPrintData& data);
inline constexpr const char* kPostScriptOnly =
    "Pages can be printed to a file only as PostScript: choose Postscript as the output format.";

} // namespace ui
