// BaseColorMoreDlg.h -- "Run Image Attributes": the colour-scaling window, the update frequency,
// the noise rows and thresholds, spectral separation and normalisation, as named settings of
// section "Run Image Parameters".
#pragma once

#include <tavikcore/RunImageParameters.h>

#include <ledgrid/LedgridWx.h>
#include <ledgrid/SettingsComboBox.h>

#include <ui/Dialog.h>

#include <memory>
#include <string>

class CTavikViews;
class CBaseColorMoreDlg;

class CBaseColorMoreSettings : public CSettingsComboBox {
public:
    CBaseColorMoreSettings(CBaseColorMoreDlg* dialog, CLedgridWnd* wnd, const std::string& iniFile);
    void OnLoadSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd* wnd,
                       int initialising) override;
    void OnSaveSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd* wnd,
                       int initialising) override;

private:
    CBaseColorMoreDlg* m_pDialog;
};

class CBaseColorMoreDlg : public CDialog, public CRunImageParameters {
public:
    enum {
        IDD = 202,
        IDC_WINDOW_ROWS = 1311,
        IDC_UPDATE_FREQUENCY = 1318,
        IDC_NOISE_ROWS = 1312,
        IDC_HIDE_BELOW_NOISE = 1319,
        IDC_SEPARATION = 1320,
        IDC_RAW_MULTIPLIER = 1314,
        IDC_SEPARATED_MULTIPLIER = 1315,
        IDC_NORMALISE = 1321,
        IDC_COMBO = 1002,
        IDC_SAVE_AS = 1003,
        IDC_DEFAULT = 1004,
        IDC_REMOVE = 1308,
    };
    /// Loads the named settings (`iniFile`: Preferences.ini of the data-system folder when empty).
    explicit CBaseColorMoreDlg(wxWindow* parent = nullptr, CTavikViews* views = nullptr,
                               const std::string& iniFile = {});
    ~CBaseColorMoreDlg() override;

    CBaseColorMoreSettings& GetSettings() { return *m_pSettings; }
    /// "Save As...": the controls are checked and stored as a named setting; the values in force
    /// stay as they are. FALSE when a value was refused.
    BOOL OnSaveAs();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CTavikViews* m_pViews;
    CLedgridDlgWnd m_wnd;
    std::unique_ptr<CBaseColorMoreSettings> m_pSettings;
};
