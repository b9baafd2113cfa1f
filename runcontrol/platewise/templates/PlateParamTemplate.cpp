// PlateParamTemplate.cpp -- the plate set-up template's key table and how it reads well keys.
#include <platewise/ParamTemplate.h>
#include <platewise/ChemistryBox.h>
#include <platewise/Messages.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>

#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>
#include <os/TextCase.h>

#include <cctype>
#include <cstdio>

// Adds to the general template what a plate set-up needs: the table of keys, control IDs and value
// types, and the handling of chemistry, base caller and sample names by well. On import
// SetScreenStrings deals with those special keys first and marks them, then the base class fills
// the plain controls and collects the leftovers. On export the base class fills the lists first
// and the special keys are appended. ParseKey cuts a well's name key down to the bare label, which
// is the form the import looks up.
CPlateParamTemplate::CPlateParamTemplate(CChemistryBox* pChemistryBox) : m_pChemistryBox(pChemistryBox)
{
    const struct {
        const char* key;
        int id;
        const char* type;
    } table[] = {
        {"INJECTION VOLTAGE", 50245, "FLOAT"},  {"INJECTION TIME", 50247, "INT"},
        {"RUN VOLTAGE", 50246, "FLOAT"},        {"RUN TIME", 50248, "INT"},
        {"RUN TEMPERATURE", 50228, "FLOAT"},    {"PMT1 VOLTAGE", 50226, "INT"},
        {"PMT2 VOLTAGE", 50227, "INT"},         {"PMT3 VOLTAGE", 50306, "INT"},
        {"PMT4 VOLTAGE", 50307, "INT"},         {"COMMENT", 50288, "STRING"},
        {"INTERVAL VOLTAGE", 50339, "FLOAT"},   {"INTERVAL TIME", 50340, "INT"},
        {"NUMBER OF INJECTIONS", 50346, "INT"},
    };
    // The keys must be in upper case, because the lookups in these maps use upper-case keys.
    for (const auto& row : table) {
        m_controlMap[row.key] = std::to_string(row.id);
        m_typeMap[row.key] = row.type;
    }
}

std::string CPlateParamTemplate::ParseKey(const std::string& key)
{
    // Positions found in the upper-case copy are applied to the original key, so folding must not
    // change the length.
    const std::string up = os::upperAscii(key);
    const std::size_t at = up.find(m_csWellNameSuffix);
    // The suffix counts only behind a valid well label; GetCapIndex gives -1 for other text, and
    // the key stays as it is.
    if (at == std::string::npos || Sampleio::GetCapIndex(up.substr(0, at).c_str(), false) == -1)
        return key;
    const std::size_t end = at + m_csWellNameSuffix.size();
    if (end == up.size())
        return key.substr(0, at);
    // "A01" plus the suffix became "A01" above. With a dot after the suffix the empty result makes
    // AddEntry drop the entry; with other text behind it the key is kept whole.
    if (up[end] == '.')
        return {};
    return key;
}

UINT CPlateParamTemplate::GetResID(const std::string& upperKey)
{
    if (!m_pCatalogBox || !m_pCatalogBox->IsSNPApp())
        return CParamTemplate::GetResID(upperKey);
    // For plate sets a bare COMMENT gets no control and so becomes a leftover, while PLATE
    // SET.COMMENT takes over the comment control.
    if (upperKey == "COMMENT")
        return 0;
    if (upperKey == "PLATE SET.COMMENT")
        return CParamTemplate::GetResID("COMMENT");
    return CParamTemplate::GetResID(upperKey);
}

