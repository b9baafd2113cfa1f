// ScanIntake.cpp -- the run document reads the scans the scan controller has just written and
// passes them to the brick display and the current monitor.
#include <tavikcore/MessageBoxes.h>
#include <tavikcore/PelixLink.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <sampleio/Sampleio.h>

#include <os/Root.h>
#include <ui/MessageBoxTypes.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Place and value of the byte in a read-back header that decides whether OnScanData reads a
// capillary. OpenRunFiles writes it anew at each opening.
constexpr std::size_t kReadMarkOffset = 626;
constexpr unsigned char kReadMarkRead = 2;

// Without a link the request is dropped, so the error paths below can call this unconditionally.
void setScanDisplay(BOOL on)
{
    if (CPelixLink* link = CTavikDoc::GetLink())
        link->SetScanDisplay(on);
}

} // namespace

// Shared by the intake and the electropherogram: a remote client sees the text as a warning of
// the main frame, an operator the library's own box.
void ShowSampleioError(const CErrorCode& error)
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (views && views->RemoteControl().IsRemoteControl())
        views->FrameMessages().ShowMessage(error.GetMessage() + "\nFile:\n" + error.GetFile(), 0, -1);
    else {
        // The library composes the text (and tells its listener); the program's boxes show it.
        std::string text;
        error.MessageBoxA(&text);
        if (!text.empty())
            tavik::MessageBoxes().Show(text, MB_ICONEXCLAMATION | MB_OK);
    }
}

// Tests from the top down, so the thresholds must be in ascending order. With limits 2 and 30 and
// marginal values 5 and 20, 30 gives 2, 20 gives 1, 5 gives 0, 2 gives -1 and 1 gives -2: a value
// equal to a threshold belongs to the class above it.
int CTavikDoc::ClassifyCurrent(std::uint32_t v) const
{
    const CCurrentThresholds& t = m_currentThresholds;
    if (v >= t.upperLimit)
        return 2;
    if (v >= t.upperMarginal)
        return 1;
    if (v >= t.lowerMarginal)
        return 0;
    if (v < t.lowerLimit)
        return -2;
    return -1;
}

// Prefixes and read marks are prepared first, then the files are opened. On failure the scan
// display is switched off, the library's error is shown and the files are closed again.
BOOL CTavikDoc::OpenRunFiles(const CPktcodec& packet)
{
    ZQCapFileInfo header; // all zero but raw 1, in use and the identity matrix
    m_nScansTaken = 0;
    const std::size_t count = std::size_t(std::max(m_nCapillaries, 0));
    for (int c = 0; c < m_nCapillaries; ++c) {
        if (m_pRunFileSet && c < m_pRunFileSet->GetCount())
            m_pSampleio->SetCapFilePrefix(c, m_pRunFileSet->GetFileStem(c).c_str());
    }
    // A changed capillary count makes the old headers useless; fresh zeroed ones are enough here,
    // as the mark is set in the next loop.
    if (m_readBackHeaders.size() != count)
        m_readBackHeaders.assign(count, std::vector<unsigned char>(CRunFileSet::kHeaderSize, 0));
    const auto& disabled = CProtocolOptions::Get().m_naDisabledCapillaries;
    for (std::size_t c = 0; c < count; ++c) {
        auto& record = m_readBackHeaders[c];
        if (record.size() < CRunFileSet::kHeaderSize)
            record.resize(CRunFileSet::kHeaderSize, 0);
        const bool off = c < disabled.size() && disabled[c] != 0;
        record[kReadMarkOffset] = off ? 0 : kReadMarkRead;
    }
    const std::string folder = os::hostPath(m_csRunFolder).string();
    if (m_pSampleio->Open(folder.c_str(), 0, 0, 0, &header, TRUE)) {
        m_bRunFilesOpen = TRUE;
        m_nChannelCount = packet.NumOfChannels();
        // The scan length follows the capillary count of the packet. OnScanData divides the file
        // length by it to count scans.
        m_nScanLength = Sampleio::CalcScanLength(packet.NumOfCaps());
        return TRUE;
    }
    setScanDisplay(FALSE);
    ShowSampleioError(m_pSampleio->GetError());
    CloseRunFiles(nullptr);
    return FALSE;
}

// The paths have to be fetched while the files are still open. If they are not open, the caller's
// list is left untouched, not emptied.
void CTavikDoc::CloseRunFiles(std::vector<std::string>* paths)
{
    if (m_bRunFilesOpen && paths) {
        paths->clear();
        paths->reserve(std::size_t(std::max(m_nCapillaries, 0)));
        for (int c = 0; c < m_nCapillaries; ++c)
            paths->push_back(m_pSampleio->GetCapFilePath(c, TRUE, TRUE));
    }
    m_pSampleio->Close();
    m_bRunFilesOpen = FALSE;
}

// The flag remembers that the monitor has been fed, so it is emptied once when the scan status
// ends and not with every later packet.
void CTavikDoc::FeedCurrentMonitor(const CPktcodec& packet)
{
    CTavikViews* views = GetTaskView();
    if (packet.StarScanStatus()) {
        m_bCurrentMonitorActive = TRUE;
        if (views)
            views->CapillaryWindows().SetCurrentMonitor(packet.Data(), packet.GetPacketSerialNum());
    } else if (m_bCurrentMonitorActive) {
        m_bCurrentMonitorActive = FALSE;
        if (views)
            views->CapillaryWindows().EmptyCurrentMonitor();
    }
}

