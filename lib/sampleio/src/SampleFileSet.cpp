// SampleFileSet.cpp -- ZQSampleFileSet: opening and closing the files of a run, one-file mode,
// raw scan files.
#include "SampleFileSet.h"

#include "TrailerFile.h"

#include <sampleio/SampleFileFormat.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/Registry.h>

#include <pktcodec/Pktcodec.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <ctime>

namespace sampleio {

namespace {

constexpr std::size_t kMaxLinesPerChunk = 65535 / kScanLineSize; // 3,276

void putU32(std::byte* p, std::uint32_t v)
{
    os::storeLE32(std::span<std::byte>(p, 4), 0, v);
}

} // namespace

ZQSampleFileSet::ZQSampleFileSet(int capillaries)
{
    SetCapillaries(capillaries, capillaries > 96);
}

ZQSampleFileSet::~ZQSampleFileSet()
{
    Close();
}

std::filesystem::path ZQSampleFileSet::DefaultPath(const std::filesystem::path& folder, int capillary,
                                                   int capillaries, bool sampleExtension)
{
    const int rows = capillaries > 96 ? 16 : 8;
    const int k = capillaries - capillary - 1;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%c%02d", 'A' + k % rows, k / rows + 1);
    return folder / (std::string(suffix) + (sampleExtension ? ".rsd" : ".ESD"));
}

void ZQSampleFileSet::SetCapillaries(int capillaries, bool for384)
{
    Close();
    m_caps = capillaries > 0 ? capillaries : 96;
    m_for384 = for384;
    m_files.clear();
    for (int i = 0; i < m_caps; ++i)
        m_files.push_back(std::make_unique<ZQSampleFileWriter>());
    m_handlers[0] = std::make_unique<ZQScanDataHandler>(ValueKind::Integer, false);
    m_handlers[1] = std::make_unique<ZQScanDataHandler>(ValueKind::Integer, true);
    m_handlers[2] = std::make_unique<ZQScanDataHandler>(ValueKind::Float, false);
    m_handlers[3] = std::make_unique<ZQScanDataHandler>(ValueKind::Float, true);
    m_lineCount = 0;
    m_singleFile = false;
    SetCurrentType(m_dataType);
}

void ZQSampleFileSet::SetIndexPositionSource(int positions, std::function<void(int)> setPosition)
{
    m_positions = positions;
    m_setPosition = std::move(setPosition);
}

void ZQSampleFileSet::SetCurrentType(int dataType)
{
    if (m_handlers[m_handler])
        m_handlers[m_handler]->FreeBuffers();
    m_dataType = dataType == 1 ? 1 : 0;
    m_handler = (m_dataType == 1 ? 2 : 0) + (m_for384 ? 1 : 0);
}

std::uint32_t ZQSampleFileSet::now() const
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

bool ZQSampleFileSet::inUse(int i) const
{
    return m_files[static_cast<std::size_t>(i)]->header.capUsage == kCapInUse;
}

void ZQSampleFileSet::stampNewHeader(ZQCapFileInfo& h, int raw) const
{
    h.raw = raw;
    std::memcpy(h.magic, "ESD1", 4);
    if (m_setTimes) {
        h.version = kWrittenHeaderVersion;
        h.runStartTime = now();
    }
}

int ZQSampleFileSet::fail()
{
    // An error recorded by the set ends the run: its files are closed, nothing is deleted, and
    // later packets keep reporting the error. Each file still gets its standard header, so the
    // lines written so far stay readable: a sample file without one cannot be opened at all.
    closeAll(false);
    return 0;
}

bool ZQSampleFileSet::readIndexPosition()
{
    static const char kName[] = "Corvex Tavik Index Position";
    os::NamedMapping mapping;
    if (!mapping.open(kName, false)) {
        m_error.SetError(kErrSharedMemoryAlloc, kName);
        return false;
    }
    if (mapping.size() < 4) {
        m_error.SetError(kErrSharedMemoryMap, kName);
        return false;
    }
    const auto value = static_cast<std::int32_t>(os::loadLE32(std::span<const std::byte>(mapping.data(), 4)));
    if (value < 0 || value >= m_positions) {
        m_error.SetError(kErrFileCorrupted, kName);
        return false;
    }
    if (m_setPosition)
        m_setPosition(value);
    return true;
}

bool ZQSampleFileSet::OpenForWriting(const std::filesystem::path& folder, bool rawFile, bool runFiles,
                                     const ZQCapFileInfo* headers)
{
    Close();
    m_folder = folder;
    if (m_positions > 1 && !readIndexPosition())
        return false;
    m_packetCount = 0;
    m_lineCount = 0;
    m_firstCollectType = -1;
    m_firstDataType = -1;
    m_skipReverse = false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder)) {
        m_error.SetError(kErrCreateDirectory, folder.string().c_str());
        return false;
    }
    for (auto& f : m_files) {
        f->header = ZQCapFileInfo{};
        f->header.fileType = kFileTypeSample;
    }
    m_writing = true;
    m_singleFile = false;
    if (runFiles) {
        // A second writer of the same run would empty the first one's run scan file: the run is
        // held by a named object for as long as it is written, and a second Open is refused
        // before it touches any file.
        const std::string runName = TrailerMutexName(folder) + " run";
        if (!m_runLock.create(runName, 4) || m_runLock.alreadyExisted()) {
            m_runLock.close();
            const std::string quoted = "\"" + runName + "\"";
            m_error.SetError(kErrMappingExists, folder.string().c_str(), quoted.c_str());
            m_writing = false;
            return false;
        }
        CFileException fe;
        m_runScanPath = m_runScanCreated = folder / "~";
        m_trailerPath = TrailerFilePath(folder);
        m_runScanHeader = ZQCapFileInfo{};
        m_runScanHeader.fileType = kFileTypeRunScan;
        stampNewHeader(m_runScanHeader, 1);
        m_trailerHeader = ZQCapFileInfo{};
        m_trailerHeader.fileType = kFileTypeTrailer;
        stampNewHeader(m_trailerHeader, 1);
        std::string why;
        if (!CreateEmptyFile(m_runScanPath, fe) || !m_runScan.open(m_runScanPath, fe)) {
            m_error.SetError(&fe);
            return fail();
        }
        // A run cut short by a full disk still gets its closing header, and opens.
        m_runScan.keepRoom(capfile::kSize);
        if (!m_trailerMutex.create(TrailerMutexName(folder), false, &why)) {
            m_error.SetError(kErrSharedMemoryAlloc, m_trailerPath.string().c_str(), why.c_str());
            return fail();
        }
    }
    if (rawFile) {
        if (!m_raw.Open(folder / "~.raw", 1, m_error))
            return fail();
        m_rawHeader = ZQCapFileInfo{};
        m_rawHeader.fileType = kFileTypeRunScan;
        stampNewHeader(m_rawHeader, 1);
    }
    m_runFiles = runFiles;
    if (m_runFiles) {
        if (headers) {
            for (int i = 0; i < m_caps; ++i) {
                m_files[static_cast<std::size_t>(i)]->header = headers[i];
                m_files[static_cast<std::size_t>(i)]->header.fileType = kFileTypeSample;
            }
            // The caller's record gives the run's fields; the kind tag, "Raw", version and start
            // time stay the ones the library set when it created the file.
            const ZQCapFileInfo own = m_runScanHeader;
            m_runScanHeader = headers[m_caps];
            m_runScanHeader.fileType = kFileTypeRunScan;
            m_runScanHeader.numLines = 0; // counted from the scans written, as watchers rely on
            m_runScanHeader.checksum = 0;
            std::memcpy(m_runScanHeader.magic, own.magic, 4);
            m_runScanHeader.raw = own.raw;
            if (m_setTimes) {
                m_runScanHeader.version = own.version;
                m_runScanHeader.runStartTime = own.runStartTime;
            }
        }
        // Written at once, so a watcher that opens the run before its first scan finds a
        // trailer to read.
        if (!writeTrailer())
            return fail();
    }
    return true;
}

