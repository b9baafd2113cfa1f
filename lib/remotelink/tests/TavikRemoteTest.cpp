// TavikRemoteTest.cpp -- the remote-control messages, and a client and server over the socket.
#include <remotelink/TavikRemoteBase.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace remotelink;

namespace {

// Echoes what it received into its result slots, or refuses with the text of string 0.
class EchoRemote : public CTavikRemoteBase {
public:
    HRESULT ExecuteCommand(void* /*unused*/, int* kind, int* command, int capacity, int* count,
                           BSTR* strings) override
    {
        seenKind = *kind;
        seenCode = command[0];
        seenNames = command[1];
        seenCapacity = capacity;
        *kind = 0;
        const int passed = *count;
        *count = 0;
        received.clear();
        for (int i = 0; i < passed; ++i)
            received.push_back(com::fromBstr(strings[i]));
        if (command[0] == 99) {
            m_csErrorText = received.empty() ? std::string() : received[0];
            return static_cast<HRESULT>(0x8004020au);
        }
        for (int i = 0; i < capacity && i < passed; ++i) {
            SysFreeString(strings[i]);
            strings[i] = com::toBstr("<" + received[static_cast<std::size_t>(i)] + ">");
        }
        *count = std::min(capacity, passed);
        return 0;
    }
    int seenKind = 0, seenCode = 0, seenNames = 0, seenCapacity = 0;
    std::vector<std::string> received;
};

RemoteRequest request(int code, std::vector<std::string> strings, int capacity = 0)
{
    RemoteRequest r;
    r.code = code;
    r.strings = std::move(strings);
    r.capacity = capacity;
    return r;
}

} // namespace

TEST(RemoteWireTest, MessagesRoundTripAndDamagedOnesAreRefused)
{
    RemoteRequest in = request(1,
                               {"P1",
                                "S\xe9"
                                "1",
                                ""},
                               5);
    in.nameCount = 2;
    const std::vector<std::uint8_t> body = encodeRequest(in);
    RemoteRequest out;
    ASSERT_TRUE(decodeRequest(body, &out, nullptr));
    EXPECT_EQ(out.code, 1);
    EXPECT_EQ(out.nameCount, 2);
    EXPECT_EQ(out.capacity, 5);
    EXPECT_EQ(out.strings, in.strings);

    // Every cut of the body is refused, as are trailing bytes and a lying text count.
    for (std::size_t cut = 0; cut < body.size(); ++cut)
        EXPECT_FALSE(decodeRequest(std::span(body).first(cut), &out, nullptr)) << cut;
    std::vector<std::uint8_t> longer = body;
    longer.push_back(0);
    std::string why;
    EXPECT_FALSE(decodeRequest(longer, &out, &why));
    EXPECT_EQ(why, "bytes after the request");
    std::vector<std::uint8_t> lying = encodeRequest(request(2, {}));
    lying[16] = 0xFF; // the text count
    EXPECT_FALSE(decodeRequest(lying, &out, nullptr));

    RemoteReply reply;
    reply.result = static_cast<HRESULT>(0x8004020cu);
    reply.strings = {"a", "b"};
    reply.errorText = "Wrong Sample Names";
    reply.notices = {{NoticeKind::CommandSuccessful, ""}, {NoticeKind::FatalError, "x"}};
    RemoteReply back;
    ASSERT_TRUE(decodeReply(encodeReply(reply), &back, nullptr));
    EXPECT_EQ(back.result, reply.result);
    EXPECT_EQ(back.strings, reply.strings);
    EXPECT_EQ(back.errorText, reply.errorText);
    ASSERT_EQ(back.notices.size(), 2u);
    EXPECT_EQ(back.notices[1].kind, NoticeKind::FatalError);
    EXPECT_EQ(back.notices[1].text, "x");

    EXPECT_EQ(latin1FromUtf8("S\xc3\xa9 \xe2\x82\xac"), "S\xe9 ?");
    EXPECT_EQ(utf8FromLatin1("S\xe9"), "S\xc3\xa9");
}

TEST(TavikRemoteTest, ClientReachesTheServerAndGetsTextsErrorsAndNotices)
{
    testkit::TempRoot root;
    EchoRemote remote;
    std::string text = "stale";
    ASSERT_TRUE(remote.IsAttached(text)) << text;
    EXPECT_TRUE(text.empty());
    struct stat st { };
    ASSERT_EQ(::stat(tavikSocketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second program cannot take the socket over while the first serves.
    EchoRemote other;
    EXPECT_FALSE(other.IsAttached(text));
    EXPECT_EQ(text, "Another Tavik is under remote control already.");

    // Latin-1 in arrives as the character; the result slots come back.
    RemoteReply reply;
    std::string error;
    remote.Warning("W\xc3\xa9");
    remote.CommandSuccessful();
    ASSERT_TRUE(callTavik(request(2, {"Run Plate\xe9", "x"}, 1), &reply, &error)) << error;
    EXPECT_EQ(remote.seenKind, 2);
    EXPECT_EQ(remote.seenCode, 2);
    EXPECT_EQ(remote.seenCapacity, 2); // at least the slots the texts passed in need
    EXPECT_EQ(remote.received, (std::vector<std::string>{"Run Plate\xc3\xa9", "x"}));
    EXPECT_EQ(reply.result, 0);
    EXPECT_EQ(reply.strings, (std::vector<std::string>{"<Run Plate\xe9>", "<x>"}));
    ASSERT_EQ(reply.notices.size(), 2u);
    EXPECT_EQ(reply.notices[0].kind, NoticeKind::Warning);
    EXPECT_EQ(reply.notices[0].text, "W\xe9");
    EXPECT_EQ(reply.notices[1].kind, NoticeKind::CommandSuccessful);

    // A refusal carries its code and text; the notices were delivered once.
    ASSERT_TRUE(callTavik(request(99, {"Wrong Prorotcol Name"}), &reply, &error)) << error;
    EXPECT_EQ(static_cast<std::uint32_t>(reply.result), 0x8004020au);
    EXPECT_EQ(reply.errorText, "Wrong Prorotcol Name");
    EXPECT_TRUE(reply.notices.empty());

    // Once detached the socket is gone and a client is told nobody serves.
    remote.Detach();
    EXPECT_FALSE(std::filesystem::exists(tavikSocketPath()));
    EXPECT_FALSE(callTavik(request(0, {}), &reply, &error));
    EXPECT_NE(error.find("no Tavik under remote control"), std::string::npos);
    // ...and the other program may serve now.
    EXPECT_TRUE(other.IsAttached(text)) << text;
}
