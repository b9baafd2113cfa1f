// CapMinCurrent.h -- "Current Threshold": the four current limits that class a capillary's current
// as good, marginal or unacceptable, kept as named settings of Preferences.ini.
#pragma once

#include <ledgrid/LedgridWx.h>
#include <ledgrid/SettingsComboBox.h>

#include <ui/Dialog.h>

#include <memory>
#include <string>

class CTavikViews;
class CCapMinCurrent;

class CCapMinCurrentDlgSettings : public CSettingsComboBox {
public:
    CCapMinCurrentDlgSettings(CCapMinCurrent* dialog, CLedgridWnd* wnd, const std::string& iniFile);
    void OnLoadSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd* wnd,
                       int initialising) override;
    void OnSaveSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd* wnd,
                       int initialising) override;

private:
    CCapMinCurrent* m_pDialog;
};

class CCapMinCurrent : public CDialog {
public:
    enum {
        IDD = 185,
        IDC_UPPER_LIMIT = 1304,
        IDC_UPPER_MARGINAL = 1303,
        IDC_LOWER_MARGINAL = 1301,
        IDC_LOWER_LIMIT = 1302,
        IDC_SETTINGS_GROUP = 1329,
        IDC_SAVE_AS = 1003,
        IDC_DEFAULT = 1004,
        IDC_REMOVE = 1308,
        IDC_COMBO = 1002,
    };
    /// Loads the named settings of section "Current Threshold" (`iniFile`: Preferences.ini of the
    /// data-system folder when empty). `views`, when given, hears that the bricks need a full paint.
    explicit CCapMinCurrent(wxWindow* parent = nullptr, CTavikViews* views = nullptr,
                            const std::string& iniFile = {});
    ~CCapMinCurrent() override;

    // In the order the members lie; each 0 to 65500.
    int m_nLowerLimit = 0;
    int m_nLowerMarginal = 0;
    int m_nUpperLimit = 65500;
    int m_nUpperMarginal = 65500;

    CCapMinCurrentDlgSettings& GetSettings() { return *m_pSettings; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void LayOut();

    CTavikViews* m_pViews;
    CLedgridDlgWnd m_wnd;
    std::unique_ptr<CCapMinCurrentDlgSettings> m_pSettings;
};
