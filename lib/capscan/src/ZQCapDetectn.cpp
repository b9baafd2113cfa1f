// ZQCapDetectn.cpp -- centres from two stacked scans, and the state and location files.
#include "capscan/ZQCapDetectn.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <os/AtomicFile.h>
#include <os/Numbers.h>
#include <os/UniqueFile.h>
#include <os/Root.h>

#include "MemoryText.h"
#include "StateText.h"

namespace {
using File = os::UniqueFile;

// Finds capillary centres from one stacked scan per stroke direction and saves or restores that
// state. InitiateLoc feeds packets to the scan of their direction until both are located;
// UpdateLoc and the peek methods then turn bank centres into sample indexes. Index 0 is the
// forward and index 1 the reverse direction, whose installation table is mirrored.
// SaveCurrentState and loadHistoryFrom must agree on the order of the fields and on the first
// words of the headings.
File openForReading(const char* path)
{
    if (!path)
        return File(nullptr);
    return os::openFile(os::hostPath(path), "r");
}
} // namespace

bool ZQCapDetectn::parseInfo(const IRSP_TYPE& packet, int* direction, int* samples) const
{
    return capscan::parsePacket(packet, direction, samples);
}

// Returns 1 only when both directions are located and this packet is a reverse stroke, so a 0
// after a forward stroke is normal. The installation is taken over with the first packet of each
// direction; later calls do not change it.
int ZQCapDetectn::InitiateLoc(const IRSP_TYPE& packet, const int* installation, int scanRate)
{
    m_scanRate = scanRate;
    int d = 0, n = 0;
    if (!parseInfo(packet, &d, &n))
        return 0;
    // Two samples make a pixel: 4820 samples are 2410 pixels, which gives 10.
    m_pixelSize = 24100.0 / (n * 0.5);
    if (!m_initialised[d]) {
        m_initialised[d] = 1;
        m_located[d] = 0;
        for (int s = 0; s < m_slots; ++s) {
            // The reverse stroke meets the slots in the opposite order: with six slots, its slot 0
            // takes installation[5].
            m_install[d][s] = d == 0 ? installation[s] : installation[m_slots - 1 - s];
            m_installGiven[s] = installation[s];
        }
        m_scans[d].init(m_capsPerBank, m_slots, m_channels, n, m_install[d], static_cast<float>(m_pixelSize));
    }
    std::vector<std::uint16_t> samples(n);
    capscan::copySamples(packet, n, samples.data());
    m_located[d] = m_scans[d].initLocatn(samples.data(), n, m_install[d]);
    return m_located[0] && m_located[1] && d == 1;
}

namespace {
// Writes the centres of every installed slot's bank, moved to absolute pixels, as the sample
// indexes of both channels; centresOf(b) gives bank b's centres relative to its first pixel.
template <typename Centres>
void writeCapLoc(const int* installed, int slots, int capsPerBank, int channels, const ZQStackedScan& scan,
                 Centres centresOf, ZQCapLoc& out)
{
    // b counts installed banks while s counts slots, so b advances only past an installed slot.
    // With slot 0 empty, bank 0 is written to the entries of slot 1. Entries of empty slots are
    // left as they were in out.
    int b = 0;
    for (int s = 0; s < slots; ++s) {
        if (!installed[s])
            continue;
        if (b >= scan.getNumBanksInstalled())
            break;
        const int* centres = centresOf(b);
        const int first = scan.getBankStartPnt(b);
        for (int c = 0; c < capsPerBank; ++c) {
            // Centres are relative to the bank. With two channels, centre 25 in a bank starting at
            // 400 is pixel 425, samples 850 and 851. A negative position is raised to 0, because
            // it would wrap in the 16-bit entry.
            const int p = std::max(0, centres[c] + first);
            out.loc[16 * s + c] = static_cast<std::uint16_t>(channels * p);
            out.loc[96 + 16 * s + c] = static_cast<std::uint16_t>(channels * p + 1);
        }
        ++b;
    }
}
} // namespace

