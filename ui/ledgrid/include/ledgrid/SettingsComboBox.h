// SettingsComboBox.h -- named dialog settings kept in one INI section, chosen in a combo box headed
// by "Standard"; a derived class moves the values between the dialog and the value arrays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <ledgrid/Ledgrid.h>
#include <ledgrid/LedgridWnd.h>

class CSettingsComboBox;

/// The dialog that asks the name of a new setting; shown through the handler the window library
/// installs (tests install their own).
class CSettingsNameDlg {
public:
    CSettingsNameDlg(CSettingsComboBox* owner, const std::string& title) : m_pOwner(owner), m_strTitle(title)
    { }
    /// The checks of OK: TRUE closes the dialog with the trimmed name in m_strName.
    BOOL OnOK(const std::string& text);
    int DoModal();

    std::string m_strName;
    CSettingsComboBox* m_pOwner;
    std::string m_strTitle;
};

namespace ledgrid {
using SettingsNameHandler = std::function<int(CSettingsNameDlg&)>;
SettingsNameHandler setSettingsNameDialogHandler(SettingsNameHandler handler);
} // namespace ledgrid

class CSettingsComboBox {
public:
    CSettingsComboBox(unsigned nComboID, const char* pszIniFile, const char* pszSection, int nInts, int nStrs,
                      CLedgridWnd* pDialog, unsigned nDefaultID, unsigned nDeleteID, int nMaxSettings);
    virtual ~CSettingsComboBox() = default;
    CSettingsComboBox(const CSettingsComboBox&) = delete;
    CSettingsComboBox& operator=(const CSettingsComboBox&) = delete;

    /// Puts the values into the dialog (its members while `bInitialising`, else its controls).
    virtual void OnLoadSetting(int* pInts, int nInts, std::string* pStrs, int nStrs, CLedgridWnd* pDialog,
                               int bInitialising) = 0;
    /// Reads the dialog's values into the arrays.
    virtual void OnSaveSetting(int* pInts, int nInts, std::string* pStrs, int nStrs, CLedgridWnd* pDialog,
                               int bInitialising) = 0;
    virtual BOOL CompareIntItems(int nStored, int nCurrent, int, CLedgridWnd*) { return nStored == nCurrent; }
    virtual BOOL CompareStrItems(const char* pszStored, const char* pszCurrent, int, CLedgridWnd*)
    {
        return std::string(pszStored) == pszCurrent;
    }
    virtual void OnInitialize(CLedgridWnd*) { }
    virtual void OnSetSelection(int, CLedgridWnd*) { }
    virtual std::string GetNameDialogTitle() { return {}; }

    /// The dialog whose values are saved (when it was not given to the constructor).
    void Attach(CLedgridWnd* pDialog) { m_pDialog = pDialog; }
    void ConnectToLedgrid(CLedgrid* pBox);
    /// Reads the section and applies its default setting; FALSE for a missing, empty or broken one.
    BOOL Load();
    /// Binds the combo control, fills it and selects the item to select.
    void Create();
    /// The dialog's values changed: select the setting they still match, or nothing.
    void SetModified();
    BOOL SaveSettings();
    void SetAsDefault();
    BOOL DeleteSetting();
    void OnOK();
    int FindSetting(const char* pszName, int* pPos = nullptr) const;
    void OnSelChange();

    const std::vector<std::string>& GetSettings() const { return m_settings; }
    int GetItemToSelect() const { return m_nItemToSelect; }
    CLedgridListWnd* GetCombo() const { return m_pCombo; }

protected:
    void SetHasStandardItem(BOOL b) { m_bHasStandard = b; }
    void SetSelection(int nItem);

private:
    void SetSetting(const std::string& line, int bInitialising);
    void OnLoadSettingPrivate(int bInitialising);
    void OnSaveSettingPrivate(int bInitialising);
    void UpdateSettingsBox(int nItem);
    void EnableButtons(int nItem);
    BOOL WriteSection();
    BOOL HasDialog();
    int firstNamedItem() const { return m_bHasStandard ? 1 : 0; }

    unsigned m_nComboID;
    unsigned m_nDefaultID;
    unsigned m_nDeleteID;
    int m_nInts;
    int m_nStrs;
    int m_nBoxInts = 0;
    int m_nBoxStrs = 0;
    int m_nMaxSettings;
    CLedgridWnd* m_pDialog;
    std::vector<int> m_curInts, m_stdInts;
    std::vector<std::string> m_curStrs, m_stdStrs;
    std::vector<int> m_boxInts, m_boxStrs;
    int m_nItemToSelect = 0;
    std::vector<std::string> m_settings;
    std::string m_strIniFile;
    std::string m_strSection;
    BOOL m_bTracking = TRUE;
    int m_nLastMatched = 0;
    std::vector<CLedgrid*> m_boxes;
    BOOL m_bHasStandard = TRUE;
    CLedgridListWnd* m_pCombo = nullptr;
};
