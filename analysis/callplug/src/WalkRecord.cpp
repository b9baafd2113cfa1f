// WalkRecord.cpp -- where the edits of a classification pass fell, for the walks that read the
// record.
#include <callplug/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cstddef>

namespace callplug {

// Records, for four channels, which blocks of editBlock scans were edited and at what edit count,
// so that a later walk can ask whether a range has changed since a count it remembers. noteEdit
// stamps the blocks, editedSince compares the stamps, and reset clears them together with the
// other fields. The answer is coarse: an edit at one scan counts for its whole block.
void ZQCapSequen::WalkRecord::reset()
{
    used = 0;
    list.clear();
    building.clear();
    stamp = 0;
    complete = false;
    for (auto& b : blockEdits)
        b.clear();
    chnlEdits = {};
}

void ZQCapSequen::WalkRecord::noteEdit(int c, int a, int b, unsigned long long count)
{
    if (c < 0 || c >= 4 || b < 0 || a > b)
        return;
    auto& blocks = blockEdits[static_cast<std::size_t>(c)];
    const auto first = static_cast<std::size_t>(std::max(a, 0) / editBlock);
    const auto last = static_cast<std::size_t>(b / editBlock);
    if (blocks.size() <= last)
        blocks.resize(last + 1, 0);
    // The new count replaces the old one outright, so counts must not fall from call to call.
    std::fill(blocks.begin() + static_cast<std::ptrdiff_t>(first),
              blocks.begin() + static_cast<std::ptrdiff_t>(last) + 1, count);
    chnlEdits[static_cast<std::size_t>(c)] = count;
}

bool ZQCapSequen::WalkRecord::editedSince(int c, int a, int b, unsigned long long since) const
{
    // An unknown channel is reported as edited.
    if (c < 0 || c >= 4)
        return true;
    if (chnlEdits[static_cast<std::size_t>(c)] <= since)
        return false;
    const auto& blocks = blockEdits[static_cast<std::size_t>(c)];
    if (b < 0 || a > b || blocks.empty())
        return false;
    const auto first = static_cast<std::size_t>(std::max(a, 0) / editBlock);
    const auto last = std::min(static_cast<std::size_t>(b / editBlock), blocks.size() - 1);
    for (std::size_t i = first; i <= last; ++i)
        if (blocks[i] > since)
            return true;
    return false;
}

} // namespace callplug