int ZQSampleFileSet::Open(const std::filesystem::path& folder, int capillary, const ZQCapFileInfo& header,
                          const std::vector<std::uint8_t>* extendedHeader)
{
    Close();
    if (capillary < 0 || capillary >= m_caps) {
        m_error.SetError(kErrInvalidCapillary, folder.string().c_str());
        return 0;
    }
    m_folder = folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder)) {
        m_error.SetError(kErrCreateDirectory, folder.string().c_str());
        return 0;
    }
    ZQSampleFileWriter& file = *m_files[static_cast<std::size_t>(capillary)];
    file.header = header;
    file.header.numLines = 0;
    file.header.checksum = 0;
    file.header.fileType = kFileTypeSample;
    file.extendedHeader = extendedHeader ? *extendedHeader : std::vector<std::uint8_t>{};
    const auto path =
        m_pathOf ? m_pathOf(folder, capillary, false, false) : DefaultPath(folder, capillary, m_caps, false);
    if (!file.Create(path, false, 0, m_error))
        return 0;
    m_singleFile = true;
    m_singleCapillary = capillary;
    m_writing = true;
    return 1;
}

int ZQSampleFileSet::Write(int capillary, const void* current, const void* const channels[4], int lines)
{
    if (!m_singleFile) {
        m_error.SetError(kErrWrongOpenFunction, m_folder.string().c_str());
        return 0;
    }
    if (capillary != m_singleCapillary) {
        m_error.SetError(kErrInvalidCapillary, m_folder.string().c_str());
        return 0;
    }
    if (lines < 0) {
        m_error.SetError(kErrArgumentsOutOfRange, m_folder.string().c_str());
        return 0;
    }
    ZQSampleFileWriter& file = *m_files[static_cast<std::size_t>(capillary)];
    file.header.fileType = kFileTypeSample;
    stampNewHeader(file.header, handler().RawFlag());
    const std::byte* sources[5] = {static_cast<const std::byte*>(current),
                                   static_cast<const std::byte*>(channels ? channels[0] : nullptr),
                                   static_cast<const std::byte*>(channels ? channels[1] : nullptr),
                                   static_cast<const std::byte*>(channels ? channels[2] : nullptr),
                                   static_cast<const std::byte*>(channels ? channels[3] : nullptr)};
    m_lastChunks.clear();
    std::vector<std::byte> block;
    for (std::size_t done = 0; done < static_cast<std::size_t>(lines);) {
        const std::size_t chunk = std::min(kMaxLinesPerChunk, static_cast<std::size_t>(lines) - done);
        block.assign(chunk * kScanLineSize, std::byte{0});
        for (std::size_t k = 0; k < chunk; ++k)
            for (int a = 0; a < 5; ++a) {
                std::byte* to = block.data() + k * kScanLineSize + 4 * a;
                if (sources[a])
                    std::memcpy(to, sources[a] + 4 * (done + k), 4);
                else
                    putU32(to, handler().NoValueBits()); // a channel the caller does not have
            }
        if (!file.AppendDirect(block, m_error))
            return 0;
        file.header.numLines += static_cast<std::int32_t>(chunk);
        m_lastChunks.push_back(chunk);
        done += chunk;
    }
    return 1;
}

