// Sampleio.cpp -- Sampleio, the facade over the files of one run or one raw scan file.
#include <sampleio/Sampleio.h>

#include "RawScanFile.h"
#include "RunReader.h"
#include "SampleFileSet.h"

#include <algorithm>
#include <mutex>

namespace {

// Passes the public calls on to two objects: m_set, which writes runs and handles raw scan files,
// and m_reader, which reads runs. File names for both come from pathOf, built from the prefixes
// and usage counts kept here for each capillary. Errors of either side end up in m_set, where
// GetError finds them. Live objects are listed under one mutex, so that a change of instrument
// type can reset them all.
std::mutex& liveLock()
{
    static std::mutex m;
    return m;
}

// Touch the list only while holding liveLock().
std::vector<Sampleio*>& liveObjects()
{
    static std::vector<Sampleio*> v;
    return v;
}

int capillariesNow()
{
    int caps = 96;
    CSampleioNaming::GetInstrumentType(&caps);
    return caps;
}

} // namespace

// The object is listed last, when its reader and path function exist, so SetInstrumentType on
// another thread cannot reach it half built.
Sampleio::Sampleio() : m_set(std::make_unique<sampleio::ZQSampleFileSet>(capillariesNow()))
{
    reinitialise();
    std::lock_guard<std::mutex> g(liveLock());
    liveObjects().push_back(this);
}

