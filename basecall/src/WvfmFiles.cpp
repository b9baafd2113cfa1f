// Base caller: building a waveform from its intensity data file and spectral-separation matrix file.
#include <qkcore/LaneOrder.h>
#include <qkcore/Wvfm.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <iomanip>
#include <string>
#include <string_view>
#include <vector>

namespace qkcore {
namespace {

// The data lines were read into a 128-character buffer: only their first 127 characters count.
constexpr std::size_t kLineChars = 127;
// Longest word kept from the matrix file; longer words are split (and so fail as numbers).
constexpr int kWordChars = 64;

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t b = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > b)
            out.emplace_back(line.substr(b, i - b));
    }
    return out;
}

// A number at the start of the word, as a conversion with scanf would take it (a prefix is enough,
// a leading '+' is allowed), in the "C" locale whatever the process locale is.
template <class T>
bool leadingNumber(const std::string& w, T& v)
{
    const char* b = w.data();
    const char* e = w.data() + w.size();
    if (b != e && *b == '+')
        ++b;
    if constexpr (std::is_floating_point_v<T>) {
        auto r = std::from_chars(b, e, v, std::chars_format::general);
        return r.ec == std::errc() && std::isfinite(v);
    } else {
        auto r = std::from_chars(b, e, v);
        return r.ec == std::errc();
    }
}

void setLaneOrderTail(char* lnordr)
{
    lnordr[4] = '-';
    lnordr[5] = '\0';
}

// Reads one line of the data file, keeping its first kLineChars characters and skipping the rest of
// a longer one; false at the end of the file.
bool readDataLine(std::istream& in, std::string& line)
{
    line.clear();
    int ch;
    bool any = false;
    while ((ch = in.get()) != std::char_traits<char>::eof()) {
        any = true;
        if (ch == '\n')
            break;
        if (line.size() < kLineChars)
            line.push_back(static_cast<char>(ch));
    }
    return any;
}

} // namespace

Wvfm::Wvfm(const char* dataFile, const char* ssmFile, const char* laneOrder, DATASRC ds, Method method)
{
    resetFields();
    m_ds = ds;
    m_method = method;
    std::memset(m_lnordr, 0, sizeof m_lnordr);
    setLaneOrderTail(m_lnordr);
    if (!ssmFile) {
        if (laneOrder)
            copyGivenLaneOrder(laneOrder);
    } else if (!readSsmFile(ssmFile, laneOrder)) {
        return;
    }
    std::ifstream in(dataFile ? dataFile : "");
    if (!dataFile || !in) {
        m_status = STS_NO_DATAF;
        return;
    }
    int count = 0;
    if (readDataHeader(in, count))
        readDataRows(in, count);
}

