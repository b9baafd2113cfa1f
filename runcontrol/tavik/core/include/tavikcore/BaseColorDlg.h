// BaseColorDlg.h -- the colours of the run image: per channel a maximum and a minimum colour,
// background and dividers, the row height and gap and the gradation switch, loaded from the
// default named setting of "Base Attributes" and handed to the brick display and the graph.
#pragma once

#include <ledgrid/SettingsComboBox.h>

#include <ui/Types.h>

#include <functional>
#include <memory>
#include <string>

/// What the brick display takes from the colour settings.
struct CBrickColors {
    BOOL bNoGradation = FALSE;
    int nRowStep = 1;
    BOOL bSpaceBetweenRows = FALSE;
    /// Background, channels 1 to 4, dividers.
    COLORREF colors[6] = {};
    /// The channels' minimum colours.
    COLORREF minColors[4] = {};
};

class CBaseColorDlg;

class CBaseColorSettings : public CSettingsComboBox {
public:
    CBaseColorSettings(CBaseColorDlg* owner, const std::string& iniFile);
    void OnLoadSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd* dialog,
                       int initialising) override;
    void OnSaveSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd* dialog,
                       int initialising) override;

private:
    CBaseColorDlg* m_pOwner;
};

/// Its dialog is never opened, so it holds the settings alone.
class CBaseColorDlg {
public:
    enum { kSlots = 10, kRecordInts = 37 };

    /// Defaults for `applicationType` (1: dye names), then the section's default setting, if any,
    /// from `iniFile` (Preferences.ini of the data-system folder when empty).
    explicit CBaseColorDlg(int applicationType, const std::string& iniFile = {});
    ~CBaseColorDlg();

    /// The defaults of the application type; the stored colours become them.
    void SetDefaultColors(int applicationType);
    /// Fills the brick display's colours from `colors` (the stored ones when null). Outside
    /// dye-name applications a channel takes the colour of its base letter (`channelLabel`); a
    /// letter outside "ACTG" keeps the channel's own slot.
    void ApplyColors(CBrickColors& display, const COLORREF* colors,
                     const std::function<std::string(int)>& channelLabel) const;
    /// The graph colour index of a channel (by its base letter when `label` is one of "ACTG").
    int GetTraceColorIndex(int channel, const std::string& label) const;

    /// The 37 integers of a "Base Attributes" record; `FromRecord` holds each to its range.
    void ToRecord(int* ints) const;
    void FromRecord(const int* ints);

    COLORREF m_defaultColors[kSlots] = {};
    COLORREF m_colors[kSlots] = {};
    BOOL m_bGradation = TRUE;
    BOOL m_bSpace = FALSE;
    int m_nRowHeight = 0; // 0 to 6 for 1 to 7 pixels
    int m_nLineStyle[4] = {0, 0, 0, 0};
    int m_nApplicationType = 0;
    std::unique_ptr<CBaseColorSettings> m_pSettings;
};

/// The position of `letter` in "ACTG", -1 when it is none of them.
int BaseSlotOf(char letter);
