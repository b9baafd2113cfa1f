// PortServer.h -- serves one port's socket for a Target: the program side of a simulated device.
#pragma once

#include <memory>
#include <string>

#include <os/UniqueFd.h>

#include "scsi/Port.h"

namespace scsi {

/// Listens on run/scsi/Scsi<n> (mode 0600 in an owner-only folder) and serves one host at a time;
/// a host that connects while another is served waits until it leaves. A host that disconnects
/// gets the target a bus reset. The socket is removed when the server goes.
class PortServer {
public:
    /// Binds port n for `target`. A socket left by a server that is gone is replaced; null with a
    /// reason in *error when the port is served already or the socket cannot be made.
    static std::unique_ptr<PortServer> listen(int port, Target& target, std::string* error);
    ~PortServer();
    PortServer(const PortServer&) = delete;
    PortServer& operator=(const PortServer&) = delete;

    /// Serves hosts until stop().
    void run();
    /// Ends run() from any thread; a transfer waiting in the target ends through a bus reset.
    void stop();

private:
    PortServer(int port, Target& target);
    void serve(int connection);
    void serveRequests(int connection);

    int m_port;
    Target& m_target;
    os::UniqueFd m_listen;
    os::UniqueFd m_stop; // eventfd
};

} // namespace scsi
