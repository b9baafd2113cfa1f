// ZQDelayCorrectn.cpp -- reverse-stroke delays, their live correction and the lag text files.
#include "capscan/ZQDelayCorrectn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <os/AtomicFile.h>
#include <os/Numbers.h>
#include <os/UniqueFile.h>
#include <sampleio/CapFileInfo.h>
#include <sampleio/Sampleio.h>
#include <os/Root.h>

#include "MemoryText.h"
#include "ScanOps.h"
#include "StateText.h"

namespace capscan {

double strokePosition(int j)
{
    const double k = (1.0 - 2 * 0.042 - 5 * 0.022) / 96;
    return 0.042 + 0.022 * (j / 16) + k * (j + 0.5);
}

double capillaryDelay(double T, int j)
{
    return T + 2.0 * (0.5 - T) * strokePosition(j);
}

double delayValueOf(int scanRate)
{
    return scanRate == 1 ? 0.225 : 0.224;
}

} // namespace capscan

ZQDelayCorrectn::ZQDelayCorrectn() : m_xy(5)
{
    for (int i = 0; i < 5; ++i)
        m_xy.x(i) = i;
}

void ZQDelayCorrectn::InitDelayForCaps(float T)
{
    for (int i = 0; i < 96; ++i)
        m_delays[i] = static_cast<float>(capscan::capillaryDelay(T, 95 - i));
}

void ZQDelayCorrectn::DoCorrectn(RawCapInfo** window, RawCapInfo* out0, RawCapInfo* out1)
{
    for (int i = 0; i < 96; ++i) {
        const std::uint32_t f0 = window[4]->intensity0[i], f1 = window[4]->intensity1[i];
        double y[2][5];
        for (int k = 0; k < 5; ++k) {
            y[0][k] = window[2 * k + 1]->intensity0[i];
            y[1][k] = window[2 * k + 1]->intensity1[i];
        }
        std::uint32_t result[2];
        for (int ch = 0; ch < 2; ++ch) {
            for (int k = 0; k < 5; ++k)
                m_xy.y(k) = y[ch][k];
            double v = 0, dy = 0;
            m_xy.polynomInterpolat(2.0 - m_delays[i], v, dy, 0, 5);
            // Five points can overshoot the largest of them, beyond what 32 bits hold.
            result[ch] = capscan::ops::roundToU32(v);
        }
        out0->intensity0[i] = f0;
        out0->intensity1[i] = f1;
        out1->intensity0[i] = result[0];
        out1->intensity1[i] = result[1];
    }
}

namespace {
// Hostile headers must not make the trace storage enormous.
constexpr long long kMaxValues = 16LL * 1024 * 1024;

// Bytes from the current position to the end of the file; every value still to come takes at least
// a digit and a separator, so a header can promise no more than half of them (plus a last one).
long long bytesLeft(std::FILE* f)
{
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end > here ? end - here : 0;
}
} // namespace

ZQScanLagCorrectn::ZQScanLagCorrectn(int scanRate) : m_scanRate(scanRate) { }

void ZQScanLagCorrectn::setFileName(const std::string& name)
{
    m_fileName = name;
    m_textFile = !name.empty() && (name.back() == 'T' || name.back() == 't');
}

void ZQScanLagCorrectn::prepare()
{
    m_correct.assign(m_channels, 0);
    // Channels 2 and 3 of a four-channel trace are the reverse-stroke readings. Other counts:
    // the second half of an even count, none of an odd count.
    if (m_channels % 2 == 0)
        for (int c = m_channels / 2; c < m_channels; ++c)
            m_correct[c] = 1;
    m_trace.assign(m_channels, std::vector<double>(m_scans, 0.0));
}

void ZQScanLagCorrectn::setTrace(int channels, int scans, float strokeFigure,
                                 const std::vector<std::vector<double>>& trace)
{
    m_channels = channels;
    m_scans = scans;
    m_strokeFigure = strokeFigure;
    prepare();
    for (int c = 0; c < channels && c < static_cast<int>(trace.size()); ++c)
        for (int i = 0; i < scans && i < static_cast<int>(trace[c].size()); ++i)
            m_trace[c][i] = trace[c][i];
}

int ZQScanLagCorrectn::inputESD()
{
    static const float kFigures[3] = {1.76f, 2.89f, 1.76f};
    m_channels = 4;
    m_strokeFigure = kFigures[std::clamp(m_scanRate, 0, 2)];
    Sampleio file;
    std::uint32_t* current = nullptr;
    std::uint32_t** channels = nullptr;
    int lines = 0;
    const int ok = file.Read(m_fileName.c_str(), &current, &channels, 1, 1000000, &lines);
    if (!ok || !channels || lines < 0) {
        (void)file.GetError(); // the reason is not passed on: the caller only learns 0
        m_trace.clear();
        m_scans = 0;
        return 0;
    }
    m_scans = lines;
    prepare();
    for (int c = 0; c < 4; ++c) {
        if (!channels[c])
            continue;
        for (int i = 0; i < m_scans; ++i)
            m_trace[c][i] = channels[c][i];
    }
    return ok;
}