// The packet merely signals that scans may be there; the values come from the files, where one
// call can pick up several scans. TRUE also covers the case of nothing new, FALSE means the intake
// is not open or has failed.
BOOL CTavikDoc::OnScanData(const CPktcodec& packet)
{
    if (!packet.StarScanStatus())
        return TRUE;
    // Until acquisition starts the flag stays set, so a later packet does the opening.
    if (m_bWaitingForFirstScan) {
        if (!m_bAcquiring)
            return TRUE;
        // Cleared before the opening, so a failed opening is not tried again with each packet;
        // m_bIntakeOpen then stays FALSE and further scan packets are answered FALSE.
        m_bWaitingForFirstScan = FALSE;
        m_bCapillaryCheckArmed = TRUE;
        m_bFirstDataPending = TRUE;
        m_bIntakeOpen = OpenRunFiles(packet);
    }
    if (!m_bIntakeOpen)
        return FALSE;

    // The scan controller appends whole scans behind the file's header, which is shorter than one
    // scan, so the division counts the complete scans.
    const std::uint64_t total64 = m_nScanLength ? m_pSampleio->GetTmpFileLength() / m_nScanLength : 0;
    const std::uint32_t total = std::uint32_t(std::min<std::uint64_t>(total64, 0xFFFFFFFFu));
    CTavikViews* views = GetTaskView();
    if (total < m_nScansTaken) {
        // A file that shrank was replaced or cut under us. Nothing read so far is given up: the
        // operator hears of it with every packet until the file has grown past what was taken.
        ShowMessage("Corrupted ~. file.", MB_OK);
        return FALSE;
    }
    if (total == m_nScansTaken)
        return TRUE;
    // The library is asked for scans counted from 1: with 10 taken and 13 in the file, reading
    // starts at 11 and covers 3.
    const std::uint32_t first = m_nScansTaken + 1;
    const std::size_t n = total - m_nScansTaken;
    m_nScansTaken = total;

    const std::size_t caps = std::size_t(std::max(m_nCapillaries, 0));
    std::vector<std::uint32_t> lines, currents;
    try {
        // Ordered by scan, then brick position, then four channels. The zeros remain for
        // capillaries that are skipped and for scans a short read does not deliver.
        lines.assign(n * caps * 4, 0);
        currents.assign(n * caps, 0);
    } catch (const std::bad_alloc&) {
        setScanDisplay(FALSE);
        if (views)
            views->FrameMessages().ShowMessage(tavik::kStr53079, MB_OK, 1);
        else
            ShowMessage(tavik::kStr53079, MB_OK);
        CloseRunFiles(nullptr);
        m_bIntakeOpen = FALSE;
        return FALSE;
    }

    // The usable capillaries are the last ones of the instrument.
    const int usable = ms_nUsableCapillaries;
    // With 96 capillaries and 48 usable, reading starts at 48. A negative count means all, and a
    // count above the total starts at 0.
    const int firstUsable = usable < 0 ? 0 : std::max(m_nCapillaries - usable, 0);
    const int brick0 = Sampleio::GetCapIndex(0, 0, true, true);
    // Each position has room for four channels; a further one would run into its neighbour.
    const std::size_t channels = std::min<std::size_t>(m_nChannelCount, 4);
    for (int c = firstUsable; c < m_nCapillaries; ++c) {
        const auto& record = m_readBackHeaders[std::size_t(c)];
        if (record[kReadMarkOffset] != kReadMarkRead)
            continue;
        std::uint32_t* current = nullptr;
        std::uint32_t** values = nullptr;
        int read = 0;
        if (!m_pSampleio->Read(c, RUN_SCAN_FILE, &current, &values, int(first), int(n), &read)) {
            setScanDisplay(FALSE);
            ShowSampleioError(m_pSampleio->GetError());
            CloseRunFiles(nullptr);
            m_bIntakeOpen = FALSE;
            return FALSE;
        }
        if (m_bFirstDataPending) {
            m_bFirstDataPending = FALSE;
            if (views)
                views->SampleDataView().SetDisplayState(53001);
            // The first successful read ends the need for the header and index mappings, so they
            // are released here, once per run.
            CloseRunMappings();
        }
        // The brick position is the distance from the capillary shown first, in whichever
        // direction they are numbered: if that is 95, capillary 95 goes to 0 and capillary 0 to
        // 95.
        const std::size_t b = std::size_t(std::abs(c - brick0));
        if (b >= caps)
            continue;
        // Holds the count reported by the library within 0 and n, so the copy cannot leave the
        // buffers.
        const std::size_t got = std::min<std::size_t>(std::size_t(std::max(read, 0)), n);
        for (std::size_t s = 0; s < got; ++s) {
            // The library delivers channel by channel, the display wants scan by scan. With 96
            // capillaries, scan 1, position 2, channel 3 lands at (96 + 2) * 4 + 3 = 395.
            for (std::size_t k = 0; k < channels; ++k)
                lines[(s * caps + b) * 4 + k] = values[k][s];
            currents[s * caps + b] = current[s];
        }
        // The newest scan alone decides the class shown; a capillary that delivered nothing keeps
        // its former one.
        if (got > 0 && views)
            views->BrickDisplay().SetBrickCurrentClass(int(b), ClassifyCurrent(current[got - 1]));
    }

    if (views) {
        // Full painting is off while the scans are added one by one. Afterwards the bricks are
        // redrawn once, or, if repainting is deferred, the full paint is requested for later.
        views->BrickDisplay().SetBrickFullPaint(FALSE);
        for (std::size_t s = 0; s < n; ++s)
            views->BrickDisplay().AddBrickScanData(
                std::span<const std::uint32_t>(lines.data() + s * caps * 4, caps * 4),
                std::span<const std::uint32_t>(currents.data() + s * caps, caps));
        if (views->BrickDisplay().IsBrickRepaintDeferred())
            views->BrickDisplay().SetBrickFullPaint(TRUE);
        else
            views->BrickDisplay().RedrawBricks();
    }
    return TRUE;
}
