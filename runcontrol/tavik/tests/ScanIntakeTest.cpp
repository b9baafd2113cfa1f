// ScanIntakeTest.cpp -- the run document reading a run that the sample-file writer of a second
// process fills, the brick classes of the currents, and the electropherogram of a capillary checked
// against numpy's matrix product.
#include "FakeLink.h"
#include "FakeViews.h"

#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikDoc.h>

#include <os/FileIo.h>
#include <os/Registry.h>
#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kCaps = 96;
constexpr int kScans = 120;
// Has to divide kScans evenly, because the writer flushes and reports only at multiples of it: 120
// / 15 gives eight notices, and the last one covers scan 120.
constexpr int kBatch = 15;

// Channel k of capillary c in scan n (from 1): varied enough that a swapped capillary, channel or
// scan shows; channel 3 stays flat.
std::uint16_t value(int c, int n, int k)
{
    if (k == 3)
        return 700;
    // The result lies between 100 and 3099, so a sample that was read can never pass for the 0
    // expected of a skipped capillary. Capillary 50, scan 1, channel 1: 1850 + 22 + 3 = 1875, plus
    // 100 gives 1975.
    return std::uint16_t(100 + (c * 37 + n * 11 * (k + 1) + (n * n * (k + 2)) % 251) % 3000);
}
std::uint16_t currentOf(int c, int n)
{
    // Rises by 10 per capillary while the scan adds at most 6, so no two capillaries share a
    // current. Capillary 50 in scan 120 has 2000 + 500 + 1 = 2501.
    return std::uint16_t(2000 + 10 * c + n % 7);
}

std::string stem(int c)
{
    char s[8];
    std::snprintf(s, sizeof s, "S%02d", c);
    return s;
}

// Scan n (from 1) as the instrument sends it: one forward line, four channels interleaved, the
// currents by data index (capillary c at 95 - c).
CPktcodec scanPacket(int n)
{
    CPktcodec pkt;
    std::byte* p = pkt.GetDataPacket();
    // Stores byte by byte in little-endian order, which also suits the currents: they start at the
    // odd offset 89.
    auto put16 = [p](std::size_t off, std::uint16_t v) {
        os::storeLE16(std::span<std::byte>(p + off, 2), 0, v);
    };
    put16(0, 0x1124);
    put16(2, 0x2357);
    put16(24, CPktcodec::kScanDataType);
    // The last term is two bytes for each of four channels of 96 capillaries, 768, which brings
    // the sum to 1017.
    put16(30, std::uint16_t(57 + 192 + 2 * kCaps * 4));
    put16(60, std::uint16_t(n));
    p[74] = std::byte{'F'};
    p[75] = std::byte{0};
    put16(76, kCaps);
    put16(78, 1);
    p[80] = std::byte{4};
    p[81] = std::byte{4};
    p[82] = std::byte{1};
    for (int c = 0; c < kCaps; ++c) {
        // Capillary 0 lands at 89 + 190 = 279 and capillary 95 at 89. The intensities below run
        // the other way, in plain capillary order, so a reader that mixes up the two orders is
        // caught.
        put16(89 + 2 * std::size_t(95 - c), currentOf(c, n));
        for (int k = 0; k < 4; ++k)
            pkt.SetRawIntensity(std::size_t(4 * c + k), value(c, n, k));
    }
    return pkt;
}

