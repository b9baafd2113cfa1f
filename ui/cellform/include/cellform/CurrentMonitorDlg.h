// CurrentMonitorDlg.h -- "Current Monitor": the electric current of each capillary in
// microamperes, and the number of the scan packet that carried it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/font.h>

#include <cellform/TableCtrl.h>
#include <ui/Dialog.h>

class CCurrentMonitorDlg : public CDialog {
public:
    explicit CCurrentMonitorDlg(wxWindow* parent = nullptr);
    ~CCurrentMonitorDlg() override;

    /// Creates the window modeless, filled from the values stored so far.
    BOOL Create();
    /// One raw count per capillary of the instrument (`counts` holds that many). The cells are
    /// written only when the values changed since they were last shown; the packet number always.
    void SetCurrValues(const WORD* counts, WORD packetNumber);
    /// Blanks the window; the next values are shown whatever they are.
    void EmptyControls();

    CTableCtrl* GetTable() const { return m_table.get(); }
    /// How many times the cells were written (for tests of the change check).
    int cellWrites() const { return m_cellWrites; }

protected:
    BOOL OnInitDialog() override;

private:
    void SetSellTexts(BOOL changed);
    int CalcWidthShift(const wxFont& font) const;

    int m_instrumentType = 0;
    int m_capillaries = 0;
    std::vector<float> m_values;
    std::vector<float> m_lastShown;
    BOOL m_valuesPresent = FALSE;
    WORD m_packetNumber = 0;
    std::unique_ptr<CTableCtrl> m_table;
    std::string m_widthSample = "xx.x ";
    wxFont m_font;
    int m_cellWrites = 0;
};
