// ProtocolOptions.h -- the run-control options of Corvex.ini, one program-wide object.
#pragma once

#include <tavikcore/BaseCallOptions.h>

#include <string>
#include <vector>

class CProtocolOptions {
public:
    CProtocolOptions();

    int m_bAllowGlobalEditOverride = 1, m_bAllowPlateEditOverride = 1;
    int m_bAllowBaseCallingOverride = 1, m_bAllowAbdOverride = 1, m_bAllowFastaOverride = 1;
    int m_bAllowScfOverride = 1, m_bAllowRawTextOverride = 1, m_bAllowProcessedTextOverride = 1;
    /// The automatic base calling after a sequencing run.
    CBaseCallOptions m_BaseCallOptions;
    std::vector<std::string> m_csaCleanupCommand{3}, m_csaDefaultInstrumentTemplate{3};
    std::string m_csDefaultApplication = "Sequencing";
    std::vector<int> m_naDisabledCapillaries;
    int m_nNextPositionMode = 1;
    int m_nDefaultIndex = 0;
    int m_bAllowIndexOverride = 1;
    int m_nInjectionTimeout = 15;
    int m_nAdditionalMarkerNameSuggested = 1, m_nPlateIdSuggested = 1, m_nCopyMissingSampleNames = 0;
    int m_bSameStorageForAllIndexes = 1;
    std::string m_csIndexOrder = "1234";
    /// Read by the #AUTOFOCUS clauses; set here and changed by nothing.
    bool m_bAutofocus = true;

    /// The index position (1 to 4) at a place (0 to 3) of the index order.
    int GetIndexAt(int place) const;
    /// The place (0 to 3) of an index position (1 to 4), -1 when absent; index 0 asks for the
    /// default index, and `fallback` comes back when there is none.
    int GetIndexOrder(int index, int fallback) const;

    static CProtocolOptions& Get();
};
