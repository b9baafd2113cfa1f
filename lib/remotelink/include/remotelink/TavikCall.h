// TavikCall.h -- the client's side of the remote-control socket: where the run-control program
// serves, and one request sent there. Defined beside the server (RemoteServer.cpp), which binds
// the same address under the same rules.
#pragma once

#include <remotelink/RemoteWire.h>

#include <filesystem>
#include <string>

namespace remotelink {

/// The socket the run-control program serves on: run/remote/Tavik below the root folder.
std::filesystem::path tavikSocketPath();
/// Sends one request to the serving program and reads its answer; false with a text when nobody
/// serves, the server runs as another user or the connection breaks.
bool callTavik(const RemoteRequest& request, RemoteReply* reply, std::string* error);

} // namespace remotelink
