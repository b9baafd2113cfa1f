// RuvexModule.cpp -- the server's module entry points: class object, unload check, registration.
#include "RuvexFiles.h"

#include <com/InprocServer.h>

namespace ruvex {

namespace {

// {9D27B4C6-1E85-4F3A-A6C0-5B3E7D912F48}
constexpr GUID kTypeLibrary{0x9D27B4C6, 0x1E85, 0x4F3A, {0xA6, 0xC0, 0x5B, 0x3E, 0x7D, 0x91, 0x2F, 0x48}};

com::InprocServer& server()
{
    static com::InprocServer instance(
        com::ServerRegistration{CLSID_RuvexFiles, "RuvexFiles Class", "RUVEX.RuvexFiles.1",
                                "RUVEX.RuvexFiles", "Ruvex.dll", "Both", IID_IRuvexFiles, "IRuvexFiles",
                                kTypeLibrary, "RUVEX 1.0 Type Library", "1.0"},
        &com::makeDefaultFactory<RuvexFiles>);
    return instance;
}

} // namespace

COM_INPROC_SERVER_ENTRY_POINTS(server)

} // namespace ruvex
