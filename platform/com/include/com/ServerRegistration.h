// ServerRegistration.h -- the registry entries of an in-process server (class, ProgIDs, interface,
// type library) below HKLM\SOFTWARE\Classes.
#pragma once

#include <com/Types.h>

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
    GUID typeLibrary;
    std::string typeLibraryDescription; // "Scfserver 1.0 Type Library"
    std::string typeLibraryVersion; // "1.0"
};

/// Writes the entries; false with a text when the registry cannot be written.
bool writeServerKeys(const ServerRegistration& server, std::string* error = nullptr);
/// Removes the entries (those already missing are no fault).
void removeServerKeys(const ServerRegistration& server);

} // namespace com
