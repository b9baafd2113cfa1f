// SampleFormView.h -- CSampleFormView: the sample names of one plate as a table laid out like the
// plate, inside a black frame, with a context menu to clear or set the selected cells.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/font.h>
#include <wx/menu.h>

#include <cellform/TableCtrl.h>
#include <ui/View.h>

class CSampleFormView : public CFormView {
    DECLARE_DYNCREATE(CSampleFormView)
public:
    ~CSampleFormView() override;

    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    void OnInitialUpdate() override;

    void PosFrame();
    int CalcHight() const;
    /// The narrowest table that shows a well's "NOT USED" whole; 0 for more than 12 columns.
    int GetMinTableWidth() const;
    /// (table column, table row) of a well index from GetStartCap() to the well count - 1;
    /// (-1, -1) for an index without a cell.
    CPoint GetTableRowColFromCapID(int capIndex) const;
    wxWindow* GetFrame() const { return GetDlgItem(26712); }
    CTableCtrl* GetSampleListCtrl() const { return m_table.get(); }
    CSize GetListCtrlMargins() const { return m_listMargins; }
    CSize GetFrameMargins() const { return m_frameMargins; }
    void SetSkipOnSize(BOOL skip) { m_skipOnSize = skip; }
    BOOL IsInViewOnlyMode() const { return m_viewOnly; }
    void SetViewOnlyMode(BOOL viewOnly) { m_viewOnly = viewOnly; }
    const std::vector<std::string>& GetRowLabels() const { return m_rowLabels; }
    const std::vector<std::string>& GetColLabels() const { return m_colLabels; }

    static int GetNumSparvexCapillaries() { return m_static_nNumSparvexCapillaries; }
    /// -1 (every well shown) or 1 .. the well count of the instrument; other values are refused
    /// (FALSE) and the count stays.
    static BOOL SetNumSparvexCapillaries(int count);
    /// The first well index that has a cell: 0 with every well shown, else 96 - count.
    static int GetStartCap();

    static int m_static_nNumSparvexCapillaries;

protected:
    CSampleFormView();
    void OnSize();
    void OnCommand(int command);

private:
    std::unique_ptr<CTableCtrl> m_table;
    CSize m_listMargins;
    CSize m_frameMargins;
    BOOL m_skipOnSize = FALSE;
    wxMenu m_menu;
    BOOL m_viewOnly = FALSE;
    std::vector<std::string> m_rowLabels;
    std::vector<std::string> m_colLabels;
    std::vector<CPoint> m_capMap;
    wxFont m_font;
};
