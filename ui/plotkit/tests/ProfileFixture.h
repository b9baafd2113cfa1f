// ProfileFixture.h -- line profiles with known peaks for the tests.
#pragma once

#include <plotkit/ImageLineData.h>
#include <plotkit/LineData.h>
#include <plotkit/SlopeInteg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace plotkit::test {

/// Two triangular peaks on a flat line, integrated with a fixed noise.
inline CLineData* twoPeaks(const char* name = "p")
{
    std::vector<double> y(80, 1.0);
    for (int i = 10; i <= 20; ++i)
        y[i] = 1 + 40 * (5 - std::abs(i - 15));
    for (int i = 50; i <= 60; ++i)
        y[i] = 1 + 20 * (5 - std::abs(i - 55));
    auto* values = new double[y.size()];
    std::copy(y.begin(), y.end(), values);
    auto* data = new CLineData(80, values, 1, new CXSegment[1]{CXSegment(0, 1, 0, 79)}, name, "s", "u", 1);
    CSlopeInteg params;
    params.vSetAutoNoise(0);
    params.vSetNoise(1);
    data->bIntegrate(params);
    return data;
}

/// Values of a flat baseline at `base` with Gaussian peaks (centre, height, width) and a small
/// regular ripple, so that the noise estimate has something to measure.
inline std::vector<double> peakValues(int n, double base, std::initializer_list<std::array<double, 3>> peaks)
{
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        y[i] = base + ((i % 3) - 1) * 0.2;
        for (const auto& p : peaks)
            y[i] += p[1] * std::exp(-0.5 * std::pow((i - p[0]) / p[2], 2));
    }
    return y;
}

/// An image record of `ppcm` pixels per centimetre with the texts a profile carries.
inline ImgInfo imageInfo(unsigned ppcm)
{
    ImgInfo info;
    info.xResolution = {ppcm, 1};
    info.yResolution = {ppcm, 1};
    info.resolutionUnit = 3;
    std::strcpy(info.fileUnits, "OD");
    std::strcpy(info.fileName, "/data/gel 1.tif");
    std::strcpy(info.dateTime, "2026:12:01 10:00:00");
    std::strcpy(info.prepTime, "09:00");
    std::strcpy(info.prepDate, "2026-11-30");
    std::strcpy(info.sampleInfo, "lane 3, second run");
    return info;
}

/// A profile over the horizontal line from (10, 20) over `values.size() - 1` pixels, with the
/// image pixel of every sample.
inline CImageLineData* profile(const std::vector<double>& values, const char* name, unsigned ppcm = 118)
{
    const int n = static_cast<int>(values.size());
    auto* y = new double[values.size()];
    std::copy(values.begin(), values.end(), y);
    const CPoint line[2] = {CPoint(10, 20), CPoint(10 + n - 1, 20)};
    const std::vector<CPoint> pixels = CImageLineData::GetPolylinePixels(line);
    return new CImageLineData(n, y, 2, line, 3, name, imageInfo(ppcm), pixels.data());
}

} // namespace plotkit::test
