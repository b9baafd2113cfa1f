// PlateCatalogView.h -- the left pane of the plate set-up window: the list of the plate catalog.
#pragma once

#include <platewise/PlateCatalogBox.h>

#include <ledgrid/CatalogViews.h>

#include <string>

class CPlateCatalogViewTavik : public CItemListBaseView {
    DECLARE_DYNCREATE(CPlateCatalogViewTavik)
public:
    /// Takes over a catalog box that exists already, else makes one.
    CPlateCatalogViewTavik();
    ~CPlateCatalogViewTavik() override;

    CItemListBaseBox* GetItemListBaseBox() override { return m_pBox; }
    CPlateCatalogBoxTavik* GetPlateCatalogBox() const { return m_pBox; }
    /// The data-system folder's Preferences.ini.
    std::string GetIniFilePath() override;
    void OnInitialUpdate() override;
    /// The editing view beside the list (the plate parameter view once it exists).
    CUserViewInterface* GetPlateParamView() const { return GetUserView(); }
    /// The titles and tool tips of the plate or plate-set application.
    void SetAppSpecificTitles(BOOL bPlateSet);
    const std::string& GetTitleText() const { return m_strTitle; }

private:
    CPlateCatalogBoxTavik* m_pBox = nullptr;
    std::string m_strTitle;
};
