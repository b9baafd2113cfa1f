// TavikStepLiveTest.cpp -- a step of the run-control program through the real scan controller
// link, against pelix and the simulated instrument: a node error answered Retry (the same command
// under a new tag) and then Abort (no "Done", no pulse), and a pelix killed outright, on which
// the start check refuses every step until a new one answers.
#include "FakeViews.h"
#include "StepTables.h"
#include "LivePelix.h"

#include <tavik/Events.h>
#include <tavik/MacrosAndApps.h>
#include <tavik/PelixLinkState.h>
#include <tavik/TavikDoc.h>
#include <tavik/TavikLinkHooks.h>

#include <os/NamedObjects.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <sampleio/CapNaming.h>
#include <scsi/Port.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The main frame's error box and activity log, answering as the test scripts.
class LiveViews : public FakeViews {
public:
    std::vector<std::string> boxes, activities;
    std::vector<int> answers;
    int ShowMessage(const std::string& text, unsigned, int) override
    {
        boxes.push_back(text);
        if (answers.empty())
            return IDOK;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void AddActivity(const std::string& text) override { activities.push_back(text); }
};

// The frame's part of the link's hooks: its inquiry timer, which the test's loop fires.
class FrameHooks : public CTavikLinkHooks {
public:
    using CTavikLinkHooks::CTavikLinkHooks;
    std::optional<Clock::time_point> due;
    void StartInquiryTimer(int ms) override { due = Clock::now() + std::chrono::milliseconds(ms); }
};

// Counts the pulses of a named event while a step runs, on a thread of its own.
class PulseWatch {
public:
    explicit PulseWatch(const std::string& name)
    {
        EXPECT_TRUE(m_event.create(name, false, false));
        m_thread = std::thread([this] {
            while (!m_stop)
                if (m_event.wait(50) == os::WaitStatus::Signaled)
                    ++m_pulses;
        });
    }
    ~PulseWatch() { stop(); }
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_pulses;
    }

private:
    os::NamedEvent m_event;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pulses{0};
    std::thread m_thread;
};

class TavikWithPelix : public testing::Test {
protected:
    void SetUp() override
    {
        CSampleioNaming::SetInstrumentType(kInstrument96);
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        ASSERT_EQ(testkit::runTool(std::string("\"") + ESCSIM_PATH + "\" --setup > /dev/null", nullptr), 0);
        folder = (root / "ds").string() + "/";
        std::filesystem::create_directories(folder);
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                                (root / "ic").string());
        doc.m_csDataSystemPath = folder;
        doc.BuildPlaceholderMap();
        CEventInOut::SetDocument(&doc);
        CTavikDoc::SetViews(&views);
        CTavikDoc::SetLink(&link);
        views.injectionTask = -1;
        session.SetWindow(&window);
    }
    void TearDown() override
    {
        session.Stop();
        CEventInOut::DeleteAllEvents();
        CEventInOut::SetDocument(nullptr);
        CTavikDoc::SetViews(nullptr);
        CTavikDoc::SetLink(nullptr);
        ui::setMessageBoxHandler(m_previous);
    }

    // One application whose protocol "Run" is `script`; returns Run's index.
    int load(const std::string& script, const std::string& abort)
    {
        return loadStepTables(folder, tables, script, abort);
    }

    // The main frame's message loop for Scanlink's posts and the inquiry timer, until `done` holds
    // or two minutes of real time have passed (the programs may be sanitized, the machine loaded).
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + 2min;
        auto nextInquiry = Clock::now() + 2s;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            if (std::optional<ScanlinkPost> post = window.next(20ms)) {
                switch (post->message) {
                case kScanlinkConnectedMessage:
                    ++connects;
                    link.SendInquiry(0);
                    break;
                case kScanlinkAnswerMessage:
                    ++answers;
                    link.OnInquiryAnswer(post->answer.get());
                    break;
                case kScanlinkPacketMessage:
                    link.OnScanPacket(post->packet->data());
                    break;
                case kScanlinkGoneMessage:
                    ++gones;
                    link.OnPelixGone();
                    break;
                default:
                    break;
                }
            }
            if (hooks.due && Clock::now() >= *hooks.due) {
                hooks.due.reset();
                link.OnInquiryTimer();
            }
            // While waiting for the instrument to come up, ask again now and then: each answer
            // is a new record.
            if (link.IsPelixRunning() && Clock::now() >= nextInquiry) {
                nextInquiry = Clock::now() + 2s;
                session.DoCAECommand1();
            }
        }
        return true;
    }

    // The lines of the SCL log that are commands, in order.
    std::vector<std::string> logged()
    {
        std::ifstream in(root / "ic" / "LogFiles" / "tavikscl.log", std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty()) {
                n = 0;
                continue;
            }
            if (n++ >= 2)
                lines.push_back(line);
        }
        return lines;
    }

    testkit::TempRoot root;
    std::string folder;
    CTavikDoc doc;
    LiveViews views;
    livepelix::Window window;
    ScanlinkSession session;
    FrameHooks hooks{&doc};
    CPelixLinkState link{&doc, &hooks, &session};
    std::unique_ptr<CMacrosAndApps> tables;
    std::vector<std::string> messages;
    int connects = 0, answers = 0, gones = 0;

