// ServerRegistration.cpp -- writes and removes an in-process server's registry entries.
#include <com/ServerRegistration.h>

#include <os/Registry.h>

namespace com {

namespace {
// Registers a COM server under the machine-wide classes key and takes the registration out again.
// Writing builds three key roots, for the class, the interface and the type library, and links
// them to each other and to the two program names by GUID text. Removal derives the same roots
// from the same description, so it has to be given the same identifiers that were written.
const std::string kClasses = "HKLM\\SOFTWARE\\Classes\\";
}

bool writeServerKeys(const ServerRegistration& s, std::string* error)
{
    using os::Registry;
    const std::string clsid = guidText(s.clsid);
    const std::string lib = guidText(s.typeLibrary.guid);
    // The version is plain decimal text, so major 1 and minor 0 give the subkey "1.0".
    const std::string version =
        std::to_string(s.typeLibrary.major) + "." + std::to_string(s.typeLibrary.minor);
    const std::string libraryKey = kClasses + "TypeLib\\" + lib + "\\" + version;
    const std::string classKey = kClasses + "CLSID\\" + clsid;
    const std::string interfaceKey = kClasses + "Interface\\" + guidText(s.iid);
    // The chain stops at the first write that fails. Keys written before that point stay in the
    // registry; removeServerKeys is what takes them out.
    const bool ok =
        Registry::setString(classKey, "", s.description) &&
        Registry::setString(classKey + "\\ProgID", "", s.progId) &&
        Registry::setString(classKey + "\\VersionIndependentProgID", "", s.versionIndependentProgId) &&
        Registry::setString(classKey + "\\InprocServer32", "", s.module) &&
        Registry::setString(classKey + "\\InprocServer32", "ThreadingModel", s.threadingModel) &&
        Registry::setString(classKey + "\\TypeLib", "", lib) &&
        Registry::setString(kClasses + s.progId, "", s.description) &&
        Registry::setString(kClasses + s.progId + "\\CLSID", "", clsid) &&
        Registry::setString(kClasses + s.versionIndependentProgId, "", s.description) &&
        Registry::setString(kClasses + s.versionIndependentProgId + "\\CLSID", "", clsid) &&
        Registry::setString(kClasses + s.versionIndependentProgId + "\\CurVer", "", s.progId) &&
        Registry::setString(interfaceKey, "", s.interfaceName) &&
        Registry::setString(interfaceKey + "\\TypeLib", "", lib) &&
        Registry::setString(interfaceKey + "\\TypeLib", "Version", version) &&
        Registry::setString(libraryKey, "", s.typeLibrary.description) &&
        Registry::setString(libraryKey, "Name", s.typeLibrary.name) &&
        Registry::setString(libraryKey + "\\0\\win32", "", s.module) &&
        Registry::setString(libraryKey + "\\FLAGS", "", "0") &&
        Registry::setString(libraryKey + "\\HELPDIR", "", "");
    // The error text is fetched before any other registry call could replace it.
    if (!ok && error)
        *error = Registry::lastError();
    return ok;
}

// Results are ignored, so an entry that cannot be deleted does not keep the remaining ones from
// being tried.
void removeServerKeys(const ServerRegistration& s)
{
    using os::Registry;
    Registry::deleteKey(kClasses + "CLSID\\" + guidText(s.clsid));
    Registry::deleteKey(kClasses + s.progId);
    Registry::deleteKey(kClasses + s.versionIndependentProgId);
    Registry::deleteKey(kClasses + "Interface\\" + guidText(s.iid));
    // This names the key of the library's GUID, one level above the version key that
    // writeServerKeys fills.
    Registry::deleteKey(kClasses + "TypeLib\\" + guidText(s.typeLibrary.guid));
}

} // namespace com
