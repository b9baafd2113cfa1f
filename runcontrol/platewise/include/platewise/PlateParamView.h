// PlateParamView.h -- the right pane of the plate set-up window: the values of the plate selected
// in the catalog, on five pages of a drawn tab control, with the chemistry box, the sample table
// and the checks of the entered values.
#pragma once

#include <platewise/ChemistryBox.h>
#include <platewise/DrawTabCtrl.h>
#include <platewise/ParamChecks.h>
#include <platewise/ParamTemplate.h>
#include <platewise/PlateSettings.h>
#include <platewise/PlateViewLink.h>

#include <ledgrid/CatalogViews.h>
#include <ui/View.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPlateCatalogBoxTavik;
class CPlateCatalogViewTavik;
class CPlateEditCtrl;
class CPSDFile;
class CSampleFormView;
class CLedgridDlgWnd;

namespace ui {
struct ToolTipText;
}

class CPlateParamView : public CFormView,
                        public CUserViewInterface,
                        public CPlateParamSettings,
                        public CTemplateWindow,
                        public CPlateViewLink {
    DECLARE_DYNCREATE(CPlateParamView)
public:
    static constexpr int UPDATE_VALUE_RANGE_PANE = 0;
    static constexpr int SHOW_PLATE_SETUP_PAGE = 1;
    /// The pseudo control ID of the sample form view inside the view.
    static constexpr int kSampleFormID = 11;
    static constexpr int kSampleFormChildID = 59648;

    static float InjectionVoltageMax, IntervalVoltageMax, RunVoltageMax, RunTemperatureMax;

    ~CPlateParamView() override;

    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    void OnInitialUpdate() override;

    // ---- queries ----
    CChemistryBox* GetChemistryBox() const { return m_pChemistryBox.get(); }
    CSampleFormView* GetSampleFormView() const { return m_pSampleForm; }
    CPlateCatalogViewTavik* GetPlateCatalogView() const;
    CPlateCatalogBoxTavik* GetPlateCatalogBox() const { return m_pBox; }
    wxWindow* GetBaseCallerCombo() const { return GetDlgItem(50312); }
    /// 11 is the sample form view, every other ID the dialog control.
    wxWindow* GetDlgItem(int id) const;
    CDrawTabCtrl* GetTabCtrl() const { return m_pTab; }
    BOOL PlateIDEnabled() const;
    int FindTabPageForID(UINT id) const;
    const std::vector<int>& GetPageControls(int page) const { return m_pages[std::size_t(page)]; }
    const std::vector<int>& GetWidthSteps() const { return m_widths; }
    int GetWidthStep() const { return m_nWidthStep; }
    int GetNumWidthSteps() const { return m_nNumSteps; }

    // ---- setters ----
    void SetMessage(int slot, UINT msg);
    UINT GetMessage(int slot) const;
    void SetImportPlateParameters(BOOL b) override { m_bImport = b; }
    void SetControlText(UINT id, const std::string& text) override { SetDlgItemText(id, text); }
    void ClearFocusToPlateName() override { m_bPlateIDTouched = FALSE; }
    BOOL IsPlateIDTouched() const { return m_bPlateIDTouched; }
    void SetMaxSampleNameLen(int n) override { m_nMaxSampleNameLen = n; }
    int GetMaxSampleNameLen() const { return m_nMaxSampleNameLen; }
    void EnablePlateID(BOOL bEnable) override;
    /// The tips of the view, of the catalog list beside it and of the record buttons below, on or
    /// off together; returns whether the view's showed before.
    BOOL EnableToolTips(BOOL bEnable);
    BOOL ToolTipsEnabled() const { return m_bToolTips; }
    void SetAppSpecificTitles(BOOL bPlateSet);
    void RefreshInstrParTabPage();
    void SetEditMode(BOOL bEdit);
    void EnableControls(BOOL bEnable) override;
    void ClearControls() override;
    void ClearChemistryItems() override;
    void UpdateBaseCallersList() override;
    void OnSetFocusChemistry() override;

    // ---- data exchange ----
    /// The controls from the values (FALSE) or back (TRUE); a number that does not convert fails.
    BOOL UpdateData(BOOL bSaveAndValidate);
    BOOL IsUpdatingFromChemistryBox() const override { return m_bChemistryExchange; }
    BOOL UpdateChemistry(BOOL bSave) override;

    // ---- plate ID, sheets, templates ----
    BOOL FinishPlate(BOOL bSaving) override;
    void FocusPlateID() override;
    BOOL ImportParameters(const char* name, BOOL bNewPlate, BOOL bNoSave);
    /// The sheet of a plate name; empty for a name holding a path separator.
    static std::string GetPSDPath(const char* name);
    BOOL CreatePSDFile(std::string* pError);
    BOOL LoadTemplate(const char* path) override;
    BOOL SaveTemplate(const char* path);
    BOOL CheckTemplate(const char* path);

    // ---- checks ----
    BOOL CheckValues(BOOL bFromScreen) override;
    BOOL CheckSampleNameSyntax(std::string* names, BOOL bFromTable) override;
    std::string GetOutOfRangeMsg(const platewise::CInfo& info, BOOL bIllegal) const;
    void ShowWrongValueMsg(const char* text, BOOL bOfferLog);
    void UpdateValueRangePane(int min, int max);
    void UpdateValueRangePane(float min, float max);
    void ClearValueRangePane();

    // ---- pages and the sample table ----
    void OnSwitchInstrParTab(BOOL bFirst);
    void PreSwitchInstrParTab();
    void SetInstrParTabPage(int page);
    void CreateSampleFormView(BOOL bFirst);
    /// The sample form goes (before the usable capillaries change); CreateSampleFormView makes it again.
    void DropSampleFormView();
    void SetSampleListSize(BOOL bReset);
    void SwitchSize(BOOL bWider);
    void CalcWidths();
    /// The chemistry list opens (re-read, keeping the selection) and closes.
    void OnDropdownChemistry();
    void OnCloseupChemistry();
    /// The Enter key in the Plate ID field.
    void OnPlateIDEnter();

    // ---- CTemplateWindow ----
    void SetDlgItemText(UINT id, const std::string& text) override;
    std::string GetDlgItemText(UINT id) const override;
    void SetSampleCell(int well, const std::string& text) override;
    std::string GetSampleCell(int well) const override;
    void SelectBaseCaller(const std::string& normalized) override;

    // ---- CPlateViewLink ----
    CLedgridWnd* GetLedgridWnd() override;
    BOOL IsViewWindow() const override;
    void SetPlateName(const std::string& name) override;
    std::string GetPlateName() const override;
    void DisableControl(UINT id) override;
    void SetSampleTableEditable(BOOL bEditable) override;
    void ClearSampleSelection() override;
    void SetSampleCellByIndex(int well, const std::string& text) override;
    std::string GetSampleCellByIndex(int well) const override;
    int GetFirstSampleWell() const override;
    void CleanSampleNames() override;
    void SaveSampleNames(const std::string* names, int count) override;
    std::string GetSavedSampleName(int well) const override;
    void SelectChemistry(const std::string& name) override;
    void SelectBaseCallerEntry(const std::string& name) override;
    std::string GetChemistrySelection() const override;
    void ShowControl(UINT id) override;

    /// The tooltip text of a control; empty for controls without one.
    std::string GetToolTipText(int id) const;
    /// A tool's request for its tip: the text of its control, none for a control without one.
    void OnToolTipNotify(ui::ToolTipText& request) const;
    /// Before the view scrolls: the current page's outline is drawn anew.
    void OnScroll();

protected:
    CPlateParamView();

private:
    void bindHandlers();
    void enableItem(int id, BOOL enable);
    void sendRange(int id);
    void markEdited();
    void layoutPages();
    void rearrangeOptionalPage();
    void placeSampleList(bool store);
    void showCurrentPage();
    CRect itemRect(int id) const;
    void moveItem(int id, int dx, int dy);
    BOOL exchangeNumbers(BOOL bSave);
    void exchangeChemistry(BOOL bSave);
    int appType() const;
    BOOL checkGroup(int group, BOOL bFromScreen);

    CDrawTabCtrl* m_pTab = nullptr;
    std::unique_ptr<CChemistryBox> m_pChemistryBox;
    std::unique_ptr<CLedgridDlgWnd> m_pLedgridWnd;
    std::vector<UINT> m_messages = std::vector<UINT>(5, 0);
    BOOL m_bToolTips = TRUE;
    std::map<int, std::string> m_toolTips;
    std::array<std::vector<int>, 5> m_pages;
    std::vector<int> m_widths;
    int m_nWidthStep = 0;
    BOOL m_bWidthsDone = FALSE;
    int m_nNumSteps = 4;
    std::array<std::vector<platewise::CInfo>, 6> m_checks;
    std::unique_ptr<CPlateEditCtrl> m_pPlateEdit;
    BOOL m_bImport = FALSE;
    BOOL m_bPlateIDTouched = FALSE;
    std::unique_ptr<CPSDFile> m_pPSDFile;
    int m_nMaxSampleNameLen = 259;
    int m_nWells = 96;
    std::string m_csPlateIDLabel = "Plate ID (or .psd file name)";
    std::string m_csSamplePageTitle = "Sample Names";
    std::string m_csCommentsPageTitle = "Comments";
    BOOL m_bTitlesChanged = FALSE;
    CSampleFormView* m_pSampleForm = nullptr;
    CPlateCatalogBoxTavik* m_pBox = nullptr;
    BOOL m_bChemistryExchange = FALSE;
    BOOL m_bLoading = FALSE;
    BOOL m_bLaidOut = FALSE;
    std::function<void(BOOL)> m_previousTitles;
};
