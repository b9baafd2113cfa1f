// StoragePath.cpp -- the raw data folder of the current application.
#include <tavikcore/TavikDoc.h>

#include <tavikcore/MacrosAndApps.h>

#include <os/Profile.h>
#include <platewise/PlateCatalogBox.h>

// Keeps one raw data folder per application in a vector indexed by the current application number.
// An index outside the vector reads as an empty path and stores nothing. A change goes to the
// vector first, then to the plate catalog box, and last to the Preferences.ini key that ends in
// the application's name.
std::string CTavikDoc::GetStoragePath() const
{
    const int current = CMacrosAndApps::GetCurrentApplication();
    return current >= 0 && std::size_t(current) < m_csaStoragePaths.size()
               ? m_csaStoragePaths[std::size_t(current)]
               : std::string();
}

void CTavikDoc::SetStoragePath(const std::string& folder)
{
    const int current = CMacrosAndApps::GetCurrentApplication();
    if (current >= 0 && std::size_t(current) < m_csaStoragePaths.size())
        m_csaStoragePaths[std::size_t(current)] = folder;
}

void CTavikDoc::ChangeStoragePath(const std::string& folder)
{
    SetStoragePath(folder);
    CPlateCatalogBoxTavik::SetFileSystemPath(folder.c_str());
    // The ini entry needs a name from the application table, so without one the change lasts in
    // memory alone.
    const int current = CMacrosAndApps::GetCurrentApplication();
    if (!m_tables || current < 0 || current >= m_tables->GetApplicationCount())
        return;
    const std::string preferences = m_csDataSystemPath + "Preferences.ini";
    WritePrivateProfileString("Global Parameters",
                              ("File Storage " + m_tables->GetApplication(current)->m_csApplication).c_str(),
                              folder.c_str(), preferences.c_str());
}
