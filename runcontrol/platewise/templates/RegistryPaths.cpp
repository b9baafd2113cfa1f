// RegistryPaths.cpp -- data folders from the registry.
#include <platewise/Messages.h>
#include <platewise/RegistryPaths.h>

#include <ledgrid/ItemListBaseBox.h>
#include <os/Regstore.h>
#include <os/Root.h>

namespace {

// Builds folder and file paths from string values in the registry. Reads go through regValue,
// which gives an empty string for a value it cannot read, and the callers then differ.
// GetDataSystemFile falls back to the bare file name, GetFilePathFromRegistry reports the entry,
// and the two folder functions append their suffix regardless.
std::string regValue(const char* key, const char* name, bool* found = nullptr)
{
    char buffer[260] = {};
    const int ok = _GetRegStr(key, name, buffer, sizeof buffer);
    if (found)
        *found = ok != 0;
    return ok ? std::string(buffer) : std::string();
}

} // namespace

std::string GetDataSystemFolder()
{
    return regValue("Corvex", "DataSystemPath") + "\\";
}

std::string GetDataSystemFile(const char* fileName)
{
    const std::string folder = GetDataSystemFolder();
    const std::string name = fileName ? fileName : "";
    // A lone backslash means DataSystemPath gave no text, so "Preferences.ini" comes back as it
    // was passed, without hostPath.
    if (folder == "\\")
        return name;
    return os::hostPath(folder + name).string();
}

std::string GetFilePathFromRegistry(int bAnalyzed)
{
    const char* key = bAnalyzed ? "Corvex\\Base Calling" : "Corvex\\Instrument Control";
    const char* name = bAnalyzed ? "DefaultDataPath" : "DemoPath";
    bool found = false;
    std::string value = regValue(key, name, &found);
    // Tests the flag and not the text, so an entry stored empty returns without a message.
    if (!found) {
        const std::string text =
            std::string("Could not find entry '") + key + "\\" + name + "' in the registry";
        if (CItemListBaseBox* box = CItemListBaseBox::GetExistingBox(200))
            box->ShowMessage(text.c_str(), 0);
        else
            platewise::showMessage(text.c_str(), 0);
        return {};
    }
    return value;
}

std::string GetPlateCatalogFolder()
{
    return regValue("Corvex\\Instrument Control", "Path") + "\\Dbase\\";
}
