// RunHeaders.cpp -- the run document's per-capillary headers: the run file set it publishes and
// the headers it reads the run's files back with.
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikDoc.h>

#include <sampleio/CapFileInfo.h>

#include <os/ByteOrder.h>

void CTavikDoc::InitRunHeaders()
{
    m_pRunFileSet = std::make_unique<CRunFileSet>(m_nCapillaries);
    std::vector<unsigned char> record(CRunFileSet::kHeaderSize, 0);
    auto h = std::as_writable_bytes(std::span(record));
    os::storeLE32(h, capfile::kRaw, 1);
    h[capfile::kCapUsage] = std::byte(2);
    for (int i = 0; i < 4; ++i)
        os::storeLEFloat(h, capfile::kSpectralMatrix + std::size_t(i * 5) * 4, 1.0f);
    m_readBackHeaders.assign(std::size_t(m_nCapillaries), record);
    CloseRunMappings();
    m_extendedHeaders.assign(std::size_t(m_nCapillaries), {});
}

BOOL CTavikDoc::BuildRunFileSet()
{
    if (!m_pRunFileSet)
        InitRunHeaders();
    return m_pRunFileSet->Build(*this);
}
