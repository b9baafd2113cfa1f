// PelixStepFixture.h -- the run-control program's document, task view and frame as the live tests
// see them: the real scan controller link over a session with pelix, the main frame's message loop
// for Scanlink's posts and its inquiry timer, and a watch on the pulses of a named event.
#pragma once

#include "FakeViews.h"
#include "StepTables.h"
#include "LivePelix.h"

#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/PelixLinkState.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikLinkHooks.h>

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
#include <optional>
#include <string>
#include <vector>

namespace livepelix {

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
    // or `budget` of real time has passed (the programs may be sanitized, the machine loaded).
    bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds budget = std::chrono::minutes(2))
    {
        const auto deadline = Clock::now() + budget;
        auto nextInquiry = Clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            if (std::optional<ScanlinkPost> post = window.next(std::chrono::milliseconds(20))) {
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
                nextInquiry = Clock::now() + std::chrono::seconds(2);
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

} // namespace livepelix
