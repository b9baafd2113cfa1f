// FolderBrowserDlg.h -- the folder chooser of the storage commands and the sample folder list: a
// tree of folders, the chosen one's path below it, and OK only for a folder that may be chosen.
#pragma once

#include <ui/Dialog.h>

#include <string>

class wxGenericDirCtrl;

class CFolderBrowserDlg : public CDialog {
public:
    enum { IDC_TREE = 1370, IDC_STATUS = 1371 };
    /// `initial` is selected when the dialog opens (a Windows-style path is mapped to the host's);
    /// with `fixedDisksOnly` OK stays disabled on a folder of a network or removable file system.
    CFolderBrowserDlg(const std::string& title, const std::string& initial, BOOL fixedDisksOnly,
                      wxWindow* parent = nullptr);

    /// The folder chosen (after OK), as the host names it.
    const std::string& GetFolder() const { return m_folder; }
    /// Selects `folder` in the tree as a click would.
    void SelectFolder(const std::string& folder);
    /// Whether OK may be pressed for `folder`: not empty, and on a fixed disk when asked.
    BOOL CanChoose(const std::string& folder) const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void onSelectionChanged();

    std::string m_title;
    std::string m_initial;
    std::string m_folder;
    BOOL m_bFixedDisksOnly;
    wxGenericDirCtrl* m_pTree = nullptr;
};
