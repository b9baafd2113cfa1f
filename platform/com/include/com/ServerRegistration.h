// ServerRegistration.h -- the registry entries of an in-process server (class, ProgIDs, interface,
// type library) below HKLM\SOFTWARE\Classes.
#pragma once

#include <com/Dispatch.h>

#include <string>

namespace com {

struct ServerRegistration {
    CLSID clsid;
    std::string description; // "SCFFile Class"
    std::string progId; // "SCFFile.SCFFile.1"
    std::string versionIndependentProgId; // "SCFFile.SCFFile"
    std::string module; // the server's module name
    std::string threadingModel; // "Apartment", "Both"
    IID iid;
    std::string interfaceName; // "ISCFFile"
    TypeLibraryRecord typeLibrary; // from the interface's type record
};

/// Writes the entries; false with a text when the registry cannot be written. The type library is
/// registered by its identity only (TypeLib\{guid}\<major>.<minor>: its description, "Name" its
/// library name, "0\win32" the module, "FLAGS", "HELPDIR"): there is no type-library file, the
/// servers hand out their type information through IDispatch::GetTypeInfo.
bool writeServerKeys(const ServerRegistration& server, std::string* error = nullptr);
/// Removes the entries (those already missing are no fault).
void removeServerKeys(const ServerRegistration& server);

} // namespace com
