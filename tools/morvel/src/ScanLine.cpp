// ScanLine.cpp -- turning scan strokes into the graphs of one line.
#include <morvel/ScanLine.h>

#include <os/ByteOrder.h>

#include <algorithm>

namespace morvel {

ScanLineAssembler::Result ScanLineAssembler::Take(std::span<const std::byte> record)
{
    if (m_closing)
        return Result::Ignored;
    if (record.size() <= stroke::kReverseOrder)
        return Result::Ignored;
    const char direction = static_cast<char>(record[stroke::kDirection]);
    if (direction != 'F' && direction != 'R')
        return Result::Ignored;
    const bool forward = direction == 'F';
    if (forward ? m_forwardSeen : m_reverseSeen)
        return Result::Ignored;
    const std::uint16_t length = os::loadLE16(record, stroke::kLength);
    // A block shorter than its own fixed part holds no points; (L - 249) / 4 would go negative.
    if (length < stroke::kEmptyLength)
        return Result::Ignored;

    if (m_fixedScale != m_lastScale) {
        m_yCaption = m_fixedScale ? "Intensity (Fixed)" : "Intensity (Auto)";
        m_lastScale = m_fixedScale;
    }
    int n = (length - stroke::kEmptyLength) / 4;
    // Never read past the record, whatever the block length claims.
    const int fits =
        record.size() > stroke::kPoints ? static_cast<int>((record.size() - stroke::kPoints) / 4) : 0;
    n = std::min({n, stroke::kMaxPoints, fits});

    const bool mirrored = !forward && record[stroke::kReverseOrder] != std::byte{0};
    const int first = forward ? 0 : 2;
    for (int c = first; c < first + 2; ++c)
        if (m_shown[c])
            m_held[c] = fill(record, n, static_cast<int>(stroke::kPoints) + 2 * (c - first), mirrored);
    if (forward) {
        m_forwardSeen = true;
        m_forwardPoints = n;
    } else {
        m_reverseSeen = true;
        m_reversePoints = n;
    }
    if (!(m_forwardSeen && m_reverseSeen))
        return Result::Held;

    if (m_forwardPoints != m_reversePoints) {
        clearHeld();
        return Result::LineDropped;
    }
    m_line.clear();
    for (int c = 0; c < 4; ++c) {
        if (!m_shown[c] || (m_held[c].empty() && n > 0))
            continue;
        // Channels 3 and 4 swap colours, so each direction's pair reads in the same two colours.
        const int colour = c == 2 ? 3 : c == 3 ? 2 : c;
        m_line.push_back({c + 1, colour, std::move(m_held[c])});
    }
    clearHeld();
    return Result::LineReady;
}

std::vector<double> ScanLineAssembler::fill(std::span<const std::byte> record, int n, int sampleOffset,
                                            bool mirrored) const
{
    std::vector<double> points(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        std::uint16_t sample = os::loadLE16(record, static_cast<std::size_t>(sampleOffset + 4 * k));
        if (m_fixedScale)
            sample = std::min(sample, m_intensityMax);
        points[static_cast<std::size_t>(mirrored ? n - 1 - k : k)] = sample;
    }
    // A fixed first point pins every graph's scale to the maximum.
    if (m_fixedScale && n > 0)
        points[0] = m_intensityMax;
    return points;
}

void ScanLineAssembler::clearHeld()
{
    for (auto& held : m_held)
        held.clear();
    m_forwardSeen = m_reverseSeen = false;
    m_forwardPoints = m_reversePoints = 0;
}

void ScanLineAssembler::Close()
{
    m_closing = true;
    clearHeld();
}

} // namespace morvel