void Wvfm::copyGivenLaneOrder(const char* laneOrder)
{
    for (int i = 0; i < 4; ++i) {
        const char c = laneOrder[i];
        if (c == '\0') {
            std::fill(m_lnordr + i, m_lnordr + 4, '\0');
            break;
        }
        m_lnordr[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    setLaneOrderTail(m_lnordr);
}

bool Wvfm::readSsmFile(const char* ssmFile, const char* laneOrder)
{
    std::ifstream in(ssmFile);
    if (!in) {
        m_status = STS_NO_PARMF;
        return false;
    }
    // Only the first 19 words matter (three header words and sixteen numbers); each is read with
    // a bounded width so a hostile file cannot make one huge word.
    std::vector<std::string> w;
    std::string word;
    while (w.size() < 19 && (in >> std::setw(kWordChars) >> word))
        w.push_back(word);
    std::size_t at = 0;
    if (!laneOrder) {
        if (w.size() < 3) {
            std::fprintf(stderr, "SSM file[%s] has no lane order header.\n", ssmFile);
            std::fprintf(stderr, "Wrong file, or incorrect file format.\n");
            m_status = STS_NO_PARMF;
            return false;
        }
        std::strncpy(m_lnordr, w[1].c_str(), 4);
        setLaneOrderTail(m_lnordr);
        at = 3;
    } else {
        copyGivenLaneOrder(laneOrder);
    }
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (at >= w.size() || !leadingNumber(w[at], m[r][c])) {
                // A bad matrix file is reported and refused; the caller decides what follows.
                std::fprintf(stderr, "SSM file[%s] has [%s] instead of 4 doubles.\n", ssmFile,
                             at < w.size() ? w[at].c_str() : (at ? w[at - 1].c_str() : ""));
                std::fprintf(stderr, "Wrong file, or incorrect file format.\n");
                std::memset(m_lnordr, 0, sizeof m_lnordr);
                m_status = STS_NO_PARMF;
                return false;
            }
            ++at;
        }
    std::memcpy(m_ssm, m, sizeof m_ssm);
    m_deriveSsm = 0;
    return true;
}

bool Wvfm::readDataHeader(std::istream& in, int& count)
{
    std::string line;
    readDataLine(in, line);
    const std::vector<std::string> h = words(line);
    int channels = 0;
    float rate = 0;
    if (h.size() < 5 || !leadingNumber(h[2], channels) || !leadingNumber(h[3], count) ||
        !leadingNumber(h[4], rate)) {
        std::fprintf(stderr, "%s:%d, unreadable header line\n", __FILE__, __LINE__);
        m_status = STS_IFILE_UN;
        return false;
    }
    if (channels != 4) {
        std::fprintf(stderr, "%s:%d, $3==%d, not 4\n", __FILE__, __LINE__, channels);
        m_status = STS_IFILE_UN;
        return false;
    }
    if (m_ds == VAd4 && h[0].compare(0, 4, "VAD4") != 0) {
        std::fprintf(stderr, "Header field 1 contains [%s] not [%s]\n", h[0].c_str(), "VAD4");
        m_status = STS_IFILE_UN;
        return false;
    }
    if (rate == 1.75f) {
        m_smplRate = INTERP_BY_2;
    } else if (rate == 3.5f) {
        m_smplRate = INTERP_NONE;
    } else {
        std::fprintf(stderr, "%s:%d, $4==%4.2f, neither 1.75, nor 3.5\n", __FILE__, __LINE__,
                     static_cast<double>(rate));
        m_status = STS_IFILE_UN;
        return false;
    }
    if (isOneOfEachDye(h[1])) {
        std::memcpy(m_lnordr, h[1].data(), 4);
        setLaneOrderTail(m_lnordr);
    }
    if (m_lnordr[0] == '\0') {
        m_status = STS_NO_LNORD;
        return false;
    }
    return true;
}

void Wvfm::readDataRows(std::istream& in, int count)
{
    // The header's count only bounds the lines read: storage grows with the lines actually present.
    std::vector<int> values;
    std::string line;
    int n = 0;
    while (n < count && readDataLine(in, line)) {
        if (line.rfind("INTENSITY_DATA_END:", 0) == 0)
            break;
        const std::vector<std::string> v = words(line);
        if (v.size() < 4) {
            m_status = STS_SCNL_RD_FAIL;
            return;
        }
        for (int k = 0; k < 4; ++k) {
            float f = 0;
            if (!leadingNumber(v[static_cast<std::size_t>(k)], f)) {
                m_status = STS_SCNL_RD_FAIL;
                return;
            }
            const double r = static_cast<double>(f) + 0.5;
            if (r >= static_cast<double>(std::numeric_limits<int>::max()) ||
                r <= static_cast<double>(std::numeric_limits<int>::min())) {
                m_status = STS_SCNL_RD_FAIL;
                return;
            }
            values.push_back(static_cast<int>(r));
        }
        ++n;
    }
    if (n == 0) {
        m_status = STS_SCNL_RD_FAIL;
        return;
    }
    if (!dim(n))
        return;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= 4; ++j)
            m_pm[i][j] = values[static_cast<std::size_t>((i - 1) * 4 + (j - 1))];
    m_status = STS_INITD;
}

} // namespace qkcore
