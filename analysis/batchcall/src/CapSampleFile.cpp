// CapSampleFile.cpp -- reading a sample data file into a record and writing a record back, with
// the file's checksum kept right on every path.
#include "batchcall/CapSampleFile.h"

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/RegularFile.h>
#include <os/Root.h>

#include <sampleio/CapFileInfo.h>
#include <xhdr/xhdr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace batchcall {

namespace {

// The standard header is the last block of a sample file: scans come first, then the extended
// header, then this one. Offsets stored in it count back from the end of the file.
constexpr std::size_t kHeaderSize = capfile::kSize;
constexpr int kErrShort = 34; // ERANGE, as the file layer has always reported a short file
constexpr int kErrReadOnly = 13;
constexpr int kErrTooLong = 1;

// 5 becomes 8 and 8 stays 8; the outer remainder turns the padding of 4 for an exact multiple into
// 0. A value within 3 of the 32-bit limit would wrap, so ReadExtHeader checks its limit before
// calling this.
std::uint32_t RoundUp4(std::uint32_t n)
{
    return n + (4 - n % 4) % 4;
}

std::span<std::byte> Bytes(std::vector<std::uint8_t>& v)
{
    return os::writableBytesOf(v);
}

// --- the extended header, read side --------------------------------------------------------------

class ExtReader {
public:
    // Keeps bare pointers into the vector, so a reader must not be used after the vector is
    // resized or destroyed.
    ExtReader(const std::vector<std::uint8_t>& ext)
        : m_start(ext.empty() ? nullptr : ext.data()), m_bound(ext.data() + ext.size())
    { }

