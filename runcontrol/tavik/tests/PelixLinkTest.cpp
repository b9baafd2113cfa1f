// PelixLinkTest.cpp -- the scan controller link over a session with a stand-in pipe: tags, which
// answers reach the running event, the inquiry's timer and scan packets.
#include "FakeViews.h"

#include <tavikcore/Events.h>
#include <tavikcore/PelixLinkState.h>
#include <tavikcore/PktcodecEx.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikLinkHooks.h>

#include <os/ByteOrder.h>
#include <scanlink/HostWatch.h>
#include <scanlink/ScanlinkSession.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>

namespace {

// Drives a CPelixLinkState over a ScanlinkSession whose exchange is a lambda, so a test decides
// whether a send is accepted. The fixture keeps the requests that went out; answerTo turns one of
// them into the host record that finishes it, and the test hands that record to OnInquiryAnswer.
// What comes of it is read from the results the registered event logs, from the boxes shown and
// from the counters in the hooks. A send must come before its answerTo call, because the record
// borrows the sequence number of the recorded request. The last test puts the document's own hooks
// in place of the counting ones.
class RecordingEvent : public CEventInOut {
public:
    RecordingEvent(std::vector<std::string>& log, int& dataSetsClosed)
        : CEventInOut(kStart, nullptr), m_log(log), m_dataSetsClosed(dataSetsClosed)
    {
        Register(kRunId);
    }
    BOOL OnDataSetClosed() override
    {
        ++m_dataSetsClosed;
        return TRUE;
    }
    BOOL OnError(int errorId, int code, int extra) override
    {
        // One string holds the three numbers in argument order, so a node error on node 5 with
        // node code 48 reads "error 51611 5 48".
        m_log.push_back("error " + std::to_string(errorId) + " " + std::to_string(code) + " " +
                        std::to_string(extra));
        return TRUE;
    }
    BOOL OnCommandDone() override
    {
        m_log.push_back("done");
        return TRUE;
    }

private:
    std::vector<std::string>& m_log;
    int& m_dataSetsClosed;
};

class MessageViews : public FakeViews {
public:
    std::vector<std::string> shown;
    int answer = IDYES;
    int ShowMessage(const std::string& text, unsigned, int) override
    {
        shown.push_back(text);
        return answer;
    }
};

// Starting the inquiry timer just notes the delay; nothing fires by itself, so a test calls
// OnInquiryTimer when it wants the time to be up.
class Hooks : public CPelixLinkHooks {
public:
    int timerMs = 0, packets = 0, statusShown = 0;
    BOOL selecting = TRUE;
    std::vector<std::string> suppressed;
    std::function<void()> onPacket;
    void StartInquiryTimer(int ms) override { timerMs = ms; }
    BOOL IsSelectingCapillaries() override { return selecting; }
    BOOL IsWarningShown(const std::string& text) override
    {
        // A text counts as shown until exactly the same text has been suppressed.
        return std::find(suppressed.begin(), suppressed.end(), text) == suppressed.end();
    }
    void SuppressWarning(const std::string& text) override { suppressed.push_back(text); }
    void TakePacket(const void*) override
    {
        ++packets;
        // An empty std::function throws when called, and tests may leave this one unset.
        if (onPacket)
            onPacket();
    }
    void ShowInstrumentStatus(const int*, float) override { ++statusShown; }
};

class Link : public testing::Test {
protected:
    void SetUp() override
    {
        CTavikDoc::SetViews(&views);
        // The reply echoes the request and differs in the status alone. A refusal is still a
        // completed exchange (true is returned), and the request is recorded before the status is
        // chosen, so refused sends can be found in requests too.
        session.SetExchange([this](const SCAN_MSG& request, SCAN_MSG& reply) {
            requests.push_back(request);
            reply = request;
            reply.status = accept ? kScanMsgAccepted : kScanMsgIgnored;
            return true;
        });
        // The pointer is not kept: the constructor registers the event, and DeleteAllEvents in
        // TearDown disposes of it.
        new RecordingEvent(results, dataSetsClosed);
    }
    void TearDown() override
    {
        // The event holds references to results and dataSetsClosed, so it has to go while the
        // fixture's members still exist.
        CEventInOut::DeleteAllEvents();
        CTavikDoc::SetViews(nullptr);
    }