void CPlateParamTemplate::SetScreenStrings(CTemplateWindow* pWnd,
                                           std::map<std::string, std::string>* pLeftovers)
{
    CPlateSetupLog* log = GetPlateSetupLog();
    if (log)
        log->WriteLineIndent("Imported Values:");
    if (const std::string* chemistry = FindValue(m_csChemistryKey)) {
        SetKeyRecognized(m_csChemistryKey);
        if (m_pChemistryBox) {
            m_pChemistryBox->SelectRecord(chemistry->c_str(), nullptr);
            // The box's text is compared after the selection, so the log records the chemistry
            // only when it was really selected.
            if (os::equalNoCase(m_pChemistryBox->GetCurSelText(), *chemistry) && log)
                log->WriteLine((m_csChemistryKey + "\t\t" + *chemistry).c_str());
        }
    }
    if (const std::string* caller = FindValue(m_csBaseCallerKey)) {
        // Marked before the name is checked, so a caller that is not found is reported here and
        // does not come back as a leftover.
        SetKeyRecognized(m_csBaseCallerKey);
        if (!caller->empty() && pWnd) {
            std::string missing;
            CPlateParamSettings::FindBaseCaller(caller->c_str(), &missing);
            if (!missing.empty()) {
                // A comma in the list of missing names means more than one, which selects the
                // plural wording.
                const bool several = missing.find(',') != std::string::npos;
                std::string text = several ? "Base Callers \"" : "Base Caller \"";
                text += missing + (several ? "\" are not specified in the \"Corvex.ini\""
                                           : "\" is not specified in the \"Corvex.ini\"");
                platewise::showMessage(text.c_str(), MB_OK);
            } else {
                const std::string normalized = CPlateParamSettings::NormalizeBaseCallers(caller->c_str());
                pWnd->SelectBaseCaller(normalized);
                if (log)
                    log->WriteLine((m_csBaseCallerKey + "\t\t" + normalized).c_str());
            }
        }
    }
    const bool plateSet = m_pCatalogBox && m_pCatalogBox->IsSNPApp();
    const bool sheet = plateSet && IsPSDFile();
    int wells = 96;
    Sampleio::GetInstrumentType(nullptr, &wells);
    const std::size_t n = std::size_t(wells);
    std::vector<std::string> samples(n), files(n), finals(n);
    for (int i = 0; i < wells; ++i) {
        const std::string well = os::upperAscii(Sampleio::GetCapFileSuffix(i, false));
        if (const std::string* name = FindValue(well)) {
            SetKeyRecognized(well);
            samples[std::size_t(i)] = *name;
            if (log)
                log->WriteLine((well + m_csWellNameSuffix + "\t\t" + *name).c_str());
        }
        // The FILE key is read but not marked as recognised. It therefore stays a leftover, which
        // CPSDFile::SetScreenStrings passes on to SetCapFileName.
        if (sheet)
            if (const std::string* file = FindValue(well + ".FILE"))
                files[std::size_t(i)] = *file;
    }
    // Needs the complete lists of sample and file names, so it runs after the loop over the wells.
    if (sheet)
        m_pCatalogBox->CalcFinalNames(samples, files, &finals);
    // A well the template does not name keeps the name saved for it.
    if (plateSet)
        CPlateParamSettings::CopySampleNames(samples.data(), wells);
    // Sheets of a plate set show the calculated final names, other templates the names as read.
    // Empty texts are skipped, so a cell without a new name keeps its content.
    if (pWnd)
        for (int i = 0; i < wells; ++i) {
            const std::string& text = sheet ? finals[std::size_t(i)] : samples[std::size_t(i)];
            if (!text.empty())
                pWnd->SetSampleCell(i, text);
        }
    // Comes last: keys not marked by now would go to controls or into the leftovers.
    CParamTemplate::SetScreenStrings(pWnd, pLeftovers);
    // For a sheet the indent stays open, because CPSDFile::SetScreenStrings writes more lines
    // under it and closes it itself.
    if (!IsPSDFile() && log)
        log->Unindent();
}

void CPlateParamTemplate::GetScreenStrings(CTemplateWindow* pWnd)
{
    // Must come first, since it clears both vectors before filling them.
    CParamTemplate::GetScreenStrings(pWnd);
    if (m_pChemistryBox) {
        const std::string chemistry = m_pChemistryBox->GetCurSelText();
        if (!chemistry.empty()) {
            m_keys.push_back(m_csChemistryKey);
            m_values.push_back(chemistry);
        }
    }
    // Without a window there is no base caller or sample cell to read; the chemistry comes from
    // its own box and is already stored.
    if (!pWnd)
        return;
    // This control is not in m_controlMap, so the base class has not collected it.
    const std::string caller = pWnd->GetDlgItemText(50312);
    if (!caller.empty()) {
        m_keys.push_back(m_csBaseCallerKey);
        m_values.push_back(caller);
    }
    int wells = 96;
    Sampleio::GetInstrumentType(nullptr, &wells);
    for (int i = 0; i < wells; ++i) {
        const std::string well = Sampleio::GetCapFileSuffix(i, false);
        const std::string text = pWnd->GetSampleCell(i);
        // A well whose sample name is its own label is not saved.
        if (!text.empty() && !os::equalNoCase(text, well)) {
            m_keys.push_back(well);
            m_values.push_back(text);
        }
    }
}
