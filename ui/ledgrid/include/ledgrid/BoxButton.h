// BoxButton.h -- the action buttons a records box drives, and the sort block of three buttons.
#pragma once

#include <functional>

#include <ledgrid/LedgridWnd.h>
#include <ui/Types.h>

class CLedgrid;

/// One of the six action buttons: turns a click into the box's operation and keeps the pushed
/// look and the enabled state the box asks for.
class CBoxButton {
public:
    enum Kind { New = 0, Save = 1, Delete = 2, Duplicate = 3, Edit = 4, Cancel = 5 };
    CBoxButton(int kind, CLedgrid* box, int noPushLook, CLedgridWnd* parent);
    ~CBoxButton();
    CBoxButton(const CBoxButton&) = delete;
    CBoxButton& operator=(const CBoxButton&) = delete;

    /// Binds the button control `id` of the parent window; FALSE when there is none.
    BOOL Subclass(unsigned id);
    void SetPushed(BOOL pushed);
    void EnableButton(BOOL enable);
    void DisableForAll();
    void RestoreAfterAll();
    BOOL ConfirmUndo();
    void OnClicked();
    void OnKillFocus();

    int GetKind() const { return m_nKind; }
    BOOL IsPushed() const { return m_bPushed; }
    BOOL IsEnabledWanted() const { return m_bEnabled; }
    /// Held disabled by a DisableAllButtons of its box until RestoreAllButtons.
    BOOL IsDisabledForAll() const { return m_bAllDisabled; }
    CLedgridButtonWnd* GetWnd() const { return m_pWnd; }
    /// The window library tells that the button it gave is gone with its window.
    void WindowGone(CLedgridButtonWnd* pWnd)
    {
        if (m_pWnd == pWnd)
            m_pWnd = nullptr;
    }
    void SetParentWnd(CLedgridWnd* parent) { m_pParent = parent; }
    CLedgridWnd* GetParentWnd() const { return m_pParent; }

private:
    int m_nKind;
    CLedgrid* m_pBox;
    BOOL m_bPushed = FALSE;
    BOOL m_bNoPushLook;
    BOOL m_bEnabled = TRUE;
    BOOL m_bAllDisabled = FALSE;
    CLedgridWnd* m_pParent;
    CLedgridButtonWnd* m_pWnd = nullptr;
};

/// The sort buttons A-Z, Z-A and unsort of a catalog box: which order is in force, and the box's
/// Sort and UnSort on their clicks. The window library draws the buttons from this state.
class CSortBlock {
public:
    CSortBlock(unsigned nAZ, unsigned nZA, unsigned nUnsort, CLedgridWnd* parent, CLedgrid* box);
    virtual ~CSortBlock();
    virtual void Sort(int bAscending);
    virtual void UnSort(int bButtonsOnly);

    /// A click on A-Z (TRUE) or Z-A (FALSE): nothing when that button is latched already.
    void OnSortClicked(BOOL bAscending);
    void OnUnsortClicked();
    void Enable(BOOL enable);
    BOOL IsEnabled() const { return m_bEnabled; }
    BOOL IsLatched(BOOL bAscending) const { return bAscending ? m_bLatchedAZ : m_bLatchedZA; }
    BOOL IsUnsortEnabled() const { return m_bUnsortEnabled; }
    void SetParentWnd(CLedgridWnd* parent) { m_pParent = parent; }
    CLedgridWnd* GetParentWnd() const { return m_pParent; }
    unsigned GetID(int which) const { return which == 0 ? m_nAZ : which == 1 ? m_nZA : m_nUnsort; }
    /// Marks the unsort button's window as made (UnSort(TRUE) does nothing before).
    void SetCreated(BOOL created) { m_bCreated = created; }
    /// Called after every change of the look, so the window library can redraw.
    std::function<void()> onChange;

    /// The window library's view of the three buttons' windows (0 A-Z, 1 Z-A, 2 unsort): where
    /// each is, and a move that keeps its size. Without them the block has no place.
    std::function<CRect(int which)> rectOf;
    std::function<void(int which, int x, int y)> moveTo;

    void CenterVertical(const CRect& r) { Align(-1, (r.bottom - GetHeight() - r.top) / 2 + r.top); }
    void CenterHorizontal(const CRect& r) { Align((r.right - GetWidth() - r.left) / 2 + r.left, -1); }
    void AlignLeft(int x) { Align(x, -1); }
    void AlignRight(int x) { Align(x - GetWidth(), -1); }
    /// The height of the A-Z button's window.
    int GetHeight() const;
    /// The sum of the three buttons' widths.
    int GetWidth() const;
    /// Redraws the three buttons at once.
    void Redraw() { changed(); }

private:
    /// Puts A-Z at (x, y), Z-A and unsort to its right; -1 keeps A-Z's coordinate.
    void Align(int x, int y);
    void reset(BOOL notify);
    void changed()
    {
        if (onChange)
            onChange();
    }

    unsigned m_nAZ, m_nZA, m_nUnsort;
    CLedgridWnd* m_pParent;
    CLedgrid* m_pBox;
    BOOL m_bLatchedAZ = FALSE;
    BOOL m_bLatchedZA = FALSE;
    BOOL m_bUnsortEnabled = FALSE;
    BOOL m_bEnabled = TRUE;
    BOOL m_bCreated = FALSE;
};