    // The host record that finishes the last send with `code` (the scan controller's state code).
    HOST_STATUS answerTo(std::size_t send, std::uint32_t code, std::uint32_t instrumentState = 61,
                         std::uint32_t node = 9, std::uint32_t nodeCode = 0)
    {
        HOST_STATUS host;
        auto bytes = std::span(reinterpret_cast<std::byte*>(host.bytes), kHostStatusSize);
        // The sequence ties the record to one send and so to that send's tag. With at(), a wrong
        // index throws instead of reading past the requests.
        os::storeLE32(bytes, kHostLastSequence, requests.at(send).sequence);
        os::storeLE32(bytes, kHostStateCode, code);
        os::storeLE32(bytes, kHostInstrumentState, instrumentState);
        os::storeLE32(bytes, kHostErrorNode, node);
        os::storeLE32(bytes, kHostErrorCode, nodeCode);
        return host;
    }

    MessageViews views;
    Hooks hooks;
    ScanlinkSession session;
    std::vector<SCAN_MSG> requests;
    std::vector<std::string> results;
    int dataSetsClosed = 0;
    bool accept = true;
    // Declared after hooks and session because it receives their addresses: members are destroyed
    // in reverse order, so the link goes before what it points to.
    CPelixLinkState link{nullptr, &hooks, &session};
};

} // namespace

