// ZQBankStacker.cpp -- the ring of eight strokes, jitter refusal and the bank's state text.
#include "capscan/ZQBankStacker.h"

#include <algorithm>

#include "StateText.h"

// Keeps the latest kKept strokes of one bank in a ring and feeds each accepted stroke to the
// stacked bank. The expected order is init, initData with the first stroke, update for the later
// ones, and initDips once the ring has filled. m_index is the slot of the newest stroke and
// m_jitter its shift, which getCapCenters adds to the stacked centres. The state text holds the
// ring from oldest to newest, so loadHistory can replay it through the same bank calls.
void ZQBankStacker::init(int capillaries)
{
    m_caps = capillaries;
    m_bank.init(capillaries);
    m_centreBuffer.assign(std::max(capillaries, 0), 0);
    m_index = 0;
    m_jitter = 0;
    m_enough = 0;
    m_status = 0;
}

void ZQBankStacker::initData(const std::uint16_t* pixels, int count, int bankWidth, std::uint16_t level)
{
    m_pixels = std::max(count, 0);
    for (ZQBufferBank& b : m_buffers)
        b.init(m_pixels);
    m_buffers[0].update(pixels, level, 0);
    m_index = 0;
    m_bank.initData(bankWidth, m_pixels, pixels, 0, level);
}

int ZQBankStacker::update(const std::uint16_t* pixels, std::uint16_t level)
{
    const std::uint16_t least = m_pixels > 0 ? *std::min_element(pixels, pixels + m_pixels) : 0;
    // The level is taken above the stroke's own darkest pixel: level 50 with a minimum of 200
    // gives 250.
    const auto L = static_cast<std::uint16_t>(level + least);
    const int jitter = determineShift(pixels);
    // A stroke shifted too far is refused before the ring or the bank changes. Zero jitter makes
    // getCapCenters return the unshifted centres.
    if (jitter < -kMaxJitter || jitter > kMaxJitter) {
        m_jitter = 0;
        return 0;
    }
    m_jitter = static_cast<std::int16_t>(jitter);
    const int next = (m_index + 1) % kKept;
    // The slot still holds the oldest stroke here and the bank is given it, so the bank must be
    // updated before the slot is overwritten.
    m_bank.updateData(pixels, jitter, L, m_buffers[next]);
    m_buffers[next].update(pixels, L, jitter);
    m_index = next;
    return 1;
}

int ZQBankStacker::initDips()
{
    // The last slot is first filled by the stroke number kKept. m_enough remembers this, because
    // m_index wraps to 0 afterwards.
    if (m_index == kKept - 1)
        m_enough = 1;
    if (!m_enough) {
        m_status = 1;
        return 0;
    }
    if (m_bank.initDipLocatn()) {
        m_status = 0;
        return 1;
    }
    // Bank errors are stored with 10 added, apart from this class's own code 1; getErrorMessage
    // takes the 10 off again.
    m_status = static_cast<std::uint16_t>(m_bank.getErrorStatus() + 10);
    return 0;
}

const int* ZQBankStacker::getCapCenters()
{
    const int* c = m_bank.getCapCenters();
    for (int i = 0; i < m_caps; ++i)
        m_centreBuffer[i] = c[i] + m_jitter;
    // Points to a member buffer that the next call overwrites.
    return m_centreBuffer.data();
}

std::string ZQBankStacker::getErrorMessage() const
{
    if (m_status == 0)
        return "No Errors";
    if (m_status == 1)
        return "No Enough Scans For Analysis";
    if (m_status <= 10)
        return "Unknow Error";
    return ZQStackedBank::messageFor(m_status - 10);
}

bool ZQBankStacker::saveCurrentState(std::FILE* f) const
{
    bool ok = std::fprintf(f, "%d = Number of pixels of this bank\n", m_pixels) > 0;
    ok = ok && std::fprintf(f, "%d = Number of scan kept\n", kKept) > 0;
    ok = ok && std::fputs("\n\n", f) >= 0;
    for (int k = 0; ok && k < kKept; ++k) {
        // The slot after the newest is the oldest: with 8 slots and m_index 2 the order is 3, 4,
        // 5, 6, 7, 0, 1, 2.
        const ZQBufferBank& b = m_buffers[(m_index + 1 + k) % kKept];
        ok =
            std::fprintf(f, "\nScan number %d\n", k) > 0 && b.saveCurrentState(f) && std::fputs("\n", f) >= 0;
    }
    return ok;
}

bool ZQBankStacker::loadHistory(std::FILE* f, int bankWidth)
{
    using capscan::state::readInt;
    using capscan::state::skipLine;
    using capscan::state::skipWordLine;
    int pixels = 0, kept = 0;
    if (!readInt(f, &pixels) || !skipLine(f))
        return false;
    if (pixels < 1 || pixels > capscan::state::kMaxPixels)
        return false;
    if (!readInt(f, &kept) || !skipLine(f) || kept != kKept)
        return false;

    std::vector<std::uint16_t> pix(pixels);
    // The two counts are checked before anything changes; a failure further down leaves the
    // stacker partly loaded.
    for (ZQBufferBank& b : m_buffers)
        b.init(pixels);
    m_pixels = pixels;
    for (int k = 0; k < kKept; ++k) {
        // "Scan number k"
        if (!skipWordLine(f, "Scan"))
            return false;
        int length = 0, noise = 0, shift = 0;
        if (!readInt(f, &length) || !skipLine(f) || length != pixels)
            return false;
        if (!readInt(f, &noise) || !skipLine(f) || noise < 0 || noise > 65535)
            return false;
        if (!readInt(f, &shift) || !skipLine(f) || shift < -kMaxJitter || shift > kMaxJitter)
            return false;
        for (int i = 0; i < pixels; ++i) {
            int v = 0;
            if (!readInt(f, &v) || v < 0 || v > 65535)
                return false;
            pix[i] = static_cast<std::uint16_t>(v);
        }
        const auto level = static_cast<std::uint16_t>(noise);
        // The first stroke starts the stacked bank afresh and the others are added, as in initData
        // and update.
        if (k == 0) {
            m_bank.initData(bankWidth, pixels, pix.data(), shift, level);
        } else {
            m_bank.updateData(pix.data(), shift, level, m_buffers[k]);
        }
        m_buffers[k].update(pix.data(), level, shift);
        m_jitter = static_cast<std::int16_t>(shift);
    }
    // Strokes were stored oldest first, so the newest is in the last slot; initDips also takes
    // this index as a full ring.
    m_index = kKept - 1;
    return true;
}
