// PlateSettings.h -- the plate set-up settings shared with the run-control program, and the
// base-caller lookups over its lists. The plate parameter view derives from CPlateParamSettings,
// so callers write CPlateParamView::m_static_IniAttributes.
#pragma once

#include <ui/Types.h>

#include <string>
#include <vector>

class CPlateParamSettings {
public:
    struct CIniAttributes {
        BOOL m_bEditMode = TRUE;
        std::string m_csPSDDirectory;
        BOOL m_bPSDRequired = FALSE;
        int m_nPlateIDLength = 0;
        std::string m_csPlateIDTerminator;
        std::string m_csDefaultBaseCallerFiles;
        std::string m_csDefaultBaseCaller;
        std::string m_csDefaultPlateTemplates[3];
        BOOL m_bSaveAfterImport = TRUE;
        /// Parallel lists: entry i of the names is shown, entry i of the files runs it; entry 0 of
        /// both is empty.
        std::vector<std::string> m_csBaseCallerFiles;
        std::vector<std::string> m_csBaseCallerNames;
        BOOL m_bAllowDuplicateSampleNames = FALSE;
        int m_nMaxInjections = -1;
        BOOL m_bEnforceInjectionOrder = FALSE;
    };

    static CIniAttributes m_static_IniAttributes;
    /// Sample names a plate-set parameter sheet gave.
    static std::vector<std::string> m_csSampleNamesFrom_SNP_PSD;
    /// Copies each non-empty name of `names[0 .. count)` into the same entry of the saved names;
    /// an empty name leaves its entry as it was.
    static void CopySampleNames(const std::string* names, int count);

    /// Items split at "," and trimmed, joined by ", ".
    static std::string NormalizeBaseCallers(const char* list);
    /// The files of the configured names in `list`, joined by "/"; names not configured go to
    /// `pUnknown`, joined by ", ".
    static std::string FindBaseCaller(const char* list, std::string* pUnknown);

    /// Whether plates may be edited (the settings' edit mode).
    static BOOL EditEnabled() { return m_static_IniAttributes.m_bEditMode; }
    static void SetEditMode(BOOL b) { m_static_IniAttributes.m_bEditMode = b; }
    /// The run-time limit in minutes.
    static int GetMaxRunTime() { return 720; }
};
