// CalledBaseList.cpp -- called bases as a processed trace keeps them.
#include "batchcall/CalledBaseList.h"

#include <algorithm>
#include <cstdint>

namespace batchcall {

// Leaves the members at their in-class defaults; peaks arrive later through SetPeaks or an
// assignment.
CalledBaseNode::CalledBaseNode() = default;

// Copying the record alone would keep its pointer to the caller's peak array, so the peaks are
// copied and SetPeaks redirects the pointer. A null array or a count of zero or less gives a node
// without peaks.
CalledBaseNode::CalledBaseNode(const CalledBaseRecord& record) : m_record(record)
{
    std::vector<PeakRecord> peaks;
    if (record.peaks && record.numPeaks > 0)
        peaks.assign(record.peaks, record.peaks + record.numPeaks);
    SetPeaks(std::move(peaks));
}

// A member-wise copy would leave the new record pointing into the other node's vector, which may
// change or go away first.
CalledBaseNode::CalledBaseNode(const CalledBaseNode& other) : m_record(other.m_record)
{
    SetPeaks(other.m_peaks);
}

CalledBaseNode& CalledBaseNode::operator=(const CalledBaseNode& other)
{
    if (this != &other) {
        m_record = other.m_record;
        SetPeaks(other.m_peaks);
    }
    return *this;
}

void CalledBaseNode::SetPeaks(std::vector<PeakRecord> peaks)
{
    m_peaks = std::move(peaks);
    // The record points at this node's own copy, never at the plug-in's array.
    m_record.numPeaks = static_cast<std::int32_t>(m_peaks.size());
    // Taken after the move, since the move replaces the storage that data() refers to.
    m_record.peaks = m_peaks.empty() ? nullptr : m_peaks.data();
}

void CalledBaseList::Clear()
{
    m_nodes.clear();
    quality = 0;
    goodFirst = 0;
    goodLength = 0;
}

void CalledBaseList::Append(const CalledBaseNode& node)
{
    m_nodes.push_back(node);
}

void CalledBaseList::Assign(const CalledBaseList& other)
{
    // Clear would empty the source before it is copied if a list were assigned to itself.
    if (this == &other)
        return;
    Clear();
    for (const CalledBaseNode& n : other.m_nodes)
        Append(n);
    quality = other.quality;
    goodFirst = other.goodFirst;
    goodLength = other.goodLength;
}

// Cuts the region back to the list, moving its start without moving its end. With 100 bases, first
// 90 and length 20 become length 10; first -5 and length 20 end at 15, so they become first 0 and
// length 15. The sums are 64-bit, so extreme values from a file cannot overflow.
void CalledBaseList::ConfineGoodRegion()
{
    const long long n = count();
    const long long end = static_cast<long long>(goodFirst) + goodLength;
    if (goodFirst >= 0 && goodFirst <= n && end <= n)
        return;
    const long long first = std::clamp<long long>(goodFirst, 0, n);
    goodFirst = static_cast<std::int32_t>(first);
    goodLength = static_cast<std::int32_t>(std::max(0LL, std::min(end, n) - first));
}

// The pointer refers into the vector, so it holds only until the list is next changed.
const CalledBaseNode* CalledBaseList::NodeAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_nodes[static_cast<std::size_t>(index)];
}

char CalledBaseList::GetLetter(int index) const
{
    const CalledBaseNode* n = NodeAt(index);
    return n ? n->record().letter : 'N';
}

std::int32_t CalledBaseList::GetDescriptor(int index) const
{
    const CalledBaseNode* n = NodeAt(index);
    return n ? n->record().descriptor : 0;
}

std::array<float, 4> CalledBaseList::GetProbabilities(int index) const
{
    const CalledBaseNode* n = NodeAt(index);
    // An index outside the list gives 1 for each of the four letters, not 0.
    if (!n)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    const auto& p = n->record().probability;
    return {p[0], p[1], p[2], p[3]};
}

const std::vector<PeakRecord>* CalledBaseList::GetPeaks(int index) const
{
    const CalledBaseNode* n = NodeAt(index);
    return n ? &n->peaks() : nullptr;
}

float CalledBaseList::GetQuality(int index) const
{
    const CalledBaseNode* n = NodeAt(index);
    return n ? n->record().confidence : 0.0f;
}

namespace {
// Rounds to the nearest scan by adding a half and cutting: 1234.6 gives 1235. No node gives 0.
int ScanOf(const CalledBaseNode* n)
{
    if (!n)
        return 0;
    // A location read from a file may lie at the end of the 32-bit range or beyond: it converts as
    // the processor converts it, to the smallest integer, not past the type.
    const float scan = n->Location() + 0.5f;
    // A NaN fails both comparisons and so also becomes INT32_MIN.
    return scan > -2147483649.0f && scan < 2147483648.0f ? static_cast<int>(scan) : INT32_MIN;
}
} // namespace

int CalledBaseList::GetFirstGoodScan() const
{
    return ScanOf(NodeAt(goodFirst));
}

int CalledBaseList::GetLastGoodScan() const
{
    // The region is half open: first 10 and length 5 make base 14 the last. A result below 0 falls
    // back to the first good base.
    const long long last = static_cast<long long>(goodFirst) + goodLength - 1;
    return ScanOf(NodeAt(last < 0 ? goodFirst : static_cast<int>(std::min<long long>(last, INT32_MAX))));
}

} // namespace batchcall
