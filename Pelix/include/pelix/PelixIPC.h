// PelixIPC.h -- the pipe server task: up to ten clients, one 1024-byte SCAN_MSG per request.
#pragma once

#include <pelix/PelixPorts.h>
#include <pelix/PelixTask.h>

#include <os/NamedObjects.h>
#include <os/UniqueFd.h>

#include <array>
#include <cstddef>
#include <span>

struct SCAN_MSG;

/// The pipe server hands clients' requests to the SCL task and their comings and goings to MultiCast.
struct IpcLinks {
    SclPort scl;
    TaskPort multiCast;
};

/// The pipe "\\.\pipe\KestanePelix" is the SOCK_SEQPACKET socket run/pipe/KestanePelix, mode
/// 0600, open to this user only (peer credentials are checked). Ten clients are served at once;
/// an eleventh waits in the listen backlog until one leaves. The lock file KestanePelix.lock,
/// held while serving, tells a live server from a socket a dead one left behind.
class PelixIPC : public PelixTask {
public:
    static constexpr int kInstances = 10;

    explicit PelixIPC(IpcLinks links);
    ~PelixIPC() override;

    /// Makes the queue, the IPC mutex and the internal event (failure: shutdown code 10).
    void Init() override;
    /// Enqueues, then sets the internal event under the IPC mutex (failure: shutdown code 7).
    int Send(QMSG msg) override;
    void Release() override;

    /// Sets status 66 and hands an accepted request on (a heap copy to the SCL task, the hello to
    /// MultiCast); any other id is traced and gets status 64. The record is then the reply.
    void ProcessRequest(SCAN_MSG& msg);
    /// Clients being served now.
    int Clients() const;

protected:
    /// Serves the pipe until the end message comes.
    unsigned Entry() override;

private:
    IpcLinks m_links;
    bool openChannel();
    void closeChannel();
    void serveClient(int slot);
    void disconnect(int slot);
    void acceptClient();

    os::NamedMutex m_mutex;
    os::UniqueFd m_event; ///< the internal event: an eventfd counted up by each post
    os::UniqueFd m_lock;
    os::UniqueFd m_listener;
    std::array<os::UniqueFd, kInstances> m_clients;
    std::atomic<int> m_clientCount{0};
    bool m_channelOpen = false;
};
