// DataFileTaskTest.cpp -- the data-file task: which data sets it opens, how many packets each file
// gets, the delay window, and the turn to raw data when the capillaries cannot be located.
#include "RunTaskFixture.h"

#include <pelix/RunRecord.h>

#include <capscan/Irsp.h>
#include <capscan/RawCapInfo.h>
#include <os/ByteOrder.h>
#include <pktcodec/Pktcodec.h>
#include <pktcodec/ScanFields.h>
#include <siminstrument/ScanPacket.h>
#include <siminstrument/StrokeGenerator.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <sampleio/ErrorCode.h>
#include <sampleio/Sampleio.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Makes Handle callable from the tests. Messages are handled directly in the test's own thread, so
// their effects can be checked as soon as post returns.
struct Proc : ZQProc {
    Proc() : ZQProc(Tasks().LinksForProc()) { }
    using ZQProc::Handle;
    int post(QMSG msg) { return Handle(msg); }
    int post(MSGID id) { return post(QMSG(id)); }
    int post(std::unique_ptr<SCAN_MSG> request)
    {
        // The id is read first, because within the call below the pointer could already have been
        // moved from.
        const MSGID id = request->id;
        return post(QMSG(id, std::move(request)));
    }
};

// The kinds of output a data set can ask for. All are off by default, so a test names just the
// ones it wants.
struct Files {
    bool current = false, sample = false, capErr = false, raw = false;
};

// Builds the request that opens a run. The interval travels in run.length, and the name is the
// full path of the run, which decides where the files appear.
std::unique_ptr<SCAN_MSG> dataSet(const std::string& name, std::int32_t interval, Files files)
{
    ACQU_PARM run;
    run.currentWanted = files.current;
    run.esdWanted = files.sample;
    run.cdErrorWanted = files.capErr;
    run.rawWanted = files.raw;
    run.length = static_cast<std::uint32_t>(interval);
    std::strncpy(run.prefix, name.c_str(), sizeof run.prefix - 1);
    return std::make_unique<SCAN_MSG>(kMsgDataSet, run);
}

