// CalledBaseList.h -- the called bases of a processed trace, each with its own copy of its peaks.
#pragma once

#include <callplug/PluginAbi.h>

#include <array>
#include <vector>

namespace batchcall {

using callplug::CalledBaseRecord;
using callplug::PeakRecord;

/// One called base: the plug-in's record with a peak array of its own. Here the record's quality
/// is on a 0..100 scale and its descriptor is the sample file's value for the base.
class CalledBaseNode {
public:
    CalledBaseNode();
    /// Copies the record and the record's numPeaks peaks (none when its peak pointer is null).
    explicit CalledBaseNode(const CalledBaseRecord& record);
    CalledBaseNode(const CalledBaseNode& other);
    CalledBaseNode& operator=(const CalledBaseNode& other);

    const CalledBaseRecord& record() const { return m_record; }
    CalledBaseRecord& record() { return m_record; }
    const std::vector<PeakRecord>& peaks() const { return m_peaks; }
    void SetPeaks(std::vector<PeakRecord> peaks);
    /// The location of the first peak; 0.0 without peaks.
    float Location() const { return m_peaks.empty() ? 0.0f : m_peaks.front().location; }

private:
    CalledBaseRecord m_record{};
    std::vector<PeakRecord> m_peaks;
};

class CalledBaseList {
public:
    void Init() { Clear(); }
    void Destroy() { Clear(); }
    void Clear();
    void Append(const CalledBaseNode& node);
    void Assign(const CalledBaseList& other);
    /// Confines a good region that reaches outside the list (read from a file, or reported by a
    /// plug-in) to the bases the list holds.
    void ConfineGoodRegion();

    const CalledBaseNode* NodeAt(int index) const;
    char GetLetter(int index) const;
    std::int32_t GetDescriptor(int index) const;
    std::array<float, 4> GetProbabilities(int index) const;
    const std::vector<PeakRecord>* GetPeaks(int index) const;
    float GetQuality(int index) const;
    int GetFirstGoodScan() const;
    int GetLastGoodScan() const;

    int count() const { return static_cast<int>(m_nodes.size()); }

    float quality = 0;
    std::int32_t goodFirst = 0;
    std::int32_t goodLength = 0;

private:
    std::vector<CalledBaseNode> m_nodes;
};

} // namespace batchcall
