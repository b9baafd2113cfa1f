// DataFileTaskTest.cpp -- the data-file task: which data sets it opens, how many packets each file
// gets, the delay window, and the turn to raw data when the capillaries cannot be located.
#include "RunTaskFixture.h"

#include <pelix/RunRecord.h>

#include <capscan/Irsp.h>
#include <capscan/RawCapInfo.h>
#include <os/ByteOrder.h>
#include <siminstrument/ScanPacket.h>
#include <siminstrument/StrokeGenerator.h>

#include <cstring>
#include <filesystem>

namespace {

struct Proc : ZQProc {
    using ZQProc::Handle;
    int post(MSGID id, std::uintptr_t word = 0)
    {
        QMSG msg(id, word);
        int goOn = Handle(msg);
        FreeRecord(msg);
        return goOn;
    }
    int post(SCAN_MSG* request) { return post(request->id, reinterpret_cast<std::uintptr_t>(request)); }
};

struct Files {
    bool current = false, sample = false, capErr = false, raw = false;
};

SCAN_MSG* dataSet(const std::string& name, std::int32_t interval, Files files)
{
    ACQU_PARM run;
    run.currentWanted = files.current;
    run.esdWanted = files.sample;
    run.cdErrorWanted = files.capErr;
    run.rawWanted = files.raw;
    run.length = static_cast<std::uint32_t>(interval);
    std::strncpy(run.prefix, name.c_str(), sizeof run.prefix - 1);
    return new SCAN_MSG(kMsgDataSet, run);
}

class DataFileTaskTest : public RunTaskFixture {
protected:
    void SetUp() override
    {
        RunTaskFixture::SetUp();
        os::setClock(&m_fast); // the 100 ms between a window's two writes
        m_proc.post(kMsgInstrumentReady);
    }
    void TearDown() override
    {
        m_proc.post(kMsgEndTask);
        RunTaskFixture::TearDown();
    }

    /// A scan record of the next stroke, as the scan task posts it.
    std::uintptr_t record(char direction)
    {
        siminstrument::Stroke stroke = m_strokes.make(direction, m_record, 0);
        if (direction == 'R')
            ++m_record;
        auto bytes = siminstrument::makeScanPacket(stroke);
        auto* r = new RawCapInfo;
        r->packet = NewPacket();
        std::memcpy(r->packet->bytes, bytes.data(), sizeof r->packet->bytes);
        // The instrument's scan header names its capillaries; the stroke generator leaves it out.
        os::storeLE16(os::writableBytesOf(std::span(r->packet->bytes)), CPktcodec::kCapsOffset, 96);
        for (int i = 0; i < 96; ++i)
            r->intensity0[i] = r->intensity1[i] = static_cast<std::uint32_t>(1000 + i);
        return reinterpret_cast<std::uintptr_t>(r);
    }
    /// Packets that went on to MultiCast since the last call (freed), and the status texts.
    int shown(std::vector<std::string>* texts = nullptr)
    {
        int packets = 0;
        QMSG msg;
        while (Tasks().multiCast.Queue()->Dequeue(msg, 0)) {
            if (msg.id == kMsgShowPacket) {
                ++packets;
                FreePacketRecord(msg);
            } else if (msg.id == kMsgStatusText) {
                if (texts)
                    texts->push_back(reinterpret_cast<const char*>(msg.param[0]));
                FreeTextRecord(msg);
            } else if (texts) {
                texts->push_back("msg " + std::to_string(msg.id));
            }
        }
        return packets;
    }
    static std::size_t packetsIn(const std::filesystem::path& file)
    {
        std::string bytes = testkit::readFile(file);
        auto all = std::as_bytes(std::span(bytes.data(), bytes.size()));
        std::size_t count = 0;
        for (std::size_t at = 0; at + 24 <= all.size(); at += 24 + os::loadLE16(all, at + 6))
            ++count;
        return count;
    }

    os::ScaledClock m_fast{0.001};
    Proc m_proc;
    siminstrument::StrokeGenerator m_strokes{siminstrument::StrokeConfig{}};
    int m_record = 0;
};

} // namespace

TEST_F(DataFileTaskTest, NoDataSetWhileTheInstrumentIsDown)
{
    m_proc.post(kMsgInstrumentDown);
    std::string name = (m_root.path() / "Run001").string();
    m_proc.post(dataSet(name, 10, Files{.raw = true}));
    EXPECT_FALSE(m_proc.FilesOpen());
    EXPECT_TRUE(takeRequests(Tasks().scan.Queue()).empty());
    EXPECT_NE(traces().find("ZQProc():  Creating file not allowed since ESC is down.\n"), std::string::npos);
}

