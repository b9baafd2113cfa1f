// BoxButton.cpp -- the action buttons and the sort block.
#include <ledgrid/BoxButton.h>
#include <ledgrid/Ledgrid.h>

#include <ui/MessageBox.h>

// Turns clicks on the action and sort buttons into calls on the box, and keeps the pushed, enabled
// and latched state the controls show. Until Subclass ties an action button to a control, its
// state changes touch no window. A sort block registers itself with its box when constructed and
// withdraws when destroyed.
CBoxButton::CBoxButton(int kind, CLedgrid* box, int noPushLook, CLedgridWnd* parent)
    : m_nKind(kind), m_pBox(box), m_bNoPushLook(noPushLook), m_pParent(parent)
{ }

CBoxButton::~CBoxButton()
{
    if (m_pWnd)
        m_pWnd->DetachButton();
}

BOOL CBoxButton::Subclass(unsigned id)
{
    if (!m_pParent)
        return FALSE;
    m_pWnd = m_pParent->SubclassButton(id, this);
    return m_pWnd != nullptr;
}

void CBoxButton::SetPushed(BOOL pushed)
{
    if (m_bNoPushLook)
        return;
    if (m_pWnd && m_pWnd->IsWindow())
        m_pWnd->SetState(pushed);
    // Only New and Edit latch; for the other kinds the pushed look is passing and leaves m_bPushed
    // alone.
    if (m_nKind == New || m_nKind == Edit)
        m_bPushed = pushed;
}

void CBoxButton::EnableButton(BOOL enable)
{
    // Remembered even while all buttons are disabled, so that RestoreAfterAll can apply the latest
    // wish.
    m_bEnabled = enable;
    if (!m_bAllDisabled && m_pWnd && m_pWnd->IsWindow())
        m_pWnd->EnableWindow(enable);
}

void CBoxButton::DisableForAll()
{
    m_bAllDisabled = TRUE;
}

void CBoxButton::RestoreAfterAll()
{
    m_bAllDisabled = FALSE;
    if (m_pWnd && m_pWnd->IsWindow())
        m_pWnd->EnableWindow(m_bEnabled);
}

BOOL CBoxButton::ConfirmUndo()
{
    return m_pBox->ConfirmUndo();
}

void CBoxButton::OnClicked()
{
    switch (m_nKind) {
    case New:
    case Edit:
        if (!m_bPushed) {
            if (m_nKind == New)
                m_pBox->New();
            else
                m_pBox->Edit(FALSE);
        } else {
            // When ConfirmUndo returns TRUE the latch is not set again here; otherwise the button
            // is drawn pushed once more.
            if (!m_bNoPushLook && ConfirmUndo())
                return;
            SetPushed(m_bPushed); // a click on a latched button leaves it latched
        }
        break;
    case Save:
        m_pBox->Save(TRUE, nullptr);
        break;
    case Delete:
        m_pBox->Remove(-1, TRUE);
        break;
    case Duplicate:
        m_pBox->Copy();
        break;
    case Cancel:
        ConfirmUndo();
        break;
    }
}

void CBoxButton::OnKillFocus()
{
    // Redraws the latched look from m_bPushed, in case losing the focus changed it.
    if (m_nKind == New || m_nKind == Edit)
        SetPushed(m_bPushed);
}

CSortBlock::CSortBlock(unsigned nAZ, unsigned nZA, unsigned nUnsort, CLedgridWnd* parent, CLedgrid* box)
    : m_nAZ(nAZ), m_nZA(nZA), m_nUnsort(nUnsort), m_pParent(parent), m_pBox(box)
{
    if (box)
        box->SetSortBlock(this);
}

CSortBlock::~CSortBlock()
{
    // Another block may have registered with the box since; its registration must stay.
    if (m_pBox && m_pBox->GetSortBlockOfBox() == this)
        m_pBox->SetSortBlock(nullptr);
}

void CSortBlock::Sort(int bAscending)
{
    if (m_pBox)
        m_pBox->Sort(bAscending);
}

void CSortBlock::UnSort(int bButtonsOnly)
{
    if (!bButtonsOnly) {
        if (m_pBox)
            m_pBox->UnSort();
        return;
    }
    // Buttons only: reset(FALSE) does not call back into UnSort, so the box's order is untouched
    // and there is no recursion.
    if (m_bCreated)
        reset(FALSE);
}

void CSortBlock::OnSortClicked(BOOL bAscending)
{
    if (IsLatched(bAscending))
        return;
    m_bLatchedAZ = bAscending;
    m_bLatchedZA = !bAscending;
    m_bUnsortEnabled = TRUE;
    changed();
    Sort(bAscending);
}

void CSortBlock::OnUnsortClicked()
{
    reset(TRUE);
}

void CSortBlock::reset(BOOL notify)
{
    m_bLatchedAZ = m_bLatchedZA = FALSE;
    m_bUnsortEnabled = FALSE;
    changed();
    if (notify)
        UnSort(FALSE);
}

void CSortBlock::Enable(BOOL enable)
{
    m_bEnabled = enable;
    changed();
}

int CSortBlock::GetHeight() const
{
    return rectOf ? rectOf(0).Height() : 0;
}

int CSortBlock::GetWidth() const
{
    return rectOf ? rectOf(0).Width() + rectOf(1).Width() + rectOf(2).Width() : 0;
}

void CSortBlock::Align(int x, int y)
{
    if (!rectOf || !moveTo)
        return;
    const CRect az = rectOf(0);
    // -1 keeps the present coordinate of the first button. With widths 20 and 25 and x = 10, the
    // buttons land at 10, 30 and 55.
    if (x == -1)
        x = az.left;
    if (y == -1)
        y = az.top;
    const int zaWidth = rectOf(1).Width();
    moveTo(0, x, y);
    moveTo(1, x + az.Width(), y);
    moveTo(2, x + az.Width() + zaWidth, y);
    Redraw();
}
