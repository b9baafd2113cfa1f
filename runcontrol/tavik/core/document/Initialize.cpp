// Initialize.cpp -- the run document's start-up and the folders it reads from the registry.
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProfileText.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TextUtil.h>

#include <os/Regstore.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/RegistryPaths.h>
#include <sampleio/CapNaming.h>

namespace {

// A value that cannot be read comes back as an empty string, so callers cannot tell it from one
// that is stored empty.
std::string regValue(const char* subkey, const char* name)
{
    char buffer[260] = {};
    return _GetRegStr(subkey, name, buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

} // namespace

std::string CTavikDoc::GetDataSystemPath()
{
    return regValue("Corvex", "DataSystemPath") + "/";
}
std::string CTavikDoc::GetInstrumentControlPath()
{
    return regValue("Corvex\\Instrument Control", "Path") + "/";
}
std::string CTavikDoc::GetTemplatesPath()
{
    return GetInstrumentControlPath() + "Templates/";
}
std::string CTavikDoc::GetPsdPath()
{
    return GetInstrumentControlPath() + "PSD/";
}
std::string CTavikDoc::GetSclLogPath()
{
    return GetInstrumentControlPath() + "LogFiles/tavikscl.log";
}
std::string CTavikDoc::GetSclPath()
{
    return regValue("Corvex", "SclPath") + "/";
}
std::string CTavikDoc::GetBaseCallingPath()
{
    return regValue("Corvex\\Base Calling", "Path") + "/";
}
std::string CTavikDoc::GetAnalyzedDataPath()
{
    // Unlike the other folders, this one is returned as stored, with no slash added.
    return regValue("Corvex\\Base Calling", "AnalyzedDataPath");
}

// Each entry ends in a unit in brackets, which becomes a factor, and the text before it becomes
// the keyword. "Wait(M)" has its last ')' at 6, so the unit is the 'M' at 5: factor 60, keyword
// "Wait". An 'S' gives 1, and any other unit gives 0.
void CTavikDoc::SplitPauseKeywords(const char* entries)
{
    auto list = tavik::splitList(entries);
    // Clear all twenty slots first, so that a shorter list leaves no keywords of an earlier one
    // behind.
    for (int i = 0; i < 20; ++i) {
        m_csPauseKeywords[i].clear();
        m_nPauseUnitFactors[i] = 0;
    }
    // The list ends at its first empty entry, and entries beyond the twentieth are dropped.
    for (std::size_t i = 0; i < list.size() && i < 20 && !list[i].empty(); ++i) {
        const std::string& entry = list[i];
        const std::size_t close = entry.rfind(')');
        const char unit = close != std::string::npos && close > 0 ? entry[close - 1] : '\0';
        m_nPauseUnitFactors[i] = unit == 'M' || unit == 'm' ? 60 : unit == 'S' || unit == 's' ? 1 : 0;
        m_csPauseKeywords[i] = entry.size() > 3 ? entry.substr(0, entry.size() - 3) : std::string();
    }
}

// Steps run in order of need, and the first failure returns FALSE with the members set so far left
// as they are. The data system path must be known before the tables are built from it, and the
// tables must exist before options, macros and instructions are read.
BOOL CTavikDoc::Initialize()
{
    // A path that is already set is kept; the registry only fills in an empty one.
    if (m_csDataSystemPath.empty())
        m_csDataSystemPath = GetDataSystemPath();
    if (m_csBaseCallingPath.empty())
        m_csBaseCallingPath = GetBaseCallingPath();
    CSampleioNaming::GetInstrumentType(&m_nCapillaries);
    InitRunHeaders();
    BuildPlaceholderMap();
    m_tables = std::make_unique<CMacrosAndApps>(m_csDataSystemPath);
    if (!m_tables->LoadProtocols())
        return FALSE;
    std::vector<std::string> applications;
    for (int a = 0; a < m_tables->GetApplicationCount(); ++a)
        applications.push_back(m_tables->GetApplication(a)->m_csApplication);
    // Storage paths share their index with the application list, so the slots are sized here and
    // filled once the preferences are read below.
    m_csaStoragePaths.assign(applications.size(), std::string());
    if (CPlateCatalogBoxTavik::IsAutomation())
        SplitPauseKeywords(tavik::kStr51781);
    CPlateCatalogBoxTavik::SetDefaultTemplateDir(GetTemplatesPath().c_str());
    if (!ReadOptions(*m_tables) || !ReadBaseCallers() || !ReadHistoryList())
        return FALSE;
    if (!m_tables->LoadMacros() || !ReadSpectralMatrices() || !m_tables->LoadInstructions())
        return FALSE;
    CreateLastRunRecords(applications);
    const std::string preferences = m_csDataSystemPath + "Preferences.ini";
    for (std::size_t a = 0; a < applications.size(); ++a) {
        std::string folder =
            tavik::readProfileString("Global Parameters", "File Storage " + applications[a], "", preferences);
        // An application without its own folder in the preferences falls back to the registry's.
        m_csaStoragePaths[a] = folder.empty() ? GetFilePathFromRegistry(1) : folder;
    }
    const int current = CMacrosAndApps::GetCurrentApplication();
    // A negative index means no application is selected; cast to an unsigned size it would point
    // far outside the list.
    if (current >= 0)
        CPlateCatalogBoxTavik::SetFileSystemPath(m_csaStoragePaths[std::size_t(current)].c_str());
    // The last runs are read for this instrument type only; on others the test stops at the type
    // and start-up goes on.
    if (CSampleioNaming::GetInstrumentType() == kInstrument96On384 && !ReadWriteLastRuns(TRUE, FALSE))
        return FALSE;
    if (!CheckAllProtocols() || !CheckPauseKeywords())
        return FALSE;
    RestoreRunState(TRUE);
    return TRUE;
}
