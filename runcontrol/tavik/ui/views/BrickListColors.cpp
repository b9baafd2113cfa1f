// BrickListColors.cpp -- the run image's colour settings as the brick display takes them.
#include <tavikcore/BaseColorDlg.h>
#include <tavikui/BrickListCtrl.h>

#include <algorithm>

void CBrickListCtrl::SetColors(const CBrickColors& settings)
{
    m_bNoGradation = settings.bNoGradation;
    m_nRowStep = std::max(settings.nRowStep, 1);
    m_bSpaceBetweenRows = settings.bSpaceBetweenRows;
    // Repaints whole, so the rows are laid out again at the new step.
    SetColors(settings.colors, settings.minColors);
}