private:
    ui::MessageBoxHandler m_previous;
};

} // namespace

TEST_F(TavikWithPelix, NodeErrorRetriedThenAbortedAndAKilledPelixRefusesTheNextStep)
{
    // The high-voltage board fails its next two commands.
    livepelix::Child instrument({ESCSIM_PATH, "--port", "0", "--boot", "--fault", "node-error=Ephv:0x21",
                                 "--fault", "node-error=Ephv:0x21"});
    auto deadline = Clock::now() + 60s;
    while (!scsi::openPort(0) && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    const std::string pelix = PELIX_PATH;
    auto first = std::make_unique<livepelix::Child>(std::vector<std::string>{pelix, "-debug"}, true);

    // 0x466, the inquiry after the frame's timer, and answers until the instrument is up.
    // (Code 31: a script, the instrument's own start-up one, still runs.)
    ASSERT_TRUE(pumpUntil([&] {
        int code = 31;
        session.GetCurErrorState(&code, nullptr, nullptr, nullptr, 0);
        return answers > 0 && link.IsPelixRunning() && !session.PelixDownOrReboot() && code != 31 &&
               !link.m_bFirstContact;
    })) << "connects "
        << connects << ", answers " << answers;
    EXPECT_EQ(connects, 1);
    // The first contact may show the instrument's state in a box of its own (on a loaded machine
    // the instrument is often still unknown then); only the step's boxes count below.
    views.boxes.clear();

    const int run = load("hv 5000\nhv 0", "hv 0");
    views.answers = {IDRETRY, IDABORT};
    PulseWatch finished("Corvex Tavik Finished");
    ASSERT_TRUE(doc.CanStartProtocol()); // as the task view asks before every start
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kRunId, 0, 0, run)->Start());
    const std::uint32_t firstTag = link.m_dwTag;
    ASSERT_TRUE(pumpUntil([&] { return views.boxes.size() == 1; })) << "the node error's box";
    EXPECT_EQ(views.boxes[0].rfind("Error on node ", 0), 0u) << views.boxes[0];
    // Retry sent the same command under the next tag; it failed again, and Abort ended the step.
    ASSERT_TRUE(pumpUntil([&] { return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr; }))
        << "boxes " << views.boxes.size();
    ASSERT_EQ(views.boxes.size(), 2u);
    EXPECT_EQ(views.boxes[1], views.boxes[0]);
    EXPECT_GE(link.m_dwTag, firstTag + 2) << "the retry and the abort each got a tag of their own";
    EXPECT_EQ(logged(), (std::vector<std::string>{"hv 5000", "hv 5000", "hv 0"}));
    EXPECT_TRUE(std::none_of(views.activities.begin(), views.activities.end(),
                             [](const std::string& a) { return a == "Done"; }));
    EXPECT_EQ(finished.stop(), 0) << "an aborted step pulses nothing";

    // pelix killed: 0x467, and the task view's start check refuses with the document's own text.
    first->end(SIGKILL);
    ASSERT_TRUE(pumpUntil([&] { return gones > 0; })) << "a broken pipe";
    messages.clear();
    EXPECT_FALSE(doc.CanStartProtocol());
    EXPECT_EQ(messages, std::vector<std::string>{"Pelix is not running."});

    // A new pelix is found again and answers the inquiry.
    livepelix::Child second({pelix, "-debug"}, true);
    ASSERT_TRUE(pumpUntil([&] { return connects == 2 && link.IsPelixRunning(); }));
    EXPECT_TRUE(doc.CanStartProtocol());
}
