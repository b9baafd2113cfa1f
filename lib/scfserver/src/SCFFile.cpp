// SCFFile.cpp -- properties, sample and base access, saving and loading of an SCF trace file.
#include "SCFFile.h"

#include "ScfSetting.h"

#include <com/ClientFile.h>
#include <com/ErrorInfo.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace scfserver {

namespace {

// Sample counts at which the sample section would no longer fit a 32-bit offset.
constexpr LONG kMaxSamples1 = 1073741823;
// At two bytes in each of four channels a point takes 8 bytes, so 536870911 points need 4294967288
// bytes, just under 2^32. The test against both limits is exclusive.
constexpr LONG kMaxSamples2 = 536870911;
// Also exclusive, so 39999 is the largest count put_NumBases takes. A count read by load does not
// pass through this limit.
constexpr LONG kMaxBases = 40000;

// fmt must hold exactly one conversion, for a long; text past 127 characters is cut off.
std::string formatted(const char* fmt, long value)
{
    char text[128];
    std::snprintf(text, sizeof text, fmt, value);
    return text;
}

} // namespace

SCFFile::SCFFile() : Object(&module())
{
    // Without a setting the member's own initial version stays in force.
    if (auto setting = installedScfFormatSetting())
        applyVersionSetting(*setting);
}

void SCFFile::applyVersionSetting(std::string_view value)
{
    // Clearing first keeps characters of the previous version out of a shorter value: "3.1"
    // becomes '3', '.', '1' and a zero byte. Characters after the fourth are dropped.
    m_version = {'\0', '\0', '\0', '\0'};
    for (std::size_t i = 0; i < 4 && i < value.size(); ++i)
        m_version[i] = value[i];
}

// Reports the text under the class and interface ids and yields the HRESULT, so a failing method
// can end with a single return statement.
HRESULT SCFFile::error(HRESULT hr, const std::string& text)
{
    return com::reportError(CLSID_SCFFile, IID_ISCFFile, hr, text);
}

HRESULT SCFFile::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_ISCFFile ? S_OK : S_FALSE;
}

HRESULT SCFFile::get_NumSamples(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<LONG>(m_numSamples);
    return S_OK;
}

HRESULT SCFFile::put_NumSamples(LONG n)
{
    // While Size is unset the sample width is 0 and the two-byte limit is picked here, which does
    // not matter because the next test refuses that state. This is why Size has to be set before
    // NumSamples.
    const LONG limit = m_headerSampleBytes == 1 ? kMaxSamples1 : kMaxSamples2;
    if (n < 1 || m_headerSampleBytes == 0 || n >= limit)
        return error(E_FAIL, formatted("Unable to set the sample size to %ld", n));
    // Growing adds zero points at the end and shrinking drops points from the end; the points that
    // remain keep their values.
    try {
        // Both widths are sized, so a later change of Size never leaves a channel short.
        for (auto& ch : m_samples8)
            ch.resize(static_cast<std::size_t>(n), 0);
        for (auto& ch : m_samples16)
            ch.resize(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        // Some channels may already have the new length when memory runs out. m_numSamples still
        // holds the old count, so resizing to it cuts those back and leaves the others as they
        // were.
        for (auto& ch : m_samples8)
            ch.resize(m_numSamples);
        for (auto& ch : m_samples16)
            ch.resize(m_numSamples);
        return error(E_OUTOFMEMORY, formatted("Unable to set the sample size to %ld", n));
    }
    // Set last, because the recovery above needs the old count.
    m_numSamples = static_cast<std::uint32_t>(n);
    return S_OK;
}

HRESULT SCFFile::get_NumBases(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<LONG>(m_numBases);
    return S_OK;
}

HRESULT SCFFile::put_NumBases(LONG n)
{
    // The base list is not touched here; save compares its length with this count.
    if (n > 0 && n < kMaxBases)
        m_numBases = static_cast<std::uint32_t>(n);
    return S_OK;
}

HRESULT SCFFile::get_Size(SHORT* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<SHORT>(m_bits);
    return S_OK;
}

HRESULT SCFFile::put_Size(SHORT bits)
{
    // The two width fields change together. Samples are not converted: after a switch from 8 to 16
    // the 16-bit channels show what they last held, not the 8-bit values.
    if (bits == 8) {
        m_bits = 8;
        m_headerSampleBytes = 1;
    } else if (bits == 16) {
        m_bits = 16;
        m_headerSampleBytes = 2;
    }
    return S_OK;
}

HRESULT SCFFile::InsertSample1(char a, char c, char g, char t, LONG index)
{
    // The negative test comes before the cast, which would turn -1 into 4294967295. A new object
    // has no samples, so every index fails until NumSamples is set.
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_numSamples || m_bits != 8)
        return error(E_FAIL, "Index value is invalid");
    const char v[4] = {a, c, g, t};
    // The cast keeps the bit pattern, so a char of -1 is stored as 255. Channels 0 to 3 are A, C,
    // G and T.
    for (int ch = 0; ch < 4; ++ch)
        m_samples8[ch][static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(v[ch]);
    return S_OK;
}

HRESULT SCFFile::InsertSample2(SHORT a, SHORT c, SHORT g, SHORT t, LONG index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_numSamples || m_bits != 16)
        return error(E_FAIL, "Index value is invalid");
    const SHORT v[4] = {a, c, g, t};
    for (int ch = 0; ch < 4; ++ch)
        m_samples16[ch][static_cast<std::size_t>(index)] = v[ch];
    return S_OK;
}