void ZQCapDetectn::peekResult(int direction, ZQCapLoc& out)
{
    ZQStackedScan& scan = m_scans[direction];
    writeCapLoc(
        m_install[direction], m_slots, m_capsPerBank, m_channels, scan,
        [&scan](int b) { return scan.getCapCenters(b); }, out);
}

void ZQCapDetectn::peekRefLocatns(int direction, ZQCapLoc& out) const
{
    const ZQStackedScan& scan = m_scans[direction];
    writeCapLoc(
        m_install[direction], m_slots, m_capsPerBank, m_channels, scan,
        [&scan](int b) { return scan.getRefCapCenters(b); }, out);
}

// Reverses the order of the 96 capillaries within each channel half: entry 0 changes places with
// 95, and 96 with 191. Applying it twice restores the original order.
void ZQCapDetectn::reorderCapIndex(ZQCapLoc& loc)
{
    for (int i = 0; i < 48; ++i) {
        std::swap(loc.loc[i], loc.loc[95 - i]);
        std::swap(loc.loc[96 + i], loc.loc[191 - i]);
    }
}

int ZQCapDetectn::UpdateLoc(const IRSP_TYPE& packet, ZQCapLoc* out)
{
    int d = 0, n = 0;
    if (!out || !parseInfo(packet, &d, &n))
        return 0;
    peekResult(d, *out);
    // Reverse centres come in the order of the stroke; after the swap an index means the same
    // capillary in both directions.
    if (d == 1)
        reorderCapIndex(*out);
    return 1;
}

// Replaces the centres of both directions; centres[0] is forward and centres[1] reverse, each in
// the slot order of its own stroke. The count must match the full layout, empty slots included.
int ZQCapDetectn::ResetCapLoc(int count, int** centres)
{
    if (count != m_slots * m_capsPerBank || !centres)
        return 0;
    for (int d = 0; d < 2; ++d)
        m_scans[d].loadCapLocatn(centres[d], m_install[d]);
    return 1;
}

// Fills two profiles, forward then reverse, with the stacked graph and the reference centres. The
// reverse ones are not reordered as in UpdateLoc, so they stay in stroke order and match the
// reverse graph.
int ZQCapDetectn::PeekCurrentState(ZQScanProfile* profiles) const
{
    for (int d = 0; d < 2; ++d) {
        profiles[d].init(kCaps, m_scans[d].getNumDataPerChnl());
        m_scans[d].peekGraphProfile(profiles[d]);
        ZQCapLoc loc;
        peekRefLocatns(d, loc);
        for (int i = 0; i < kCaps; ++i)
            profiles[d].setCapLocatns(i, parsedLocatn(loc, i));
    }
    return 1;
}

void ZQCapDetectn::alignIRSP(IRSP_TYPE& packet) const
{
    int d = 0, n = 0;
    // A direction that has had no packet or history yet has no scan to align to, so the packet is
    // left unchanged.
    if (!parseInfo(packet, &d, &n) || !m_initialised[d])
        return;
    m_scans[d].alignIRSP(packet);
}

// Writes a row for each slot, empty ones included, because inputLocatn expects the full kCaps
// numbers.
bool ZQCapDetectn::outputLocatn(std::FILE* f, const ZQCapLoc& loc) const
{
    bool ok = true;
    for (int s = 0; ok && s < m_slots; ++s) {
        for (int c = 0; ok && c < m_capsPerBank; ++c)
            ok = std::fprintf(f, "%5d", parsedLocatn(loc, 16 * s + c)) > 0;
        ok = ok && std::fputs("\n", f) >= 0;
    }
    return ok && std::fputs("\n", f) >= 0;
}

