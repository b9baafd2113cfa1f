// ZQCapReader.h -- locates the capillaries of both stroke directions and integrates their intensities.
#pragma once

#include <cstdint>
#include <string>

#include <math/ZQRange.h>

#include <pktcodec/ScanFields.h>

#include "capscan/Irsp.h"
#include "capscan/ZQStackedScan.h"

/// Turns scan-data packets into one intensity per capillary and channel. Initiate is fed packets
/// until both directions have their 96 capillary ranges and agree; GetIntensity then integrates
/// every capillary of every further packet under the tapered window of the scan rate.
class ZQCapReader {
public:
    static constexpr int kBanks = 6;
    static constexpr int kCapsPerBank = 16;
    static constexpr int kCaps = kBanks * kCapsPerBank;

    ZQCapReader();
    ZQCapReader(const ZQCapReader&) = delete;
    ZQCapReader& operator=(const ZQCapReader&) = delete;

    /// installation: six flags, non-zero for an installed bank slot; scanRate 0, 1 or 2. Non-zero once
    /// both directions are located and consistent (always on a reverse packet), else 0.
    int Initiate(const IRSP_TYPE& packet, const int* installation, int scanRate);
    /// Initiate with the packet's scan header as the caller decoded it from these bytes.
    int Initiate(const IRSP_TYPE& packet, const pktcodec::ScanFields& header, const int* installation,
                 int scanRate);
    /// 96 intensities per channel in forward capillary order. Treats the samples at capillary edges
    /// in place (dust). A packet that fails the packet check gives zeros.
    void GetIntensity(IRSP_TYPE& packet, std::uint32_t* channel0, std::uint32_t* channel1);
    /// GetIntensity with the packet's scan header as the caller decoded it from these bytes. The
    /// dust treatment changes samples only, so the header stays true to the packet.
    void GetIntensity(IRSP_TYPE& packet, const pktcodec::ScanFields& header, std::uint32_t* channel0,
                      std::uint32_t* channel1);
    /// The current error text cut to 59 characters, in a buffer shared by all readers.
    const char* GetErrorMessage() const;
    std::string getErrorMessage() const;
    int PeekCurrentState(ZQScanProfile* profiles) const;
    void PeekInitialCapRanges(ZQRange* forward, ZQRange* reverse) const;

    std::uint16_t getErrorStage() const { return m_stage; }
    double getPixelSize() const { return m_pixelSize; }
    /// Whether a direction (0 forward, 1 reverse) has its capillary ranges.
    bool isLocated(int direction) const { return m_found[direction] != 0; }
    const ZQStackedScan& stackedScan(int direction) const { return m_scans[direction]; }

protected:
    bool parseInfo(const pktcodec::ScanFields& header, int* direction, int* samples);
    void deDustEffect();
    int dustTreatment(int capillary, int direction);
    int twoDirectionsAreConsistent();
    int findDip(const IRSP_TYPE& packet, int samples, int a, int b) const;
    int resetNarrowDips(const IRSP_TYPE& packet, int samples, int direction, bool* gap) const;
    void removeDustEffect(IRSP_TYPE& packet, int samples, int lo, int hi) const;
    std::string compileDeepLevelErrorMessage() const;

private:
    int tolerance() const;

    int m_numBanks = kBanks;
    int m_capsPerBank = kCapsPerBank;
    int m_channels = 2;
    int m_scanRate = -1;
    double m_pixelSize = 0.0;
    int m_initialised[2] = {0, 0};
    int m_found[2] = {0, 0};
    int m_install[2][kBanks] = {};
    int m_installGiven[kBanks] = {};
    ZQStackedScan m_scans[2];
    ZQRange m_ranges[2][kCaps];
    std::uint16_t m_stage = 0;
};