// Drives the data-file task by hand: strokes from a generator go in through m_proc, and the queues
// of the neighbouring tasks are read to see what came out. Nothing takes messages from those
// queues but the tests, so they must be drained between checks.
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
        // The task is ended while the fixture's queues and folders still exist, before the base
        // class takes them down.
        m_proc.post(kMsgEndTask);
        RunTaskFixture::TearDown();
    }

    /// A scan record of the next stroke, as the scan task posts it.
    QMSG record(char direction, std::uint16_t capillaries = 96)
    {
        // A forward stroke and the reverse stroke after it share one record number, as the number
        // moves on after 'R' only: F, R, F, R gives 0, 0, 1, 1.
        siminstrument::Stroke stroke = m_strokes.make(direction, m_record, 0);
        if (direction == 'R')
            ++m_record;
        auto bytes = siminstrument::makeScanPacket(stroke);
        auto r = std::make_unique<StrokeRecord>();
        r->packet = NewPacket();
        std::memcpy(r->packet->bytes, bytes.data(), sizeof r->packet->bytes);
        // The instrument's scan header names its capillaries; the stroke generator leaves it out.
        os::storeLE16(os::writableBytesOf(std::span(r->packet->bytes)), CPktcodec::kCapsOffset, capillaries);
        // Four channels are scanned: a forward and a reverse stroke make one line.
        r->packet->bytes[CPktcodec::kChannelsOffset] = 4;
        // Decoded after the capillary and channel bytes are patched, so that the header agrees
        // with the packet.
        r->header = pktcodec::decodeScanFields(os::bytesOf(r->packet->bytes));
        // Each capillary gets its own value, 1000 for the first and 1095 for the last.
        for (int i = 0; i < 96; ++i)
            r->info.intensity0[i] = r->info.intensity1[i] = static_cast<std::uint32_t>(1000 + i);
        return QMSG(kMsgDataRecord, std::move(r));
    }
    /// Packets that went on to MultiCast since the last call (freed), and the status texts.
    int shown(std::vector<std::string>* texts = nullptr)
    {
        int packets = 0;
        QMSG msg;
        // Empties the whole queue, so each call counts from the previous one. Messages that are
        // neither packets nor status texts are listed as "msg" with their id, which lets a test
        // see unexpected ones too.
        while (Tasks().multiCast.Queue()->Dequeue(msg, 0)) {
            if (msg.id == kMsgShowPacket) {
                ++packets;
            } else if (msg.id == kMsgStatusText) {
                if (texts)
                    texts->push_back(*msg.Get<TextRecord>());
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
        // Steps from packet to packet: 24 header bytes plus the 16-bit body count at offset 6. A
        // count of 1000 puts the next packet 1024 bytes further on. A tail shorter than a header
        // is not counted.
        for (std::size_t at = 0; at + 24 <= all.size(); at += 24 + os::loadLE16(all, at + 6))
            ++count;
        return count;
    }

    /// Writes `records` strokes of a fresh stroke sequence into a sample-file run at `run`.
    void writeRun(const std::filesystem::path& run, int records)
    {
        // Generator and record number start over, so two runs receive the same strokes and their
        // files can be compared line by line.
        m_strokes = siminstrument::StrokeGenerator(siminstrument::StrokeConfig{});
        m_record = 0;
        m_proc.post(dataSet(run.string(), 1000, Files{.sample = true}));
        takeRequests(Tasks().scan.Queue());
        for (int i = 0; i < records; ++i) {
            m_proc.post(record(i % 2 ? 'R' : 'F'));
            // Drains the MultiCast queue after each stroke, so packets do not pile up there in a
            // long run.
            shown();
        }
    }
    /// Every capillary's lines 1 to `lines` of a run, as a reader sees them: current and four channels.
    static std::vector<std::uint32_t> readLines(const std::filesystem::path& run, int finished, int* counted)
    {
        Sampleio reader;
        reader.SetDefaultFilePrefixes();
        ZQCapFileInfo header;
        EXPECT_EQ(reader.Open(run.c_str(), 0, finished, 0, &header, 1), 1) << reader.GetError().ComposeText();
        *counted = header.numLines;
        std::vector<std::uint32_t> out;
        for (int cap = 0; cap < 96; ++cap) {
            std::uint32_t* current = nullptr;
            std::uint32_t** channels = nullptr;
            int read = 0;
            if (!reader.Read(cap, RUN_SCAN_FILE, &current, &channels, 1, *counted, &read)) {
                // ASSERT macros need a function that returns void, so the failure is recorded by
                // hand and an empty list is returned.
                ADD_FAILURE() << "capillary " << cap << ": " << reader.GetError().ComposeText();
                return {};
            }
            EXPECT_EQ(read, *counted);
            out.insert(out.end(), current, current + read);
            for (int c = 0; c < 4; ++c)
                out.insert(out.end(), channels[c], channels[c] + read);
        }
        return out;
    }

    // The factor of 0.001 brings a wait of 100 ms down to about 0.1 ms.
    os::ScaledClock m_fast{0.001};
    Proc m_proc;
    siminstrument::StrokeGenerator m_strokes{siminstrument::StrokeConfig{}};
    int m_record = 0;
};

} // namespace

