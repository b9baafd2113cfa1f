// RuvexModule.cpp -- the server's module entry points: class object, unload check, registration.
#include "RuvexFiles.h"

#include <com/InprocServer.h>

namespace ruvex {

namespace {

com::InprocServer& server()
{
    static com::InprocServer instance(
        com::ServerRegistration{CLSID_RuvexFiles, "RuvexFiles Class", "RUVEX.RuvexFiles.1",
                                "RUVEX.RuvexFiles", "Ruvex.dll", "Both", IID_IRuvexFiles, "IRuvexFiles",
                                IRuvexFiles::typeRecord().library},
        &com::makeDefaultFactory<RuvexFiles>);
    return instance;
}

} // namespace

COM_INPROC_SERVER_ENTRY_POINTS(server)

} // namespace ruvex
