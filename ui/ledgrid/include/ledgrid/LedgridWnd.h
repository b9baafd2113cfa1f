// LedgridWnd.h -- the windows a records box works with, seen through what the box needs of them,
// so that the box runs against a dialog of the toolkit or against a test's stand-in alike.
#pragma once

#include <functional>
#include <string>

#include <ui/Types.h>

class CLedgrid;
class CUserViewInterface;
class wxWindow;

/// A control of a dialog: enabled or not.
class CLedgridControl {
public:
    virtual ~CLedgridControl() = default;
    /// FALSE once the toolkit's control is gone.
    virtual BOOL IsWindow() const { return TRUE; }
    virtual void EnableWindow(BOOL enable) = 0;
    virtual BOOL IsWindowEnabled() const = 0;
};

/// The combo box or list box that shows a box's record names. The control keeps its strings and
/// never sorts them; positions count from 0.
class CLedgridListWnd : public CLedgridControl {
public:
    virtual int GetCurSel() const = 0;
    /// -1 clears the selection; returns -1 for a position outside the items.
    virtual int SetCurSel(int pos) = 0;
    virtual int GetCount() const = 0;
    virtual void GetText(int pos, std::string& text) const = 0;
    virtual void ResetContent() = 0;
    /// Reserves room for `items` names; -1 when it cannot.
    virtual int InitStorage(int items) { return items; }
    /// The position of the added name; -1 when it could not be added, -2 when out of memory.
    virtual int AddString(const char* text) = 0;
    virtual int InsertString(int pos, const char* text) = 0;
    /// The number of items left; -1 for a position outside them.
    virtual int DeleteString(UINT pos) = 0;
    /// Repaints at once.
    virtual void RedrawWindow() = 0;
    /// Item heights of an owner-drawn control (index -1: a combo box's selection field).
    virtual void SetItemHeight(int index, UINT height) = 0;
    virtual int GetItemHeight(int index) const = 0;
    /// The box lets go of the list: selection changes and drawing no longer reach it.
    virtual void DetachBox() { }
    /// Width in pixels the list can scroll sideways (list boxes only).
    virtual void SetHorizontalExtent(int) { }
    /// Width in pixels of `text` drawn in `font`.
    virtual int GetTextWidth(const std::string& text, const class CFont* font) const
    {
        (void)font;
        return int(text.size());
    }
};

/// A push button: its caption and its pushed-in look.
class CLedgridButtonWnd : public CLedgridControl {
public:
    virtual void SetState(BOOL pushed) = 0;
    virtual std::string GetWindowText() const = 0;
    virtual void SetWindowText(const char* text) = 0;
    /// The button object that clicks went to is gone.
    virtual void DetachButton() { }
};

/// A dialog or form view whose controls a box binds. The box never owns it.
class CLedgridWnd {
public:
    virtual ~CLedgridWnd() = default;
    virtual BOOL IsWindow() const { return TRUE; }
    /// Runs the window's data exchange: to the controls (FALSE) or from them (TRUE); FALSE when a
    /// value was refused.
    virtual BOOL UpdateData(BOOL saveAndValidate) = 0;
    /// The control with `id`; null when the window has none.
    virtual CLedgridControl* GetDlgItem(UINT id) = 0;
    /// The list control with `id`, bound to `box` (selection changes call its OnSelChange, focus
    /// its OnSetFocus, owner drawing its DrawItem); null when there is none.
    virtual CLedgridListWnd* SubclassList(UINT id, BOOL combo, CLedgrid* box) = 0;
    /// The button with `id`, whose clicks go to `onClick`; null when there is none.
    virtual CLedgridButtonWnd* SubclassButton(UINT id, class CBoxButton* button) = 0;
    /// The combo box with `id` of a settings dialog, whose selection changes call `onSelChange`;
    /// null when there is none.
    virtual CLedgridListWnd* SubclassCombo(UINT id, std::function<void()> onSelChange)
    {
        (void)id;
        (void)onSelChange;
        return nullptr;
    }
    /// A catalog list view enables its search button; other windows have none.
    virtual BOOL IsItemListView() const { return FALSE; }
    virtual void EnableSearchButton(BOOL) { }
    /// A catalog list view: the user view it is connected to; null for other windows.
    virtual CUserViewInterface* GetUserView() { return nullptr; }
    /// A catalog list view: the button of its user view's bar captioned `caption` (ignoring
    /// case); null for other windows or when none matches.
    virtual wxWindow* GetBarButton(const char* caption)
    {
        (void)caption;
        return nullptr;
    }
};