// A refused data set must leave no trace elsewhere: no files are open, the scan task gets no
// request, and the reason is in the trace.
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
    // Twelve strokes are posted in each case. An interval of 7 is rounded down to three pairs, so
    // 6 packets are written; 2 writes a single pair; and 0 still writes 10 rather than none.
    for (Case c : {Case{7, 6}, Case{0, 10}, Case{2, 2}}) {
        SCOPED_TRACE(c.interval);
        std::string name = (m_root.path() / ("Run" + std::to_string(c.interval))).string();
        m_proc.post(dataSet(name, c.interval, Files{.current = true, .capErr = true, .raw = true}));
        ASSERT_TRUE(m_proc.FilesOpen());
        auto scan = takeRequests(Tasks().scan.Queue());
        ASSERT_EQ(scan.size(), 1u);
        EXPECT_EQ(scan[0].id, kMsgDataSet);
        for (int i = 0; i < 12; ++i)
            m_proc.post(record(i % 2 ? 'R' : 'F'));
        // The interval limits the files alone, not what is passed on for display.
        EXPECT_EQ(shown(), 12) << "every packet goes on to MultiCast";
        m_proc.post(kMsgStopRun);
        EXPECT_FALSE(m_proc.FilesOpen());
        EXPECT_EQ(packetsIn(std::filesystem::path(name) / "cap.dat"), c.written);
        std::string current = testkit::readFile(std::filesystem::path(name) / "current.txt");
        // current.txt has one text line per packet written, so its line count must match cap.dat.
        EXPECT_EQ(static_cast<std::size_t>(std::count(current.begin(), current.end(), '\n')), c.written);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(name) / "TotalErr.txt"));
        // The stop reaches the test task exactly once per run. Taking the ids also empties that
        // queue for the next case.
        EXPECT_EQ(takeIds(Tasks().test.Queue()), std::vector<MSGID>{kMsgStopRun});
    }
}

