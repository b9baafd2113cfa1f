// Base caller: what is qkcore's own among the builds that share its sources: preprocessing always
// through qvtxpre, the read's begin and end from the caller's bounds or the gap histogram, and the
// band refinement's rules. The older builds replace this file with their own.
#include <qkcore/BGapHist.h>
#include <qkcore/FuzzyChecks.h>
#include <qkcore/Wvfm.h>

namespace qkcore {

const RefineRules& refineRules()
{
    static constexpr RefineRules kRules{};
    return kRules;
}

int Wvfm::preproc(TestOptions& opt)
{
    if (!qvtxpre(opt))
        return 0;
    noZeros();
    ++m_bgni;
    --m_endi;
    m_ispec.lmBoundaries(m_bgni, m_endi, m_rows);
    return 1;
}

int Wvfm::bgnEnd(const TestOptions& opt)
{
    if (m_bgni >= 2 && m_endi > m_bgni && m_endi <= m_rows) {
        m_obgni = m_bgni;
        m_oendi = m_endi;
    } else {
        const BGapHist h(*this, opt);
        m_bgni = m_obgni = h.bgn();
        m_endi = m_oendi = h.end();
    }
    m_resol[0] = m_bgni;
    m_resol[1] = (m_bgni + m_endi + 1) / 2;
    if (m_bgni > 1 && m_endi >= m_bgni)
        return 1;
    m_status = STS_BOGUS_BGN_OR_END;
    return 0;
}

} // namespace qkcore