// The scan controller's side: writes the run in batches, telling the reader after each, and
// closes it only when the reader says so.
[[noreturn]] void writer(const std::string& folder, int tell, int hear)
{
    // Becomes the exit status that the parent asserts to be 0: 2 means the open failed, 3 a scan
    // write, 4 a batch notice, 5 the wait for the go-ahead, 6 the closing notice.
    int code = 0;
    {
        // Lives in its own block so that its destructor has run before the final _exit, which runs
        // none. _exit also keeps the child from flushing stdio buffers or running exit handlers
        // inherited from the test process.
        Sampleio w;
        for (int c = 0; c < kCaps; ++c)
            w.SetCapFilePrefix(c, stem(c).c_str());
        std::vector<ZQCapFileInfo> headers(kCaps + 1);
        for (auto& h : headers)
            h.numCapillaries = kCaps;
        if (!w.Open(folder.c_str(), 1, 0, 1, headers.data()))
            _exit(2);
        for (int n = 1; n <= kScans && code == 0; ++n) {
            CPktcodec pkt = scanPacket(n);
            if (w.Write(pkt, 1) != 1)
                code = 3;
            if (n % kBatch == 0) {
                // Must come before the notice: the parent reads up to scan n as soon as it hears
                // the number.
                w.Flush();
                if (::write(tell, &n, sizeof n) != sizeof n)
                    code = 4;
                // Only a pause, not a handshake. The next batch starts whether or not the parent
                // has finished reading, so reads and writes can overlap.
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        }
        // Ends the parent's loop, which runs while the number is positive, and stays distinct from
        // the -2 that readInt returns on failure.
        const int done = -1;
        if (::write(tell, &done, sizeof done) != sizeof done)
            code = 6;
        char go = 0;
        // Blocks until the parent has closed its run files. If the parent goes away instead, its
        // end of the pipe closes, the read returns 0 and the child still ends, with code 5.
        if (::read(hear, &go, 1) != 1)
            code = 5;
        w.Close();
    }
    _exit(code);
}

// Records what the document sends to the display and answers its questions from plain fields, so a
// test sets the answers first and compares the records afterwards.
class IntakeViews : public FakeViews {
public:
    std::vector<std::vector<std::uint32_t>> rows, currentRows;
    // Holds the last class given to each brick. A brick that was never classified has no entry,
    // which is how the test tells skipped capillaries from those of class 0.
    std::map<int, int> classes;
    std::vector<int> states;
    int redraws = 0;
    BOOL deferred = FALSE;
    std::vector<BOOL> fullPaint;
    BOOL ticked[4] = {TRUE, TRUE, TRUE, TRUE};
    BOOL separation = FALSE, normalise = TRUE;
    std::vector<CElectropherogramTrace> traces;
    std::vector<int> channels;

    void AddBrickScanData(std::span<const std::uint32_t> v, std::span<const std::uint32_t> c) override
    {
        // The spans only view the caller's buffers, so the values are copied. One call adds one
        // row, which makes the row count the number of scans delivered.
        rows.emplace_back(v.begin(), v.end());
        currentRows.emplace_back(c.begin(), c.end());
    }
    void SetBrickCurrentClass(int brick, int cls) override { classes[brick] = cls; }
    void RedrawBricks() override { ++redraws; }
    BOOL IsBrickRepaintDeferred() override { return deferred; }
    void SetBrickFullPaint(BOOL on) override { fullPaint.push_back(on); }
    void SetDisplayState(int id) override { states.push_back(id); }
    void GetChannelBoxes(BOOL t[4]) override { std::copy(ticked, ticked + 4, t); }
    void GetTraceSwitches(BOOL& s, BOOL& n) override
    {
        s = separation;
        n = normalise;
    }
    void ShowElectropherogram(std::vector<CElectropherogramTrace> t, const std::vector<int>& c) override
    {
        traces = std::move(t);
        channels = c;
    }
};

class ScanDisplayLink : public FakeLink {
public:
    std::vector<BOOL> scanDisplay;
    void SetScanDisplay(BOOL on) override { scanDisplay.push_back(on); }
};

class ScanIntake : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed. Answering IDOK at once keeps a message from blocking the test.
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        Sampleio::SetInstrumentType(kInstrument96);
        // This value and the protocol options outlive a single test. The live test changes both,
        // so each test starts by resetting them.
        CTavikDoc::ms_nUsableCapillaries = -1;
        CProtocolOptions::Get().m_naDisabledCapillaries.assign(kCaps, 0);
        CTavikDoc::SetViews(&views);
        CTavikDoc::SetLink(&link);
        doc = std::make_unique<CTavikDoc>();
        doc->m_nCapillaries = kCaps;
        doc->InitRunHeaders();
        for (int c = 0; c < kCaps; ++c)
            doc->GetRunFileSet()->SetFileStem(c, stem(c));
        folder = (root / "P1Run01").string();
        doc->m_csRunFolder = folder;
        // Arms the opening of the run: the first packet that arrives while acquiring opens the
        // files, as the live test shows.
        doc->m_bWaitingForFirstScan = TRUE;
    }
    void TearDown() override
    {
        // The document goes first, while views and link are still installed, so its destructor
        // never runs with the pointers already cleared.
        doc.reset();
        CTavikDoc::SetViews(nullptr);
        CTavikDoc::SetLink(nullptr);
        CTavikDoc::ms_nUsableCapillaries = -1;
        ui::setMessageBoxHandler(m_previous);
    }

    // Declared first and therefore destroyed last, after the members that work with paths below
    // it.
    testkit::TempRoot root;
    std::string folder;
    IntakeViews views;
    ScanDisplayLink link;
    std::unique_ptr<CTavikDoc> doc;
    std::vector<std::string> messages;
    ui::MessageBoxHandler m_previous;
};