int ZQScanLagCorrectn::input()
{
    if (!m_textFile)
        return inputESD();
    const os::UniqueFile f = os::openFile(os::hostPath(m_fileName), "r");
    return f ? inputText(f.get()) : 0;
}

int ZQScanLagCorrectn::inputText(std::FILE* f)
{
    int channels = 0, scans = 0;
    float figure = 0;
    if (std::fscanf(f, "%*s%*s") != 0)
        return 0;
    if (!capscan::state::readInt(f, &channels) || !capscan::state::readInt(f, &scans))
        return 0;
    if (!capscan::state::readFloat(f, &figure))
        return 0;
    int ignored = 0;
    if (!capscan::state::readInt(f, &ignored))
        return 0;
    const long long values = static_cast<long long>(channels) * scans;
    if (channels < 1 || channels > 16 || scans < 0 || values > kMaxValues || values > bytesLeft(f) / 2 + 1)
        return 0;
    m_channels = channels;
    m_scans = scans;
    m_strokeFigure = figure;
    prepare();
    for (int i = 0; i < scans; ++i) {
        for (int c = 0; c < channels; ++c) {
            int v = 0;
            if (!capscan::state::readInt(f, &v))
                return 0;
            m_trace[c][i] = v;
        }
    }
    return 1;
}

double ZQScanLagCorrectn::getLag(char capillary) const
{
    const int j = static_cast<unsigned char>(capillary) % 256;
    return capscan::capillaryDelay(capscan::delayValueOf(m_scanRate), 95 - j);
}

void ZQScanLagCorrectn::correctLag(char capillary)
{
    const int n = m_scans;
    if (n < 2)
        return;
    const double lag = getLag(capillary);
    const int count = std::min(5, n);
    for (int c = 0; c < m_channels; ++c) {
        if (!m_correct[c])
            continue;
        const std::vector<double> y = m_trace[c];
        ZQXY xy(n);
        for (int i = 0; i < n; ++i) {
            xy.x(i) = i;
            xy.y(i) = y[i];
        }
        std::vector<double>& out = m_trace[c];
        out[0] = std::max(0.0, y[0] - (y[1] - y[0]) * lag);
        for (int i = 1; i < n; ++i) {
            const int start = std::clamp(i - 2, 0, n - count);
            double v = 0, dy = 0;
            xy.polynomInterpolat(i - lag, v, dy, start, count);
            out[i] = std::max(0.0, v);
        }
    }
}

int ZQScanLagCorrectn::output(int kind)
{
    if (kind == 0)
        return outputSampleFile();
    if (kind != 1)
        return 1;
    capscan::MemoryText text;
    std::FILE* f = text.file();
    if (!f)
        return 0;
    bool ok = std::fputs(os::format("QVTX XXXX %d %d %f -1\n", m_channels, m_scans, m_strokeFigure).c_str(),
                         f) >= 0;
    for (int i = 0; ok && i < m_scans; ++i) {
        // A value the text cannot carry (a sample file's no-value marker) fails the write rather
        // than coming back as another number.
        for (int c = 0; ok && c < m_channels; ++c)
            ok = capscan::ops::roundsIntoInt(m_trace[c][i]) &&
                 std::fprintf(f, "%d ", capscan::ops::roundHalfUp(m_trace[c][i])) > 0;
        ok = ok && std::fputs("\n", f) >= 0;
    }
    if (!ok)
        return 0;
    return os::replaceFile(os::hostPath(m_fileName), text.text()) ? 1 : 0;
}

int ZQScanLagCorrectn::outputSampleFile()
{
    // A name ending in "A01.RSD": the capillary is the three characters that begin the last seven,
    // the file set everything before them.
    if (m_fileName.size() < 7 || m_channels < 4)
        return 0;
    const std::string position = m_fileName.substr(m_fileName.size() - 7, 3);
    const std::string fileSet = m_fileName.substr(0, m_fileName.size() - 7);
    const int capillary = Sampleio::GetCapIndex(position.c_str(), false);
    if (capillary < 0)
        return 0;
    ZQCapFileInfo header; // identity spectral matrix, integer values, capillary in use
    header.numLines = m_scans;
    header.raw = 1;
    header.capUsage = kCapInUse;
    Sampleio file;
    if (!file.Open(fileSet.c_str(), capillary, header, nullptr))
        return 0;
    std::vector<std::uint32_t> current(m_scans, 0), values[4];
    const void* channels[4];
    for (int c = 0; c < 4; ++c) {
        values[c].resize(m_scans);
        for (int i = 0; i < m_scans; ++i)
            values[c][i] = capscan::ops::roundToU32(m_trace[c][i]);
        channels[c] = values[c].data();
    }
    const int ok = file.Write(capillary, current.data(), channels, m_scans);
    file.Close();
    return ok ? 1 : 0;
}
