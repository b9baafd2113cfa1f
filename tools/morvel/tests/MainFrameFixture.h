// MainFrameFixture.h -- the main window's tests against a fake scan controller: records to feed
// it, the wait for what it shows, and the lines it sent.
#pragma once

#include <morvel/HostRecord.h>
#include <morvel/MainFrame.h>
#include <morvel/MorvelCommands.h>

#include "FakePelix.h"

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace morveltest {

using namespace morvel;

/// Commands that wait for a connected, ready scan controller.
inline constexpr int kGuarded[] = {ID_START_SCAN, ID_STOP_SCAN, ID_RAISE_ANOSTAGE, ID_ABORT, ID_LASER_ON};

/// A host record of a scan controller that is up and idle, with readbacks to show.
inline HOST_STATUS idleHost()
{
    HOST_STATUS r;
    SetHostWord(r, host::kHostState, 1);
    SetHostWord(r, host::kScanState, 61);
    std::memcpy(r.bytes + host::kHostText, "Host Idle", 9);
    std::memcpy(r.bytes + host::kInstrumentText, "Instrument Ready", 16);
    std::memcpy(r.bytes + host::kTitle, "Q6", 2);
    std::memcpy(r.bytes + host::kTimeText, "14:22:21", 8);
    r.bytes[host::kAnode] = 0x04; // raised, clamp locked
    r.bytes[host::kCathode] = 0x02; // raised, microtiter
    r.bytes[host::kHighPressure] = 230; // 1097 psi: red
    r.bytes[host::kPmt1] = 255;
    r.bytes[host::kPmt2] = 163;
    r.bytes[host::kLaser] = 0x0A;
    r.bytes[host::kTemperature] = 0x0B;
    r.bytes[host::kTemperature + 1] = 0xB8; // 30.0 degrees
    r.bytes[host::kHighVoltage] = 0x1F;
    r.bytes[host::kHighVoltage + 1] = 0x40; // 8000 V
    return r;
}

/// A scan data packet carrying one stroke of two smooth curves.
inline std::vector<std::byte> strokePacket(char direction, int points, std::uint16_t number)
{
    std::vector<std::byte> r(kInstStatusSize);
    os::storeLE16(r, 24, 14);
    os::storeLE16(r, 60, number);
    os::storeLE16(r, 30, static_cast<std::uint16_t>(249 + 4 * points));
    r[74] = static_cast<std::byte>(direction);
    const double phase = direction == 'F' ? 0 : 1.5;
    for (int k = 0; k < points; ++k) {
        const double x = k / static_cast<double>(points);
        auto a = static_cast<std::uint16_t>(1500 + 1200 * std::sin(6.28 * 3 * x + phase));
        auto b = static_cast<std::uint16_t>(2500 + 800 * std::cos(6.28 * 2 * x + phase));
        os::storeLE16(r, 281 + 4 * k, a);
        os::storeLE16(r, 283 + 4 * k, b);
    }
    return r;
}

class MainFrame : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        os::setClock(&m_clock);
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        os::setClock(nullptr);
    }

    /// Pumps events until `done` holds or the deadline passes.
    bool pumpUntil(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + morveltest::kDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pump(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool enabled(CMainFrame* frame, int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    }

    CMainFrame* connectedFrame()
    {
        auto* frame = new CMainFrame;
        frame->SetSize(wxSize(1240, 600));
        frame->Show();
        EXPECT_TRUE(pumpUntil([frame] { return frame->IsConnected(); }));
        HOST_STATUS idle = idleHost();
        EXPECT_TRUE(pelix.status().UpdateHost(&idle));
        pelix.status().InformNewHostStatus();
        EXPECT_TRUE(pumpUntil([frame] { return frame->IsReady() && ScanState(frame->HostCopy()) == 61; }));
        return frame;
    }

    /// Hands the frame a host record and waits until it holds it.
    void sendHost(CMainFrame* frame, const HOST_STATUS& record)
    {
        HOST_STATUS copy = record;
        EXPECT_TRUE(pelix.status().UpdateHost(&copy));
        pelix.status().InformNewHostStatus();
        EXPECT_TRUE(pumpUntil([frame, &record] {
            return std::memcmp(frame->HostCopy().bytes, record.bytes, sizeof record.bytes) == 0;
        }));
    }

    /// The requests sent since the `from`th, with the id `id`.
    std::vector<SCAN_MSG> sent(std::size_t from, std::uint32_t id)
    {
        std::vector<SCAN_MSG> found;
        auto wire = pelix.wire();
        for (std::size_t i = from; i < wire.size(); ++i)
            if (SCAN_MSG m = SCAN_MSG::load(wire[i]); m.id == id)
                found.push_back(m);
        return found;
    }

    std::vector<std::string> sclLines(std::size_t from)
    {
        std::vector<std::string> lines;
        auto wire = pelix.wire();
        for (std::size_t i = from; i < wire.size(); ++i) {
            SCAN_MSG m = SCAN_MSG::load(wire[i]);
            if (m.id == 25)
                lines.push_back(ScanMsgText(m));
        }
        return lines;
    }

    testkit::TempRoot root;
    os::ScaledClock m_clock{0.05};
    FakePelix pelix;
};

} // namespace morveltest