TEST_F(Link, TagsRunFromOneAndStartAgainAtOneAfterTheLargest)
{
    // Two below the wrap: A takes 0xFFFFFFFF, and B would take 0 by plain addition but takes 1,
    // since 0 is the tag of run-time lines.
    link.m_dwTag = 0xFFFFFFFEu;
    ASSERT_TRUE(link.SendScl("A"));
    EXPECT_EQ(link.m_dwTag, 0xFFFFFFFFu);
    ASSERT_TRUE(link.SendScl("B"));
    EXPECT_EQ(link.m_dwTag, 1u);
    EXPECT_TRUE(link.m_bCommandPending);
    // The answer to A comes late: its tag is not the counter's, so it is dropped.
    HOST_STATUS late = answerTo(0, 54);
    link.OnInquiryAnswer(&late);
    EXPECT_TRUE(results.empty());
    HOST_STATUS done = answerTo(1, 54);
    link.OnInquiryAnswer(&done);
    EXPECT_EQ(results, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(link.m_bCommandPending);
}

TEST_F(Link, RunTimeLinesGoOutWithTagZeroAndLeaveTheStepWaiting)
{
    ASSERT_TRUE(link.SendScl("Step"));
    ASSERT_TRUE(link.SendRunTimeLine("RunLength mins 5"));
    // The payload is read as a C string, so this also checks that the line went out with its
    // terminating NUL.
    EXPECT_EQ(reinterpret_cast<const char*>(requests.back().payload), std::string("RunLength mins 5"));
    EXPECT_EQ(link.m_dwTag, 1u);
    // The scan controller finishes the run-time line first: its tag is not the step's.
    HOST_STATUS line = answerTo(1, 54);
    link.OnInquiryAnswer(&line);
    // The session's current tag follows the record just handled, here the 0 of the run-time line,
    // while the link's own counter stays at 1.
    EXPECT_EQ(session.GetCurTagID(), 0u);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(link.m_bCommandPending);
    // The step was sent first and is answered last; its tag 1 still equals the counter because the
    // run-time line did not advance it.
    HOST_STATUS step = answerTo(0, 54);
    link.OnInquiryAnswer(&step);
    EXPECT_EQ(results, (std::vector<std::string>{"done"}));

    accept = false;
    EXPECT_FALSE(link.SendRunTimeLine("Pause=1.000000"));
    EXPECT_TRUE(views.shown.empty()) << "the caller names the line that failed";
}

// Each case sends Old and then Step, so Step holds the counter's tag. Code 52 from Step gives
// error 51601, while the same code from Old gives nothing. Instrument states 59 and 60 are
// reported even from Old, and even when the code is 54, which otherwise means done.
TEST_F(Link, WhichAnswersReachTheEvent)
{
    struct Case {
        const char* what;
        std::uint32_t code, instrumentState, node, nodeCode;
        bool fromOlderSend;
        const char* result; // null: nothing reaches the event
    };
    const Case cases[] = {
        {"done", 54, 61, 9, 0, false, "done"},
        {"still running", 47, 61, 9, 0, false, nullptr},
        {"node error", 48, 61, 5, 48, false, "error 51611 5 48"},
        {"node error without a node", 48, 61, 0, 0, false, nullptr},
        {"invalid script", 52, 61, 9, 0, false, "error 51601 0 0"},
        {"aborted", 53, 61, 9, 0, false, "error 51607 0 0"},
        {"closed for another reason", 49, 61, 9, 0, false, "error 51618 0 0"},
        {"older send", 52, 61, 9, 0, true, nullptr},
        {"older send, instrument went down", 54, 59, 9, 0, true, "error 51605 0 0"},
        {"older send, instrument rebooting", 47, 60, 9, 0, true, "error 51606 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        ASSERT_TRUE(link.SendScl("Old"));
        ASSERT_TRUE(link.SendScl("Step"));
        // Requests pile up over the cases, so the index counts from the end: size minus 1 is this
        // case's Step, size minus 2 its Old. In the first case these are 1 and 0.
        HOST_STATUS host = answerTo(requests.size() - (c.fromOlderSend ? 2 : 1), c.code, c.instrumentState,
                                    c.node, c.nodeCode);
        link.OnInquiryAnswer(&host);
        if (c.result) {
            EXPECT_EQ(results, (std::vector<std::string>{c.result}));
            // An error ends the wait just as "done" does.
            EXPECT_FALSE(link.m_bCommandPending);
        } else {
            EXPECT_TRUE(results.empty());
            EXPECT_TRUE(link.m_bCommandPending);
        }
        // Cases that reach no event leave the flag set; clearing it keeps one case from leaking
        // into the next.
        link.m_bCommandPending = FALSE;
    }
}

// An injection whose script ended first waits for the data set; every record that shows it closed
// tells the run, whether or not a command is pending.
TEST_F(Link, RecordsWithoutAnOpenDataSetTellTheRun)
{
    ASSERT_TRUE(link.SendScl("Step"));
    HOST_STATUS done = answerTo(0, 54);
    // Overrides the file state that answerTo leaves alone. With 2 the link takes the data set as
    // open, so the script's end does not yet end the acquisition.
    os::storeLE32(std::span(reinterpret_cast<std::byte*>(done.bytes), kHostStatusSize), kHostFileState, 2);
    link.OnInquiryAnswer(&done);
    EXPECT_EQ(results, (std::vector<std::string>{"done"}));
    EXPECT_TRUE(link.IsAcquiring());
    EXPECT_EQ(dataSetsClosed, 0);
    // A second record for the same send, this time without the open file state. The command is no
    // longer pending, so code 54 adds no second "done", yet the closed data set is still counted.
    HOST_STATUS closed = answerTo(0, 54);
    link.OnInquiryAnswer(&closed);
    EXPECT_FALSE(link.IsAcquiring());
    EXPECT_EQ(dataSetsClosed, 1);
    EXPECT_EQ(results, (std::vector<std::string>{"done"}));
}

TEST_F(Link, EveryCodeHasAText)
{
    struct Case {
        int code, id;
    };
    // Codes -1 and 34 lie just outside the range tried here and 12 and 31 inside it; these four
    // share the id 51618, so a code without a text of its own still yields a usable id.
    for (Case c : {Case{0, 51613}, Case{7, 51611}, Case{12, 51618}, Case{29, 51637}, Case{30, 51603},
                   Case{31, 51618}, Case{33, 51606}, Case{34, 51618}, Case{-1, 51618}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CPelixLinkState::ErrorStringId(c.code), c.id);
    }
}

TEST_F(Link, FailedSendsAndInquiriesSaySo)
{
    accept = false;
    EXPECT_FALSE(link.SendScl("Step"));
    // A refused send must not leave the link waiting, as no answer will come to clear the flag.
    EXPECT_FALSE(link.m_bCommandPending);
    EXPECT_EQ(views.shown, (std::vector<std::string>{"Failed to send command(s) to the Pelix"}));

    // The inquiry waits on the frame's timer, then marks the scan controller as running.
    link.SendInquiry(0);
    // An argument of 0 still gives a delay of 1000 ms.
    EXPECT_EQ(hooks.timerMs, 1000);
    EXPECT_FALSE(link.IsPelixRunning());
    link.OnInquiryTimer();
    // The link counts as running although the inquiry itself is refused and reported in a box.
    EXPECT_TRUE(link.IsPelixRunning());
    EXPECT_EQ(views.shown.back(), "Fail sending Q_INQUIRY");
    EXPECT_EQ(requests.back().id, 8u);
    // The first call used up the timer, so this one sends nothing and the count stays at two
    // boxes: the failed step and the failed inquiry.
    link.OnInquiryTimer();
    EXPECT_EQ(views.shown.size(), 2u) << "one timer, one inquiry";
    link.OnPelixGone();
    EXPECT_FALSE(link.IsPelixRunning());
}

TEST_F(Link, ScanPacketsAndTheirWarnings)
{
    // The vector starts zeroed, so the bytes stored below are the packet's sole content.
    std::vector<std::byte> packet(CPktcodec::GetDataPacketSize());
    os::storeLE16(packet, 24, 14);
    packet[43] = std::byte{1}; // the filter door is open
    EXPECT_STREQ(CPktcodecEx(packet.data()).GetErrorMsg(), "Filter Door Is Open.");

    // With the display off the packet is still taken (TRUE), but neither the hook nor a warning
    // box sees it.
    EXPECT_TRUE(link.OnScanPacket(packet.data()));
    EXPECT_EQ(hooks.packets, 0) << "the scan display is off";
    // The sample-data view switches it on through the document's link.
    static_cast<CPelixLink&>(link).SetScanDisplay(TRUE);
    EXPECT_TRUE(link.m_bScanDisplay);
    // A packet that comes while the box is open is taken without a second box.
    hooks.onPacket = nullptr;
    views.answer = IDYES;
    EXPECT_TRUE(link.OnScanPacket(packet.data()));
    ASSERT_EQ(views.shown.size(), 1u);
    EXPECT_EQ(views.shown[0], "Filter Door Is Open.\nDo you want to see this message again? Select \"No\" to "
                              "ignore it during this run.");
    // Set by hand to stand for a box that is still open.
    link.m_bPacketMessageShown = TRUE;
    EXPECT_TRUE(link.OnScanPacket(packet.data()));
    EXPECT_EQ(views.shown.size(), 1u);
    link.m_bPacketMessageShown = FALSE;
    views.answer = IDNO;
    link.OnScanPacket(packet.data());
    link.OnScanPacket(packet.data());
    EXPECT_EQ(views.shown.size(), 2u) << "No silences the text";
    // The packet sent before the display was on does not count; the four after it do, including
    // the one during the open box and the one whose warning was silenced. Warnings do not hold
    // packets back.
    EXPECT_EQ(hooks.packets, 4);
}

// Valid indexes run from 0 to 12; 13 and a null index pointer both yield null rather than a text.
TEST(PktcodecEx, TheWarningList)
{
    ASSERT_EQ(Pelix_GetNumTotalESCErrors(), 13);
    int first = 0, last = 12, outside = 13;
    EXPECT_STREQ(Pelix_GetErrorMsg(&first), "ADAQ board error.");
    EXPECT_STREQ(Pelix_GetErrorMsg(&last), "Service Door Is Open.");
    EXPECT_EQ(Pelix_GetErrorMsg(&outside), nullptr);
    EXPECT_EQ(Pelix_GetErrorMsg(nullptr), nullptr);
}

namespace {

// The sample-data view and the current monitor as the document's hooks reach them.
class IntakeViews : public MessageViews {
public:
    std::vector<std::string> calls;
    BOOL selecting = TRUE;
    void ShowInstrumentStatus(const int* readings, float temperature) override
    {
        // Null readings are logged as -1, and the temperature is cut to a whole number so the text
        // stays easy to compare.
        calls.push_back("status " + std::to_string(readings ? readings[0] : -1) + " " +
                        std::to_string(int(temperature)));
    }
    BOOL IsSelectingCapillaries() override { return selecting; }
    void SetCurrentMonitor(const std::byte*, int serial) override
    {
        calls.push_back("monitor " + std::to_string(serial));
    }
    void EmptyCurrentMonitor() override { calls.push_back("monitor emptied"); }
};

} // namespace

// Here the calls run from the link through CTavikLinkHooks to the views. A scan-data packet sets
// the monitor with its packet number, 7, and a packet of another type empties it.
TEST(TavikLinkHooks, PacketsReachTheIntakeAndReadingsTheSampleDataView)
{
    IntakeViews views;
    CTavikDoc::SetViews(&views);
    CTavikDoc doc;
    CTavikLinkHooks hooks(&doc);
    ScanlinkSession session;
    session.SetExchange([](const SCAN_MSG& request, SCAN_MSG& reply) {
        reply = request;
        reply.status = kScanMsgAccepted;
        return true;
    });
    CPelixLinkState link(nullptr, &hooks, &session);
    link.m_bScanDisplay = TRUE;

    std::vector<std::byte> packet(CPktcodec::GetDataPacketSize());
    os::storeLE16(packet, CPktcodec::kTypeOffset, CPktcodec::kScanDataType);
    os::storeLE16(packet, CPktcodec::kPacketNumberOffset, 7);
    packet[43] = std::byte{1}; // the filter door is open
    views.answer = IDNO;
    link.OnScanPacket(packet.data());
    link.OnScanPacket(packet.data());
    // The operator's No went to the warning settings: the second packet shows no box.
    EXPECT_EQ(views.shown.size(), 1u);
    EXPECT_FALSE(hooks.GetWarningSettings().IsWarningShown("Filter Door Is Open."));
    // The door byte is still set, but its text was silenced above, so only the type changes what
    // happens.
    os::storeLE16(packet, CPktcodec::kTypeOffset, 0);
    link.OnScanPacket(packet.data());
    EXPECT_EQ(views.calls, (std::vector<std::string>{"monitor 7", "monitor 7", "monitor emptied"}));

    // An answer to a pending send shows the readings; bytes 659 and 660 scale to 0..1100.
    ASSERT_TRUE(link.SendScl("Step"));
    views.calls.clear();
    HOST_STATUS host;
    // The top byte value gives the top of the scale: 255 of 255 becomes 1100.
    host.bytes[659] = 255;
    link.OnInquiryAnswer(&host);
    ASSERT_FALSE(views.calls.empty());
    // rfind with position 0 tests for a prefix, which leaves the temperature after it open.
    EXPECT_EQ(views.calls.front().rfind("status 1100 ", 0), 0u) << views.calls.front();
    // The view pointer is static and views is local, so it is reset before views goes out of
    // scope.
    CTavikDoc::SetViews(nullptr);
}
