// ZQDelayCorrectn.h -- the reverse-stroke delay of each capillary, corrected on live and on finished data.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <math/ZQXY.h>

#include "capscan/RawCapInfo.h"

namespace capscan {
/// Centre of stroke position j (0..95) as a fraction of the stroke: margins of 0.042, gaps of
/// 0.022 between the 6 banks, 96 equal pitches.
double strokePosition(int j);
/// Delay D(T, j) = T + 2 (0.5 - T) f(j) in records of one stroke direction.
double capillaryDelay(double T, int j);
/// The delay value T of a scan-rate code (0.224, 0.225, 0.224 for codes 0, 1, 2).
double delayValueOf(int scanRate);
} // namespace capscan

/// Live correction: interpolates the reverse-stroke intensities of five consecutive strokes at the
/// time of the middle forward stroke.
class ZQDelayCorrectn {
public:
    ZQDelayCorrectn();
    /// delay[i] = D(T, 95 - i): the delay array runs opposite to the stroke position.
    void InitDelayForCaps(float T);
    /// window: ten records of five stroke pairs, oldest first, one direction at even places and the
    /// other at odd places. out0 gets window[4] unchanged; out1 the odd series at 2 - delay. out0
    /// and out1 may be window[0] and window[1].
    void DoCorrectn(RawCapInfo** window, RawCapInfo* out0, RawCapInfo* out1);
    float getDelay(int i) const { return m_delays[i]; }

private:
    float m_delays[96] = {};
    ZQXY m_xy;
};

/// Off-line correction of one capillary's four-channel trace: channels 2 and 3 are moved back by
/// the capillary's lag. Reads and writes lag text files (a name ending in 'T' or 't').
class ZQScanLagCorrectn {
public:
    explicit ZQScanLagCorrectn(int scanRate);
    void setFileName(const std::string& name);
    /// 1 when the whole trace was read; 0 for a missing or short file.
    int input();
    /// Reads a lag text file from an open stream (as input does for a text file name).
    int inputText(std::FILE* f);
    void correctLag(char capillary);
    /// kind 1 writes a lag text file (1 on success, 0 when it cannot be written or a value does
    /// not fit in its int numbers; an earlier file then stays); kind 0 a sample file, each value
    /// rounded into 0..2^32-1; any other kind does nothing and gives 1.
    int output(int kind);

    int getNumChannels() const { return m_channels; }
    int getNumScans() const { return m_scans; }
    bool isTextFile() const { return m_textFile != 0; }
    double getValue(int channel, int scan) const { return m_trace[channel][scan]; }
    void setTrace(int channels, int scans, float strokeFigure, const std::vector<std::vector<double>>& trace);

protected:
    int inputESD();
    void prepare();
    double getLag(char capillary) const;
    int outputSampleFile();

private:
    int m_channels = 0;
    int m_scans = 0;
    int m_scanRate = 0;
    float m_strokeFigure = 0.0f;
    std::string m_fileName;
    std::vector<int> m_correct;
    std::vector<std::vector<double>> m_trace;
    int m_textFile = 1;
};
