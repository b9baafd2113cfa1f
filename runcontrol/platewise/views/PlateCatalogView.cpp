// PlateCatalogView.cpp -- the catalog list view: its box, titles, tool tips and the Rerun button.
#include <platewise/PlateCatalogView.h>
#include <platewise/RegistryPaths.h>
#include <platewise/Strings.h>

#include <ui/StringTable.h>

// Joins the catalog box to its view. The constructor takes over an existing box or makes one, and
// OnInitialUpdate initializes and creates it before the base class update. The box reports a
// change of application through a callback, which sets the title and the tool tips.
IMPLEMENT_DYNCREATE(CPlateCatalogViewTavik, CItemListBaseView)

CPlateCatalogViewTavik::CPlateCatalogViewTavik()
{
    CLedgridWnd* bar = GetButtonView() ? GetButtonView()->GetLedgridWnd() : nullptr;
    // A box can outlast its view: one that is found again is only given the new parent windows.
    if (auto* existing = dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(200))) {
        m_pBox = existing;
        m_pBox->SetParentWnd(GetLedgridWnd());
        m_pBox->SetButtonParentWnd(bar, 0);
    } else {
        m_pBox = new CPlateCatalogBoxTavik(GetLedgridWnd(), bar);
    }
    m_pBox->m_onAppTitles = [this](BOOL bPlateSet) { SetAppSpecificTitles(bPlateSet); };
}

CPlateCatalogViewTavik::~CPlateCatalogViewTavik()
{
    OnDestroy();
    if (m_pBox) {
        // The callback holds a pointer to this view, so it must be cleared before the view is
        // gone.
        m_pBox->m_onAppTitles = nullptr;
        m_pBox->DestroyLedgrid();
    }
}

std::string CPlateCatalogViewTavik::GetIniFilePath()
{
    return GetDataSystemFile(platewise::kStr50156);
}

void CPlateCatalogViewTavik::OnInitialUpdate()
{
    m_pBox->Initialize();
    m_pBox->Create();
    // A title set before this point was kept in m_strTitle and is applied again now that the box
    // is created.
    if (!m_strTitle.empty())
        SetTitle(m_strTitle.c_str());
    if (CButtonViewBase* bar = GetButtonView())
        bar->SetCopyButtonTitle("Rerun");
    CItemListBaseView::OnInitialUpdate();
    if (CPlateCatalogBoxTavik::m_static_bAutomation)
        m_pBox->DisableAllButtons(TRUE);
}

void CPlateCatalogViewTavik::SetAppSpecificTitles(BOOL bPlateSet)
{
    m_strTitle = bPlateSet ? "Plate Set Catalog" : "Plate Catalog";
    SetTitle(m_strTitle.c_str());
    // The title follows the argument, but this word follows the box's current application type. It
    // brings its own leading blank.
    const std::string word =
        m_pBox && m_pBox->GetCurrentAppType() == CPlateCatalogBoxTavik::kAppPlateSet ? " set" : "";
    if (CButtonViewBase* bar = GetButtonView()) {
        const char* tips[] = {platewise::kStr50187, platewise::kStr50188, platewise::kStr50189,
                              platewise::kStr50190, platewise::kStr50191, platewise::kStr50192};
        // The position in the array is the tool tip's enum value, so the order of the texts
        // matters.
        for (int i = 0; i < 6; ++i)
            bar->SetToolTipText(CButtonViewBase::CToolTipItem(i), ui::formatString(tips[i], {word}).c_str());
    }
    SetToolTipText(TT_LIST, ui::formatString(platewise::kStr50182, {word}).c_str());
}