    bool Find(const char* key, std::uint32_t type, xhdr_item& item) const
    {
        // An empty header finds nothing, and an item stored under the key with a different type
        // counts as absent, so callers can read item.data as the type they asked for.
        return m_start && xhdr_find_length(key, m_start, &item, m_bound) != 0 && item.type == type;
    }
    std::string String(const char* key) const
    {
        xhdr_item item;
        if (!Find(key, XHDR_ASCII, item))
            return {};
        const char* text = reinterpret_cast<const char*>(item.data);
        // The text ends at its first zero or at the item's count, whichever comes first, so an
        // item without a closing zero is not read past its end.
        return std::string(text, ::strnlen(text, item.count));
    }
    // The single-value readers leave the target alone when the key is missing or the item is
    // empty. Callers depend on this for defaults, and must reset a field themselves if an old
    // value must not remain.
    template <class T>
    void Long(const char* key, T& value) const
    {
        xhdr_item item;
        if (Find(key, XHDR_LONG, item) && item.count > 0)
            value = static_cast<T>(xhdr_long_at(item.data, 0));
    }
    void Short(const char* key, std::int16_t& value) const
    {
        xhdr_item item;
        if (Find(key, XHDR_SHORT, item) && item.count > 0)
            value = xhdr_short_at(item.data, 0);
    }
    void Float(const char* key, float& value) const
    {
        xhdr_item item;
        if (Find(key, XHDR_FLOAT, item) && item.count > 0)
            value = xhdr_float_at(item.data, 0);
    }
    void Byte(const char* key, std::uint8_t& value) const
    {
        xhdr_item item;
        if (Find(key, XHDR_BYTE, item) && item.count > 0)
            value = item.data[0];
    }
    // Unlike the single-value readers, the list readers return an empty list for a missing key, so
    // assigning the result replaces what was there.
    std::vector<std::int32_t> Longs(const char* key) const
    {
        std::vector<std::int32_t> out;
        xhdr_item item;
        if (Find(key, XHDR_LONG, item))
            for (std::uint32_t i = 0; i < item.count; ++i)
                out.push_back(xhdr_long_at(item.data, i));
        return out;
    }
    std::vector<float> Floats(const char* key) const
    {
        std::vector<float> out;
        xhdr_item item;
        if (Find(key, XHDR_FLOAT, item))
            for (std::uint32_t i = 0; i < item.count; ++i)
                out.push_back(xhdr_float_at(item.data, i));
        return out;
    }

private:
    const std::uint8_t* m_start;
    const std::uint8_t* m_bound;
};

// Indexed by channel, then base, dye and filter. Reading and writing share these tables, so a
// changed key would no longer find items in files already written.
const char* kChannelKeys[4][3] = {
    {"CHEMISTRY.CHANNEL1.BASE", "CHEMISTRY.CHANNEL1.DYE", "CHEMISTRY.CHANNEL1.FILTER"},
    {"CHEMISTRY.CHANNEL2.BASE", "CHEMISTRY.CHANNEL2.DYE", "CHEMISTRY.CHANNEL2.FILTER"},
    {"CHEMISTRY.CHANNEL3.BASE", "CHEMISTRY.CHANNEL3.DYE", "CHEMISTRY.CHANNEL3.FILTER"},
    {"CHEMISTRY.CHANNEL4.BASE", "CHEMISTRY.CHANNEL4.DYE", "CHEMISTRY.CHANNEL4.FILTER"},
};
const char* kSignalKeys[4] = {"S/N.CHANNEL1.SIGNAL", "S/N.CHANNEL2.SIGNAL", "S/N.CHANNEL3.SIGNAL",
                              "S/N.CHANNEL4.SIGNAL"};
const char* kNoiseKeys[4] = {"S/N.CHANNEL1.NOISE", "S/N.CHANNEL2.NOISE", "S/N.CHANNEL3.NOISE",
                             "S/N.CHANNEL4.NOISE"};

// Fills the analysis from the extended header. The keys, their types and the conditions on the
// counted lists mirror WriteKeys; a change to one side needs the same change on the other.
void ReadAnalysis(const ExtReader& x, AnalysisRecord& a)
{
    x.Short("BASES CALLED", a.basesCalled);
    x.Long("END GOOD SEQUENCE", a.endGoodSequence);
    x.Long("END SEQUENCE", a.endSequence);
    x.Long("END TRACE PROCESSING", a.endTraceProcessing);
    x.Long("END SIGNAL", a.endSignal);
    x.Long("END RAW DATA", a.endRawData);
    a.peakPositions = x.Longs("PEAK POSITIONS");
    x.Float("QUALITY INDEX", a.qualityIndex);
    a.qualityScores = x.Floats("QUALITY SCORES");
    a.sequence = x.String("SEQUENCE");
    a.basecallError = x.String("BASECALL ERROR");
    const std::vector<float> strengths = x.Floats("RELATIVE SIGNAL STRENGTH VALUES");
    a.relativeStrengths.clear();
    // The file holds one flat list with four values per base. An incomplete last group is dropped:
    // 10 values give two bases.
    for (std::size_t i = 0; i + 4 <= strengths.size(); i += 4)
        a.relativeStrengths.push_back({strengths[i], strengths[i + 1], strengths[i + 2], strengths[i + 3]});
    a.baseDescriptors.clear();
    xhdr_item item;
    if (x.Find("BASES DESCRIPTORS", XHDR_SHORT, item))
        for (std::uint32_t i = 0; i + 2 <= item.count; i += 2) {
            // Each 32-bit descriptor is stored as two shorts, the low half first: 1 then 3 give
            // 0x00030001. Going through unsigned 16-bit values keeps a negative low half from
            // spreading its sign into the high half.
            const auto low = static_cast<std::uint16_t>(xhdr_short_at(item.data, i));
            const auto high = static_cast<std::uint16_t>(xhdr_short_at(item.data, i + 1));
            a.baseDescriptors.push_back(static_cast<std::int32_t>(low | std::uint32_t{high} << 16));
        }
    x.Long("START GOOD SEQUENCE", a.startGoodSequence);
    x.Long("START SEQUENCE", a.startSequence);
    x.Long("START TRACE PROCESSING", a.startTraceProcessing);
    x.Long("START SIGNAL", a.startSignal);
    x.Long("START RAW DATA", a.startRawData);

    // Set to 0 first because Long keeps the old value when the key is missing, and the lists below
    // are read only for a positive count.
    a.zonesMeasured = 0;
    x.Long("S/N.ZONES MEASURED", a.zonesMeasured);
    a.zoneStartPoints.clear();
    a.zoneEndPoints.clear();
    for (int c = 0; c < 4; ++c) {
        a.signal[c].clear();
        a.noise[c].clear();
    }
    if (a.zonesMeasured > 0) {
        a.zoneStartPoints = x.Longs("S/N.ZONES START POINTS");
        a.zoneEndPoints = x.Longs("S/N.ZONES END POINTS");
        for (int c = 0; c < 4; ++c) {
            a.signal[c] = x.Longs(kSignalKeys[c]);
            a.noise[c] = x.Longs(kNoiseKeys[c]);
        }
    }
    // Reset for the same reason as the zone count: a missing key must read as nothing measured.
    a.spacingBasesMeasured = 0;
    x.Long("SPACING.BASES MEASURED", a.spacingBasesMeasured);
    a.spacingPositions.clear();
    a.spacingGaps.clear();
    a.spacingFwhm.clear();
    if (a.spacingBasesMeasured > 0) {
        a.spacingPositions = x.Longs("SPACING.BASES POSITIONS");
        a.spacingGaps = x.Longs("SPACING.GAP VALUES");
        a.spacingFwhm = x.Floats("SPACING.FWHM VALUES");
    }
    x.Long("NUMBER OF CURRENT FIX AREAS", a.currentFixAreas);
    x.Float("SPECTRAL SEPARATION OVERALL QUALITY", a.specSepOverallQuality);
    a.specSepQualityValues = x.Floats("SPECTRAL SEPARATION QUALITY VALUES");
    x.Long("SPECTRAL SEPARATION DEPTH", a.specSepDepth);
    a.psdNumberOfPoints = x.Longs("PSD.NUMBER OF POINTS");
}

// --- the extended header, write side -------------------------------------------------------------

class ExtWriter {
public:
    // The end is kept as an offset, not a pointer, because growing the buffer can move its
    // storage.
    ExtWriter(std::vector<std::uint8_t>& buffer, std::size_t end) : m_buf(buffer), m_end(end) { }

    std::size_t end() const { return m_end; }

