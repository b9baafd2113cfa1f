// ScfModule.cpp -- the server's module entry points: class object, unload check, registration.
#include "SCFFile.h"

#include <com/InprocServer.h>

namespace scfserver {

namespace {

// Builds the single server object behind the module's entry points on the first call, pairing the
// registration data with a default factory for SCFFile; its type library comes from the same
// record that describes ISCFFile to late-bound clients.
com::InprocServer& server()
{
    static com::InprocServer instance(com::ServerRegistration{CLSID_SCFFile, "SCFFile Class",
                                                              "SCFFile.SCFFile.1", "SCFFile.SCFFile",
                                                              "Scfserver.dll", "Apartment", IID_ISCFFile,
                                                              "ISCFFile", ISCFFile::typeRecord().library},
                                      &com::makeDefaultFactory<SCFFile>);
    return instance;
}

} // namespace

COM_INPROC_SERVER_ENTRY_POINTS(server)

} // namespace scfserver