HRESULT SCFFile::ExtractSample1(unsigned char* a, unsigned char* c, unsigned char* g, unsigned char* t,
                                LONG index)
{
    // The index is tested before the pointers, so a bad index gives E_FAIL even when a pointer is
    // null.
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_numSamples || m_bits != 8)
        return error(E_FAIL, "Index value is invalid");
    if (!a || !c || !g || !t)
        return E_POINTER;
    const auto i = static_cast<std::size_t>(index);
    *a = m_samples8[0][i];
    *c = m_samples8[1][i];
    *g = m_samples8[2][i];
    *t = m_samples8[3][i];
    return S_OK;
}

HRESULT SCFFile::ExtractSample2(SHORT* a, SHORT* c, SHORT* g, SHORT* t, LONG index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_numSamples || m_bits != 16)
        return error(E_FAIL, "Index value is invalid");
    if (!a || !c || !g || !t)
        return E_POINTER;
    const auto i = static_cast<std::size_t>(index);
    *a = m_samples16[0][i];
    *c = m_samples16[1][i];
    *g = m_samples16[2][i];
    *t = m_samples16[3][i];
    return S_OK;
}

HRESULT SCFFile::InsertBase(LONG peakIndex, char probA, char probC, char probG, char probT, char base)
{
    // Appending to the list can throw when memory runs out, and a C++ exception must not cross a
    // COM interface, so the work runs inside com::guarded.
    return com::guarded(CLSID_SCFFile, IID_ISCFFile,
                        [&] { return insertBase(peakIndex, probA, probC, probG, probT, base); });
}

HRESULT SCFFile::insertBase(LONG peakIndex, char probA, char probC, char probG, char probT, char base)
{
    ScfBase b;
    b.peakIndex = peakIndex;
    b.prob = {static_cast<std::uint8_t>(probA), static_cast<std::uint8_t>(probC),
              static_cast<std::uint8_t>(probG), static_cast<std::uint8_t>(probT)};
    b.base = static_cast<std::uint8_t>(base);
    // The list may grow past NumBases; save then writes only the first NumBases records.
    m_bases.push_back(b);
    return S_OK;
}

// Does not test its pointers; both callers do so beforehand.
void SCFFile::copyBase(const ScfBase& b, unsigned char* probA, unsigned char* probC, unsigned char* probG,
                       unsigned char* probT, unsigned char* base)
{
    *probA = b.prob[0];
    *probC = b.prob[1];
    *probG = b.prob[2];
    *probT = b.prob[3];
    *base = b.base;
}

HRESULT SCFFile::ExtractBase(LONG peakIndex, unsigned char* probA, unsigned char* probC, unsigned char* probG,
                             unsigned char* probT, unsigned char* base)
{
    if (!probA || !probC || !probG || !probT || !base)
        return E_POINTER;
    // A linear search in list order, so with peaks 10, 25, 25 a request for 25 returns the second
    // record and the third is reachable only through GetBase.
    for (const ScfBase& b : m_bases)
        if (b.peakIndex == peakIndex) {
            copyBase(b, probA, probC, probG, probT, base);
            return S_OK;
        }
    return error(E_INVALIDARG, formatted("No base has the peak index %ld", peakIndex));
}

HRESULT SCFFile::GetBase(LONG baseNum, LONG* peakIndex, unsigned char* probA, unsigned char* probC,
                         unsigned char* probG, unsigned char* probT, unsigned char* base)
{
    if (!peakIndex || !probA || !probC || !probG || !probT || !base)
        return E_POINTER;
    // The bound is the length of the list, not NumBases, so bases inserted beyond that count can
    // be read too.
    if (baseNum < 0 || static_cast<std::size_t>(baseNum) >= m_bases.size())
        return error(E_INVALIDARG, formatted("Base number %ld is outside the base list", baseNum));
    const ScfBase& b = m_bases[static_cast<std::size_t>(baseNum)];
    *peakIndex = b.peakIndex;
    copyBase(b, probA, probC, probG, probT, base);
    return S_OK;
}

HRESULT SCFFile::CleanBases()
{
    // With NumBases at 3, a save after this fails until three bases have been inserted again.
    m_bases.clear();
    return S_OK;
}

HRESULT SCFFile::PutComments(BSTR text)
{
    return com::guarded(CLSID_SCFFile, IID_ISCFFile, [&] {
        // The file holds the comments as one-byte text.
        std::string bytes, why;
        // The conversion goes into a local string, so a character that does not fit is found
        // before m_comments changes.
        if (!com::oneByteFromBstr(text, &bytes, &why))
            return error(E_INVALIDARG, "The comments cannot be stored: " + why);
        // No separator is added between successive texts; the caller supplies line ends.
        m_comments += bytes;
        return S_OK;
    });
}