    bool String(const char* key, const std::string& text)
    {
        // The closing zero is counted in the size, which only feeds the room estimate; the put
        // itself is given a count of 0 for text.
        return Put(key, XHDR_ASCII, 0, text.c_str(), text.size() + 1);
    }
    bool Byte(const char* key, std::uint8_t v) { return Put(key, XHDR_BYTE, 1, &v, 1); }
    bool Short(const char* key, std::int16_t v) { return Put(key, XHDR_SHORT, 1, &v, 2); }
    bool Long(const char* key, std::int32_t v) { return Put(key, XHDR_LONG, 1, &v, 4); }
    bool Float(const char* key, float v) { return Put(key, XHDR_FLOAT, 1, &v, 4); }
    bool Longs(const char* key, const std::vector<std::int32_t>& v)
    {
        return Put(key, XHDR_LONG, static_cast<std::uint32_t>(v.size()), v.data(), 4 * v.size());
    }
    bool Floats(const char* key, const std::vector<float>& v)
    {
        return Put(key, XHDR_FLOAT, static_cast<std::uint32_t>(v.size()), v.data(), 4 * v.size());
    }
    bool Shorts(const char* key, const std::vector<std::int16_t>& v)
    {
        return Put(key, XHDR_SHORT, static_cast<std::uint32_t>(v.size()), v.data(), 2 * v.size());
    }

private:
    // Grows the buffer ahead of a put by an estimate of what the item takes; a put that still
    // finds no room grows it further and is tried again.
    bool Put(const char* key, std::uint32_t type, std::uint32_t count, const void* data,
             std::size_t valueBytes)
    {
        const std::size_t keyLength = std::strlen(key);
        const std::size_t dots = static_cast<std::size_t>(std::count(key, key + keyLength, '.'));
        // One byte, a length of one or two bytes, then the key with its zero. "PLATE ID" with a
        // five-byte value takes 1 + 1 + 8 + 1 = 11 key bytes, and the estimate is 11 + 4 * (0 + 2
        // * 5) = 51.
        const std::size_t keyBytes = 1 + (keyLength + 1 > 0xFF ? 2 : 1) + keyLength + 1;
        const std::size_t estimate = keyBytes + 4 * (dots + 2 * valueBytes);
        if (m_end + estimate >= m_buf.size())
            Grow(estimate);
        // The estimate can fall short, so a put without room grows the buffer and repeats. The
        // limit of eight tries ends the loop if growth does not help.
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Worked out anew for each try, since Grow may have moved the buffer.
            std::uint8_t* endPosition = m_buf.data() + m_end;
            const xhdr_put_result r = xhdr_put_checked(key, m_buf.data(), m_buf.data() + m_buf.size(), type,
                                                       count, data, endPosition);
            if (r == xhdr_put_result::ok) {
                // The end moves only after a successful put, so a failed try leaves the next one
                // starting from the same place.
                m_end = static_cast<std::size_t>(endPosition - m_buf.data());
                return true;
            }
            if (r == xhdr_put_result::type_clash) // another kind of item under the key stays
                return true;
            if (r != xhdr_put_result::no_room)
                return false;
            Grow(estimate + keyBytes + valueBytes + 64);
        }
        return false;
    }

    void Grow(std::size_t estimate)
    {
        // Grows by at least 2048 bytes so that small items do not each cause a resize, and by
        // whole words: an estimate of 1025 asks for 2050 and gets 2052.
        std::size_t by = std::max<std::size_t>(2048, 2 * estimate);
        by += (4 - by % 4) % 4;
        m_buf.resize(m_buf.size() + by, 0);
    }

    // The caller's buffer, which grows in place; it must outlive the writer.
    std::vector<std::uint8_t>& m_buf;
    std::size_t m_end;
};

// Puts the record's items one after another and stops at the first that fails. Items put before
// the failure stay in the buffer, so the caller must discard it when this returns false.
bool WriteKeys(ExtWriter& w, const SampleRecord& r)
{
    bool ok = w.String("PLATE ID", r.plateId) && w.String("SAMPLE NAME", r.sampleName) &&
              w.String("COMMENT", r.comment) && w.String("CHEMISTRY.NAME", r.chemistryName) &&
              w.String("CHEMISTRY.APPLICATION", r.chemistryApplication) &&
              w.String("CHEMISTRY.BEAMSPLITTER A", r.beamSplitterA) &&
              w.String("CHEMISTRY.BEAMSPLITTER B", r.beamSplitterB) &&
              w.Byte("CHEMISTRY.LASER MODE", r.laserMode);
    for (int c = 0; ok && c < 4; ++c) {
        // A channel without a base of its own is written with the letter from the header's base
        // order field.
        const std::string base = r.channels[c].base.empty() ? r.BaseOrderText(c) : r.channels[c].base;
        ok = w.String(kChannelKeys[c][0], base) && w.String(kChannelKeys[c][1], r.channels[c].dye) &&
             w.String(kChannelKeys[c][2], r.channels[c].filter);
    }
    ok = ok && w.String("BAR CODE", r.barCode) && w.String("MACHINE ID", r.machineId) &&
         w.String("WELL ID", r.wellId) && w.String("BASE CALLER", r.analysis.baseCaller);
    if (!ok)
        return false;
    const AnalysisRecord& a = r.analysis;
    // A failed base calling is recorded by its error text alone; the results that follow are not
    // put.
    if (!a.basecallError.empty())
        return w.String("BASECALL ERROR", a.basecallError);

    std::vector<float> strengths;
    for (const auto& s : a.relativeStrengths)
        strengths.insert(strengths.end(), s.begin(), s.end());
    std::vector<std::int16_t> descriptors;
    // Splits each descriptor the way ReadAnalysis joins it, low half first: 0x00030001 becomes 1
    // and 3.
    for (std::int32_t d : a.baseDescriptors) {
        const auto u = static_cast<std::uint32_t>(d);
        descriptors.push_back(static_cast<std::int16_t>(u & 0xFFFF));
        descriptors.push_back(static_cast<std::int16_t>(u >> 16));
    }
    ok = w.Short("BASES CALLED", a.basesCalled) && w.Long("END GOOD SEQUENCE", a.endGoodSequence) &&
         w.Long("END SEQUENCE", a.endSequence) && w.Long("END TRACE PROCESSING", a.endTraceProcessing) &&
         w.Long("END SIGNAL", a.endSignal) && w.Long("END RAW DATA", a.endRawData) &&
         w.Longs("PEAK POSITIONS", a.peakPositions) && w.Float("QUALITY INDEX", a.qualityIndex) &&
         w.Floats("QUALITY SCORES", a.qualityScores) && w.String("SEQUENCE", a.sequence) &&
         w.Floats("RELATIVE SIGNAL STRENGTH VALUES", strengths) &&
         w.Shorts("BASES DESCRIPTORS", descriptors) && w.Long("START GOOD SEQUENCE", a.startGoodSequence) &&
         w.Long("START SEQUENCE", a.startSequence) &&
         w.Long("START TRACE PROCESSING", a.startTraceProcessing) && w.Long("START SIGNAL", a.startSignal) &&
         w.Long("START RAW DATA", a.startRawData) && w.Long("S/N.ZONES MEASURED", a.zonesMeasured);
    // ReadAnalysis looks for these lists only when the count is positive, so they are written
    // under the same condition.
    if (ok && a.zonesMeasured > 0) {
        ok = w.Longs("S/N.ZONES START POINTS", a.zoneStartPoints) &&
             w.Longs("S/N.ZONES END POINTS", a.zoneEndPoints);
        for (int c = 0; ok && c < 4; ++c)
            ok = w.Longs(kSignalKeys[c], a.signal[c]);
        for (int c = 0; ok && c < 4; ++c)
            ok = w.Longs(kNoiseKeys[c], a.noise[c]);
    }
    ok = ok && w.Long("SPACING.BASES MEASURED", a.spacingBasesMeasured);
    // The spacing lists follow the same rule as the zone lists.
    if (ok && a.spacingBasesMeasured > 0)
        ok = w.Longs("SPACING.BASES POSITIONS", a.spacingPositions) &&
             w.Longs("SPACING.GAP VALUES", a.spacingGaps) && w.Floats("SPACING.FWHM VALUES", a.spacingFwhm);
    return ok && w.Long("NUMBER OF CURRENT FIX AREAS", a.currentFixAreas) &&
           w.Float("SPECTRAL SEPARATION OVERALL QUALITY", a.specSepOverallQuality) &&
           w.Floats("SPECTRAL SEPARATION QUALITY VALUES", a.specSepQualityValues) &&
           w.Long("SPECTRAL SEPARATION DEPTH", a.specSepDepth) &&
           w.Longs("PSD.NUMBER OF POINTS", a.psdNumberOfPoints);
}

