// quantwx/CVolumeReportSetupDlg.h -- "Volume Report Setup": the header lines, result columns and
// print format of the volume report, for the preferences (profile and, on request, every open
// window) or for the active image window only.
#pragma once

#include <quant/CVolumeReportOptions.h>
#include <ui/Dialog.h>

class VolumeReportSetupHost;

class CVolumeReportSetupDlg : public CDialog {
    DECLARE_DYNAMIC(CVolumeReportSetupDlg)
public:
    static constexpr int kTemplateId = 135;
    static constexpr int IDC_IMAGE_AND_RESULTS = 1005;
    static constexpr int IDC_RESULTS_ONLY = 1006;
    static const ui::DialogTemplate& Template();

    /// One check box of the template and the switch it sets.
    struct SwitchBox {
        int id;
        const char* text;
        CVolumeReportOptions::Switch option;
    };
    /// The 26 check boxes in template order.
    static const std::vector<SwitchBox>& SwitchBoxes();

    /// `usePreferences` 1: preferences mode, 0: the active image window's switches.
    explicit CVolumeReportSetupDlg(wxWindow* parent = nullptr, int usePreferences = 1);

    /// The program's records the dialog works on (its main window); null leaves the dialog only
    /// the program's current options.
    static void setHost(VolumeReportSetupHost* host);

    /// Fills the boxes from the options the mode gives (which become the program's current ones).
    void loadOptions();
    /// Takes the boxes back into the records the mode names; 1.
    int storeOptions();
    /// The switches the boxes show now, on a record's defaults.
    CVolumeReportOptions shownOptions() const;

    int usePreferences;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void check(int id, bool on);
    bool checked(int id) const;
};