// Follows the window step by step. A reverse stroke before any forward one passes straight
// through. Nine further strokes are held, and the tenth releases the oldest pair, leaving 8 held
// and 200 - 2 = 198 to go. Stopping the run empties the window.
TEST_F(DataFileTaskTest, SampleFilesGetPacketsThroughTheDelayWindow)
{
    std::filesystem::path run = m_root.path() / "Run001";
    m_proc.post(dataSet(run.string(), 200, Files{.sample = true}));
    ASSERT_TRUE(m_proc.SampleFilesOpen());
    takeRequests(Tasks().scan.Queue());
    m_proc.post(record('R'));
    EXPECT_EQ(shown(), 1) << "a first reverse stroke is not kept";
    EXPECT_EQ(m_proc.WindowHeld(), 0);
    // Nine strokes, F first and F last, so the reverse stroke posted below is the tenth and
    // completes a pair.
    for (int i = 0; i < 9; ++i)
        m_proc.post(record(i % 2 ? 'R' : 'F'));
    EXPECT_EQ(shown(), 0) << "nothing leaves before the tenth record";
    m_proc.post(record('R'));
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

// One stroke with the wrong number of capillaries must not spoil the lines before it. The run's
// sample files are still finished and keep seven lines.
TEST_F(DataFileTaskTest, AStrokeTheSampleFilesRefuseEndsTheirRunWithTheLinesBeforeIt)
{
    const std::filesystem::path run = m_root.path() / "Run001";
    m_proc.post(dataSet(run.string(), 200, Files{.sample = true}));
    takeRequests(Tasks().scan.Queue());
    // Seven lines (a forward and a reverse stroke each), a forward stroke of 95 capillaries, then
    // enough strokes to push it and more through the delay window.
    for (int i = 0; i < 14; ++i)
        m_proc.post(record(i % 2 ? 'R' : 'F'));
    m_proc.post(record('F', 95));
    // Starts at 1 so that a reverse stroke follows the forward one of 95 capillaries and the
    // alternation is kept.
    for (int i = 1; i < 14; ++i)
        m_proc.post(record(i % 2 ? 'R' : 'F'));
    std::vector<std::string> texts;
    shown(&texts);
    ASSERT_FALSE(texts.empty());
    // rfind with position 0 is a test for the beginning of the text; what follows the error string
    // is left open.
    EXPECT_EQ(texts.front().rfind("Fail Writing ESD data... (" + CErrorCode::GetString(107), 0), 0u)
        << texts.front();
    m_proc.post(kMsgStopRun);
    // The temporary file is gone once the run has been stopped, even though a write failed on the
    // way.
    EXPECT_FALSE(std::filesystem::exists(run / "~.t"));
    for (const char* name : {"A01.rsd", "H12.rsd"}) {
        Sampleio finished;
        std::uint32_t* current = nullptr;
        std::uint32_t** channels = nullptr;
        int read = 0;
        ZQCapFileInfo header;
        ASSERT_EQ(finished.Read((run / name).c_str(), &current, &channels, 1, 1, &read, &header), 1)
            << name << ": " << finished.GetError().ComposeText();
        // The 14 good strokes make 14 / 2 = 7 lines.
        EXPECT_EQ(header.numLines, 7) << name;
    }
}

// The change comes before any stroke is posted, so all four belong to the raw file. That file lies
// beside the run's folder as Run001.dat, not inside it, and its packets skip the delay window.
TEST_F(DataFileTaskTest, CapillariesNotLocatedTurnTheRunIntoRawData)
{
    std::filesystem::path run = m_root.path() / "Run001";
    m_proc.post(dataSet(run.string(), 200, Files{.sample = true}));
    takeRequests(Tasks().scan.Queue());
    m_proc.post(kMsgCapLocFailed);
    EXPECT_FALSE(m_proc.SampleFilesOpen());
    std::vector<std::string> texts;
    shown(&texts);
    // The comparison is exact, so it also fixes the order: the status text first, then the one
    // further message.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Fail Find Cap Loc.  Save Raw Data Instead of Esd ...", "msg 40"}));
    for (int i = 0; i < 4; ++i)
        m_proc.post(record(i % 2 ? 'R' : 'F'));
    EXPECT_EQ(shown(), 4) << "raw packets are written at once";
    m_proc.post(kMsgStopRun);
    EXPECT_EQ(packetsIn(m_root.path() / "Run001.dat"), 4u);
}

// A use value of 1 in all 96 places leaves the run's count at 0, while 48 places with 2 set it to
// 48. The single values are stored in both cases, as Header(5) shows. Header(96), one past the
// last capillary, holds the values of the run as a whole.
TEST_F(DataFileTaskTest, CapillaryUseSetsTheRunsCapillaryCountOnlyWhenOneIsUsed)
{
    auto none = std::make_unique<SCAN_MSG>(kMsgCapUse);
    std::memset(none->payload, 1, 96);
    m_proc.post(std::move(none));
    EXPECT_EQ(m_proc.Header(96).numCapillaries, 0);
    EXPECT_EQ(m_proc.Header(5).capUsage, 1);
    auto some = std::make_unique<SCAN_MSG>(kMsgCapUse);
    std::memset(some->payload, 2, 48);
    m_proc.post(std::move(some));
    EXPECT_EQ(m_proc.Header(96).numCapillaries, 48);
    EXPECT_EQ(m_proc.Header(96).numCapillariesPre30, 48);
}

// The run is written in a child process that kills itself, then read twice: while it is still
// unfinished, and again after recovery. An uninterrupted run of the same strokes serves as the
// reference both times.
TEST_F(DataFileTaskTest, AKilledServiceLeavesEveryCountedLineReadable)
{
    const std::filesystem::path killed = m_root.path() / "Killed";
    const std::filesystem::path whole = m_root.path() / "Whole";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL cannot be caught, so no destructor or closing step runs, and the parent finds
        // only what the files already held.
        writeRun(killed, 130); // about 60 lines held in the files, the rest in the delay window
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure the child died by that signal, not from an earlier failure that would leave a
    // shorter run.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Read live, as a watcher reads a run that is still being written.
    int counted = 0;
    std::vector<std::uint32_t> afterKill = readLines(killed, 0, &counted);
    // 130 strokes make 65 lines at most, and those still in the delay window are lost. The lower
    // bound allows for these and a few more.
    EXPECT_GE(counted, 55);
    EXPECT_LE(counted, 65);
    // The whole run keeps its run scan file, which a reader of a finished run opens first. Opening
    // it finishes the killed run first.
    ASSERT_TRUE(os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "KeepTmpFile", "Y"));
    // 300 strokes give up to 150 lines, more than the killed run can hold, so each of its counted
    // lines has a counterpart here.
    writeRun(whole, 300);
    m_proc.post(kMsgStopRun);
    // The uninterrupted run's first lines, read from its finished sample files.
    Sampleio::SetInstrumentType(kInstrument96);
    Sampleio reader;
    reader.SetDefaultFilePrefixes();
    ZQCapFileInfo header;
    ASSERT_EQ(reader.Open(whole.c_str(), 0, 1, 0, &header, 1), 1) << reader.GetError().ComposeText();
    std::vector<std::uint32_t> reference;
    for (int cap = 0; cap < 96; ++cap) {
        std::uint32_t* current = nullptr;
        std::uint32_t** channels = nullptr;
        int read = 0;
        // Asks for just the first counted lines, in the same order as readLines, so that the two
        // lists can be compared directly.
        ASSERT_EQ(reader.Read(cap, SAMPLE_FILE, &current, &channels, 1, counted, &read), 1)
            << cap << ": " << reader.GetError().ComposeText();
        ASSERT_EQ(read, counted);
        reference.insert(reference.end(), current, current + read);
        for (int c = 0; c < 4; ++c)
            reference.insert(reference.end(), channels[c], channels[c] + read);
    }
    EXPECT_TRUE(afterKill == reference) << "the lines a killed run keeps are those of the whole run";

    // The killed run's sample files now have their headers, with every counted line: the first
    // lines of the whole run's file of the same name.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(killed)) {
        if (entry.path().extension() != ".rsd")
            continue;
        ++files;
        std::vector<std::uint32_t> lines[2];
        // Index 0 is the killed run and index 1 the whole one.
        for (int which = 0; which < 2; ++which) {
            const std::filesystem::path file = (which ? whole : killed) / entry.path().filename();
            Sampleio finished;
            std::uint32_t* current = nullptr;
            std::uint32_t** channels = nullptr;
            int read = 0;
            ASSERT_EQ(finished.Read(file.c_str(), &current, &channels, 1, counted, &read), 1)
                << file << ": " << finished.GetError().ComposeText();
            ASSERT_EQ(read, counted) << file;
            lines[which].assign(current, current + read);
            for (int c = 0; c < 4; ++c)
                lines[which].insert(lines[which].end(), channels[c], channels[c] + read);
        }
        EXPECT_TRUE(lines[0] == lines[1]) << entry.path();
    }
    // Without this count the loop would pass on a folder that holds no sample files.
    EXPECT_EQ(files, 96);
    // The recovery must report the same number of lines as the live read found before it.
    EXPECT_NE(traces().find("Recovered run " + killed.string() + ": " + std::to_string(counted) + " lines\n"),
              std::string::npos);
}