int readInt(int fd)
{
    int v = 0;
    const os::IoResult r = os::readAll(fd, std::as_writable_bytes(std::span(&v, 1)));
    // A failed or short read gives -2. A writer that exits early closes its pipe end, so the
    // caller's loop stops and its check for -1 fails instead of hanging.
    return r.ok() && r.bytes == sizeof v ? v : -2;
}

// numpy's product of the matrix with the four channel rows, clamped at 0 and scaled to 0..1, for
// the given channels; empty when python3 with numpy is not there.
std::vector<std::vector<double>> numpyTraces(const testkit::TempRoot& root, const float m[4][4],
                                             const std::vector<std::vector<std::uint32_t>>& raw,
                                             const std::vector<int>& channels)
{
    const auto input = root / "traces.txt";
    {
        std::ofstream out(input);
        // Nine significant digits are enough to restore any float exactly. The script narrows the
        // parsed numbers to float32 before widening them, so numpy multiplies by the same matrix
        // values as the document.
        out.precision(9);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                out << m[i][k] << (k == 3 ? '\n' : ' ');
        for (const auto& row : raw) {
            for (std::size_t s = 0; s < row.size(); ++s)
                out << row[s] << (s + 1 == row.size() ? '\n' : ' ');
        }
    }
    // Channels 1 and 3 give "1,3,"; Python accepts the trailing comma inside the brackets.
    std::string list;
    for (int c : channels)
        list += std::to_string(c) + ",";
    const std::string script = "import numpy as np,sys\n"
                               "a=[np.array(l.split(),dtype=np.float64) for l in open(sys.argv[1])]\n"
                               "m=np.array(a[0:4]).astype(np.float32).astype(np.float64)\n"
                               "r=np.array(a[4:8])\n"
                               "t=np.maximum(m@r,0)\n"
                               "for i in [" +
                               list +
                               "]:\n"
                               "  v=t[i]; v=(v-v.min())/(v.max()-v.min())\n"
                               "  print(' '.join(repr(float(x)) for x in v))\n";
    const auto py = root / "traces.py";
    // The temporary stream is destroyed at the end of this statement, so the script is complete on
    // disk before python3 starts.
    std::ofstream(py) << script;
    const std::string command = "/usr/bin/python3 " + py.string() + " " + input.string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string text;
    char buf[4096];
    std::size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        text.append(buf, got);
    // Not only a missing interpreter or module but any error in the script ends with a nonzero
    // status, and so with an empty result.
    if (::pclose(pipe) != 0)
        return {};
    std::vector<std::vector<double>> traces;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream values(line);
        traces.emplace_back();
        for (double v; values >> v;)
            traces.back().push_back(v);
    }
    return traces;
}