// A text field written without padding: at most `limit` characters and a zero; the bytes behind
// the zero keep what the field held.
void PutText(std::vector<std::uint8_t>& h, std::size_t at, const std::string& text, std::size_t limit)
{
    // Stops at a zero inside the text as well as at the limit. The limit must be one less than the
    // field's size to leave room for the closing zero: the filter fields lie 30 bytes apart and
    // are given 29.
    const std::size_t n = std::min({text.size(), limit, std::strlen(text.c_str())});
    std::memcpy(h.data() + at, text.data(), n);
    h[at + n] = 0;
}

// The array's size decides how many bytes are copied, so resizing a record field changes what is
// read from the header. The range is not checked here; offset plus size must lie within the
// header.
template <std::size_t N>
void GetBytes(const std::vector<std::uint8_t>& h, std::size_t at, std::array<std::uint8_t, N>& out)
{
    std::memcpy(out.data(), h.data() + at, N);
}
template <std::size_t N>
void PutBytes(std::vector<std::uint8_t>& h, std::size_t at, const std::array<std::uint8_t, N>& in)
{
    std::memcpy(h.data() + at, in.data(), N);
}

} // namespace

// XORs the little-endian 32-bit words; up to three bytes left at the end are not counted, so 10
// bytes give the sum of the first 8. Since XOR undoes itself, a part's sum can be taken out of a
// total again, which Flush uses to avoid reading the scans.
std::uint32_t xhdr_checksum(const std::uint8_t* bytes, std::size_t n)
{
    std::uint32_t sum = 0;
    const std::span<const std::byte> b(reinterpret_cast<const std::byte*>(bytes), n);
    for (std::size_t i = 0; i + 4 <= n; i += 4)
        sum ^= os::loadLE32(b, i);
    return sum;
}

// The ten-byte field need not end in a zero, so its length is bounded by the field size.
std::string SampleRecord::BaseOrderText(int c) const
{
    const auto& field = baseOrder[static_cast<std::size_t>(c)];
    return std::string(field.data(), ::strnlen(field.data(), field.size()));
}

// Closing writes pending changes, and a destructor cannot report a failure. A caller that needs to
// know whether they reached the file calls Close itself.
CapSampleFile::~CapSampleFile()
{
    Close();
}

// Returns 0, the error of the failed open, or -1 when a file is already open. Creating fails if
// the path exists, because of O_EXCL, and a request to create is ignored for read-only use.
int CapSampleFile::Open(const std::string& path, bool readOnly, bool create)
{
    if (m_fd)
        return -1;
    int flags = O_CLOEXEC | (readOnly ? O_RDONLY : O_RDWR);
    if (create && !readOnly)
        flags |= O_CREAT | O_EXCL;
    // A FIFO, a device or a folder is no sample file: refused before anything waits on it.
    os::RegularFile file = os::openRegularFile(os::hostPath(path), flags, 0666);
    if (!file)
        return file.error;
    m_fd = std::move(file.fd);
    m_readOnly = readOnly;
    // Marks a file that has no content yet, so the read methods answer from memory instead of
    // looking for a header.
    m_created = create && !readOnly;
    m_scansSized = false;
    return 0;
}