bool ZQSampleFileSet::writeTrailer()
{
    ZQCapFileInfo t = m_runScanHeader;
    std::memcpy(t.magic, m_trailerHeader.magic, 4);
    t.raw = m_trailerHeader.raw;
    t.version = m_trailerHeader.version;
    t.runStartTime = m_trailerHeader.runStartTime;
    t.fileType = kFileTypeTrailer;
    t.checksum = 0;
    const os::WaitStatus s = m_trailerMutex.wait(1000);
    if (s != os::WaitStatus::Signaled && s != os::WaitStatus::Abandoned) {
        m_error.SetError(kErrMutexTimeout, TrailerMutexName(m_folder).c_str());
        return false;
    }
    const auto bytes = t.Encode();
    // Rewritten in place under the mutex that every reader holds while it reads the trailer, so
    // no reader sees it half written; one write per scan keeps the run's disk traffic small.
    if (!m_trailerFd)
        m_trailerFd.reset(::open(m_trailerPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const int err = !m_trailerFd ? errno : os::pwriteAll(m_trailerFd.get(), os::bytesOf(bytes), 0).error;
    m_trailerMutex.release();
    if (err) {
        const CFileException fe = CFileException::fromErrno(err, m_trailerPath.string());
        m_error.SetError(&fe);
        return false;
    }
    m_trailerWritten = true;
    return true;
}

std::uint32_t ZQSampleFileSet::levelSampleFiles()
{
    // Lines still in a buffer whose flush failed (a full disk) never reach their file; the files
    // whose buffers flushed would hold lines that the others lack. Each line goes to every
    // capillary or to none: every file ends at the count of the shortest.
    std::optional<std::uint64_t> least;
    bool differ = false;
    for (auto& f : m_files) {
        CErrorCode ignored;
        (void)f->Flush(ignored);
        const auto lines = f->LinesInFile();
        if (!lines)
            continue;
        differ = differ || (least && *least != *lines) || *lines != m_lineCount;
        least = least ? std::min(*least, *lines) : *lines;
    }
    if (!least || !differ)
        return m_lineCount;
    for (auto& f : m_files) {
        const auto lines = f->LinesInFile();
        CErrorCode error;
        // The shortest files give up the lines left in their buffers too: a flush at the finish
        // could find room that the cut freed.
        if (lines && !f->CutBack(*least, error))
            error.MessageBoxA();
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*least, m_lineCount));
}

void ZQSampleFileSet::closeAll(bool deleteTemporary)
{
    CErrorCode fileError;
    if (m_runFiles && !m_singleFile) {
        const std::uint32_t lines = levelSampleFiles();
        if (lines < m_lineCount && m_runScan.isOpen()) {
            CFileException fe;
            if (!m_runScan.truncate(static_cast<std::uint64_t>(lines) * ZQScanDataHandler::ScanLength(m_caps),
                                    fe))
                m_error.SetError(&fe);
            m_runScanHeader.numLines = static_cast<std::int32_t>(lines);
            m_lineCount = lines;
        }
    }
    // The run scan and raw files get the closing time, as every file the library writes does.
    const std::uint32_t stopTime = m_setTimes ? now() : 0;
    if (m_runScan.isOpen()) {
        m_runScanHeader.numLines = static_cast<std::int32_t>(m_lineCount);
        if (stopTime)
            m_runScanHeader.runStopTime = stopTime;
        m_runScanHeader.checksum = 0;
        const auto bytes = m_runScanHeader.Encode();
        CFileException fe;
        if (!m_runScan.write(std::as_bytes(std::span(bytes)), fe) || !m_runScan.close(fe))
            m_error.SetError(&fe);
    }
    if (m_raw.IsWriting()) {
        m_rawHeader.numLines = static_cast<std::int32_t>(m_raw.PacketCount());
        if (stopTime)
            m_rawHeader.runStopTime = stopTime;
        m_rawHeader.checksum = 0;
        const auto bytes = m_rawHeader.Encode();
        m_raw.Close(std::as_bytes(std::span(bytes)), m_error);
    } else if (m_raw.IsOpen()) {
        m_raw.Close({}, fileError);
    }
    for (auto& f : m_files) {
        if (!f->IsOpen())
            continue;
        CErrorCode error;
        if (!f->Finish(stopTime, error))
            error.MessageBoxA();
    }
    m_singleFile = false;
    m_singleCapillary = -1;
    m_trailerFd.reset();
    m_writing = false;
    m_runFiles = false;
    ZQSharedScanBuffer::ResetSequence();
    // A run ended by an error keeps its trailer, its run scan file and its hold on the folder
    // until Close removes them, as after any run.
    if (!deleteTemporary)
        return;
    if (m_trailerWritten) {
        // Watchers take the trailer's disappearance as the end of the run.
        std::error_code ec;
        std::filesystem::remove(m_trailerPath, ec);
    }
    m_trailerWritten = false;
    if (!m_runScanPath.empty()) {
        const auto keep = os::Registry::getString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile");
        if (!keep || keep->empty() || (keep->front() != 'Y' && keep->front() != 'y')) {
            std::error_code ec;
            std::filesystem::remove(m_runScanPath, ec);
        }
    }
    m_runScanPath.clear();
    m_trailerMutex.close();
    m_runLock.close();
}

int ZQSampleFileSet::Close()
{
    if (m_handlers[m_handler])
        m_handlers[m_handler]->FreeBuffers();
    closeAll(true);
    return 1;
}

void ZQSampleFileSet::UpdateRunTime(float seconds)
{
    for (auto& f : m_files)
        f->header.runTime = std::trunc(f->header.runTime + seconds + 0.5f);
}

std::uint64_t ZQSampleFileSet::GetTmpFileLength() const
{
    std::error_code ec;
    const auto n = std::filesystem::file_size(m_runScanCreated, ec);
    return ec ? 0 : n;
}

int ZQSampleFileSet::Flush()
{
    bool ok = true;
    CFileException fe;
    if (!m_runScan.sync(fe)) {
        m_error.SetError(&fe);
        ok = false;
    }
    if (m_trailerFd && ::fsync(m_trailerFd.get()) != 0) {
        const CFileException trailerError = CFileException::fromErrno(errno, m_trailerPath.string());
        m_error.SetError(&trailerError);
        ok = false;
    }
    // Sample files get the lines waiting in their shared buffers.
    for (auto& f : m_files)
        ok = f->Flush(m_error) && ok;
    ok = m_raw.Sync(m_error) && ok;
    return ok ? 1 : 0;
}

int ZQSampleFileSet::OpenRawFile(const std::filesystem::path& path, int mode)
{
    if (mode != 0 && mode != 1) {
        // Refused before anything is closed: a raw file being written keeps going.
        m_error.SetError(kErrArgumentsOutOfRange, path.string().c_str());
        return 0;
    }
    if (m_raw.IsWriting()) {
        // A raw file written so far is finished with its header, as Close would.
        m_rawHeader.numLines = static_cast<std::int32_t>(m_raw.PacketCount());
        if (m_setTimes)
            m_rawHeader.runStopTime = now();
        m_rawHeader.checksum = 0;
        const auto bytes = m_rawHeader.Encode();
        m_raw.Close(std::as_bytes(std::span(bytes)), m_error);
    } else if (m_raw.IsOpen()) {
        CErrorCode ignored;
        m_raw.Close({}, ignored);
    }
    if (!m_raw.Open(path, mode, m_error))
        return 0;
    m_rawHeader = ZQCapFileInfo{};
    m_rawHeader.fileType = kFileTypeRunScan;
    stampNewHeader(m_rawHeader, 1);
    return 1;
}

int ZQSampleFileSet::WriteRawData(const CPktcodec& packet)
{
    if (!m_raw.WritePacket(packet, m_error))
        return 0;
    m_rawHeader.numLines = static_cast<std::int32_t>(m_raw.PacketCount());
    return 1;
}

int ZQSampleFileSet::ReadRawData(CPktcodec& packet, int& endOfFile, int readData)
{
    bool eof = false;
    const bool ok = m_raw.ReadPacket(packet, eof, readData != 0, m_error);
    endOfFile = eof ? 1 : 0;
    return ok ? 1 : 0;
}

std::uint64_t ZQSampleFileSet::GetRawFileReadPosition(std::uint64_t* fileLength) const
{
    if (fileLength)
        *fileLength = m_raw.FileLength();
    return m_raw.ReadPosition();
}

} // namespace sampleio
