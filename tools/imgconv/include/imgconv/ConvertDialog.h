// ConvertDialog.h -- CConvertDialog, the "RAW -> GEL" dialog: a file chooser of its own with a
// Convert button, a Cancel button that stops a running conversion, and a progress frame.
#pragma once

#include <imgconv/Convert.h>

#include <ui/Dialog.h>

#include <optional>
#include <string>
#include <vector>

namespace ui {
class CWaitCursor;
}

class CConvertDialog : public CDialog, public imgconv::ConvertUi {
    DECLARE_DYNAMIC(CConvertDialog)
public:
    static constexpr int kConvert = 1000;
    static constexpr int kCancel = 1001;
    static constexpr int kExit = 1; // IDOK
    static constexpr int kProgress = 1008;
    static constexpr int kSource = 1024;
    static constexpr int kCurrentFolder = 1088;
    static constexpr int kFiles = 1120;
    static constexpr int kFolders = 1121;
    static constexpr int kFilter = 1136;
    static constexpr int kFileName = 1152;

    explicit CConvertDialog(wxWindow* parent = nullptr);
    ~CConvertDialog() override;

    /// Converts the file the name field and the folder list name.
    void OnConvert();
    /// The folder the lists show.
    const std::string& Folder() const { return m_folder; }
    /// Shows `folder` in the folder list and its files in the file list.
    void ShowFolder(const std::string& folder);
    bool IsConverting() const { return m_converting; }

    // What a conversion shows through its window.
    int ShowProgress(std::uint64_t done, std::uint64_t total) override;
    void ShowMessage(const std::string& text) override;
    void ShowError(const CErrorCode& error) override;

    /// The x positions of the progress lines drawn so far, in the frame's client coordinates.
    const std::vector<int>& ProgressLines() const { return m_lines; }

protected:
    BOOL OnInitDialog() override;

private:
    bool IsCancelRequested();
    void UpdateWaitCursor(wxPoint screenPoint);
    void FillFiles();
    void FolderChosen();

    std::string m_folder;
    bool m_converting = false;
    bool m_cancelRequested = false;
    std::unique_ptr<ui::CWaitCursor> m_waitCursor;
    wxWindow* m_progressFrame = nullptr;
    std::vector<int> m_lines;
};
