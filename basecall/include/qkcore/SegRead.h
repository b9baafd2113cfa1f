// Base caller: the reader of one 2048-line segment of the trace: its waveform, lane shifts, band
// table, call letters, band statistics and spacing model, and the level normalisation that prepares
// each segment.
#pragma once

#include <memory>
#include <vector>

#include <qkcore/BandStat.h>
#include <qkcore/Pkdet.h>
#include <qkcore/ShftVect.h>
#include <qkcore/TestOptions.h>
#include <qkcore/Zvm.h>

namespace qkcore {

class ClassicRand;
class Wvfm;

class SegRead {
public:
    /// Room of the band table and the call letters (used 1..2047).
    static constexpr int kBands = 2048;

    /// Status 0, nothing owned; writes a trace line to standard error (the base caller does not use
    /// it).
    SegRead();
    /// Status 1 at the given start scan line, with a spacing model for the data source (fluor: data
    /// source 3); the model is absent when memory runs out.
    SegRead(int iS1, int fluor);
    /// Copies status, start, shift vector and band statistics and deep-copies the waveform and the
    /// spacing model; the band table and the letters are not copied.
    SegRead(const SegRead& o);
    SegRead& operator=(const SegRead& o);
    ~SegRead();

    int status() const { return m_status; }
    void status(int s) { m_status = s; }
    int iS1() const { return m_iS1; }
    void iS1(int v) { m_iS1 = v; }
    /// The segment waveform, or null before the first read.
    const Wvfm* wvfm() const { return m_wvfm.get(); }
    Wvfm* wvfm() { return m_wvfm.get(); }
    /// Keeps a copy of w in place of the previous waveform.
    void wvfm(const Wvfm& w);
    ShftVect& nsv() { return m_nsv; }
    const ShftVect& nsv() const { return m_nsv; }
    BandStatArray& bandStats() { return m_stats; }
    const BandStatArray& bandStats() const { return m_stats; }
    Band& band(int i) { return m_bands[static_cast<std::size_t>(i)]; }
    char& letter(int i) { return m_letters[static_cast<std::size_t>(i)]; }
    Zvm* zvm() { return m_zvm.get(); }
    const Zvm* zvm() const { return m_zvm.get(); }

    /// Filter bandwidth for a band spacing (clamped to 1..33); fbw is untouched without a model.
    void fbwlut(int spacing, int& fbw) const;

    /// Level normalisation of the segment waveform seg. With opts bit 1: removes bursts on all lanes
    /// from a copy, searches the lanes' shift vector (unless t has bit 32) and measures each lane's
    /// level in full (the segment's unprocessed copy) and share of the envelope over rows up to last
    /// (unless t has bit 64); then, unless t has bit 64, damps the weakest lane of seg when it
    /// carries under 15 % of the envelope. Returns 1, or 0 when a copy cannot be made, the burst
    /// removal fails or the ranking fails.
    int xtranorm(Wvfm& seg, const Wvfm& full, int last, int opts, const TestOptions& t, ClassicRand& rng);

private:
    int m_status = 0;
    int m_iS1 = 0;
    std::unique_ptr<Wvfm> m_wvfm;
    ShftVect m_nsv;
    BandStatArray m_stats;
    std::vector<Band> m_bands = std::vector<Band>(kBands);
    std::vector<char> m_letters = std::vector<char>(kBands, '\0');
    std::unique_ptr<Zvm> m_zvm;
};

} // namespace qkcore
