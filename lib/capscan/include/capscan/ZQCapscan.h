// ZQCapscan.h -- the single-stroke capillary locator: banks, dips and centres from one stroke.
#pragma once

#include <cstdint>
#include <vector>

#include <pktcodec/Pktcodec.h>

#include "capscan/Irsp.h"

/// One bank of a line: its borders, the dips between its capillaries (counted from the start)
/// and the capillary centres (absolute pixels).
class ZQCapBank {
public:
    void init(int n);
    void setBorders(int start, int end)
    {
        m_start = start;
        m_end = end;
    }
    int getNumCaps() const { return m_n; }
    int getStartPnt() const { return m_start; }
    int getEndPnt() const { return m_end; }
    int getDipLocatn(int k) const { return m_dips[k]; }
    int getCenterLocatn(int c) const { return m_centres[c]; }
    /// pixels: the line from this bank's start on, count values.
    void setupDips(const std::uint16_t* pixels, int count);
    /// Replaces dips off the least-squares line; returns how many were replaced.
    int regulateDips();
    void setupCenters();

protected:
    int searchAndSetDip(int x, const std::uint16_t* pixels, int count, int k) const;

private:
    int m_n = 0;
    int m_start = -1;
    int m_end = -1;
    std::vector<int> m_dips;
    std::vector<int> m_centres;
};

/// One line of pixels (a channel, or the stacked channels) with its banks.
class ZQScanLine {
public:
    void init(int pixels, int banks, int capsPerBank, const std::uint16_t* data);
    void setBankWidth(int w) { m_bankWidth = w; }
    /// Scheme 1: the histogram bin where 15 % of the peaks are reached; scheme 0: the steepest rise
    /// before the fullest bin. Any other scheme prints "scheme not defined" and fails (0).
    int setBackgroundNoiseLevel(char scheme, int margin);
    std::uint16_t setNoiseCeiling(int margin) const;
    void baselineSubtractn(int m, int k);
    void cleaning();
    int detectBordersOfEachBank(int leftMargin, int rightMargin, double factor);
    void setupDipLocatnEachBank();
    int regulateDips();
    void setupCapLocatns();
    int getCapLocatn(int bank, int cap) const { return m_capBanks[bank].getCenterLocatn(cap); }
    int getDipLocatn(int bank, int k) const
    {
        return m_capBanks[bank].getDipLocatn(k) + m_capBanks[bank].getStartPnt();
    }
    int getLeftEdge(int bank) const { return m_capBanks[bank].getStartPnt(); }
    int getRightEdge(int bank) const { return m_capBanks[bank].getEndPnt(); }
    std::uint16_t getData(int i) const { return i >= 0 && i < numPixels() ? m_pixels[i] : 0; }
    unsigned getAveIntensity(int capillary, int width) const;
    /// Writes "capLocatn.txt" in the working folder: per bank a blank line, then each centre.
    bool report() const;
    std::uint16_t getNoiseLevel() const { return m_noise; }
    int numPixels() const { return static_cast<int>(m_pixels.size()); }
    std::vector<std::uint16_t>& pixels() { return m_pixels; }

protected:
    int detectSignal(int x0, int span, int thr, int dir) const;
    int refineSignalEdge(int x, int dir, bool* ok) const;

private:
    std::vector<std::uint16_t> m_pixels;
    int m_banks = 0;
    int m_bankWidth = 0;
    int m_capsPerBank = 16;
    std::uint16_t m_noise = 0;
    std::vector<ZQCapBank> m_capBanks;
};

/// One stroke split into lines: one stacked line, or one line per channel.
class ZQStroke {
public:
    ZQStroke(const IRSP_TYPE& packet, int banks, int capsPerBank, bool stack);
    ZQStroke(const std::uint16_t* samples, int count, int channels, int banks, int capsPerBank, bool stack);
    int setupCapLocatns(int leftMargin, int rightMargin);
    void baselineSubtractn(int m, int k);
    void smoothing(int w);
    void setBankWidth(int w);
    void initRefLocatn(std::uint16_t threshold);
    double getRefLocatn() const { return m_refLocation; }
    std::uint16_t dataOf(int line, int pixel, double reference) const;
    int getCapLocatn(int line, int bank, int cap) const { return m_lines[line].getCapLocatn(bank, cap); }
    int numLines() const { return static_cast<int>(m_lines.size()); }

protected:
    void setup(const std::uint16_t* samples, int capsPerBank, bool stack);

private:
    int m_channels = 2;
    int m_banks = 0;
    int m_samples = 0;
    double m_refLocation = 0.0;
    std::vector<ZQScanLine> m_lines;
};

/// The calibration entry of the single-stroke locator.
class ZQCapscan {
public:
    /// Fills the centres of every installed slot's capillaries (sample indexes, forward order).
    /// Non-zero when the dips needed few corrections; 0 for a bad packet (out untouched) or a
    /// failed search.
    static int CalCapLoc(const IRSP_TYPE* packet, const int* installation, ZQCapLoc* out);
};
