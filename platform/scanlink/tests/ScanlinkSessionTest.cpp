// ScanlinkSessionTest.cpp -- the run-control session: tags kept with sequence numbers, refusals,
// the first contact and the information text, over a stand-in pipe.
#include <scanlink/HostWatch.h>
#include <scanlink/ScanlinkSession.h>

#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

namespace {

// Runs a ScanlinkSession against an exchange function in place of the pipe. Each request is logged
// in requests and echoed as its own reply, with replyStatus and pipeUp deciding how the exchange
// ends. Tests send commands, read the sequence numbers from the log, then feed back host records
// carrying those numbers to see which tag and error state the session reports. The log is filled
// even when pipeUp is false, so an empty log means the session never tried to send.
class Session : public testing::Test {
protected:
    void SetUp() override
    {
        // The function captures this and reads replyStatus and pipeUp on each call, so a test can
        // change them between two commands.
        session.SetExchange([this](const SCAN_MSG& request, SCAN_MSG& reply) {
            requests.push_back(request);
            reply = request;
            reply.status = replyStatus;
            return pipeUp;
        });
    }

    static HOST_STATUS record(std::uint32_t sequence, std::uint32_t code, std::uint32_t instrumentState = 61)
    {
        HOST_STATUS host;
        auto bytes = std::span(reinterpret_cast<std::byte*>(host.bytes), kHostStatusSize);
        os::storeLE32(bytes, kHostLastSequence, sequence);
        os::storeLE32(bytes, kHostStateCode, code);
        os::storeLE32(bytes, kHostInstrumentState, instrumentState);
        // 20 bytes are the 19 characters and the terminator. The line is in every record, whatever
        // the state, so a test can show that the session reports it by state and not by its
        // presence.
        std::memcpy(host.bytes + kHostInstrumentLine, "Instrument Down ...", 20);
        return host;
    }

    // Hands the session a record as if the host had answered, then returns the tag the session
    // matched to its sequence number. The three null outputs are values these tests do not ask
    // for.
    std::uint32_t answer(const HOST_STATUS& host)
    {
        session.GetInstrumentParameters(&host, nullptr, nullptr, nullptr);
        return session.GetCurTagID();
    }

    ScanlinkSession session;
    std::vector<SCAN_MSG> requests;
    std::uint32_t replyStatus = kScanMsgAccepted;
    bool pipeUp = true;
};

} // namespace

TEST_F(Session, ScriptNamesAndInquiriesGoOutAndSucceedOnlyWhenAccepted)
{
    EXPECT_EQ(session.DoSCLCommand("Inject", 7), 1);
    EXPECT_EQ(session.DoCAECommand1(), 1);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].id, 25u);
    EXPECT_EQ(ScanMsgText(requests[0]), "Inject");
    EXPECT_EQ(requests[1].id, 8u);
    // From here the exchange itself succeeds but the reply's status is not kScanMsgAccepted, which
    // has to count as failure.
    replyStatus = kScanMsgIgnored;
    EXPECT_EQ(session.DoSCLCommand("Inject", 8), 0);
    EXPECT_EQ(session.DoCAECommand1(), 0);
    replyStatus = kScanMsgAccepted;
    // The reply is marked accepted again, so the 0 below can come only from the failed exchange.
    pipeUp = false;
    EXPECT_EQ(session.DoSCLCommand("Inject", 9), 0);
    EXPECT_EQ(session.DoSCLCommand(nullptr, 9), 0);
}

// Tags are looked up by sequence number, not by the order of sending: the second send is answered
// first and gives 1, then the first gives 0xFFFFFFFF. A sequence number the session did not send
// gives tag 0.
TEST_F(Session, AnAnswerCarriesTheTagSentWithItsSequenceNumber)
{
    ASSERT_TRUE(session.DoSCLCommand("First", 0xFFFFFFFFu));
    ASSERT_TRUE(session.DoSCLCommand("Second", 1));
    const std::uint32_t first = requests[0].sequence, second = requests[1].sequence;
    EXPECT_EQ(answer(record(second, 54)), 1u);
    int code = -1, error = -1, node = -1, nodeCode = -1;
    EXPECT_TRUE(session.GetCurErrorState(&code, &error, &node, &nodeCode, 0));
    EXPECT_EQ(code, 30);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(answer(record(first, 54)), 0xFFFFFFFFu) << "an older send keeps its own tag";
    EXPECT_EQ(answer(record(second + 1000, 54)), 0u) << "somebody else's request";
    // A nested refusal answers only our last send.
    answer(record(first, 50));
    session.GetCurErrorState(&code, &error, &node, &nodeCode, 0);
    EXPECT_EQ(code, 31);
    // The same state code 50 reads differently by sender: for the older send it gave code 31, for
    // the latest one it gives code 3 with error 1.
    answer(record(second, 50));
    session.GetCurErrorState(&code, &error, &node, &nodeCode, 0);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(error, 1);
}

TEST_F(Session, ScriptsAreRefusedWhileTheInstrumentIsAway)
{
    // States 59 and 60 both block scripts before the exchange is reached, which is why the log
    // must still be empty after the loop.
    for (std::uint32_t state : {59u, 60u}) {
        session.NoteHostRecord(record(0, 0, state));
        EXPECT_EQ(session.DoSCLCommand("Inject", 1), 0);
    }
    EXPECT_TRUE(requests.empty()) << "nothing was sent";
    // State 61 lifts the block in the same session.
    session.NoteHostRecord(record(0, 0, 61));
    EXPECT_EQ(session.DoSCLCommand("Inject", 1), 1);
    EXPECT_EQ(session.DoCAECommand1(), 1);
}

TEST_F(Session, FirstContactIsReportedOnceWithTheLineOnlyWhenTheInstrumentIsAway)
{
    // Starts as non-empty text and -1, so both outputs must really be written.
    std::string text = "x";
    int error = -1;
    answer(record(0, 0, 59));
    EXPECT_TRUE(session.OnFirstConnectToPelix(&text, &error));
    EXPECT_EQ(text, "Instrument Down ...");
    EXPECT_EQ(error, 1);
    EXPECT_TRUE(session.PelixDownOrReboot());
    EXPECT_FALSE(session.OnFirstConnectToPelix(&text, &error));

    // A new session is needed because the first one has already reported its contact. No exchange
    // is set, as this part only feeds in a record.
    ScanlinkSession fresh;
    HOST_STATUS up = record(0, 0, 61);
    fresh.GetInstrumentParameters(&up, nullptr, nullptr, nullptr);
    EXPECT_TRUE(fresh.OnFirstConnectToPelix(&text, &error));
    // text still held the line from the first session, so an empty string shows that it was
    // cleared.
    EXPECT_EQ(text, "");
    EXPECT_EQ(error, 0);
}

TEST_F(Session, ANewAutofocusTextIsOneInformationMessage)
{
    HOST_STATUS host = record(0, 54);
    std::string text;
    answer(host);
    EXPECT_FALSE(session.GetPelixInfoMessage(&text));
    // 41 bytes are the 40 characters and the terminator.
    std::memcpy(host.bytes + kHostAutofocusText, "New focus position is 3 steps from home.", 41);
    answer(host);
    // The repeated record must neither drop the waiting message nor queue a second one: the first
    // query below succeeds and the next fails.
    answer(host);
    EXPECT_TRUE(session.GetPelixInfoMessage(&text));
    EXPECT_EQ(text, "New focus position is 3 steps from home.");
    EXPECT_FALSE(session.GetPelixInfoMessage(&text)) << "the same text again is no news";
}
