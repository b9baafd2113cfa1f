// TavikRemoteBase.h -- the run-control program's remote-control object: the command operation the
// remote client reaches, the error text of a refused command and the notices the program sends.
#pragma once

#include <remotelink/RemoteWire.h>
#include <remotelink/TavikCall.h>
#include <remotelink/Remotelink.h>

#include <com/Bstr.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace remotelink {
class RemoteServer;
} // namespace remotelink

class CTavikRemoteBase : public CRemotelink {
public:
    CTavikRemoteBase();
    ~CTavikRemoteBase() override;
    CTavikRemoteBase(const CTavikRemoteBase&) = delete;
    CTavikRemoteBase& operator=(const CTavikRemoteBase&) = delete;

    /// Starts serving on run/remote/Tavik (mode 0600, clients of this user only). FALSE with a
    /// text while another program serves there or the socket cannot be made.
    int IsAttached(std::string& text) override;
    /// Stops serving (also done by the destructor); a request under way is answered first.
    void Detach();
    /// Serving: a client can reach the program and hear its notices.
    bool IsServing() const { return m_server != nullptr; }

    /// The command operation: called for every remote command on the server's thread.
    /// `kind` must not be 0 (set to 0); `command` holds the code and the sample-name count;
    /// `capacity` is the number of slots in `strings`; `count` the texts passed in (set to the
    /// texts returned). A returned text replaces its slot's (the old one freed).
    virtual HRESULT ExecuteCommand(void* unused, int* kind, int* command, int capacity, int* count,
                                   BSTR* strings) = 0;

    /// Notices to the client, delivered with the answer to its next request that finds them.
    void CommandSuccessful();
    void FatalError(const std::string& text);
    void Warning(const std::string& text);
    void UserInterventionError(const std::string& text);

    /// Runs one decoded request through ExecuteCommand and collects the answer (the server's
    /// work, public so it is tested without a socket).
    remotelink::RemoteReply Serve(const remotelink::RemoteRequest& request);

protected:
    /// A new command was taken: the notices of the commands before it that no client has
    /// collected go, so that the answer to this one and the notices that follow are its own (the
    /// wire names no command a notice belongs to).
    void DropNotices();

    /// Receives the message of a refused command before the failure code is returned.
    std::string m_csErrorText;

private:
    void AddNotice(remotelink::NoticeKind kind, const std::string& text);

    std::mutex m_noticeLock;
    std::vector<remotelink::RemoteNotice> m_notices;
    std::unique_ptr<remotelink::RemoteServer> m_server;
};