TEST_F(DataFileTaskTest, AnIntervalIsCountedInPairsOfPackets)
{
    struct Case {
        std::int32_t interval;
        std::size_t written;
    };
    for (Case c : {Case{7, 6}, Case{0, 10}, Case{2, 2}}) {
        SCOPED_TRACE(c.interval);
        std::string name = (m_root.path() / ("Run" + std::to_string(c.interval))).string();
        m_proc.post(dataSet(name, c.interval, Files{.current = true, .capErr = true, .raw = true}));
        ASSERT_TRUE(m_proc.FilesOpen());
        auto scan = takeRequests(Tasks().scan.Queue());
        ASSERT_EQ(scan.size(), 1u);
        EXPECT_EQ(scan[0].id, kMsgDataSet);
        for (int i = 0; i < 12; ++i)
            m_proc.post(kMsgDataRecord, record(i % 2 ? 'R' : 'F'));
        EXPECT_EQ(shown(), 12) << "every packet goes on to MultiCast";
        m_proc.post(kMsgStopRun);
        EXPECT_FALSE(m_proc.FilesOpen());
        EXPECT_EQ(packetsIn(std::filesystem::path(name) / "cap.dat"), c.written);
        std::string current = testkit::readFile(std::filesystem::path(name) / "current.txt");
        EXPECT_EQ(static_cast<std::size_t>(std::count(current.begin(), current.end(), '\n')), c.written);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(name) / "TotalErr.txt"));
        EXPECT_EQ(takeIds(Tasks().test.Queue()), std::vector<MSGID>{kMsgStopRun});
    }
}

TEST_F(DataFileTaskTest, SampleFilesGetPacketsThroughTheDelayWindow)
{
    std::filesystem::path run = m_root.path() / "Run001";
    m_proc.post(dataSet(run.string(), 200, Files{.sample = true}));
    ASSERT_TRUE(m_proc.SampleFilesOpen());
    takeRequests(Tasks().scan.Queue());
    m_proc.post(kMsgDataRecord, record('R'));
    EXPECT_EQ(shown(), 1) << "a first reverse stroke is not kept";
    EXPECT_EQ(m_proc.WindowHeld(), 0);
    for (int i = 0; i < 9; ++i)
        m_proc.post(kMsgDataRecord, record(i % 2 ? 'R' : 'F'));
    EXPECT_EQ(shown(), 0) << "nothing leaves before the tenth record";
    m_proc.post(kMsgDataRecord, record('R'));
    std::vector<std::string> texts;
    EXPECT_EQ(shown(&texts), 2);
    EXPECT_EQ(m_proc.WindowHeld(), 8);
    EXPECT_EQ(m_proc.LinesLeft(), 198);
    EXPECT_TRUE(texts.empty()) << texts.front();
    m_proc.post(kMsgStopRun);
    EXPECT_EQ(m_proc.WindowHeld(), 0);
    EXPECT_TRUE(std::filesystem::exists(run / "A01.rsd"));
    EXPECT_TRUE(std::filesystem::exists(run / "H12.rsd"));
    std::string out = traces();
    EXPECT_NE(out.find("ZQProc():  Close Esd files.\n"), std::string::npos) << out;
}

TEST_F(DataFileTaskTest, CapillariesNotLocatedTurnTheRunIntoRawData)
{
    std::filesystem::path run = m_root.path() / "Run001";
    m_proc.post(dataSet(run.string(), 200, Files{.sample = true}));
    takeRequests(Tasks().scan.Queue());
    m_proc.post(kMsgCapLocFailed);
    EXPECT_FALSE(m_proc.SampleFilesOpen());
    std::vector<std::string> texts;
    shown(&texts);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Fail Find Cap Loc.  Save Raw Data Instead of Esd ...", "msg 40"}));
    for (int i = 0; i < 4; ++i)
        m_proc.post(kMsgDataRecord, record(i % 2 ? 'R' : 'F'));
    EXPECT_EQ(shown(), 4) << "raw packets are written at once";
    m_proc.post(kMsgStopRun);
    EXPECT_EQ(packetsIn(m_root.path() / "Run001.dat"), 4u);
}

TEST_F(DataFileTaskTest, CapillaryUseSetsTheRunsCapillaryCountOnlyWhenOneIsUsed)
{
    auto* none = new SCAN_MSG(kMsgCapUse);
    std::memset(none->payload, 1, 96);
    m_proc.post(none);
    EXPECT_EQ(m_proc.Header(96).numCapillaries, 0);
    EXPECT_EQ(m_proc.Header(5).capUsage, 1);
    auto* some = new SCAN_MSG(kMsgCapUse);
    std::memset(some->payload, 2, 48);
    m_proc.post(some);
    EXPECT_EQ(m_proc.Header(96).numCapillaries, 48);
    EXPECT_EQ(m_proc.Header(96).numCapillariesPre30, 48);
}
