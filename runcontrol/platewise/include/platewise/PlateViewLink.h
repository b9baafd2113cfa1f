// PlateViewLink.h -- what the plate catalog box and the chemistry box reach of the plate parameter
// view: the values its controls exchange and the steps they ask of it. The boxes live in the
// library without a window toolkit; the view implements this.
#pragma once

#include <ui/Types.h>

#include <string>

class CLedgridWnd;

class CPlateViewLink {
public:
    virtual ~CPlateViewLink() = default;

    /// The view's window as the records boxes see it (its data exchange runs UpdateData).
    virtual CLedgridWnd* GetLedgridWnd() = 0;
    virtual BOOL IsViewWindow() const = 0;

    // ---- the plate ID field, the controls and the sample table ----
    virtual void SetPlateName(const std::string& name) = 0;
    virtual std::string GetPlateName() const = 0;
    virtual void EnablePlateID(BOOL bEnable) = 0;
    virtual void EnableControls(BOOL bEnable) = 0;
    virtual void ClearControls() = 0;
    /// Disables a control again that a records box has just enabled.
    virtual void DisableControl(UINT id) = 0;
    virtual void SetSampleTableEditable(BOOL bEditable) = 0;
    virtual void ClearSampleSelection() = 0;
    /// The cell of a well index (empty for a well without a cell).
    virtual void SetSampleCellByIndex(int well, const std::string& text) = 0;
    virtual std::string GetSampleCellByIndex(int well) const = 0;
    /// The first well index with a cell in the sample table.
    virtual int GetFirstSampleWell() const = 0;
    virtual void CleanSampleNames() = 0;
    virtual void SaveSampleNames(const std::string* names, int count) = 0;
    /// A sample name a plate-set sheet gave (empty outside the list).
    virtual std::string GetSavedSampleName(int well) const = 0;

    // ---- the chemistry and the base caller ----
    /// Selects the chemistry exactly; when the list lacks it, re-reads the list and adds it.
    virtual void SelectChemistry(const std::string& name) = 0;
    /// Refreshes the base-caller list and selects the first entry beginning with `name`, adding it
    /// when none does.
    virtual void SelectBaseCallerEntry(const std::string& name) = 0;
    virtual void ClearChemistryItems() = 0;
    virtual void OnSetFocusChemistry() = 0;
    /// TRUE while the chemistry box exchanges its own texts with the view.
    virtual BOOL IsUpdatingFromChemistryBox() const = 0;
    /// Puts the chemistry texts to the controls (FALSE) or takes them (TRUE), alone.
    virtual BOOL UpdateChemistry(BOOL bSave) = 0;

    // ---- a new plate ----
    virtual void SetControlText(UINT id, const std::string& text) = 0;
    virtual void SetImportPlateParameters(BOOL b) = 0;
    virtual void UpdateBaseCallersList() = 0;
    virtual BOOL LoadTemplate(const char* path) = 0;

    // ---- the checks before a save ----
    virtual BOOL FinishPlate(BOOL bSaving) = 0;
    virtual BOOL CheckSampleNameSyntax(std::string* names, BOOL bFromTable) = 0;
    virtual BOOL CheckValues(BOOL bFromScreen) = 0;
    virtual void FocusPlateID() = 0;
    /// The longest sample name whose data file path still fits.
    virtual void SetMaxSampleNameLen(int n) = 0;

    // ---- editing ----
    /// The chemistry chosen in the chemistry list (empty when none is).
    virtual std::string GetChemistrySelection() const = 0;
    virtual void ClearFocusToPlateName() = 0;
    /// Shows the page holding the control and puts the focus on it.
    virtual void ShowControl(UINT id) = 0;

    // The values the controls exchange; the records boxes bind their variables to them.
    std::string m_csComments;
    int m_nInjectionTime = 0;
    float m_fInjectionVoltage = 0;
    int m_nIntervalTime = 0;
    float m_fIntervalVoltage = 0;
    int m_nRunTime = 0;
    float m_fRunVoltage = 0;
    std::string m_csBeamsplitter[3];
    std::string m_csFilter[4];
    std::string m_csPlateID;
    std::string m_csRunID;
    int m_nPMTVoltage[4] = {};
    float m_fRunTemperature = 0;
    int m_nNumInjections = 0;
    std::string m_csBaseCaller;
    std::string m_csLaserMode;
    std::string m_csBase[4];
    std::string m_csDye[4];
};
