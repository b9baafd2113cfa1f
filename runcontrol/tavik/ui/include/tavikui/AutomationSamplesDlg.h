// AutomationSamplesDlg.h -- "Sample File Folders" of automation mode: a list of folders, checked on
// OK by a worker thread while a caption-less progress bar follows it.
#pragma once

#include <ui/Dialog.h>

#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

class wxGauge;
class wxListBox;

/// The bar the check moves; it ends when the worker says so (2000), never by the operator.
class CProgressDlg : public CDialog {
public:
    enum { IDD = 3038, IDC_PROGRESS = 1369 };
    static constexpr UINT kEnd = 2000; ///< wParam the dialog's result
    static constexpr UINT kTitle = 2001; ///< lParam a text from strdup, released here
    static constexpr UINT kPosition = 2002; ///< wParam the items done

    explicit CProgressDlg(int items, wxWindow* parent = nullptr);
    /// Blocks until the dialog is up, so nothing is posted to a window that is not there yet.
    void WaitUntilShown() { m_shown.acquire(); }
    wxGauge* GetProgress() const { return m_pProgress; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override { }

private:
    int m_nItems;
    wxGauge* m_pProgress = nullptr;
    std::binary_semaphore m_shown{0};
};

class CAutomationSamplesDlg : public CDialog {
public:
    enum { IDD = 216, IDC_LIST = 1365, IDC_ADD = 1366, IDC_EDIT = 1367, IDC_REMOVE = 1368 };
    explicit CAutomationSamplesDlg(wxWindow* parent = nullptr);

    /// The folders as last accepted with OK; the list starts from them at every opening.
    const std::vector<std::string>& GetFolders() const { return m_folders; }
    /// The accepted list the next opening starts from.
    void SetFolders(std::vector<std::string> folders) { m_folders = std::move(folders); }
    /// The rows of the list as they stand.
    std::vector<std::string> GetRows() const;
    wxListBox* GetList() const { return m_pList; }

    /// Add... and Edit... ask the folder chooser; the rest of each is here. Add lists a folder on
    /// a network file system in the share's own name; Edit takes the folder as chosen.
    void AddFolder(const std::string& folder);
    void ReplaceSelected(const std::string& folder);
    void OnAdd();
    void OnEdit();
    void OnRemove();
    /// TRUE when the dialog may close without OK: nothing changed, or the operator drops it.
    BOOL ConfirmDiscard();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void updateButtons();

    wxListBox* m_pList = nullptr;
    std::vector<std::string> m_folders;
    std::recursive_mutex m_lock; // around every change of the list
};
