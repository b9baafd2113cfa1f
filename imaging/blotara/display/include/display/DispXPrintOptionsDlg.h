// display/DispXPrintOptionsDlg.h -- the Print Options dialog: centring, scale to fit and the
// magnification of a printed image, on the print-options record its container keeps.
#pragma once

#include <ui/Dialog.h>

namespace blotara {

/// The fields of the print-options record that the dialog edits.
struct PrintOptionsRecord {
    int centreVertically = 0;
    int centreHorizontally = 0;
    int scaleToFitPage = 0;
    float magnification = 1.0F;
    double zoomFactor = 1.0; ///< the display's zoom, shown as the list's last entry
};

inline constexpr int IDC_PRINT_CENTRE_VERTICALLY = 4761;
inline constexpr int IDC_PRINT_CENTRE_HORIZONTALLY = 4762;
inline constexpr int IDC_PRINT_MAGNIFICATION = 4763;
inline constexpr int IDC_PRINT_ZOOM_LIST = 4764;
inline constexpr int IDC_PRINT_SCALE_TO_FIT = 4765;

class DispXPrintOptionsDlg : public CDialog {
public:
    DispXPrintOptionsDlg(wxWindow* owner, PrintOptionsRecord& record);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    PrintOptionsRecord& m_record;
    std::vector<double> m_values;
};

/// Runs the dialog modally over `owner`; IDOK when the record was changed.
int runPrintOptionsDialog(wxWindow* owner, PrintOptionsRecord& record);

} // namespace blotara