bool ZQCapDetectn::outputLocatnToGel(std::FILE* f, const ZQCapLoc& loc, int direction) const
{
    bool ok = true;
    for (int s = 0; ok && s < m_slots; ++s) {
        // Unlike the state text, the location file has no lines for empty slots;
        // inputLocatnFromGel skips the same slots, so both must use the same installation table.
        if (!m_install[direction][s])
            continue;
        for (int c = 0; ok && c < m_capsPerBank; ++c)
            ok = std::fprintf(f, "%5d\n", parsedLocatn(loc, 16 * s + c)) > 0;
    }
    return ok;
}

int ZQCapDetectn::SaveCurrentState(const char* statePath, const char* forwardLocPath,
                                   const char* reverseLocPath)
{
    if (!statePath || !forwardLocPath || !reverseLocPath)
        return 0;
    ZQCapLoc loc[2];
    peekRefLocatns(0, loc[0]);
    peekRefLocatns(1, loc[1]);

    // All three texts are built in memory first, so a failed write here leaves the files on disk
    // as they were.
    capscan::MemoryText state, gel[2];
    std::FILE* f = state.file();
    if (!f || !gel[0].file() || !gel[1].file())
        return 0;
    bool ok = std::fputs("Cap Locations of the forward stroke:\n", f) >= 0 && outputLocatn(f, loc[0]);
    ok = ok && outputLocatnToGel(gel[0].file(), loc[0], 0);
    ok = ok && std::fputs("Cap Locations of the reverse stroke:\n", f) >= 0 && outputLocatn(f, loc[1]);
    ok = ok && outputLocatnToGel(gel[1].file(), loc[1], 1);
    ok = ok && std::fprintf(f, "%d = Max Number of banks\n", m_slots) > 0;
    ok = ok && std::fprintf(f, "%d = Capillaries per bank\n", m_capsPerBank) > 0;
    ok = ok && std::fprintf(f, "%d = Channels each direction\n", m_channels) > 0;
    ok = ok &&
         std::fputs(os::format("%f = microns each data point represents\n", m_pixelSize).c_str(), f) >= 0;
    ok = ok && std::fputs("\nBank Installation: \n", f) >= 0;
    // Saved in the order the caller gave; loadHistoryFrom derives the mirrored reverse table from
    // it.
    for (int s = 0; ok && s < m_slots; ++s)
        ok = std::fprintf(f, "%d ", m_installGiven[s]) > 0;
    ok = ok && std::fputs("\n", f) >= 0;
    ok = ok && std::fputs("\n\nData profile of forward stroke:\n", f) >= 0 && m_scans[0].saveCurrentState(f);
    ok = ok && std::fputs("\n\n\n\nData profile of reverse stroke:\n", f) >= 0 &&
         m_scans[1].saveCurrentState(f);
    if (!ok)
        return 0;
    // Each file is replaced only by a complete new one.
    if (!os::replaceFile(os::hostPath(statePath), state.text()))
        return 0;
    if (!os::replaceFile(os::hostPath(forwardLocPath), gel[0].text()))
        return 0;
    if (!os::replaceFile(os::hostPath(reverseLocPath), gel[1].text()))
        return 0;
    return 1;
}

bool ZQCapDetectn::inputLocatn(std::FILE* f, int* centres) const
{
    for (int i = 0; i < kCaps; ++i) {
        if (!capscan::state::readInt(f, &centres[i]))
            return false;
        // Zero is allowed, since it is also what an empty slot gets in inputLocatnFromGel.
        if (centres[i] < 0 || centres[i] > capscan::state::kMaxPixels)
            return false;
    }
    return true;
}

// Overlays centres that the state text has already filled in. A number out of range is passed over
// and keeps the earlier centre, but still uses up its place in the file.
void ZQCapDetectn::inputLocatnFromGel(std::FILE* f, int* centres, int direction) const
{
    for (int s = 0; s < m_slots; ++s) {
        if (!m_install[direction][s]) {
            for (int c = 0; c < m_capsPerBank; ++c)
                centres[16 * s + c] = 0;
            continue;
        }
        for (int c = 0; c < m_capsPerBank; ++c) {
            int v = 0;
            // An early end keeps what was read so far.
            if (!capscan::state::readInt(f, &v))
                return;
            if (v >= 0 && v <= capscan::state::kMaxPixels)
                centres[16 * s + c] = v;
        }
    }
}

