// ScfModule.cpp -- the server's module entry points: class object, unload check, registration.
#include "SCFFile.h"

#include <com/InprocServer.h>

namespace scfserver {

namespace {

// {6A0C5E1B-3F2D-4C8A-9B71-2E4D8F0A1C35}
constexpr GUID kTypeLibrary{0x6A0C5E1B, 0x3F2D, 0x4C8A, {0x9B, 0x71, 0x2E, 0x4D, 0x8F, 0x0A, 0x1C, 0x35}};

com::InprocServer& server()
{
    static com::InprocServer instance(
        com::ServerRegistration{CLSID_SCFFile, "SCFFile Class", "SCFFile.SCFFile.1", "SCFFile.SCFFile",
                                "Scfserver.dll", "Apartment", IID_ISCFFile, "ISCFFile", kTypeLibrary,
                                "Scfserver 1.0 Type Library", "1.0"},
        &com::makeDefaultFactory<SCFFile>);
    return instance;
}

} // namespace

COM_INPROC_SERVER_ENTRY_POINTS(server)

} // namespace scfserver