TEST_F(DataFileTaskTest, StrokesOfValuePairsAreWrittenAsTheirValuesAndPassedOnAsTheyCame)
{
    // The same strokes twice: once as the instrument's value pairs, which the data-file task reads
    // itself, and once as raw pixels whose values the scan task has read already. The sample files
    // must agree, and every packet must reach MultiCast as it was posted, method byte and all.
    constexpr int kStrokes = 40;
    // Stroke 5, capillary 10, channel 1 gives 700 + 110 + 10 + 300 = 1120. Dividing the stroke by
    // 2 gives both strokes of a line the same step. The largest value, 700 + 1045 + 95 + 300 =
    // 2140, fits the 16 bits of a value pair.
    const auto value = [](int stroke, int capillary, int channel) {
        return static_cast<std::uint32_t>(700 + 11 * capillary + 5 * (stroke / 2) + 300 * channel);
    };
    // Posts one run of 40 strokes in either form and checks on the way that each packet leaves
    // unchanged and in order.
    const auto runOf = [&](const std::filesystem::path& run, bool pairs) {
        m_strokes = siminstrument::StrokeGenerator(siminstrument::StrokeConfig{});
        m_record = 0;
        m_proc.post(dataSet(run.string(), 1000, Files{.sample = true}));
        takeRequests(Tasks().scan.Queue());
        std::vector<std::vector<std::uint8_t>> posted, passedOn;
        for (int k = 0; k < kStrokes; ++k) {
            const bool reverse = k % 2 == 1;
            QMSG msg = record(reverse ? 'R' : 'F');
            StrokeRecord& stroke = *msg.Get<StrokeRecord>();
            const std::span<std::byte> bytes = os::writableBytesOf(stroke.packet->bytes);
            for (int i = 0; i < 96; ++i) {
                // A packet holds a reverse stroke's capillaries last to first.
                const int capillary = reverse ? 95 - i : i;
                for (int channel = 0; channel < 2; ++channel) {
                    // The pairs are stored by their position i in the packet, the intensities by
                    // capillary number. In a reverse stroke, position 0 therefore belongs to
                    // capillary 95.
                    if (pairs)
                        pktcodec::encodeRawValue(bytes, static_cast<std::size_t>(2 * i + channel),
                                                 static_cast<std::uint16_t>(value(k, capillary, channel)));
                    else
                        (channel ? stroke.info.intensity1 : stroke.info.intensity0)[capillary] =
                            value(k, capillary, channel);
                }
            }
            if (pairs) {
                // Method 0 marks a packet of value pairs. The intensities are cleared as well, so
                // that the right values can come from the packet alone.
                stroke.packet->bytes[CPktcodec::kMethodOffset] = 0;
                stroke.info = RawCapInfo{};
            }
            // Decoded again because the method byte may have changed since record() filled the
            // header.
            stroke.header = pktcodec::decodeScanFields(bytes);
            // The copy is made before posting, as the message and its packet are given away on the
            // next line.
            posted.emplace_back(std::begin(stroke.packet->bytes), std::end(stroke.packet->bytes));
            m_proc.post(std::move(msg));
            QMSG shownMsg;
            while (Tasks().multiCast.Queue()->Dequeue(shownMsg, 0))
                if (const IRSP_TYPE* packet = shownMsg.Get<IRSP_TYPE>())
                    passedOn.emplace_back(std::begin(packet->bytes), std::end(packet->bytes));
        }
        m_proc.post(kMsgStopRun);
        // 40 strokes less the 8 still held gives 32. The count covers what left during the run,
        // not what the stop released.
        EXPECT_EQ(passedOn.size(), static_cast<std::size_t>(kStrokes) - 8) << "eight wait in the window";
        for (std::size_t k = 0; k < passedOn.size(); ++k)
            EXPECT_TRUE(passedOn[k] == posted[k]) << "packet " << k << (pairs ? " of pairs" : " of pixels");
    };
    const std::filesystem::path pairsRun = m_root.path() / "Pairs";
    const std::filesystem::path pixelsRun = m_root.path() / "Pixels";
    runOf(pairsRun, true);
    runOf(pixelsRun, false);

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pixelsRun)) {
        if (entry.path().extension() != ".rsd")
            continue;
        ++files;
        std::vector<std::uint32_t> lines[2];
        for (int which = 0; which < 2; ++which) {
            const std::filesystem::path file = (which ? pairsRun : pixelsRun) / entry.path().filename();
            Sampleio finished;
            std::uint32_t* current = nullptr;
            std::uint32_t** channels = nullptr;
            int read = 0;
            // 40 is just an upper limit here: 40 strokes make 20 lines, so the read comes back
            // shorter.
            ASSERT_EQ(finished.Read(file.c_str(), &current, &channels, 1, kStrokes, &read), 1)
                << file << ": " << finished.GetError().ComposeText();
            ASSERT_GT(read, 0) << file;
            // The channels are compared, not the current. Lists of different length are unequal,
            // so a missing line in one run would show as well.
            for (int c = 0; c < 4; ++c)
                lines[which].insert(lines[which].end(), channels[c], channels[c] + read);
        }
        EXPECT_TRUE(lines[0] == lines[1]) << entry.path();
    }
    EXPECT_EQ(files, 96);
}