int ZQCapDetectn::loadHistoryFrom(std::FILE* state, std::FILE* forwardLoc, std::FILE* reverseLoc)
{
    using namespace capscan::state;
    if (!state)
        return 0;
    int centres[2][kCaps] = {};
    // The first heading is skipped unread. The later ones go through skipWordLine, which first
    // passes the line ends left behind by the numbers.
    if (!skipLine(state) || !inputLocatn(state, centres[0]))
        return 0;
    if (!skipWordLine(state, "Cap") || !inputLocatn(state, centres[1]))
        return 0;
    int slots = 0, caps = 0, channels = 0;
    float pixelSize = 0;
    if (!readInt(state, &slots) || !skipLine(state))
        return 0;
    if (!readInt(state, &caps) || !skipLine(state))
        return 0;
    if (!readInt(state, &channels) || !skipLine(state))
        return 0;
    if (!readFloat(state, &pixelSize) || !skipLine(state))
        return 0;
    // This is the build for six banks of sixteen capillaries read in two channels.
    if (slots != kSlots || caps != kCapsPerBank || channels != 2)
        return 0;
    // Written as a negated range so that a NaN is refused too.
    if (!(pixelSize > 0.5f && pixelSize < 1000.0f))
        return 0;
    if (!skipWordLine(state, "Bank"))
        return 0;
    int install[kSlots] = {};
    for (int s = 0; s < kSlots; ++s) {
        if (!readInt(state, &install[s]))
            return 0;
        // Any non-zero entry counts as installed and is stored as 1.
        install[s] = install[s] != 0;
    }
    // Members change from here on, so a later failure returns 0 with the installation and pixel
    // size already replaced. The location files are read only after this, because
    // inputLocatnFromGel needs m_install.
    for (int s = 0; s < kSlots; ++s) {
        m_installGiven[s] = install[s];
        m_install[0][s] = install[s];
        m_install[1][s] = install[kSlots - 1 - s];
    }
    m_pixelSize = pixelSize;
    // The location files are optional; without one, the centres of the state text stand.
    if (forwardLoc)
        inputLocatnFromGel(forwardLoc, centres[0], 0);
    if (reverseLoc)
        inputLocatnFromGel(reverseLoc, centres[1], 1);
    if (!skipWordLine(state, "Data"))
        return 0;
    if (!m_scans[0].loadHistory(state, kCapsPerBank, kSlots, channels, m_install[0], pixelSize))
        return 0;
    if (!skipWordLine(state, "Data"))
        return 0;
    if (!m_scans[1].loadHistory(state, kCapsPerBank, kSlots, channels, m_install[1], pixelSize))
        return 0;
    // The stored centres are put in once both profiles have loaded.
    m_scans[0].loadCapLocatn(centres[0], m_install[0]);
    m_scans[1].loadCapLocatn(centres[1], m_install[1]);
    // Marking both directions as initialised keeps InitiateLoc from setting the loaded scans up
    // again and lets alignIRSP use them.
    m_initialised[0] = m_initialised[1] = m_located[0] = m_located[1] = 1;
    return 1;
}

// Only the state text is required. A null location path gives a null handle, which loadHistoryFrom
// passes over; the handles close themselves on return.
int ZQCapDetectn::LoadHistory(const char* statePath, const char* forwardLocPath, const char* reverseLocPath)
{
    File state = openForReading(statePath);
    File fwd = openForReading(forwardLocPath);
    File rev = openForReading(reverseLocPath);
    return loadHistoryFrom(state.get(), fwd.get(), rev.get());
}