// Copies the whole source to the start of the target, then keeps the source open for reading while
// changes are written to the target. The full copy comes first because Flush may rewrite only the
// trailer and relies on the scans being in place. The target descriptor still belongs to the
// caller.
int CapSampleFile::OpenCopy(const std::string& source, int target)
{
    if (m_fd)
        return -1;
    os::RegularFile file = os::openRegularFile(os::hostPath(source), O_RDONLY);
    if (!file)
        return file.error;
    os::UniqueFd fd = std::move(file.fd);
    std::string bytes;
    if (const os::IoResult r = os::readAll(fd.get(), bytes); !r.ok())
        return r.error;
    if (const os::IoResult r = os::pwriteAll(target, std::as_bytes(std::span(bytes.data(), bytes.size())), 0);
        !r.ok())
        return r.error;
    // The members change only after the copy has succeeded, so a failure leaves the object closed.
    m_fd = std::move(fd);
    m_copyTo = target;
    m_readOnly = false;
    m_created = false;
    m_scansSized = false;
    return 0;
}

// Asked of the system each time, since Flush can change the length.
int CapSampleFile::FileLength(std::uint64_t& length) const
{
    struct stat st;
    if (::fstat(m_fd.get(), &st) != 0)
        return errno;
    length = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

// Reads as many bytes as the vector already holds; its size is the request. A file that ends
// sooner gives kErrShort instead of a partly filled buffer passing as complete.
int CapSampleFile::ReadAt(std::uint64_t offset, std::vector<std::uint8_t>& into) const
{
    const os::IoResult r = os::preadAll(m_fd.get(), Bytes(into), static_cast<off_t>(offset));
    if (!r.ok())
        return r.error;
    return r.bytes < into.size() ? kErrShort : 0;
}

// Finds where the scans end. The stored offset counts from the end of the file: a length of 10000
// and an offset of 1500 put the trailer at 8500. An offset of 0 means there is no extended header,
// so only the standard header follows the scans. ReadHeader must have succeeded before.
int CapSampleFile::TrailerStart(std::uint64_t& start) const
{
    std::uint64_t length = 0;
    if (int e = FileLength(length))
        return e;
    std::uint32_t trailer = os::loadLE32(os::bytesOf(*m_header), capfile::kExtHeaderOffset);
    if (trailer == 0)
        trailer = kHeaderSize;
    // An offset that points before the file has no sound size; such a file is refused.
    if (trailer > length)
        return kErrShort;
    start = length - trailer;
    return 0;
}

// Reads the header once and keeps it only after the checks pass, so a held header has a version in
// the accepted range.
int CapSampleFile::ReadHeader()
{
    if (m_header)
        return 0;
    std::uint64_t length = 0;
    if (int e = FileLength(length))
        return e;
    // Without this check the subtraction below would wrap for a file smaller than the header.
    if (length < kHeaderSize)
        return kErrShort;
    std::vector<std::uint8_t> h(kHeaderSize);
    if (int e = ReadAt(length - kHeaderSize, h))
        return e;
    const float version = os::loadLEFloat(Bytes(h), capfile::kVersion);
    // Written as a negated range so that a NaN, which fails every comparison, is refused as well.
    if (!(version >= 1.1f && version <= 1000.0f))
        return kErrShort;
    m_header = std::move(h);
    return 0;
}

// Loads the extended header into m_ext once; ReadHeader must come first, because length and offset
// are in the standard header. A length of 0 is no error and leaves m_ext empty.
int CapSampleFile::ReadExtHeader()
{
    if (!m_ext.empty())
        return 0;
    // The stated length may stop at the end marker; the padding behind it belongs to the header.
    const std::uint32_t stated = os::loadLE32(Bytes(*m_header), capfile::kExtHeaderLength);
    // Checked before rounding and allocating, so a damaged length can neither wrap nor ask for a
    // huge buffer.
    if (stated > kMaxExtHeader)
        return kErrTooLong;
    // A stated length of 1001 is read as 1004 bytes, which takes in the padding.
    const std::uint32_t length = RoundUp4(stated);
    if (length == 0)
        return 0;
    std::uint64_t fileLength = 0;
    if (int e = FileLength(fileLength))
        return e;
    const std::uint32_t offset = os::loadLE32(Bytes(*m_header), capfile::kExtHeaderOffset);
    // A larger offset would make the unsigned subtraction below wrap.
    if (offset > fileLength)
        return kErrShort;
    std::vector<std::uint8_t> ext(length);
    if (int e = ReadAt(fileLength - offset, ext))
        return e;
    m_ext = std::move(ext);
    return 0;
}

// Turns the two held headers into m_record. Fixed fields come from the standard header and named
// items from the extended one. Both must be loaded, and m_record must be fresh, because single
// values missing from the extended header are left as they are.
void CapSampleFile::DecodeRecord()
{
    const std::span<const std::byte> h = Bytes(*m_header);
    const std::vector<std::uint8_t>& raw = *m_header;
    SampleRecord& r = m_record;
    // These words are carried as plain numbers and written back by EncodeHeader at the same
    // offsets.
    for (std::size_t i = 0; i < kHeaderWordOffsets.size(); ++i)
        r.headerWords[i] = os::loadLE32(h, kHeaderWordOffsets[i]);
    for (std::size_t i = 0; i < 16; ++i)
        r.matrix[i] = os::loadLEFloat(h, capfile::kSpectralMatrix + 4 * i);
    GetBytes(raw, capfile::kOperator, r.operatorBytes);
    for (std::size_t c = 0; c < 4; ++c)
        std::memcpy(r.baseOrder[c].data(), raw.data() + capfile::kBaseOrder + 10 * c, 10);
    GetBytes(raw, capfile::kInstrumentId, r.instrumentId);
    GetBytes(raw, 420, r.bytes420);
    GetBytes(raw, capfile::kRunId, r.runId);
    const auto columns = static_cast<std::int32_t>(os::loadLE32(h, capfile::kNumColumns));
    const auto rows = static_cast<std::int32_t>(os::loadLE32(h, capfile::kNumRows));
    // A plate size below 1 is replaced by 12 columns and 8 rows, so later code does not meet an
    // empty plate.
    r.plateColumns = columns < 1 ? 12 : columns;
    r.plateRows = rows < 1 ? 8 : rows;
    // Only the value 1 marks raw data; any other value reads as processed. EncodeHeader writes
    // just 0 or 1.
    r.processed = os::loadLE32(h, capfile::kRaw) != 1;
    r.saturated = os::loadLE32(h, capfile::kSaturated) != 0;
    r.version = os::loadLEFloat(h, capfile::kVersion);
    r.runStartTime = os::loadLE32(h, capfile::kRunStartTime);
    r.runStopTime = os::loadLE32(h, capfile::kRunStopTime);
    r.numberOfLines = static_cast<std::int32_t>(os::loadLE32(h, capfile::kNumLines));
    r.scanRateCode = static_cast<std::int32_t>(os::loadLE32(h, capfile::kScanRate));
    r.capillaryCount = raw[capfile::kNumCapillariesPre30];
    r.capillaryUsage = raw[capfile::kCapUsage];

    const ExtReader x(m_ext);
    r.plateId = x.String("PLATE ID");
    r.sampleName = x.String("SAMPLE NAME");
    r.comment = x.String("COMMENT");
    r.chemistryName = x.String("CHEMISTRY.NAME");
    r.chemistryApplication = x.String("CHEMISTRY.APPLICATION");
    r.beamSplitterA = x.String("CHEMISTRY.BEAMSPLITTER A");
    r.beamSplitterB = x.String("CHEMISTRY.BEAMSPLITTER B");
    x.Byte("CHEMISTRY.LASER MODE", r.laserMode);
    for (int c = 0; c < 4; ++c) {
        r.channels[c].base = x.String(kChannelKeys[c][0]);
        r.channels[c].dye = x.String(kChannelKeys[c][1]);
        r.channels[c].filter = x.String(kChannelKeys[c][2]);
    }
    r.barCode = x.String("BAR CODE");
    r.machineId = x.String("MACHINE ID");
    r.wellId = x.String("WELL ID");
    r.analysis.baseCaller = x.String("BASE CALLER");
    ReadAnalysis(x, r.analysis);

    // Files older than base descriptors: every base is a plain call of the channel its letter names.
    AnalysisRecord& a = r.analysis;
    if (a.baseDescriptors.empty()) {
        for (char letter : a.sequence) {
            a.baseDescriptors.push_back(0);
            std::array<float, 4> strength{};
            // A letter that no channel carries falls to channel 0. With the order G, A, T, C, the
            // letter T gives the strengths {0, 0, 1, 0}.
            int channel = 0;
            for (int c = 0; c < 4; ++c)
                if (r.baseOrder[c][0] == letter) {
                    channel = c;
                    break;
                }
            strength[channel] = 1.0f;
            a.relativeStrengths.push_back(strength);
        }
    }
}

// Gives the record as it now stands. For a new file or one with a pending SetRecord that is the
// held record; decoding the file again would lose the change.
int CapSampleFile::ReadRecord(SampleRecord& out)
{
    if (!m_fd)
        return EBADF;
    if (!m_created && !m_headerDirty) {
        if (int e = ReadHeader())
            return e;
        if (int e = ReadExtHeader())
            return e;
        // Starts from defaults so that values of an earlier decoding do not show through where a
        // key is missing.
        m_record = SampleRecord{};
        DecodeRecord();
    }
    out = m_record;
    return 0;
}

// Only holds the record; Flush or Close writes it. Until then ReadRecord returns this version.
int CapSampleFile::SetRecord(const SampleRecord& record)
{
    if (m_readOnly)
        return kErrReadOnly;
    m_record = record;
    m_headerDirty = true;
    return 0;
}

// Works out the count from the bytes before the trailer without reading them, and sizes m_scans
// for ReadScans. New scans, or a size already found, are used as they are.
int CapSampleFile::GetScanCount(std::uint32_t& count)
{
    if (!m_fd)
        return EBADF;
    if (!m_created && !m_scansDirty && !m_scansSized) {
        if (int e = ReadHeader())
            return e;
        std::uint64_t start = 0;
        if (int e = TrailerStart(start))
            return e;
        m_scans.assign(start, 0);
        m_scansSized = true;
    }
    // Rounds down, so bytes of an incomplete last scan are not counted.
    count = static_cast<std::uint32_t>(m_scans.size() / kScanBytes);
    return 0;
}

// Needs GetScanCount or SetScans first: while m_scans is empty nothing is copied and the result is
// still 0. Unless new scans are pending, the data is read from the file on each call.
int CapSampleFile::ReadScans(std::span<std::uint8_t> out)
{
    if (!m_fd)
        return EBADF;
    if (!m_created && !m_scansDirty && !m_scans.empty())
        if (int e = ReadAt(0, m_scans))
            return e;
    // Dividing and multiplying again cuts the held bytes to whole scans. The output's size limits
    // the copy too, so a smaller buffer gets the first part only.
    const std::size_t n = std::min(out.size(), m_scans.size() / kScanBytes * kScanBytes);
    if (n > 0)
        std::memcpy(out.data(), m_scans.data(), n);
    return 0;
}

// Holds exactly `count` scans: surplus data is cut off and missing data filled with zeros. The
// file is not touched until Flush.
int CapSampleFile::SetScans(std::uint32_t count, std::span<const std::uint8_t> data)
{
    if (m_readOnly)
        return kErrReadOnly;
    m_scans.assign(data.begin(),
                   data.begin() + std::min<std::size_t>(data.size(), std::size_t{count} * kScanBytes));
    m_scans.resize(std::size_t{count} * kScanBytes, 0);
    m_scansDirty = true;
    m_scansSized = true;
    return 0;
}

// The part of the file's checksum that does not come from the scans: the standard header up to its
// checksum field, and the extended header if the file has one. It loads both headers as a side
// effect, which Flush relies on.
int CapSampleFile::TrailerChecksum(std::uint32_t& sum)
{
    if (int e = ReadHeader())
        return e;
    if (int e = ReadExtHeader())
        return e;
    sum = xhdr_checksum(m_header->data(), capfile::kChecksum);
    const std::span<const std::byte> h = Bytes(*m_header);
    if (os::loadLE32(h, capfile::kExtHeaderOffset) != 0 && os::loadLE32(h, capfile::kExtHeaderLength) != 0)
        sum ^= xhdr_checksum(m_ext.data(), m_ext.size());
    return 0;
}

// Writes the record over the held header, so bytes that no field covers keep their value. Extended
// header length, offset and checksum are left to WriteTrailer, which knows them only once the
// extended header is built.
void CapSampleFile::EncodeHeader()
{
    std::vector<std::uint8_t>& raw = *m_header;
    const std::span<std::byte> h = Bytes(raw);
    const SampleRecord& r = m_record;
    // Sample name, plate ID, filters and beam splitters are written here as well as in the
    // extended header. DecodeRecord takes them from the extended header, so a name cut to 23
    // characters here is read back in full.
    PutText(raw, capfile::kSampleName, r.sampleName, 23);
    for (std::size_t i = 0; i < kHeaderWordOffsets.size(); ++i)
        os::storeLE32(h, kHeaderWordOffsets[i], r.headerWords[i]);
    PutText(raw, capfile::kBeamSplitterA, r.beamSplitterA, 29);
    PutText(raw, capfile::kBeamSplitterB, r.beamSplitterB, 29);
    for (std::size_t c = 0; c < 4; ++c)
        PutText(raw, capfile::kFilter1 + 30 * c, r.channels[c].filter, 29);
    for (std::size_t i = 0; i < 16; ++i)
        os::storeLEFloat(h, capfile::kSpectralMatrix + 4 * i, r.matrix[i]);
    PutBytes(raw, capfile::kOperator, r.operatorBytes);
    for (std::size_t c = 0; c < 4; ++c)
        std::memcpy(raw.data() + capfile::kBaseOrder + 10 * c, r.baseOrder[c].data(), 10);
    PutBytes(raw, capfile::kInstrumentId, r.instrumentId);
    PutBytes(raw, 420, r.bytes420);
    PutBytes(raw, capfile::kRunId, r.runId);
    PutText(raw, capfile::kPlateId, r.plateId, 17);
    os::storeLE32(h, capfile::kRaw, r.processed ? 0 : 1);
    os::storeLE32(h, capfile::kSaturated, r.saturated ? 1 : 0);
    os::storeLEFloat(h, capfile::kVersion, r.version);
    os::storeLE32(h, capfile::kRunStartTime, r.runStartTime);
    os::storeLE32(h, capfile::kRunStopTime, r.runStopTime);
    os::storeLE32(h, capfile::kNumLines, static_cast<std::uint32_t>(r.numberOfLines));
    os::storeLE32(h, capfile::kScanRate, static_cast<std::uint32_t>(r.scanRateCode));
    raw[capfile::kNumCapillariesPre30] = r.capillaryCount;
    raw[capfile::kCapUsage] = r.capillaryUsage;
    // Four bytes without a closing zero, so the byte behind them is kept.
    std::memcpy(raw.data() + capfile::kMagic, "ESD1", 4);
}

// Puts the record's items into the existing extended header, or into a new one of 2048 bytes, and
// cuts the result to whole words. Returns -1, with the held items unchanged, when the end marker
// is missing or a put fails.
int CapSampleFile::BuildExtHeader()
{
    std::size_t end = 0;
    if (!m_ext.empty()) {
        const std::uint8_t* marker = xhdr_find_end(m_ext.data(), m_ext.data() + m_ext.size());
        if (!marker)
            return -1;
        // Putting starts at the old end marker, so items already in the file are kept.
        end = static_cast<std::size_t>(marker - m_ext.data());
    } else {
        m_ext.assign(2048, 0);
        xhdr_init(m_ext.data(), m_ext.data() + m_ext.size());
    }
    // Puts work on a copy, so a failure leaves the held header as it was.
    std::vector<std::uint8_t> buffer = m_ext;
    ExtWriter w(buffer, end);
    if (!WriteKeys(w, m_record))
        return -1;
    // The extra byte is the end marker itself. An end at 1000 gives a length of 1001 and a padded
    // length of 1004.
    const auto length = static_cast<std::uint32_t>(w.end() + 1);
    const std::uint32_t padded = RoundUp4(length);
    if (buffer.size() < padded)
        buffer.resize(padded, 0);
    // Space behind the marker can hold leftovers from the longer buffer; the padding is part of
    // the checksum and the file, so it is cleared.
    std::fill(buffer.begin() + length, buffer.begin() + padded, 0);
    buffer.resize(padded);
    m_ext = std::move(buffer);
    return 0;
}

// Writes both headers at `at`, the end of the scans. `scanChecksum` must be the sum of the scans
// before it, since the stored checksum joins it with the sums of the two headers.
int CapSampleFile::WriteTrailer(std::uint64_t at, std::uint32_t scanChecksum)
{
    // A new file has no header to write over, so it starts from zeros.
    if (!m_header)
        m_header = std::vector<std::uint8_t>(kHeaderSize, 0);
    if (BuildExtHeader() != 0)
        return -1;
    EncodeHeader();
    const std::span<std::byte> h = Bytes(*m_header);
    // The item list padded to whole words: the stated length covers the zero bytes behind the end
    // marker, so the extended header ends exactly where the standard header begins.
    const auto padded = static_cast<std::uint32_t>(m_ext.size());
    os::storeLE32(h, capfile::kExtHeaderLength, padded);
    os::storeLE32(h, capfile::kExtHeaderOffset, padded + static_cast<std::uint32_t>(kHeaderSize));
    // Worked out last, because it covers the header bytes before its own field and they must have
    // their final values.
    os::storeLE32(h, capfile::kChecksum,
                  xhdr_checksum(m_header->data(), capfile::kChecksum) ^ xhdr_checksum(m_ext.data(), padded) ^
                      scanChecksum);
    os::IoResult r = os::pwriteAll(Out(), Bytes(m_ext), static_cast<off_t>(at));
    if (r.ok())
        r = os::pwriteAll(Out(), Bytes(*m_header), static_cast<off_t>(at + padded));
    if (!r.ok())
        return r.error;
    // Cuts off what remains of a longer earlier file. ReadHeader looks for the header in the last
    // bytes, so nothing may follow it.
    if (::ftruncate(Out(), static_cast<off_t>(at + padded + kHeaderSize)) != 0)
        return errno;
    return 0;
}

// Writes only what changed. New scans move the trailer to their new end; a changed record alone
// rewrites the trailer in place and leaves the scans unread. The file is overwritten directly, so
// a failure part way can leave it half updated.
int CapSampleFile::Flush()
{
    if (!m_fd)
        return EBADF;
    if (m_readOnly)
        return kErrReadOnly;
    int e = 0;
    if (m_scansDirty) {
        // The headers must be in memory before the scans are written: longer scans would overwrite
        // the trailer where it stands in the file.
        std::uint32_t trailerSum = 0;
        if (!m_created && (e = TrailerChecksum(trailerSum)) != 0)
            return e;
        const std::uint32_t scanSum = xhdr_checksum(m_scans.data(), m_scans.size());
        const os::IoResult r = os::pwriteAll(Out(), Bytes(m_scans), 0);
        if (!r.ok())
            return r.error;
        if (m_headerDirty) {
            e = WriteTrailer(m_scans.size(), scanSum);
        } else if (!m_created) {
            // The record did not change, so both headers go back as they were, except for the
            // checksum. The stored offset stays right because it counts from the end of the file.
            os::storeLE32(Bytes(*m_header), capfile::kChecksum, scanSum ^ trailerSum);
            const std::uint64_t at = m_scans.size();
            os::IoResult w = os::pwriteAll(Out(), Bytes(m_ext), static_cast<off_t>(at));
            if (w.ok())
                w = os::pwriteAll(Out(), Bytes(*m_header), static_cast<off_t>(at + m_ext.size()));
            if (!w.ok())
                return w.error;
            if (::ftruncate(Out(), static_cast<off_t>(at + m_ext.size() + kHeaderSize)) != 0)
                return errno;
        }
    } else if (m_created && m_headerDirty) {
        // A new file with a record but no scans consists of the trailer alone, and no scans add
        // nothing to the checksum.
        e = WriteTrailer(0, 0);
    } else if (m_headerDirty) {
        std::uint32_t trailerSum = 0;
        if ((e = TrailerChecksum(trailerSum)) != 0)
            return e;
        // Takes the trailer's part out of the stored checksum to leave the part of the scans. A
        // stored 0x5A and a trailer sum of 0x0F give 0x55.
        const std::uint32_t scanSum = os::loadLE32(Bytes(*m_header), capfile::kChecksum) ^ trailerSum;
        std::uint64_t start = 0;
        // Must be found before WriteTrailer, which changes both the file's length and the stored
        // offset.
        if ((e = TrailerStart(start)) != 0)
            return e;
        e = WriteTrailer(start, scanSum);
    }
    if (e != 0)
        return e;
    // A copy is made durable by the owner of its descriptor, with the rest of the file it writes.
    if (m_copyTo < 0 && os::syncToDisk(m_fd.get()) != 0)
        return errno;
    // Reached only when every write succeeded, so after a failure the changes stay marked for
    // another Flush. The file then has content, so it no longer counts as newly created.
    m_scansDirty = m_headerDirty = m_created = false;
    return 0;
}

// Flushes while the descriptor is still open, then closes and resets even if the flush failed, so
// pending changes are dropped in that case. The flush error is returned before a close error.
// Closing twice gives 0.
int CapSampleFile::Close()
{
    if (!m_fd)
        return 0;
    int result = m_readOnly ? 0 : Flush();
    const int closeError = m_fd.close();
    m_ext.clear();
    m_header.reset();
    m_scans.clear();
    m_scansSized = m_scansDirty = m_headerDirty = m_created = m_readOnly = false;
    // Only forgets the target of a copy; its owner closes it.
    m_copyTo = -1;
    return result != 0 ? result : closeError;
}

} // namespace batchcall
