// SocketIoTest.cpp -- whole sends and receives on a socket pair, a broken peer, and the peer check.
#include "os/SocketIo.h"
#include "os/UniqueFd.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {

struct Pair {
    os::UniqueFd a, b;
    Pair()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            a = os::UniqueFd(fds[0]);
            b = os::UniqueFd(fds[1]);
        }
    }
};

std::span<const std::byte> bytes(std::string_view text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

} // namespace

TEST(SocketIo, RoundTripAndShortStream)
{
    Pair p;
    ASSERT_TRUE(p.a && p.b);
    ASSERT_TRUE(os::sendAll(p.a.get(), bytes("hello")));
    std::array<std::byte, 5> got{};
    ASSERT_TRUE(os::receiveAll(p.b.get(), got));
    EXPECT_EQ(std::memcmp(got.data(), "hello", 5), 0);

    // Fewer bytes than asked and then the end of the stream is a failure, not a short success.
    ASSERT_TRUE(os::sendAll(p.a.get(), bytes("abc")));
    p.a.reset();
    std::array<std::byte, 5> more{};
    EXPECT_FALSE(os::receiveAll(p.b.get(), more));
}

TEST(SocketIo, SendToClosedPeerFailsWithoutSignal)
{
    Pair p;
    ASSERT_TRUE(p.a && p.b);
    p.b.reset();
    EXPECT_FALSE(os::sendAll(p.a.get(), bytes("lost"))); // no SIGPIPE ends the test
    EXPECT_FALSE(os::sendAll(-1, bytes("x")));
    EXPECT_FALSE(os::peerIsSameUser(-1));
}

TEST(SocketIo, PeerOfOwnSocketPairIsSameUser)
{
    Pair p;
    ASSERT_TRUE(p.a && p.b);
    EXPECT_TRUE(os::peerIsSameUser(p.a.get()));
}