HRESULT SCFFile::SaveAsFile(BSTR name)
{
    return com::guarded(CLSID_SCFFile, IID_ISCFFile, [&] { return save(name, true); });
}

HRESULT SCFFile::SaveEdit(BSTR name)
{
    return com::guarded(CLSID_SCFFile, IID_ISCFFile, [&] { return save(name, false); });
}

HRESULT SCFFile::LoadFromFile(BSTR name)
{
    return com::guarded(CLSID_SCFFile, IID_ISCFFile, [&] { return load(name); });
}

HRESULT SCFFile::save(BSTR name, bool mustBeNew)
{
    // With NumBases at 5, three inserted bases fail here, while seven pass and the last two are
    // left out of the file.
    if (m_bases.size() < m_numBases) {
        char text[160];
        std::snprintf(text, sizeof text, "The file needs %lu bases but only %lu were inserted",
                      static_cast<unsigned long>(m_numBases), static_cast<unsigned long>(m_bases.size()));
        return error(E_INVALIDARG, text);
    }
    ScfContent c;
    c.version = m_version;
    // This is 0 when Size was never set. There are no samples then, and decodeScf accepts a zero
    // sample size in just that case.
    c.sampleBytes = m_headerSampleBytes;
    c.numSamples = m_numSamples;
    for (int ch = 0; ch < 4; ++ch) {
        auto& out = c.channels[ch];
        out.resize(m_numSamples);
        // Both widths travel as unsigned 16-bit values. The cast keeps the bits, so a 16-bit
        // sample of -1 becomes 0xFFFF and load turns it back into -1.
        for (std::size_t i = 0; i < m_numSamples; ++i)
            out[i] =
                m_headerSampleBytes == 1 ? m_samples8[ch][i] : static_cast<std::uint16_t>(m_samples16[ch][i]);
    }
    c.numBases = m_numBases;
    // The count test at the top keeps this end iterator within the list.
    c.bases.assign(m_bases.begin(), m_bases.begin() + m_numBases);
    c.comments = m_comments;
    c.leftClip = m_leftClip;
    c.rightClip = m_rightClip;
    c.codeSet = m_codeSet;
    // Must run before encodeScf, which narrows the offsets to 32 bits. The limits in
    // put_NumSamples are not enough: 536870910 two-byte points take 4294967280 bytes, leaving 15
    // for everything else.
    if (layoutOf(c).end > 0xFFFFFFFFull)
        return error(E_FAIL, "The trace is too large for an SCF file");
    std::vector<std::uint8_t> bytes = encodeScf(c);
    const std::filesystem::path path = com::clientPath(com::fromBstr(name));
    std::string why;
    std::error_code ec;
    // With an error code the query does not throw; a missing file counts as not regular and is
    // written as a new one.
    if (!mustBeNew && std::filesystem::is_regular_file(path, ec)) {
        // An edit writes over the file in place; the new bytes and what they leave of the old file
        // go to disk as one replacement, so a failed write keeps the old file whole.
        std::vector<std::uint8_t> old;
        if (!com::readWholeFile(path, &old, &why))
            return error(E_FAIL, why);
        bytes = writtenOver(old, bytes);
    }
    if (!com::writeWholeFile(path, bytes, mustBeNew, &why))
        return error(E_FAIL, why);
    return S_OK;
}

HRESULT SCFFile::load(BSTR name)
{
    const std::filesystem::path path = com::clientPath(com::fromBstr(name));
    std::vector<std::uint8_t> bytes;
    std::string why;
    // Reading and decoding work on locals, so a file that fails either step returns before any
    // member changes.
    ScfContent c;
    if (!com::readWholeFile(path, &bytes, &why))
        return error(E_FAIL, why);
    if (!decodeScf(bytes, &c, &why))
        return error(E_FAIL, path.string() + ": " + why);

    m_version = c.version;
    m_headerSampleBytes = c.sampleBytes;
    // decodeScf has already turned a zero sample size into 2, so only 1 and 2 arrive here.
    m_bits = c.sampleBytes == 1 ? 8 : 16;
    m_numSamples = c.numSamples;
    for (int ch = 0; ch < 4; ++ch) {
        // Both widths get the full length, as in put_NumSamples, so the index checks hold after a
        // later change of Size. The width not in the file is all zeros.
        m_samples8[ch].assign(c.numSamples, 0);
        m_samples16[ch].assign(c.numSamples, 0);
        for (std::size_t i = 0; i < c.numSamples; ++i) {
            if (c.sampleBytes == 1)
                m_samples8[ch][i] = static_cast<std::uint8_t>(c.channels[ch][i]);
            else
                m_samples16[ch][i] = static_cast<std::int16_t>(c.channels[ch][i]);
        }
    }
    // Equals the length of the decoded list, so a loaded object can be saved without inserting
    // bases.
    m_numBases = c.numBases;
    m_bases = std::move(c.bases); // a load replaces the list, it does not add to it
    m_comments = std::move(c.comments);
    m_leftClip = c.leftClip;
    m_rightClip = c.rightClip;
    m_codeSet = c.codeSet;
    return S_OK;
}

} // namespace scfserver
