// quantwx/CBackgroundCorrectionDlg.h -- "Background Correction/Preferences": the background method
// of new objects (the user's) and of the spot finder's regions, stored as preferences.
#pragma once

#include <corewx/ModalDialogs.h>

/// Control IDs of template 144.
inline constexpr int IDC_BG_USER_NONE = 1101;
inline constexpr int IDC_BG_USER_LOCAL_AVERAGE = 1102;
inline constexpr int IDC_BG_USER_LOCAL_MEDIAN = 1103;
inline constexpr int IDC_BG_USER_HISTOGRAM = 1104;
inline constexpr int IDC_BG_USER_OTHER = 1105; // hidden: set when the method has no button
inline constexpr int IDC_BG_SPOT_NONE = 1111;
inline constexpr int IDC_BG_SPOT_HISTOGRAM = 1112;
inline constexpr int IDC_BG_SPOT_OTHER = 1113; // hidden: set when the method has no button
inline constexpr int IDC_BG_HELP = 1120;

class CBackgroundCorrectionDlg : public CXModalDlg {
    DECLARE_DYNAMIC(CBackgroundCorrectionDlg)
public:
    explicit CBackgroundCorrectionDlg(wxWindow* parent = nullptr);

    /// A button of either group clicked: its record's method takes the code at once.
    void OnMethodClicked(int id);
    /// Sets the buttons from the two records' methods.
    void ShowMethods();

protected:
    /// Both methods read from the preferences again, then shown.
    BOOL OnInitDialog() override;
    /// The methods read from the buttons are written to the preferences.
    void OnOK() override;
};
