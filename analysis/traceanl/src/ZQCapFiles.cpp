// ZQCapFiles.cpp -- the capillary's text trace files, sample data file input and channel-pointer arrays.
#include <traceanl/ZQCap.h>

#include "TraceText.h"

#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/UniqueFd.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace traceanl {

namespace {

// Returns false for a null path, a failed open or a failed read. The callers keep these apart from
// layout errors only by testing this before they parse.
bool readText(const char* path, std::string& text)
{
    if (!path)
        return false;
    os::UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    text.clear();
    return os::readAll(fd.get(), text).ok();
}

// Four slots whatever the channel count, so that ReleasePointer frees every array handed out.
double** newChannelArray(int numTraces, int numScans)
{
    // The trailing parentheses null all four slots, so slots past numTraces stay null and
    // ReleasePointer can delete them harmlessly.
    auto** p = new double*[4]();
    for (int c = 0; c < numTraces && c < 4; ++c)
        p[c] = new double[numScans > 0 ? numScans : 0]();
    return p;
}

void appendValue(std::string& out, double v)
{
    // The widest finite double takes 309 digits before the point; with sign, point, six decimals,
    // space and terminator that is 319 bytes, so 512 never truncates.
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, "%f ", v);
    out.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

} // namespace

// Takes only arrays with exactly four slots, each null or from new[]. The pointer is passed by
// value, so the caller's copy dangles afterwards.
void ZQCap::ReleasePointer(double** p)
{
    if (!p)
        return;
    for (int c = 0; c < 4; ++c) {
        delete[] p[c];
        p[c] = nullptr;
    }
    delete[] p;
}

int ZQCap::output(const char* path) const
{
    if (!path)
        return 0;
    std::string out;
    char line[64];
    // With four channels the header reads as a label word, the scan count and two more words,
    // which is what parseCapillaryText expects. Other channel counts do not give the rows of four
    // values that input needs.
    if (numTraces == 4 || numTraces == 2) {
        std::snprintf(line, sizeof line, numTraces == 4 ? "C_A_G_T:     %d\n" : "unknown_standard:     %d\n",
                      numData);
        out += line;
    }
    out += "THIS_IS_3_Hz_DATA:\n";
    std::snprintf(line, sizeof line, "%dTraces:\n", numTraces);
    out += line;
    for (int i = 0; i < numData; ++i) {
        for (int c = 0; c < numTraces; ++c)
            appendValue(out, traces[c][i]);
        out += '\n';
    }
    return os::replaceFile(path, out) ? 1 : 0;
}

// Parses into locals first, so a return of -1 leaves the capillary unchanged.
int ZQCap::input(const char* path, const char*)
{
    std::string text, label;
    std::vector<std::vector<double>> channels;
    if (numTraces < 4 || !readText(path, text) ||
        text::parseCapillaryText(text, label, channels) != text::ParseResult::Ok)
        return -1;
    // Only the first seven characters count, so the "C_A_G_T:" that output writes matches and the
    // current samplingRate is kept.
    if (label.compare(0, 7, "C_A_G_T") != 0)
        samplingRate = 1.0;
    const int n = static_cast<int>(channels[0].size());
    numData = n;
    for (int c = 0; c < 4; ++c) {
        traces[c].init(n);
        traces[c].sampleRate = samplingRate;
        for (int i = 0; i < n; ++i)
            traces[c][i] = channels[c][i];
    }
    return 1;
}

int ZQCap::read(const char* path, int& nTraces, int& nScans, double& rate, double*** data) const
{
    std::string text;
    if (!readText(path, text))
        return -1;
    text::TraceChannels in;
    switch (text::parseTraceFile(text, in)) {
    case text::ParseResult::Ok:
        break;
    case text::ParseResult::WrongFormat:
        AfxMessageBox("Wrong Data Format", MB_OK);
        return -1;
    case text::ParseResult::Bad:
        return -1;
    }
    nTraces = in.numTraces;
    nScans = in.numScans;
    rate = in.rate;
    // parseTraceFile yields one to four channels on success, so the four slots are enough.
    double** p = newChannelArray(in.numTraces, in.numScans);
    for (int c = 0; c < in.numTraces; ++c)
        std::copy(in.channels[c].begin(), in.channels[c].end(), p[c]);
    *data = p;
    return in.result;
}

// Returns the row count, which may be 0, or -1 on failure. The caller owns both arrays and frees
// each with delete[], not ReleasePointer.
int ZQCap::read(const char* path, double& rate, double** first, double** second) const
{
    std::string text;
    std::vector<double> a, b;
    if (!readText(path, text) || text::parseThreeColumn(text, a, b) != text::ParseResult::Ok)
        return -1;
    rate = 1.0;
    *first = new double[a.size()];
    *second = new double[b.size()];
    std::copy(a.begin(), a.end(), *first);
    std::copy(b.begin(), b.end(), *second);
    return static_cast<int>(a.size());
}

int ZQCap::input(const char* path, int& nTraces, int& nScans, double& rate, double*** data) const
{
    int traceCount = 0, r = 0;
    double fileRate = 0.0;
    double** raw = nullptr;
    const int result = read(path, traceCount, r, fileRate, &raw);
    // The result is a number taken from the file and may itself be -1, so only a raw still null
    // proves failure.
    if (result == -1 && !raw)
        return -1;
    double** out = nullptr;
    // Layouts without a rate of their own report 1.0 and so come this way: 1000 scans at 1.0 leave
    // as 3000 at 3.0.
    if (fileRate > 0.99 && fileRate < 1.01) {
        out = newChannelArray(traceCount, 3 * r);
        const ZQTrace converter;
        for (int c = 0; c < traceCount; ++c)
            converter.interpolateFrom1To3Hz(r, raw[c], out[c]);
        nScans = 3 * r;
        fileRate *= 3.0;
    } else {
        // Other rates are handed on as read (only 2 and 3 Hz data are meant to come here).
        out = newChannelArray(traceCount, r);
        for (int c = 0; c < traceCount; ++c)
            std::copy(raw[c], raw[c] + r, out[c]);
        nScans = r;
    }
    ReleasePointer(raw);
    nTraces = traceCount;
    rate = fileRate;
    *data = out;
    return result;
}

int ZQCap::input2(const char* path, int& nTraces, int& nScans, double& rate, double*** data) const
{
    // A shorter path would make size() - 3 wrap around in the replace below.
    if (!path || std::strlen(path) < 3)
        return -1;
    std::string name(path);
    // Whatever the last three characters are, they are replaced: "run.txt" becomes "run.esd".
    name.replace(name.size() - 3, 3, "esd");
    Sampleio file;
    std::uint32_t* current = nullptr;
    std::uint32_t** channels = nullptr;
    int count = 0;
    if (file.Read(name.c_str(), &current, &channels, 1, 1000000, &count) != 1 || !channels || count < 0)
        return -1;
    double** out = newChannelArray(4, count);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < count; ++i)
            out[c][i] = channels[c][i];
    nTraces = 4;
    nScans = count;
    // The rate is fixed here, not taken from the file, and success returns 0 where the
    // one-argument-style input returns 1.
    rate = 1.75;
    *data = out;
    return 0;
}

} // namespace traceanl
