// CAreaReportSetupDlg.h -- "Area Report Setup": the header lines, result columns, units and print
// format of the area reports, for the program's defaults (mode 1) or the active graph (mode 0).
#pragma once

#include <ui/Dialog.h>

class CAreaReportSetupDlg : public CDialog {
    DECLARE_DYNAMIC(CAreaReportSetupDlg)
public:
    CAreaReportSetupDlg(wxWindow* parent, int mode);

    int m_mode;

    /// Shows the record of the mode (reports::areaSetupRecord).
    BOOL OnInitDialog() override;
    /// Reads every control into a default record (the variance switch keeps its default) and
    /// stores it for the mode (reports::storeAreaSetup).
    void OnOK() override;
};
