// ParameterViews.h -- the workflow task view's two parameter pages: the run parameters (form 3041,
// or 3042 on instrument type 2) and the sleep parameters (form 3040).
#pragma once

#include <tavikcore/ParameterRanges.h>

#include <ui/DataExchange.h>
#include <ui/View.h>

class CTavikViews;

/// What both pages share: data exchange with range checks from their table, and the range shown
/// while a field has the focus.
class CParameterPage : public CFormView {
public:
    /// FALSE when a value was refused (the page's tab is then shown with the field's range).
    BOOL UpdateData(BOOL saveAndValidate);
    /// Sends the range of `control` to the value-range pane.
    void ShowRange(int control);

protected:
    CParameterPage(const ui::DialogTemplate& tpl, CTavikViews* views, int tab)
        : CFormView(tpl), m_pViews(views), m_nTab(tab)
    { }
    virtual void DoDataExchange(CDataExchange* dx) = 0;
    virtual const CRangeTable& ranges() const = 0;
    /// One member with its control, then the range check of its row.
    void exchange(CDataExchange* dx, int control, int& value);
    void exchange(CDataExchange* dx, int control, float& value);
    /// Hooks the fields' focus messages and the two hidden Enter buttons.
    void bindPageEvents();

    CTavikViews* m_pViews;

private:
    void refused(CDataExchange* dx, int control);
    int m_nTab;
};

class CGeneralParView : public CParameterPage {
public:
    explicit CGeneralParView(int instrumentType, CTavikViews* views = nullptr);
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;

    void EnableControls(BOOL enable);
    void SaveValues() { m_state.SaveValues(); }
    /// The saved copy back, then into the controls.
    void RestoreValues();
    void ApplyPlateValues(const CAttributes& plate);
    void GetTemperatureRange(float& lowest, float& highest, float& low, float& high, float& set) const
    {
        m_state.GetTemperatureRange(lowest, highest, low, high, set);
    }

    CGeneralParState m_state;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    const CRangeTable& ranges() const override { return m_state.GetRanges(); }
};

class CSleepParView : public CParameterPage {
public:
    explicit CSleepParView(int instrumentType, CTavikViews* views = nullptr);
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;

    /// The fields are enabled only with `enable` and "Sleep After This Run" not ticked.
    void EnableControls(BOOL enable);
    void SaveValues() { m_state.SaveValues(); }
    void RestoreValues();
    /// Check box 1089 was clicked.
    void OnSleepAfterRun();

    CSleepParState m_state;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    const CRangeTable& ranges() const override { return m_state.GetRanges(); }
};
