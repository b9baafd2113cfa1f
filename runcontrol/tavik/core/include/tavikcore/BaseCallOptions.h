// BaseCallOptions.h -- the automatic base calling after a sequencing run: whether it runs, which
// exports Batchcall makes, its option string and the disk space it needs.
#pragma once

#include <string>
#include <vector>

#include <ui/Types.h>

class CBaseCallOptions {
public:
    /// One configuration key, the field it fills and its kind (0 flag, 2 string).
    struct CIniKey {
        const char* pszKey;
        int* pnValue;
        std::string* pcsValue;
        int nKind;
    };

    CBaseCallOptions() = default;
    virtual ~CBaseCallOptions() = default;
    CBaseCallOptions(const CBaseCallOptions&) = default;
    CBaseCallOptions& operator=(const CBaseCallOptions&) = default;

    int m_bAutomaticBaseCalling = 0;
    int m_bAbdExport = 0;
    int m_bFastaExport = 0;
    int m_bProcessedTextExport = 0;
    int m_bRawTextExport = 0;
    int m_bScfExport = 0;
    std::string m_csBaseCallCommand;
    int m_bExportIfBaseCallingFailed = 0;
    int m_bExportGoodRegionOnly = 0;
    int m_bAddExtensions = 1;
    int m_bExportToSubfolders = 1;

    /// Batchcall's option string: the base call command and the options of the exports.
    std::string GetCommandLine() const;
    /// How many times the raw data the run needs with the exports (1: no extra space).
    double GetDiskSpaceFactor(BOOL bRequested, float fRaw) const;
    /// The eleven keys of section "Sequencing" in the order the reader takes them.
    std::vector<CIniKey> GetIniKeys();
    /// Copies the eleven base-calling fields of `other`.
    void CopyBaseCallOptions(const CBaseCallOptions& other) { *this = other; }
};
