// CImageSaveDlg.h -- the choice shown before an image's save-a-copy: which of the two save modes
// the save dialog that follows serves.
#pragma once

#include <ui/Dialog.h>

#include <functional>

class CImageSaveDlg : public CDialog {
    DECLARE_DYNAMIC(CImageSaveDlg)
public:
    /// The first option button of the group.
    static constexpr int IDC_SAVE_COPY = 1124;
    static constexpr int IDC_SAVE_NAME = 1125;

    /// `parent` is the main window.
    explicit CImageSaveDlg(wxWindow* parent);

    /// What the main window is told on OK: 3 for the first option, 5 for the second. The program
    /// installs it; returns the one before.
    using ChoiceReceiver = std::function<void(int mode)>;
    static ChoiceReceiver setChoiceReceiver(ChoiceReceiver receiver);

    /// Index of the selected option of the group.
    int m_nChoice = 0;

    void DoDataExchange(CDataExchange* dx) override;
    /// Takes the options' state, hands 3 or 5 to the main window and closes with OK.
    void OnOK() override;
};
