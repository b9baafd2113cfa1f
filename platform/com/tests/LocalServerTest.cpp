// LocalServerTest.cpp -- reaching a local server: its socket, calls through it, and the results
// when the server is missing or does not come up.
#include <com/ClassRegistry.h>
#include <com/LocalServer.h>
#include <com/LocalServerHost.h>

#include <os/Registry.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <memory>
#include <thread>
#include <unistd.h>

#include <cstring>

namespace {

// {6A1E2B3C-0000-4000-8000-00000000C0DE}
constexpr CLSID kClass{0x6a1e2b3c, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xc0, 0xde}};
const std::string kServerKey = "HKLM\\SOFTWARE\\Classes\\CLSID\\" + com::guidText(kClass) + "\\LocalServer32";

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat st { };
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

} // namespace

TEST(LocalServerTest, CallsReachTheHostThroughAPrivateSocket)
{
    testkit::TempRoot root;
    // A socket left by a server that died must not keep the next one from listening.
    std::filesystem::create_directories(com::localServerSocket(kClass).parent_path());
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, com::localServerSocket(kClass).c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }

    com::LocalServerHost host(kClass);
    std::string error;
    ASSERT_TRUE(host.listen(&error)) << error;
    EXPECT_EQ(modeOf(com::localServerSocket(kClass)), 0600u);
    EXPECT_EQ(modeOf(com::localServerSocket(kClass).parent_path()), 0700u);
    com::LocalServerHost second(kClass);
    EXPECT_FALSE(second.listen(&error));
    EXPECT_NE(error.find("already listens"), std::string::npos) << error;

    std::vector<std::string> seen;
    int calls = 0;
    std::thread server([&] {
        host.serve(
            [&](std::uint32_t method, std::span<const std::uint8_t> args) {
                seen.push_back(std::to_string(method) + ":" + std::string(args.begin(), args.end()));
                return static_cast<HRESULT>(0x00000042 + calls);
            },
            [&] { return ++calls == 2; }, [&](const std::string& line) { seen.push_back(line); });
    });

    std::shared_ptr<com::LocalChannel> channel;
    // No "LocalServer32" is needed while the server listens.
    ASSERT_EQ(com::connectLocalServer(kClass, &channel), S_OK);
    const std::string text = "abc";
    EXPECT_EQ(channel->call(3, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), 0x42);
    EXPECT_EQ(channel->call(9, {}), 0x43);
    server.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"3:abc", "9:"}));
    // The host stopped after its second call and hung up.
    EXPECT_EQ(channel->call(3, {}), RPC_E_DISCONNECTED);
}

TEST(LocalServerTest, OversizedCallIsRefusedUnread)
{
    testkit::TempRoot root;
    com::LocalServerHost host(kClass);
    std::string error;
    ASSERT_TRUE(host.listen(&error)) << error;
    bool handled = false;
    std::vector<std::string> log;
    std::thread server([&] {
        host.serve(
            [&](std::uint32_t, std::span<const std::uint8_t>) {
                handled = true;
                return S_OK;
            },
            [] { return true; }, [&](const std::string& line) { log.push_back(line); });
    });
    std::shared_ptr<com::LocalChannel> channel;
    ASSERT_EQ(com::connectLocalServer(kClass, &channel), S_OK);
    std::vector<std::uint8_t> big(com::kLocalCallLimit + 1);
    EXPECT_EQ(channel->call(3, big), E_INVALIDARG); // refused before sending
    channel.reset(); // the host serves one client at a time
    {
        // A client that claims more than the limit gets its answer without the host reading on.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, com::localServerSocket(kClass).c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        const std::uint8_t header[8] = {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        ASSERT_EQ(::write(fd, header, sizeof header), 8);
        std::uint8_t answer[4] = {};
        EXPECT_EQ(::read(fd, answer, sizeof answer), 4);
        EXPECT_EQ(answer[0] | answer[1] << 8 | answer[2] << 16 | unsigned(answer[3]) << 24, 0x80070057u);
        ::close(fd);
    }
    // A normal call from the next client ends the host.
    ASSERT_EQ(com::connectLocalServer(kClass, &channel), S_OK);
    EXPECT_EQ(channel->call(3, {}), S_OK);
    server.join();
    EXPECT_TRUE(handled);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("refused a call of"), std::string::npos);
}

// A server that stops listening still answers the client that connected before, while a later
// client finds no server (and would start a fresh one, whose name the old one leaves alone).
TEST(LocalServerTest, StoppedListeningServesTheClientsAlreadyConnected)
{
    testkit::TempRoot root;
    const std::filesystem::path socket = com::localServerSocket(kClass);
    auto fresh = std::make_unique<com::LocalServerHost>(kClass);
    {
        com::LocalServerHost host(kClass);
        std::string error;
        ASSERT_TRUE(host.listen(&error)) << error;
        std::shared_ptr<com::LocalChannel> early;
        ASSERT_EQ(com::connectLocalServer(kClass, &early), S_OK); // waits to be accepted
        host.stopListening();
        EXPECT_FALSE(std::filesystem::exists(socket));
        std::shared_ptr<com::LocalChannel> late;
        EXPECT_EQ(com::connectLocalServer(kClass, &late), REGDB_E_CLASSNOTREG);
        ASSERT_TRUE(fresh->listen(&error)) << error;

        std::vector<std::uint32_t> seen;
        std::thread server([&] {
            host.serve(
                [&](std::uint32_t method, std::span<const std::uint8_t>) {
                    seen.push_back(method);
                    return S_OK;
                },
                nullptr, [](const std::string&) {});
        });
        EXPECT_EQ(early->call(7, {}), S_OK);
        early.reset(); // serve() returns once its last client hangs up
        server.join();
        EXPECT_EQ(seen, std::vector<std::uint32_t>{7});
    }
    EXPECT_TRUE(std::filesystem::exists(socket));
    fresh.reset();
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(LocalServerTest, MissingOrFailingServers)
{
    testkit::TempRoot root;
    testkit::writeFile(root / "never-listens", "#!/bin/sh\nexec sleep 30\n");
    std::filesystem::permissions(root / "never-listens", std::filesystem::perms::owner_all);
    struct Case {
        const char* name;
        std::string localServer; // empty: no key
        std::chrono::milliseconds wait;
        HRESULT expected;
    };
    const Case cases[] = {
        {"unregistered", "", com::kLocalServerStartWait, REGDB_E_CLASSNOTREG},
        {"blank program", "  ", com::kLocalServerStartWait, REGDB_E_CLASSNOTREG},
        {"no such program", "/no/such/server", com::kLocalServerStartWait, CO_E_SERVER_EXEC_FAILURE},
        // Ends at once without listening: known long before the wait is over.
        {"ends without listening", "/bin/true", com::kLocalServerStartWait, CO_E_SERVER_EXEC_FAILURE},
        {"never listens", "\"" + (root / "never-listens").string() + "\"", std::chrono::milliseconds(300),
         CO_E_SERVER_EXEC_FAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os::Registry::deleteKey(kServerKey);
        if (!c.localServer.empty()) {
            ASSERT_TRUE(os::Registry::setString(kServerKey, "", c.localServer));
        }
        const auto start = std::chrono::steady_clock::now();
        std::shared_ptr<com::LocalChannel> channel;
        EXPECT_EQ(com::connectLocalServer(kClass, &channel, c.wait), c.expected);
        EXPECT_FALSE(channel);
        if (c.wait == com::kLocalServerStartWait) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        }
    }
    // Through the creation call: no proxy of the interface, nothing started.
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}
