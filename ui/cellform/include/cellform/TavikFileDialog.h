// TavikFileDialog.h -- the library's open and save file dialog, taking filters in the
// "description|pattern|...|" form and file names of any length.
#pragma once

#include <string>
#include <vector>

#include <wx/filedlg.h>

#include <ui/FileDialog.h>
#include <ui/Object.h>
#include <ui/Types.h>

class CTavikFileDialog : public ui::FileDialog, public CObject {
    DECLARE_DYNAMIC(CTavikFileDialog)
public:
    /// `fileName` may be a pattern such as "*.txt" (then no name is proposed); `filter` is
    /// "description|pattern|description|pattern||", patterns written ".txt,.xls" or "*.txt".
    CTavikFileDialog(BOOL openFileDialog, const char* title, const char* defaultExtension,
                     const char* fileName, const char* filter, wxWindow* parent = nullptr);

    using CObject::IsKindOf;
    using wxFileDialog::IsKindOf;

    /// Runs the dialog; IDOK or IDCANCEL.
    int DoModal();
    /// The chosen path; a saved name without an extension gets the default extension.
    std::string GetPathName() const;
    void SetInitialDir(const std::string& folder);
    /// Also what a test's scripted answer sets; kept so it is read back without the toolkit.
    void SetPath(const wxString& path) override;

    /// The filter with every '|' read as the end of a string: description, pattern, ..., and
    /// the empty string that ends the list.
    static std::vector<std::string> FilterStrings(const char* filter);
    /// The same filter as the toolkit's wildcard: ".txt,.xls,.csv" becomes "*.txt;*.xls;*.csv".
    static std::string ToWildcard(const char* filter);

private:
    std::string m_defaultExtension;
    wxString m_path;
    bool m_open;
};
