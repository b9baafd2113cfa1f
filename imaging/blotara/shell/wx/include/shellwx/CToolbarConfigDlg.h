// shellwx/CToolbarConfigDlg.h -- "ToolBar Configuration": which toolbars show, tool tips on or
// off, colour or black-and-white buttons. The caller fills the members and applies them after OK.
#pragma once

#include <ui/Dialog.h>

#include <cstdint>

class CToolbarConfigDlg : public CDialog {
    DECLARE_DYNAMIC(CToolbarConfigDlg)
public:
    enum : int {
        IDD = 143,
        IDC_SHOW_MAIN = 1000,
        IDC_SHOW_IMAGE = 1002,
        IDC_SHOW_OBJECT = 1003,
        IDC_SHOW_GRAPH = 1004,
        IDC_SHOW_QUANTITATION = 1005,
        IDC_TIPS_SHOW = 1006,
        IDC_TIPS_HIDE = 1007,
        IDC_COLOUR = 1013,
        IDC_BLACK_WHITE = 1015,
        IDC_SAVE_POSITIONS = 1062,
        IDC_SHOW_MULTICHANNEL = 1105,
    };

    explicit CToolbarConfigDlg(wxWindow* parent = nullptr);

    std::int32_t m_showMain = 0;
    std::int32_t m_toolTips = -1; // 0 show, 1 hide, -1 no choice
    std::int32_t m_colourButtons = -1; // 0 colour, 1 black and white, -1 no choice
    std::int32_t m_showImage = 0;
    std::int32_t m_showObject = 0;
    std::int32_t m_showGraph = 0;
    std::int32_t m_showQuantitation = 0;
    std::int32_t m_showMultichannel = 0;

    /// Sa&ve Positions: the main window keeps its bar layout under "General" at once.
    void OnSavePositions();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

/// "Impulse filter": the filter weight follows the chosen button while the dialog is up, so even
/// Cancel keeps the weight last shown (High, 0.55, when nothing was touched).
class CImpulseFilterDlg : public CDialog {
    DECLARE_DYNAMIC(CImpulseFilterDlg)
public:
    enum : int { IDD = 107, IDC_LOW = 1004, IDC_MEDIUM = 1005, IDC_HIGH = 1006 };

    /// Without a parent the main window is the owner whose weight the buttons set.
    explicit CImpulseFilterDlg(wxWindow* parent = nullptr);

protected:
    BOOL OnInitDialog() override;

private:
    void updateWeight();
    wxWindow* m_owner;
};
