// LedgridWx.h -- records boxes on the toolkit's windows: a dialog or form view seen as the box's
// window, the owner-drawn list of record names, and the name dialogs.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <ledgrid/Ledgrid.h>
#include <ledgrid/LedgridWnd.h>
#include <ui/Dialog.h>
#include <ui/OwnerDrawListBox.h>

/// A dialog or form view as a records box sees it. `updateData` runs the window's data exchange
/// (a CDialog's UpdateData by default). Controls a box binds are found by ID; a placeholder, or a
/// button that must show itself pressed, is replaced by the control the box needs in its place.
class CLedgridDlgWnd : public CLedgridWnd {
public:
    explicit CLedgridDlgWnd(wxWindow* window, std::function<BOOL(BOOL)> updateData = {});
    explicit CLedgridDlgWnd(CDialog* dialog);
    ~CLedgridDlgWnd() override;

    BOOL IsWindow() const override;
    BOOL UpdateData(BOOL saveAndValidate) override;
    CLedgridControl* GetDlgItem(UINT id) override;
    CLedgridListWnd* SubclassList(UINT id, BOOL combo, CLedgrid* box) override;
    CLedgridListWnd* SubclassCombo(UINT id, std::function<void()> onSelChange) override;
    CLedgridButtonWnd* SubclassButton(UINT id, CBoxButton* button) override;
    wxWindow* GetWindow() const { return IsWindow() ? m_window : nullptr; }

private:
    wxWindow* find(UINT id) const;
    wxWindow* m_window;
    std::shared_ptr<bool> m_alive; // false once the toolkit destroyed the window
    std::function<BOOL(BOOL)> m_update;
    std::map<UINT, std::unique_ptr<CLedgridControl>> m_controls;
    std::map<UINT, std::unique_ptr<CLedgridListWnd>> m_lists;
    std::map<UINT, std::unique_ptr<CLedgridButtonWnd>> m_buttons;
    // Who holds the wrappers, told when they go.
    std::map<UINT, CLedgrid*> m_listBoxes;
    std::map<UINT, CBoxButton*> m_buttonOwners;
};

/// The list box of record names: owner-drawn by its box (fonts of new and stored records), keeping
/// its strings, never sorting them.
class CRecordsListBox : public COwnerDrawListBox {
public:
    CRecordsListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, CLedgrid* box);
    CLedgrid* m_pBox;

protected:
    void DrawItem(DRAWITEMSTRUCT& dis) const override;
};

class CSortBlock;

namespace ledgrid {
/// Shows the record name and setting name dialogs as windows of the toolkit.
void installWxDialogs();
/// Puts the sort block's three buttons (23 x 22 each) in place of its controls on `parent`: unsort
/// where its control was, A-Z and Z-A to its right. FALSE when a control is missing.
BOOL CreateSortBlockWindows(CSortBlock* block, wxWindow* parent);
} // namespace ledgrid
