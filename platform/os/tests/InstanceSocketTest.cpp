// InstanceSocketTest.cpp -- a later start finding the running instance by its socket.
#include <os/InstanceSocket.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

/// A private folder for one test's socket, removed afterwards.
struct SocketFolder {
    // The process id keeps test programs running at the same time apart; tests within one process
    // reuse the same name, so each must remove the folder before the next begins.
    std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("instance-socket-" + std::to_string(::getpid()));
    std::filesystem::path path = base / "prog" / "ProgClass";
    // Also runs when a failed ASSERT returns early; a base that was never created is no error for
    // remove_all.
    ~SocketFolder() { std::filesystem::remove_all(base); }
};

TEST(InstanceSocket, AnswersMessagesAndIsPrivate)
{
    SocketFolder folder;
    const auto& path = folder.path;
    EXPECT_FALSE(os::InstanceSocket::IsRunning(path));
    // nullopt means nobody answered, as opposed to false, an answer from the handler.
    EXPECT_EQ(os::InstanceSocket::Send(path, "raise", 500), std::nullopt);

    std::string last;
    {
        os::InstanceSocket running;
        // The parent folders do not exist yet, so Listen has to make them, with the modes checked
        // below.
        ASSERT_TRUE(running.Listen(path, [&](std::string_view message) {
            last = message;
            return message == "raise";
        }));
        struct stat info { };
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(path.parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // A second listener on the same class is refused while the first answers.
        os::InstanceSocket second;
        EXPECT_FALSE(second.Listen(path, [](std::string_view) { return true; }));

        EXPECT_TRUE(os::InstanceSocket::IsRunning(path));
        EXPECT_EQ(os::InstanceSocket::Send(path, "open /A file", 500), false);
        EXPECT_EQ(last, "open /A file");
        EXPECT_EQ(os::InstanceSocket::Send(path, "raise", 500), true);
        // One character over the limit yields false, not the nullopt of an absent instance.
        EXPECT_EQ(os::InstanceSocket::Send(path, std::string(os::InstanceSocket::kMaxMessage + 1, 'x'), 500),
                  false);
    }
    // Leaving the block destroyed the listener, which takes its socket file with it.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(InstanceSocket, ReplacesTheSocketOfAnInstanceThatIsGone)
{
    SocketFolder folder;
    const auto& path = folder.path;
    // bind creates the socket file but no missing folders.
    std::filesystem::create_directories(path.parent_path());
    {
        // A socket bound and closed without removal, as a crashed instance leaves it.
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // The file alone does not count as a running instance.
    EXPECT_FALSE(os::InstanceSocket::IsRunning(path));
    os::InstanceSocket running;
    // bind fails on a path that exists, so the stale file must give way first.
    ASSERT_TRUE(running.Listen(path, [](std::string_view) { return true; }));
    EXPECT_EQ(os::InstanceSocket::Send(path, "raise", 500), true);
}

} // namespace
