// ZQCapDetectn.h -- the stacked capillary locator that yields centres and keeps its state in files.
#pragma once

#include <cstdio>
#include <string>

#include <pktcodec/Pktcodec.h>

#include "capscan/Irsp.h"
#include "capscan/ZQStackedScan.h"

/// Feeds forward and reverse packets into two stacked scans and yields one centre per capillary
/// (as sample indexes of both channels, ZQCapLoc). Its whole state can be saved to a state file and
/// two location files and loaded back by a later run.
class ZQCapDetectn {
public:
    static constexpr int kSlots = 6;
    static constexpr int kCapsPerBank = 16;
    static constexpr int kCaps = kSlots * kCapsPerBank;

    ZQCapDetectn() = default;
    ZQCapDetectn(const ZQCapDetectn&) = delete;
    ZQCapDetectn& operator=(const ZQCapDetectn&) = delete;

    /// 1 once both directions are located and the packet is a reverse stroke, else 0.
    int InitiateLoc(const IRSP_TYPE& packet, const int* installation, int scanRate);
    /// The centres of the packet's direction in forward capillary order; 0 for a bad packet.
    int UpdateLoc(const IRSP_TYPE& packet, ZQCapLoc* out);
    /// 1 when all three files were written whole (each replaces its file only when complete).
    int SaveCurrentState(const char* statePath, const char* forwardLocPath, const char* reverseLocPath);
    /// 1 when the state file was read whole; a location file that does not open is skipped.
    int LoadHistory(const char* statePath, const char* forwardLocPath, const char* reverseLocPath);
    /// The same from open streams (either location stream may be null).
    int loadHistoryFrom(std::FILE* state, std::FILE* forwardLoc, std::FILE* reverseLoc);
    /// count must be 96; centres[0] the forward and centres[1] the reverse centres (absolute pixels,
    /// in each direction's slot order).
    int ResetCapLoc(int count, int** centres);
    int PeekCurrentState(ZQScanProfile* profiles) const;
    void alignIRSP(IRSP_TYPE& packet) const;

    bool isLocated(int direction) const { return m_located[direction] != 0; }
    const ZQStackedScan& stackedScan(int direction) const { return m_scans[direction]; }
    const int* installation() const { return m_installGiven; }
    double pixelSize() const { return m_pixelSize; }

protected:
    bool parseInfo(const IRSP_TYPE& packet, int* direction, int* samples) const;
    void peekResult(int direction, ZQCapLoc& out);
    void peekRefLocatns(int direction, ZQCapLoc& out) const;
    static void reorderCapIndex(ZQCapLoc& loc);
    bool outputLocatn(std::FILE* f, const ZQCapLoc& loc) const;
    bool outputLocatnToGel(std::FILE* f, const ZQCapLoc& loc, int direction) const;
    bool inputLocatn(std::FILE* f, int* centres) const;
    void inputLocatnFromGel(std::FILE* f, int* centres, int direction) const;
    int parsedLocatn(const ZQCapLoc& loc, int i) const { return loc.loc[i] / m_channels; }

private:
    std::string stateText(int section) const;

    int m_initialised[2] = {0, 0};
    int m_located[2] = {0, 0};
    int m_slots = kSlots;
    int m_capsPerBank = kCapsPerBank;
    int m_channels = 2;
    int m_scanRate = 0;
    mutable ZQStackedScan m_scans[2];
    int m_install[2][kSlots] = {};
    int m_installGiven[kSlots] = {};
    double m_pixelSize = 0.0;
};
