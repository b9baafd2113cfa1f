// LocalServer.cpp -- the client side of local servers: finding or starting the server, the channel
// its proxies call through, and the table of proxies by interface.
#include <com/LocalServer.h>

#include "LocalWire.h"

#include <os/CommandLine.h>
#include <os/Registry.h>
#include <os/Root.h>
#include <os/SocketIo.h>
#include <os/Spawn.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace com {

namespace {

const std::string kClassesClsid = "HKLM\\SOFTWARE\\Classes\\CLSID\\";

struct ProxyTable {
    std::mutex lock;
    std::map<GUID, ProxyMaker, GuidLess> makers;
};

ProxyTable& proxies()
{
    static ProxyTable t;
    return t;
}

ProxyMaker findProxy(REFIID iid)
{
    ProxyTable& t = proxies();
    std::lock_guard guard(t.lock);
    auto it = t.makers.find(iid);
    return it == t.makers.end() ? nullptr : it->second;
}

// Servers started here stay our children after the call that started them; they are reaped when
// they end so that none lingers as a zombie of a long-running client.
struct Started {
    std::mutex lock;
    std::vector<pid_t> pids;
};

Started& started()
{
    static Started s;
    return s;
}

void reapEnded()
{
    Started& s = started();
    std::lock_guard guard(s.lock);
    std::erase_if(s.pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// The class's "LocalServer32" command line; none when missing or blank.
std::optional<std::string> localServerCommand(REFCLSID clsid)
{
    std::optional<std::string> line =
        os::Registry::getString(kClassesClsid + guidText(clsid) + "\\LocalServer32", "");
    if (line && line->find_first_not_of(" \t") == std::string::npos)
        line.reset();
    return line;
}

enum class Reach { Connected, NoServer, OtherUser, Failed };

Reach tryConnect(const std::string& path, os::UniqueFd* out)
{
    sockaddr_un addr{};
    if (!wire::socketAddress(path, &addr, nullptr))
        return Reach::Failed;
    os::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return Reach::Failed;
    int rc;
    do
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return errno == ENOENT || errno == ECONNREFUSED ? Reach::NoServer : Reach::Failed;
    // Whoever can bind the socket could pose as the server: only one of this user is spoken to.
    if (!os::peerIsSameUser(fd.get()))
        return Reach::OtherUser;
    *out = std::move(fd);
    return Reach::Connected;
}

HRESULT reachResult(Reach r)
{
    return r == Reach::OtherUser ? E_ACCESSDENIED : CO_E_SERVER_EXEC_FAILURE;
}

pid_t startServer(const std::string& commandLine)
{
    std::vector<std::string> args = os::splitCommandLine(commandLine);
    if (args.empty())
        return -1;
    args[0] = os::hostPath(args[0]).string();
    args.emplace_back("-Embedding");
    // A session of its own: the server outlives the client's terminal and its signals.
    os::SpawnOptions options;
    options.newSession = true;
    return os::spawnProcess(args[0], args, options);
}

} // namespace

HRESULT LocalChannel::call(std::uint32_t method, std::span<const std::uint8_t> arguments)
{
    if (arguments.size() > kLocalCallLimit)
        return E_INVALIDARG;
    std::lock_guard guard(m_lock);
    std::uint8_t header[8];
    wire::putWord(header, method);
    wire::putWord(header + 4, static_cast<std::uint32_t>(arguments.size()));
    std::uint8_t answer[4];
    if (!m_socket || !wire::writeAll(m_socket.get(), header, sizeof header) ||
        !wire::writeAll(m_socket.get(), arguments.data(), arguments.size()) ||
        !wire::readAll(m_socket.get(), answer, sizeof answer)) {
        m_socket.reset();
        return RPC_E_DISCONNECTED;
    }
    return static_cast<HRESULT>(wire::getWord(answer));
}

HRESULT registerProxy(REFIID iid, ProxyMaker maker)
{
    if (!maker)
        return E_POINTER;
    ProxyTable& t = proxies();
    std::lock_guard guard(t.lock);
    t.makers[iid] = maker;
    return S_OK;
}

std::filesystem::path localServerSocket(REFCLSID clsid)
{
    return os::runtimeDir() / "com" / guidText(clsid);
}

HRESULT connectLocalServer(REFCLSID clsid, std::shared_ptr<LocalChannel>* out,
                           std::chrono::milliseconds startWait)
{
    if (!out)
        return E_POINTER;
    out->reset();
    reapEnded();
    const std::string path = localServerSocket(clsid).string();
    os::UniqueFd fd;
    Reach r = tryConnect(path, &fd);
    if (r == Reach::Connected) {
        *out = std::make_shared<LocalChannel>(std::move(fd));
        return S_OK;
    }
    if (r != Reach::NoServer)
        return reachResult(r);

    const std::optional<std::string> program = localServerCommand(clsid);
    if (!program)
        return REGDB_E_CLASSNOTREG;
    const pid_t pid = startServer(*program);
    if (pid < 0)
        return CO_E_SERVER_EXEC_FAILURE;

    const auto deadline = std::chrono::steady_clock::now() + startWait;
    bool ended = false;
    for (;;) {
        r = tryConnect(path, &fd);
        if (r != Reach::NoServer || ended)
            break;
        // A server that ended may have left because another one was started at the same time:
        // the socket is tried once more before giving up.
        ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended && std::chrono::steady_clock::now() >= deadline)
            break;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        if (r == Reach::Connected) {
            Started& s = started();
            std::lock_guard guard(s.lock);
            s.pids.push_back(pid);
        } else {
            // Never listened in time: it would hold the class's socket name hostage later.
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (r != Reach::Connected)
        return reachResult(r);
    *out = std::make_shared<LocalChannel>(std::move(fd));
    return S_OK;
}

HRESULT createLocalInstance(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    ProxyMaker maker = findProxy(riid);
    if (!maker)
        return localServerCommand(clsid) ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    std::shared_ptr<LocalChannel> channel;
    HRESULT hr = connectLocalServer(clsid, &channel);
    if (FAILED(hr))
        return hr;
    return maker(std::move(channel), ppv);
}

bool writeLocalServerKeys(REFCLSID clsid, const std::string& description,
                          const std::filesystem::path& program, std::string* error)
{
    using os::Registry;
    const std::string classKey = kClassesClsid + guidText(clsid);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on '"' + string + '"' here.
    std::string quoted(1, '"');
    quoted += program.string();
    quoted += '"';
    const bool ok = Registry::setString(classKey, "", description) &&
                    Registry::setString(classKey + "\\LocalServer32", "", quoted);
    if (!ok && error)
        *error = Registry::lastError();
    return ok;
}

bool removeLocalServerKeys(REFCLSID clsid)
{
    return os::Registry::deleteKey(kClassesClsid + guidText(clsid));
}

} // namespace com
