// ClassicFileDialog.h -- CClassicFileDialog: the old-style file chooser drawn from a program's own
// template: a file-type list, a name field, the files of the current folder, the folder chain with
// its subfolders, the drives, and an OK button that answers the chosen path.
#pragma once

#include <ui/Dialog.h>
#include <ui/FileFilter.h>

#include <string>
#include <vector>

class CClassicFileDialog : public CDialog {
    DECLARE_DYNAMIC(CClassicFileDialog)
public:
    // The control ids a template of this chooser gives its controls.
    static constexpr int kNetwork = 1037;
    static constexpr int kHelp = 1038;
    static constexpr int kFolderPath = 1088;
    static constexpr int kFiles = 1120;
    static constexpr int kFolders = 1121;
    static constexpr int kFileTypes = 1136;
    static constexpr int kDrives = 1137;
    static constexpr int kFileName = 1152;

    /// `filter` in the "Title|patterns|...||" form; `fileName` (may be null) starts the name field
    /// and, when it names a folder too, the folder shown; else the working folder is shown.
    /// `defaultExt` (may be null) is given to a chosen name that has no extension.
    CClassicFileDialog(const ui::DialogTemplate& tpl, const char* defaultExt, const char* fileName,
                       const char* filter, wxWindow* parent = nullptr);

    /// The full path chosen with OK; empty before.
    std::string GetPathName() const { return m_path; }
    /// Its last part.
    std::string GetFileName() const;

    /// The folder the lists show, absolute.
    const std::string& Folder() const { return m_folder; }
    /// Shows `folder` in the folder list and the files of the chosen type in the file list.
    void ShowFolder(const std::string& folder);
    /// The entries of the file list, in the order shown.
    std::vector<std::string> ListedFiles() const;

protected:
    BOOL OnInitDialog() override;
    /// A folder named in the name field is opened; a file name becomes the answer.
    void OnOK() override;

private:
    void fillFiles();
    void openFolderEntry(int index);

    std::string m_defaultExt;
    std::string m_initialName;
    std::vector<ui::FileFilterEntry> m_filter;
    std::string m_folder;
    std::vector<std::string> m_folderEntries; // the full path of each entry of the folder list
    std::string m_path;
};
