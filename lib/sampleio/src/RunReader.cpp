// RunReader.cpp -- ZQRunReader: the read side of a run's files, finished or being recorded.
#include "RunReader.h"

#include "ReadOnlyFile.h"
#include "TrailerFile.h"

#include <os/Registry.h>

#include <system_error>

namespace sampleio {

// Serves lines of a run as separate current and channel arrays, taken either from the run scan
// file, which holds all capillaries of a scan in one record, or from one sample file per
// capillary. Open gathers the run's header, line count and available capillaries, and the Read
// calls depend on that state. For a run being recorded, the trailer file supplies the header, and
// sample reads by capillary load it again. Both sources end in m_split, whose arrays are handed to
// the caller. Close may also delete the run scan file of a finished run.
ZQRunReader::ZQRunReader(int capillaries)
{
    Reset(capillaries);
}

// Destroying the reader can remove the run scan file from disk, since Close applies the pending
// deletion.
ZQRunReader::~ZQRunReader()
{
    Close();
}

// Closes the current run first, including a pending deletion, and then sizes the availability
// table. A count of zero or less becomes 96, so the table has at least one entry.
void ZQRunReader::Reset(int capillaries)
{
    Close();
    m_caps = capillaries > 0 ? capillaries : 96;
    m_available.assign(static_cast<std::size_t>(m_caps), false);
    m_lineCount = 0;
    m_runCaps = 0;
    m_scanLength = ZQScanDataHandler::ScanLength(0);
    m_finished = 0;
}

// The range is tested before the table is indexed. Entries become true only in Open for a finished
// run, so this stays false for a run being recorded.
bool ZQRunReader::Available(int capillary) const
{
    return capillary >= 0 && capillary < m_caps && m_available[static_cast<std::size_t>(capillary)];
}

bool ZQRunReader::Open(const std::filesystem::path& folder, int finished, ZQCapFileInfo* header,
                       int openRunScanFile, PathOf pathOf, CErrorCode& error)
{
    // Opening the same run again must not delete the run scan file it is about to read.
    std::error_code same;
    // The comparison is by file identity, not by spelling, so another path to the same file also
    // cancels the deletion. It must come before Close, which acts on the flag.
    if (m_deleteRunScan &&
        std::filesystem::equivalent(m_runScanOpened, ZQRunScanReader::RunScanPath(folder), same))
        m_deleteRunScan = false;
    Close();
    m_folder = folder;
    m_pathOf = std::move(pathOf);
    m_finished = finished ? 1 : 0;
    m_lineCount = 0;
    m_runCaps = 0;
    m_available.assign(static_cast<std::size_t>(m_caps), false);
    m_runHeader = ZQCapFileInfo{};

    // A finished run's header comes from its run scan file alone, so asking for the header without
    // opening that file is refused.
    if (header && !openRunScanFile && m_finished) {
        error.SetError(kErrBadOpenFlags, folder.string().c_str());
        return false;
    }
    if (openRunScanFile) {
        if (!m_runScan.Open(ZQRunScanReader::RunScanPath(folder), m_finished != 0, error))
            return false;
        // Only a finished run's run scan file is this reader's to delete: a writer still appends
        // to the file of a run being recorded.
        m_deleteRunScan = m_finished != 0;
        // The path is kept separately because Close needs it after m_runScan has been closed.
        m_runScanOpened = m_runScan.Path();
        m_runHeader = m_runScan.Header();
    }
    if (!m_finished) {
        // While recording, the trailer's header takes the place of the one read from the run scan
        // file.
        if (!ReadTrailerFile(folder, m_runHeader, error)) {
            CloseFiles();
            return false;
        }
        m_runHeader.fileType = kFileTypeRunScan;
    }
    m_lineCount = m_runHeader.numLines;
    // Without a header, m_runCaps stays 0, and run scan reads then reject each capillary index.
    if (openRunScanFile || !m_finished) {
        m_runCaps = m_runHeader.numCapillaries;
        m_scanLength = ZQScanDataHandler::ScanLength(m_runCaps);
    }
    // The length is checked only for a finished run; the file of a run being recorded may still be
    // growing.
    if (m_finished && openRunScanFile && !m_runScan.CheckLength(m_lineCount, m_scanLength, error)) {
        CloseFiles();
        return false;
    }
    if (m_finished) {
        for (int i = 0; i < m_caps; ++i) {
            const std::filesystem::path path = m_pathOf ? m_pathOf(i) : std::filesystem::path{};
            ReadOnlyFile probe;
            CFileException fe;
            // A missing sample file just leaves its capillary unavailable, while another failure,
            // such as denied access, makes the whole Open fail.
            if (probe.Open(path, fe)) {
                m_available[static_cast<std::size_t>(i)] = true;
            } else if (fe.m_cause != CFileException::fileNotFound) {
                error.SetError(&fe);
                CloseFiles();
                return false;
            }
        }
    }
    if (header)
        *header = m_runHeader;
    m_open = true;
    return true;
}

// Each output is optional. The pointers lead into m_split, which the next read fills again, so the
// caller must use or copy the values before then and must not free them.
bool ZQRunReader::handOut(std::uint32_t** current, std::uint32_t*** channels, int* linesRead, int lines)
{
    if (current)
        *current = m_split.Current();
    if (channels)
        *channels = m_split.Channels();
    if (linesRead)
        *linesRead = lines;
    return true;
}

// A fileId of 0 reads from the run scan file and 1 from the capillary's sample file; other values
// are refused. Outputs are cleared first, so a failed call reports no lines.
bool ZQRunReader::Read(int capillary, int fileId, const ZQScanDataHandler& handler, std::uint32_t** current,
                       std::uint32_t*** channels, int first, int count, int* linesRead, ZQCapFileInfo* header,
                       std::vector<std::uint8_t>* extendedHeader, CErrorCode& error)
{
    if (extendedHeader)
        extendedHeader->clear();
    if (linesRead)
        *linesRead = 0;
    if (fileId == 0) {
        const std::string pathText = m_runScan.Path().string();
        // A finished run without lines has an empty run scan file; a block of no lines is
        // refused the same way.
        if (m_finished && (m_lineCount <= 0 || count == 0)) {
            error.SetError(kErrFileEmpty, pathText.c_str());
            return false;
        }
        if (handler.RawFlag() != m_runHeader.raw) {
            error.SetError(kErrReadTypeMismatch, pathText.c_str());
            return false;
        }
        // The record holds the run's capillaries only; another index would read past its lines.
        if (capillary < 0 || capillary >= m_runCaps) {
            error.SetError(kErrInvalidCapillary, pathText.c_str());
            return false;
        }
        // Only a run being recorded gets here with a count of 0, and it succeeds with no lines.
        if (count == 0) {
            m_split.Split(nullptr, m_scanLength, 0, handler.NoValueBits(), error);
            return handOut(current, channels, linesRead, 0);
        }
        if (!m_runScan.ReadBlock(first, count, m_scanLength, error))
            return false;
        // ReadBlock must have loaded the record first. Capillary 3 starts at 12 + 60 = 72 bytes
        // into it, and its next line lies m_scanLength bytes further on, so the split steps over
        // the other capillaries.
        if (!m_split.Split(m_runScan.Record(first) + 12 + 20 * static_cast<std::size_t>(capillary),
                           m_scanLength, static_cast<std::size_t>(count), handler.NoValueBits(), error))
            return false;
        return handOut(current, channels, linesRead, count);
    }
    if (fileId != 1) {
        error.SetError(kErrArgumentsOutOfRange, m_folder.string().c_str());
        return false;
    }
    if (capillary < 0 || capillary >= m_caps) {
        error.SetError(kErrInvalidCapillary, m_folder.string().c_str());
        return false;
    }
    const std::filesystem::path path = m_pathOf ? m_pathOf(capillary) : std::filesystem::path{};
    // Availability is known only for a finished run; one being recorded goes on to the read
    // itself.
    if (m_finished && !Available(capillary)) {
        error.SetError(kErrUnusedCapillary, path.string().c_str());
        return false;
    }
    if (!m_finished) {
        // Each read of a run being recorded learns the newest line count from the trailer file;
        // when the trailer is gone the run is over (CErrorCode::TrailerFileNotFound).
        if (!ReadTrailerFile(m_folder, m_runHeader, error))
            return false;
        m_runHeader.fileType = kFileTypeRunScan;
        m_lineCount = m_runHeader.numLines;
    }
    return readSample(path, !m_finished, handler, current, channels, first, count, linesRead, header,
                      extendedHeader, error);
}

// Reads a sample file by its path, as a finished file and without consulting the capillary table.
bool ZQRunReader::Read(const std::filesystem::path& path, const ZQScanDataHandler& handler,
                       std::uint32_t** current, std::uint32_t*** channels, int first, int count,
                       int* linesRead, ZQCapFileInfo* header, std::vector<std::uint8_t>* extendedHeader,
                       CErrorCode& error)
{
    if (extendedHeader)
        extendedHeader->clear();
    if (linesRead)
        *linesRead = 0;
    m_finished = 1;
    return readSample(path, false, handler, current, channels, first, count, linesRead, header,
                      extendedHeader, error);
}

bool ZQRunReader::readSample(const std::filesystem::path& path, bool live, const ZQScanDataHandler& handler,
                             std::uint32_t** current, std::uint32_t*** channels, int first, int count,
                             int* linesRead, ZQCapFileInfo* header, std::vector<std::uint8_t>* extendedHeader,
                             CErrorCode& error)
{
    ZQSampleReadRequest q;
    q.path = path;
    q.live = live;
    // The live header and line count are the ones last loaded, so the caller refreshes them from
    // the trailer before a live read.
    q.liveHeader = m_runHeader;
    q.bufferRecords = static_cast<std::size_t>(m_caps);
    q.runLineCount = m_lineCount;
    q.rawFlag = handler.RawFlag();
    q.first = first;
    q.count = count;
    q.header = header;
    q.extendedHeader = extendedHeader;
    // A writer's buffer that cannot be opened is noted; the read goes on from the file.
    CErrorCode attachError;
    if (!m_sample.Read(q, error, attachError))
        return false;
    // The call still returns true here, so a caller must look at the error as well as the result
    // to learn that the buffer was not opened.
    if (attachError.IsError())
        error = attachError;
    const std::size_t lines = m_sample.LinesRead();
    // A sample file holds one capillary, so its 20-byte lines follow each other directly, unlike
    // those in a run scan record.
    if (!m_split.Split(m_sample.Lines(), 20, lines, handler.NoValueBits(), error))
        return false;
    return handOut(current, channels, linesRead, static_cast<int>(lines));
}

// Works on the block m_runScan currently holds, so the wanted scans must first be read with fileId
// 0. The result has one value per scan and capillary of that block and stays owned by m_max.
bool ZQRunReader::GetMaximumIntensity(std::uint32_t** out, const ZQCapFileInfo* headers,
                                      const ZQScanDataHandler& handler, CErrorCode& error)
{
    if (m_lineCount <= 0) {
        error.SetError(kErrFileEmpty, m_runScan.Path().string().c_str());
        return false;
    }
    if (!m_max.Compute(m_runScan.BlockData(), static_cast<std::size_t>(m_runScan.BlockCount()), m_scanLength,
                       m_runCaps, headers, handler.Kind() == ValueKind::Float, handler.NoValueBits(), error))
        return false;
    if (out)
        *out = m_max.Values();
    return true;
}

void ZQRunReader::Close()
{
    m_runScan.Close();
    // Also after an error closed it: the file was opened here.
    if (m_deleteRunScan) {
        const auto keep = os::Registry::getString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile");
        // The file is kept only when the setting starts with Y or y: "yes" keeps it, while "1", an
        // empty text or a missing value lets it be deleted.
        if (!keep || keep->empty() || (keep->front() != 'Y' && keep->front() != 'y')) {
            std::error_code ignored;
            std::filesystem::remove(m_runScanOpened, ignored);
        }
    }
    // Cleared so that a second Close, such as the destructor's, does not remove a file created at
    // that path since.
    m_deleteRunScan = false;
    m_open = false;
}

} // namespace sampleio
