// ExtraParDlg.h -- "Time Settings": the post-prerun time the task list waits after a prerun and
// the system warm-up time, in minutes, kept as named settings of Preferences.ini.
#pragma once

#include <ledgrid/LedgridWx.h>
#include <ledgrid/SettingsComboBox.h>

#include <ui/Dialog.h>

#include <memory>
#include <string>

class CTavikViews;
class CExtraParDlg;

class CExtraParDlgSettings : public CSettingsComboBox {
public:
    CExtraParDlgSettings(CExtraParDlg* dialog, CLedgridWnd* wnd, const std::string& iniFile);
    void OnLoadSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd* wnd,
                       int initialising) override;
    void OnSaveSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd* wnd,
                       int initialising) override;

private:
    CExtraParDlg* m_pDialog;
};

class CExtraParDlg : public CDialog {
public:
    enum {
        IDD = 169,
        IDC_POST_PRERUN = 1100,
        IDC_WARMUP = 1079,
        IDC_COMBO = 1002,
        IDC_SAVE_AS = 1003,
        IDC_DEFAULT = 1004,
        IDC_REMOVE = 1308,
    };
    /// Loads the named settings of section "Post Prerun and Warm-up Times" (`iniFile`:
    /// Preferences.ini of the data-system folder when empty). `views`, when given, hears that the
    /// bricks need a full paint.
    explicit CExtraParDlg(wxWindow* parent = nullptr, CTavikViews* views = nullptr,
                          const std::string& iniFile = {});
    ~CExtraParDlg() override;

    // In the order the members lie; minutes.
    int m_nWarmupTime = 10;
    int m_nPostPrerunTime = 15;

    CExtraParDlgSettings& GetSettings() { return *m_pSettings; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CTavikViews* m_pViews;
    CLedgridDlgWnd m_wnd;
    std::unique_ptr<CExtraParDlgSettings> m_pSettings;
};
