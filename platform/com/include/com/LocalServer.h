// LocalServer.h -- objects served by another process of this user: the class key's "LocalServer32"
// program, reached over a socket below the root folder and started on demand.
#pragma once

#include <com/Unknown.h>

#include <os/UniqueFd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = MakeHResult(0x80080005u);
inline constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108u);

namespace com {

/// Largest argument block a call may carry; a longer one is refused unread.
inline constexpr std::uint32_t kLocalCallLimit = 64u << 20;

/// A connection to a local server. Calls go one at a time; each sends a method number and the
/// method's arguments as bytes and waits for the server's HRESULT.
class LocalChannel {
public:
    explicit LocalChannel(os::UniqueFd socket) : m_socket(std::move(socket)) { }
    /// The server's result; RPC_E_DISCONNECTED when the connection broke before it came;
    /// E_INVALIDARG, unsent, for arguments beyond kLocalCallLimit.
    HRESULT call(std::uint32_t method, std::span<const std::uint8_t> arguments);

private:
    std::mutex m_lock;
    os::UniqueFd m_socket;
};

/// Builds the proxy object of one interface on a channel (with a reference in *ppv).
using ProxyMaker = HRESULT (*)(std::shared_ptr<LocalChannel> channel, void** ppv);

/// Lets CoCreateInstance with CLSCTX_LOCAL_SERVER hand out interface iid; the last registration of
/// an interface holds. E_POINTER for a null maker.
HRESULT registerProxy(REFIID iid, ProxyMaker maker);

/// The socket a local server of clsid listens on: root/run/com/<CLSID>.
std::filesystem::path localServerSocket(REFCLSID clsid);

/// How long a client waits for a server it started before giving up.
inline constexpr std::chrono::milliseconds kLocalServerStartWait{10000};

/// Connects to the server of clsid. When none listens, the program that the class key's
/// "LocalServer32" value names (a command line: the program, then any arguments) is started with
/// "-Embedding" added, in a session of its own and without a shell, and the socket is tried until
/// `startWait` has passed. REGDB_E_CLASSNOTREG when the class has no "LocalServer32";
/// CO_E_SERVER_EXEC_FAILURE when the program cannot be started, ends, or does not listen in time
/// (a server started here that never listened is killed); E_ACCESSDENIED when the socket's owner is
/// another user.
HRESULT connectLocalServer(REFCLSID clsid, std::shared_ptr<LocalChannel>* out,
                           std::chrono::milliseconds startWait = kLocalServerStartWait);

/// connectLocalServer, then the registered proxy of riid on the channel. Without a proxy of riid
/// nothing is started: REGDB_E_CLASSNOTREG when the class has no "LocalServer32", else
/// E_NOINTERFACE.
HRESULT createLocalInstance(REFCLSID clsid, REFIID riid, void** ppv);

/// Writes HKLM\SOFTWARE\Classes\CLSID\<CLSID> with its description and "LocalServer32" set to the
/// quoted program path; false with a text when the registry cannot be written.
bool writeLocalServerKeys(REFCLSID clsid, const std::string& description,
                          const std::filesystem::path& program, std::string* error = nullptr);
/// Removes the class key (false when it was not there).
bool removeLocalServerKeys(REFCLSID clsid);

} // namespace com
