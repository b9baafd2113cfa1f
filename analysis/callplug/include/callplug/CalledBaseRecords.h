// CalledBaseRecords.h -- a sample's called bases laid out as the records the plug-in hands its host.
#pragma once

#include <callplug/PluginAbi.h>
#include <callplug/adapter/ZQBase.h>

#include <memory>
#include <vector>

namespace callplug {

/// One report: a record per base of a base list, each pointing at its own peak records. The arrays
/// stay put until the next build or clear.
class CalledBaseRecords {
public:
    /// Replaces the report by one record per base of list, walked from its first base; baseOrder
    /// names dye channels 0..3. An empty list still gives an array (of no records).
    void build(const ZQBaseList& list, const char* baseOrder);
    void clear();

    CalledBaseRecord* data() const { return m_records.get(); }
    int size() const { return m_count; }

private:
    std::unique_ptr<CalledBaseRecord[]> m_records;
    /// Every base's peak records, base after base; each record points at its own stretch.
    std::unique_ptr<PeakRecord[]> m_peaks;
    int m_count = 0;
};

} // namespace callplug