TEST_F(ScanIntake, LiveIntakeWhileTheWriterOfASecondProcessFillsTheRun)
{
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", "No"));
    // Together with the next line this leaves capillaries 48 to 95 without 60 to be read, 47 in
    // all; the others must show zeros.
    CTavikDoc::ms_nUsableCapillaries = 48;
    CProtocolOptions::Get().m_naDisabledCapillaries[60] = 1;
    // Chosen so that the capillaries read span three classes in scan 120: 48 has 2481 and gets
    // class 0, 50 has 2501 and gets 1, 61 has 2611 and gets 2.
    doc->m_currentThresholds = {2600, 2500, 2400, 2300};

    // One pipe carries scan numbers from child to parent, the other the go-ahead back. Each
    // process closes the ends it does not use, otherwise the death of its partner would never show
    // as end of file.
    int told[2], ack[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(ack), 0);
    // Forked before the document opens anything, so the child shares no open run file with it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        ::close(ack[1]);
        writer(folder, told[1], ack[0]);
    }
    ::close(told[1]);
    ::close(ack[0]);

    // A packet while the step waits but nothing acquires opens nothing.
    EXPECT_TRUE(doc->OnScanData(scanPacket(0)));
    EXPECT_TRUE(doc->m_bWaitingForFirstScan);
    EXPECT_FALSE(doc->m_bRunFilesOpen);
    doc->SetAcquiring(TRUE, TRUE);

    // Each packet reads what the writer has written by then, which it goes on doing meanwhile.
    int written = 0;
    // The numbers arrive as 15, 30 and so on up to 120, so one packet may stand for many new
    // scans.
    while ((written = readInt(told[0])) > 0)
        EXPECT_TRUE(doc->OnScanData(scanPacket(written)));
    ASSERT_EQ(written, -1);
    // Repeats the last number to collect whatever is still unread. The exact row count below would
    // also expose a scan that was delivered twice.
    EXPECT_TRUE(doc->OnScanData(scanPacket(kScans)));
    EXPECT_EQ(messages, std::vector<std::string>{});
    ASSERT_EQ(views.rows.size(), std::size_t(kScans));
    // Nine packets were handled while acquiring, yet the display state is set just once.
    EXPECT_EQ(views.states, std::vector<int>{53001});

    const int brick0 = Sampleio::GetCapIndex(0, 0, true, true);
    for (int c = 0; c < kCaps; ++c) {
        SCOPED_TRACE("capillary " + std::to_string(c));
        // The distance from the brick of capillary 0 works for either direction: with brick0 at 0
        // capillary 10 is brick 10, with brick0 at 95 it is brick 85.
        const std::size_t b = std::size_t(std::abs(c - brick0));
        const bool read = c >= 48 && c != 60;
        // Steps of 17 visit 1, 18, 35 and so on to 120, so both the first and the last scan are
        // among the eight checked.
        for (int n = 1; n <= kScans; n += 17) {
            const auto& row = views.rows[std::size_t(n - 1)];
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(row[4 * b + std::size_t(k)], read ? value(c, n, k) : 0u)
                    << "scan " << n << " channel " << k;
            ASSERT_EQ(views.currentRows[std::size_t(n - 1)][b], read ? currentOf(c, n) : 0u);
        }
        if (read) {
            const int expected = doc->ClassifyCurrent(currentOf(c, kScans));
            EXPECT_EQ(views.classes.at(int(b)), expected);
        } else {
            EXPECT_EQ(views.classes.count(int(b)), 0u);
        }
    }

    // The step's end collects every sample file's path; then the writer finishes the run.
    std::vector<std::string> paths;
    // Comes before the go-ahead, so the reader lets go of the files while the writer still has
    // them open. Skipped capillaries are listed too, in capillary order.
    doc->CloseRunFiles(&paths);
    ASSERT_EQ(paths.size(), std::size_t(kCaps));
    EXPECT_NE(paths[50].find("S50"), std::string::npos);
    const char go = 1;
    ASSERT_EQ(::write(ack[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(told[0]);
    ::close(ack[1]);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The electropherogram of capillary 50 with boxes 2 and 4: the finished run has no trailer,
    // so the load retries without it.
    views.ticked[0] = views.ticked[2] = FALSE;
    views.separation = TRUE;
    views.plate.nLaserModeIndex = 0;
    doc->m_nSpectralMatrices = 1;
    // Row i holds the weights of the four raw channels for output i. Capillary 50, scan 1 has raw
    // values 1963, 1975, 1987 and 700, so row 1 gives -588.9 + 2370 - 397.4 + 35 = 1418.7 before
    // scaling.
    const float m[4][4] = {{1.0f, -0.25f, 0.1f, 0.0f},
                           {-0.3f, 1.2f, -0.2f, 0.05f},
                           {0.0f, 0.4f, 0.9f, -0.1f},
                           {0.2f, -0.5f, 0.3f, 1.0f}};
    std::memcpy(doc->m_fSpectralMatrix[0], m, sizeof m);
    // Counts from 1, so this is the capillary with index 50 whose raw values are rebuilt below.
    // The channels reported back count from 0: boxes 2 and 4 come back as 1 and 3.
    doc->m_nSelectedCapillary = 51;
    ASSERT_TRUE(doc->LoadElectropherogram()) << (messages.empty() ? "" : messages.back());
    EXPECT_FALSE(doc->m_bTrailerExpected);
    EXPECT_EQ(views.channels, (std::vector<int>{1, 3}));
    ASSERT_EQ(views.traces.size(), 2u);
    std::vector<std::vector<std::uint32_t>> raw(4);
    for (int k = 0; k < 4; ++k)
        for (int n = 1; n <= kScans; ++n)
            raw[std::size_t(k)].push_back(value(50, n, k));
    for (const auto& t : views.traces) {
        ASSERT_EQ(t.values.size(), std::size_t(kScans));
        EXPECT_EQ(*std::min_element(t.values.begin(), t.values.end()), 0.0);
        EXPECT_EQ(*std::max_element(t.values.begin(), t.values.end()), 1.0);
        EXPECT_DOUBLE_EQ(t.xStep, 0.009523809523809525);
    }
    const auto expected = numpyTraces(root, m, raw, {1, 3});
    if (expected.empty()) {
        // The skip returns from the test, so the flat-channel checks further down do not run
        // either.
        GTEST_SKIP() << "python3 with numpy (python3-numpy) is not installed";
    }
    ASSERT_EQ(expected.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t s = 0; s < std::size_t(kScans); ++s)
            ASSERT_NEAR(views.traces[t].values[s], expected[t][s], 1e-12)
                << "trace " << t << " scan " << s + 1;

    // Without separation a flat channel has no span: it lies at 0, not at a division by zero.
    views.separation = FALSE;
    // All four boxes are on again, so traces[3] is raw channel 3, 700 in every scan. With
    // separation on, the same trace varied because the matrix mixed the other channels into it.
    views.ticked[0] = views.ticked[2] = TRUE;
    ASSERT_TRUE(doc->LoadElectropherogram());
    ASSERT_EQ(views.traces.size(), 4u);
    for (double v : views.traces[3].values)
        ASSERT_EQ(v, 0.0);
}

TEST_F(ScanIntake, AShrunkAcquisitionFileIsReportedWithEveryPacketAndChangesNothing)
{
    Sampleio w;
    for (int c = 0; c < kCaps; ++c)
        w.SetCapFilePrefix(c, stem(c).c_str());
    std::vector<ZQCapFileInfo> headers(kCaps + 1);
    for (auto& h : headers)
        h.numCapillaries = kCaps;
    ASSERT_EQ(w.Open(folder.c_str(), 1, 0, 1, headers.data()), 1) << w.GetError().ComposeText();
    // An ASSERT inside a lambda returns only from the lambda; the test itself goes on after a
    // failed write.
    auto write = [&](int from, int to) {
        for (int n = from; n <= to; ++n) {
            CPktcodec pkt = scanPacket(n);
            ASSERT_EQ(w.Write(pkt, 1), 1);
        }
        w.Flush();
    };
    write(1, 3);
    doc->SetAcquiring(TRUE, FALSE);
    ASSERT_TRUE(doc->OnScanData(scanPacket(3)));
    ASSERT_EQ(views.rows.size(), 3u);
    // One packet numbered 3 brought in three scans, but the bricks are redrawn per packet, not per
    // scan.
    EXPECT_EQ(views.redraws, 1);
    EXPECT_EQ(views.fullPaint, std::vector<BOOL>{FALSE});
    // A deferred repaint only arms the full paint for the next one.
    write(4, 6);
    // The rows of a deferred packet are still taken; only the redraw is left out, and the TRUE
    // recorded last asks for a full paint.
    views.deferred = TRUE;
    ASSERT_TRUE(doc->OnScanData(scanPacket(6)));
    ASSERT_EQ(views.rows.size(), 6u);
    EXPECT_EQ(views.redraws, 1);
    EXPECT_EQ(views.fullPaint, (std::vector<BOOL>{FALSE, FALSE, TRUE}));
    // A packet that brings no new scans reads nothing.
    EXPECT_TRUE(doc->OnScanData(scanPacket(6)));
    EXPECT_EQ(views.rows.size(), 6u);

    // Leaves room for two scans after the first 632 bytes, although the document has already taken
    // six.
    std::filesystem::resize_file(std::filesystem::path(folder) / "~",
                                 632 + 2 * Sampleio::CalcScanLength(kCaps));
    // A shrunken file changes nothing, so the next packet says so again.
    EXPECT_FALSE(doc->OnScanData(scanPacket(7)));
    EXPECT_FALSE(doc->OnScanData(scanPacket(8)));
    // One message for each of the two packets: the failure is not remembered, the run stays open
    // and the count of scans taken stays at 6.
    EXPECT_EQ(messages, (std::vector<std::string>{"Corrupted ~. file.", "Corrupted ~. file."}));
    EXPECT_TRUE(link.scanDisplay.empty());
    EXPECT_TRUE(doc->m_bRunFilesOpen);
    EXPECT_EQ(doc->m_nScansTaken, 6u);
    EXPECT_EQ(views.rows.size(), 6u);
    w.Close();
}

TEST_F(ScanIntake, CurrentClassesAtTheirThresholds)
{
    // Ordered from highest to lowest. A current equal to a threshold belongs to the class above
    // it: 100 gives 2 but 99 gives 1, and 20 gives -1 but 19 gives -2.
    doc->m_currentThresholds = {100, 80, 40, 20};
    const std::pair<std::uint32_t, int> cases[] = {{100, 2}, {5000, 2}, {99, 1},  {80, 1}, {40, 0},
                                                   {39, -1}, {20, -1},  {19, -2}, {0, -2}};
    for (const auto& [current, cls] : cases)
        EXPECT_EQ(doc->ClassifyCurrent(current), cls) << current;
}

TEST_F(ScanIntake, AStatusPacketBlanksTheCurrentMonitorOnce)
{
    struct MonitorViews : IntakeViews {
        std::vector<int> serials;
        int blanked = 0;
        void SetCurrentMonitor(const std::byte*, int serial) override { serials.push_back(serial); }
        void EmptyCurrentMonitor() override { ++blanked; }
    } monitor;
    CTavikDoc::SetViews(&monitor);
    CPktcodec status = scanPacket(3);
    // Overwrites the data type set by scanPacket, so the packet no longer counts as scan data
    // although the rest of it is unchanged.
    os::storeLE16(std::span<std::byte>(status.GetDataPacket() + 24, 2), 0, 0);
    // Three status packets surround one scan packet, and the monitor is blanked a single time in
    // total. The scan packet passes its scan number, 3, as the serial.
    doc->FeedCurrentMonitor(status);
    doc->FeedCurrentMonitor(scanPacket(3));
    doc->FeedCurrentMonitor(status);
    doc->FeedCurrentMonitor(status);
    EXPECT_EQ(monitor.serials, std::vector<int>{3});
    EXPECT_EQ(monitor.blanked, 1);
    // The local monitor dies at the end of this test, before TearDown destroys the document, so
    // the fixture's own views have to be back in place by then.
    CTavikDoc::SetViews(&views);
}

} // namespace