// Leaves the list first, so no reset can reach an object that is closing; the inner block frees
// the lock before the files are closed.
Sampleio::~Sampleio()
{
    {
        std::lock_guard<std::mutex> g(liveLock());
        auto& v = liveObjects();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    m_set->Close();
}

// Brings the object to the state for the current instrument type, dropping prefixes and usage
// counts. SetInstrumentType calls it with liveLock() held, so it must not take that lock itself.
void Sampleio::reinitialise()
{
    int caps = 96, wells = 96;
    const CInstrumentType type = GetInstrumentType(&caps, &wells);
    // A set just made for the same capillaries (the constructor's call, before any reader) is
    // already in that state: making its hundreds of writers again cost more than the rest of it.
    const bool justMade =
        !m_reader && m_set->Capillaries() == caps && (caps > 96) == (type == kInstrument384);
    if (!justMade)
        m_set->SetCapillaries(caps, type == kInstrument384);
    if (!m_reader)
        m_reader = std::make_unique<sampleio::ZQRunReader>(caps);
    m_reader->Reset(caps);
    // The function reads the prefixes and usage counts when it is called, not now. Sample files
    // are created at the first packet, so names set between Open and that packet still count.
    m_set->SetPathFunction([this](const std::filesystem::path& folder, int i, bool sampleExt,
                                  bool capLayout) { return pathOf(folder, i, sampleExt, capLayout); });
    // Several plate passes: the pass to write is the one the run-control program published.
    m_set->SetIndexPositionSource(caps < wells ? wells / caps : 1,
                                  [](int position) { CSampleioNaming::SetIndexPosition(position); });
    m_prefixes.assign(static_cast<std::size_t>(caps), std::string());
    m_usage.assign(static_cast<std::size_t>(caps), 0);
}

// The type is stored first because reinitialise reads it back. Holding the lock through the loop
// keeps objects from being destroyed while they are reset.
void Sampleio::SetInstrumentType(CInstrumentType type)
{
    CSampleioNaming::SetInstrumentType(type);
    std::lock_guard<std::mutex> g(liveLock());
    for (Sampleio* s : liveObjects())
        s->reinitialise();
}

// The name is the prefix, the suffix repeated by the usage count, then the extension: prefix P,
// suffix S and count 2 give PSS. An index outside the arrays, negative ones included since they
// turn into huge unsigned values, gets no prefix and no suffix.
std::filesystem::path Sampleio::pathOf(const std::filesystem::path& folder, int capillary,
                                       bool sampleExtension, bool capillaryLayout) const
{
    const auto i = static_cast<std::size_t>(capillary);
    std::string name = i < m_prefixes.size() ? m_prefixes[i] : std::string();
    const std::string suffix = GetCapFileSuffix(capillary, capillaryLayout);
    for (int n = 0; i < m_usage.size() && n < m_usage[i]; ++n)
        name += suffix;
    name += sampleExtension ? GetCapFileExtension() : m_defaultExtension;
    return folder / name;
}

// Mode 0 reads a run and first closes the one being written; mode 1 writes a run and first closes
// the reader.
int Sampleio::Open(const char* folder, int mode, int finished, int runFiles, ZQCapFileInfo* headers,
                   int openRunScanFile)
{
    if (mode != 0 && mode != 1)
        return 1; // another mode does nothing and succeeds: the run's folder stays the one it was
    m_folder = folder ? folder : "";
    if (mode == 0) {
        m_set->Close();
        // Files of samples that share a name carry well suffixes; find them under those names.
        CalcWellIDUsage(static_cast<int>(m_prefixes.size()), m_prefixes.data(), m_usage.data());
        CErrorCode error;
        if (!m_reader->Open(
                m_folder, finished, headers, openRunScanFile,
                [this](int i) { return pathOf(m_folder, i, true, true); }, error))
            return readFailed(error);
        return 1;
    }
    m_reader->Close();
    // In write mode `finished` asks for the raw scan file.
    return m_set->OpenForWriting(m_folder, finished != 0, runFiles != 0, headers) ? 1 : 0;
}

// Stores a reader's error where GetError looks and returns 0, so that callers can return its
// result directly.
int Sampleio::readFailed(const CErrorCode& error)
{
    // As every recorded error does, this one closes the files the object holds open.
    m_reader->CloseFiles();
    m_set->SetError(error);
    return 0;
}

int Sampleio::Read(int capillary, FILE_ID file, std::uint32_t** current, std::uint32_t*** channels, int first,
                   int count, int* linesRead, ZQCapFileInfo* header, CByteArray* extendedHeader)
{
    CErrorCode error;
    // Reading borrows the set's current handler, the same one that converts packets for writing.
    if (!m_reader->Read(capillary, file, m_set->CurrentHandler(), current, channels, first, count, linesRead,
                        header, extendedHeader, error))
        return readFailed(error);
    // A writer's buffer that could not be opened is noted; the lines came from the file.
    if (error.IsError())
        m_set->SetError(error);
    return 1;
}

int Sampleio::Read(const char* path, std::uint32_t** current, std::uint32_t*** channels, int first, int count,
                   int* linesRead, ZQCapFileInfo* header, CByteArray* extendedHeader)
{
    CErrorCode error;
    if (!m_reader->Read(std::filesystem::path(path ? path : ""), m_set->CurrentHandler(), current, channels,
                        first, count, linesRead, header, extendedHeader, error))
        return readFailed(error);
    return 1;
}

int Sampleio::GetMaximumIntensity(std::uint32_t** values, const ZQCapFileInfo* headers)
{
    CErrorCode error;
    if (!m_reader->GetMaximumIntensity(values, headers, m_set->CurrentHandler(), error))
        return readFailed(error);
    return 1;
}

int Sampleio::Open(const char* folder, int capillary, ZQCapFileInfo& header, CByteArray* extendedHeader)
{
    // Kept here too, so that GetCapFilePath answers for this folder.
    m_folder = folder ? folder : "";
    return m_set->Open(m_folder, capillary, header, extendedHeader);
}

int Sampleio::OpenRawFile(const char* path, int mode)
{
    // The next packet read decides afresh whether leading reverse strokes are skipped.
    m_splitFirst = true;
    m_splitSkipReverse = false;
    return m_set->OpenRawFile(path ? path : "", mode);
}

int Sampleio::Close()
{
    m_reader->Close();
    return m_set->Close();
}

int Sampleio::Write(CPktcodec& packet, int dataType, ZQCapLoc* locations, int halfWidth,
                    const void* firstValues, const void* otherValues)
{
    return m_set->Write(packet, dataType, locations, halfWidth, firstValues, otherValues);
}

// Without channels, four null arrays are passed on and each gives the no-value marker; otherwise
// channels must have four entries.
int Sampleio::Write(int capillary, const void* current, const void* const* channels, int lines)
{
    const void* four[4] = {};
    if (channels)
        std::copy(channels, channels + 4, four);
    return m_set->Write(capillary, current, four, lines);
}

int Sampleio::ReadRawData(CPktcodec* packet, int* endOfFile, int readData)
{
    if (!packet || !endOfFile)
        return 0;
    return m_set->ReadRawData(*packet, *endOfFile, readData);
}

// Splits the next raw packet into a current and four channel arrays. The pointers lead into
// m_split and hold only until the next packet is split. The end of the file and a skipped packet
// both return 1 with zero counts, so callers must look at the counts and endOfFile as well.
int Sampleio::ReadRawData(std::uint16_t** current, std::uint16_t** channels, int* valuesPerChannel,
                          int* firstChannel, int* packetChannels, int* channelCount, int* endOfFile)
{
    auto zero = [&] {
        for (int* p : {valuesPerChannel, firstChannel, packetChannels, channelCount})
            if (p)
                *p = 0;
    };
    zero();
    CPktcodec packet;
    int eof = 0;
    if (!m_set->ReadRawData(packet, eof, 1))
        return 0;
    if (endOfFile)
        *endOfFile = eof;
    if (eof)
        return 1;
    // If the first packet has direction 0, packets are skipped until another direction comes: of
    // 0, 0, 1, 0 the first two are skipped and the last two are split. Write treats a run's
    // packets the same way.
    if (m_splitFirst) {
        m_splitFirst = false;
        m_splitSkipReverse = packet.Direction() == 0;
    }
    if (m_splitSkipReverse) {
        if (packet.Direction() == 0)
            return 1;
        m_splitSkipReverse = false;
    }
    sampleio::RawSplit split;
    CErrorCode error;
    if (!sampleio::SplitRawPacket(packet, m_set->Capillaries(), split, error)) {
        m_set->SetError(error);
        return 0;
    }
    m_split = std::move(split.storage);
    // Five equal arrays lie end to end, the current first: with 480 values each has 96, so channel
    // 0 starts at 96 and channel 3 at 384.
    const std::size_t per = m_split.size() / 5;
    if (current)
        *current = m_split.data();
    if (channels)
        for (int c = 0; c < 4; ++c)
            channels[c] = m_split.data() + (c + 1) * per;
    if (valuesPerChannel)
        *valuesPerChannel = split.valuesPerChannel;
    if (firstChannel)
        *firstChannel = split.firstChannel;
    if (packetChannels)
        *packetChannels = split.packetChannels;
    if (channelCount)
        *channelCount = split.channels;
    return 1;
}

int Sampleio::WriteRawData(CPktcodec* packet)
{
    return packet ? m_set->WriteRawData(*packet) : 0;
}

std::uint64_t Sampleio::GetRawFileReadPosition(std::uint64_t* fileLength)
{
    return m_set->GetRawFileReadPosition(fileLength);
}

// Counts up to the first null array or the first that starts with a no-value marker, integer or
// float; channels after such a gap are not counted. A non-null array must hold at least one value.
int Sampleio::GetNumOfChannels(const std::uint32_t* const* channels) const
{
    if (!channels)
        return 0;
    int n = 0;
    while (n < 4 && channels[n] && channels[n][0] != kNoValueInt && channels[n][0] != kNoValueFloatBits)
        ++n;
    return n;
}

// A 12-byte scan header and 20 bytes per capillary: 96 give 12 + 1920 = 1932. The 16-bit result
// holds up to 3276 capillaries.
std::uint16_t Sampleio::CalcScanLength(int capillaries)
{
    return static_cast<std::uint16_t>(12 + 20 * capillaries);
}

std::uint64_t Sampleio::GetTmpFileLength()
{
    return m_reader->RunScan().IsOpen() ? m_reader->RunScan().Length() : m_set->GetTmpFileLength();
}

// The range check is needed because SampleFile indexes without one. The rate comes from the
// writing side's header, not from the reader.
int Sampleio::GetScanRate(int capillary) const
{
    if (capillary < 0 || capillary >= m_set->Capillaries())
        return 0;
    return m_set->SampleFile(capillary).header.scanRate;
}
void Sampleio::SetCurrentType(CURRENT_DATA_TYPE type)
{
    m_set->SetCurrentType(type);
}

// An index out of range is ignored; a null prefix becomes an empty one.
void Sampleio::SetCapFilePrefix(int capillary, const char* prefix)
{
    if (capillary >= 0 && static_cast<std::size_t>(capillary) < m_prefixes.size())
        m_prefixes[static_cast<std::size_t>(capillary)] = prefix ? prefix : "";
}

// The suffix becomes the prefix, so a usage count above 0 makes pathOf add it again.
void Sampleio::SetDefaultFilePrefixes()
{
    for (std::size_t i = 0; i < m_prefixes.size(); ++i)
        m_prefixes[i] = GetCapFileSuffix(static_cast<int>(i), true);
}

// Opening a run for reading calculates the counts anew from the prefixes.
void Sampleio::SetWellIDUsage(int capillary, int count)
{
    if (capillary >= 0 && static_cast<std::size_t>(capillary) < m_usage.size())
        m_usage[static_cast<std::size_t>(capillary)] = count;
}

std::string Sampleio::GetCapFilePath(int capillary, int sampleExtension, int capillaryLayout) const
{
    return pathOf(m_folder, capillary, sampleExtension != 0, capillaryLayout != 0).string();
}

// The dot is added here, so the extension is passed without it; pathOf uses it when the sample
// extension is not asked for.
void Sampleio::SetDefaultProcExt(const char* extension)
{
    m_defaultExtension = std::string(".") + (extension ? extension : "");
}

void Sampleio::EmptyTmpFilePath()
{
    m_set->EmptyTmpFilePath();
}
void Sampleio::UpdateRunTime(float seconds)
{
    m_set->UpdateRunTime(seconds);
}
void Sampleio::DoNotSetTimesAndVersionInSHDR()
{
    m_set->DoNotSetTimesAndVersionInSHDR();
}
int Sampleio::Flush()
{
    return m_set->Flush();
}
CErrorCode Sampleio::GetError() const
{
    return m_set->Error();
}
// Clearing does not resume a stopped run: with no run being written, the next packet Write records
// a wrong-open error instead of keeping the first cause.
void Sampleio::ClearError()
{
    m_set->ClearError();
}
