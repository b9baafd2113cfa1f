// CDefineGridCellsDlg.cpp -- template 163 and the range check that guards the grid defaults.
#include "quantwx/CDefineGridCellsDlg.h"

#include "DialogItemInt.h"

#include <drawobj/MGrid.h>
#include <ui/MessageBox.h>

#include <wx/textctrl.h>

#include <string>

// Edits the default row and column counts that MGrid holds for new grids. Opening shows the
// current defaults, and OK stores both numbers or neither. OK closes the dialog with IDOK in
// either case, so the outcome has to be read from result, which tells stored, refused and
// cancelled apart.
IMPLEMENT_DYNAMIC(CDefineGridCellsDlg, CXModalDlg)

namespace {

using ui::ControlKind;

const ui::DialogTemplate& gridCellsTemplate()
{
    static const ui::DialogTemplate tpl{163,
                                        "Define Grid Cells",
                                        140,
                                        48,
                                        {
                                            {ControlKind::Static, -1, "&Rows:", 7, 9, 36, 10},
                                            {ControlKind::Edit, IDC_GRID_ROWS, "", 46, 7, 30, 13},
                                            {ControlKind::Static, -1, "&Columns:", 7, 28, 36, 10},
                                            {ControlKind::Edit, IDC_GRID_COLUMNS, "", 46, 26, 30, 13},
                                            {ControlKind::DefaultButton, IDOK, "OK", 88, 7, 44, 14},
                                            {ControlKind::Button, IDCANCEL, "Cancel", 88, 25, 44, 14},
                                        }};
    return tpl;
}

} // namespace

CDefineGridCellsDlg::CDefineGridCellsDlg(wxWindow* parent) : CXModalDlg(gridCellsTemplate(), parent) { }

BOOL CDefineGridCellsDlg::OnInitDialog()
{
    auto* rows = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_GRID_ROWS));
    auto* columns = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_GRID_COLUMNS));
    if (rows) {
        // Three characters match the upper limit of 999 that OnOK checks. ChangeValue fills the
        // field without sending a text event.
        rows->SetMaxLength(3);
        rows->ChangeValue(std::to_string(MGrid::defaultRows()));
    }
    if (columns) {
        columns->SetMaxLength(3);
        columns->ChangeValue(std::to_string(MGrid::defaultColumns()));
    }
    if (rows)
        rows->SetFocus();
    CXModalDlg::OnInitDialog();
    return TRUE;
}

void CDefineGridCellsDlg::OnOK()
{
    const int rows = quantwx::dialogItemInt(GetDlgItemText(IDC_GRID_ROWS));
    const int columns = quantwx::dialogItemInt(GetDlgItemText(IDC_GRID_COLUMNS));
    // Both numbers are checked before either is stored, so 12 rows with 0 columns leaves the old
    // row default in place too.
    if (rows >= 1 && rows <= 999 && columns >= 1 && columns <= 999) {
        MGrid::setDefaultRows(rows);
        MGrid::setDefaultColumns(columns);
        result = kStored;
    } else {
        // The bounds given to the message are the nearest values outside the range: 1 to 999 is
        // accepted, 0 and 1000 are not.
        AfxMessageBox(quantwx::formatBounds(kBadValues, 0, 1000).c_str(), MB_OK | MB_ICONEXCLAMATION);
        result = kRefused;
    }
    EndDialog(IDOK);
}

void CDefineGridCellsDlg::OnCancel()
{
    result = kCancelled;
    EndDialog(IDCANCEL);
}
