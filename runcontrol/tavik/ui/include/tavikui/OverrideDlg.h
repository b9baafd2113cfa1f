// OverrideDlg.h -- "Override Commands": the operator deselects single command lines of a protocol
// before it runs; the engine then drops them. The check list box it uses toggles a line's check
// on a click anywhere on the line.
#pragma once

#include <tavikcore/CommandOverrideView.h>

#include <ui/Dialog.h>
#include <ui/OwnerDrawListBox.h>

#include <string>
#include <vector>

class CSCLCheckListBox : public COwnerDrawListBox {
public:
    static constexpr int kUnchecked = 0, kChecked = 1, kIndeterminate = 2;

    CSCLCheckListBox(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    int AddString(std::string_view text);
    void ResetContent();
    int GetCheck(int index) const;
    void SetCheck(int index, int check);
    /// The check box's rectangle in a row's coordinates.
    CRect OnGetCheckPosition(const CRect& item) const;

protected:
    void DrawItem(DRAWITEMSTRUCT& dis) const override;

private:
    void OnLButtonDown(wxMouseEvent& e);
    void OnLButtonDblClk(wxMouseEvent& e);
    void OnKeyDown(wxKeyEvent& e);
    /// The click's own toggle; TRUE when the base must not see the click.
    BOOL HandleClick(wxPoint point);

    std::vector<int> m_checks;
    CRect m_rcCheck; // the check box rectangle last computed
    BOOL m_bDoubleClick = FALSE;
};

class COverrideDlg : public CDialog, public CCommandOverrideView {
public:
    enum {
        IDD = 175,
        IDC_LIST = 1000,
        IDC_SELECT_ALL = 3,
        IDC_DESELECT_ALL = 4,
        IDC_SAVE_SELECTION = 1396,
        IDC_LOAD_SELECTION = 1397,
    };

    explicit COverrideDlg(int protocols, wxWindow* parent = nullptr);

    /// One selection array per protocol, as long as its longest step macro, all selected.
    void AllocateSelections();
    /// What the dialog shows next: protocol `protocol`'s command lines of step `stepName`.
    void SetProtocolSteps(int protocol, const std::vector<std::string>& lines, const std::string& taskName,
                          const std::string& unused, const std::string& plateText,
                          const std::string& stepName);
    void SelectAllSteps() override;
    BOOL IsProtocolSelected(int protocol) override;
    BOOL IsCommandSelected(int protocol, int index) override;
    /// The protocol's steps shown without an index position, run modally.
    int RunOverrideDialog(int protocol, const std::vector<std::string>& lines, const std::string& taskName,
                          const std::string& plateText, const std::string& stepName) override;

    /// The Preferences.ini key of the shown step's saved selection.
    std::string SelectionKey() const;
    /// Saves (`load` FALSE) or loads `value` for the shown step; loading reports whether anything
    /// was read.
    BOOL SaveLoadSelection(std::string& value, BOOL load);

    CSCLCheckListBox* GetList() const { return m_pList; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void FillList();
    void CheckAll(int check);
    void OnSaveSelection();
    void OnLoadSelection();
    void FocusOk();
    std::vector<int> checks() const;

    CSCLCheckListBox* m_pList = nullptr;
    int m_nProtocols;
    int m_nCurrentProtocol = 0;
    std::vector<std::vector<int>> m_selections; // empty: none allocated for that protocol
    std::vector<int> m_capacity, m_listed;
    std::vector<std::string> m_lines;
    std::string m_csTaskName, m_csPlate, m_csStepName;
};
