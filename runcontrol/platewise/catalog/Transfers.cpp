// Transfers.cpp -- moving one record between the catalog's variables and the CAttributes that
// program code reads, final file names, and the record's extra attributes.
#include <platewise/PlateCatalogBox.h>

#include <sampleio/Sampleio.h>

#include <set>
#include <strings.h>

namespace {

// The variables attached to CAttributes members, in the order of the members.
constexpr int kAttached[] = {0,  45, 1,  11, 10, 3,  18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                             28, 29, 30, 31, 32, 33, 2,  5,  6,  7,  8,  17, 15, 14, 16, 39,
                             40, 49, 50, 51, 52, 53, 54, 55, 43, 41, 42, 44, 46, 47, 48};

float toFloat(const std::string& text)
{
    return float(CLedgrid::_ttof(text.c_str()));
}

} // namespace

bool CPlateCatalogBoxTavik::readRecord(bool whole, bool requireRunID)
{
    const int type = Sampleio::GetInstrumentType();
    const bool plateSet = m_nAppType == kAppPlateSet;
    std::set<int> notRequired = {10, 11};
    if (!requireRunID)
        notRequired.insert(1);
    if (!whole)
        notRequired.insert({5, 52, 53, 51, 16, 15});
    if (!plateSet)
        notRequired.insert({41, 42, 43, 44, 45, 46});
    if (type != kInstrument96On384)
        notRequired.insert({47, 48});
    if (type != kInstrument384)
        notRequired.insert({54, 55, 32});
    if (!whole) {
        if (type == kInstrument384)
            notRequired.insert({54, 55});
        if (plateSet)
            notRequired.insert({44, 46});
        if (type == kInstrument96On384)
            notRequired.insert({47, 48});
    }
    // Per-well file, final file and marker names are empty for most wells; only the sample names
    // are ever required of the per-well values.
    notRequired.insert({6, 7, 8});

    CAttributes& a = m_attributes;
    const int wells = m_static_nPlateSize;
    m_nFailedVarID = -1;
    for (int id : kAttached) {
        bool present = true;
        if (id >= 5 && id <= 8) {
            std::vector<std::string>& out = id == 5   ? a.csaSampleNames
                                            : id == 6 ? a.csaFileNames
                                            : id == 7 ? a.csaFinalFileNames
                                                      : a.csaMarkerNames;
            out.assign(std::size_t(wells), {});
            for (int w = 0; w < wells; ++w) {
                int set = 0, def = 0;
                if (!GetStrValueStatus(unsigned(id), set, def, 0, w) || !set) {
                    present = false;
                    continue;
                }
                ReadStrValue(unsigned(id), out[std::size_t(w)], 0, w);
            }
        } else if (isIntVar(id)) {
            int set = 0, def = 0, v = 0;
            present = GetIntValueStatus(unsigned(id), set, def) && set && ReadIntValue(unsigned(id), v);
            if (id == 10) {
                std::string instrument;
                int sset = 0;
                if (GetStrValueStatus(10, sset, def, 0) && sset && ReadStrValue(10, instrument, 0))
                    a.csInstrumentID = instrument;
                present = present || sset;
            }
            if (present) {
                switch (id) {
                case 3:
                    a.nRecordKind = v;
                    break;
                case 40:
                    a.nInjectionTime = v;
                    break;
                case 42:
                    a.nIntervalTime = v;
                    break;
                case 43:
                    a.nNumInjections = v;
                    break;
                case 48:
                    a.nDefaultIndex = v;
                    break;
                case 50:
                    a.nRunTime = v;
                    break;
                case 52:
                case 53:
                case 54:
                case 55:
                    a.nPMTVoltage[id - 52] = v;
                    break;
                default:
                    break;
                }
            }
        } else {
            int set = 0, def = 0;
            std::string v;
            present = GetStrValueStatus(unsigned(id), set, def) && set && ReadStrValue(unsigned(id), v);
            if (present) {
                switch (id) {
                case 0:
                    a.csPlateID = v;
                    break;
                case 45:
                    a.csPlateSetID = v;
                    break;
                case 1:
                    a.csRunID = v;
                    break;
                case 11:
                    a.csTransferList = v;
                    break;
                case 2:
                    a.csApplication = v;
                    break;
                case 17:
                    a.csChemistry = v;
                    break;
                case 15:
                    a.csComment = v;
                    break;
                case 14:
                    a.csBarCode = v;
                    break;
                case 16:
                    a.csBaseCaller = v;
                    break;
                case 33:
                    a.csLaserMode = v;
                    break;
                case 44:
                    a.csMarkerName = v;
                    break;
                case 46:
                    a.csPlateSet = v;
                    break;
                case 47:
                    a.csIndexPositions = v;
                    break;
                case 39:
                    a.fInjectionVoltage = toFloat(v);
                    break;
                case 41:
                    a.fIntervalVoltage = toFloat(v);
                    break;
                case 49:
                    a.fRunVoltage = toFloat(v);
                    break;
                case 51:
                    a.fRunTemperature = toFloat(v);
                    break;
                default:
                    if (id >= 18 && id <= 21)
                        a.csBase[id - 18] = v;
                    else if (id >= 22 && id <= 25)
                        a.csDye[id - 22] = v;
                    else if (id >= 26 && id <= 29)
                        a.csFilter[id - 26] = v;
                    else if (id >= 30 && id <= 32)
                        a.csBeamsplitter[id - 30] = v;
                    break;
                }
            }
        }
        if (!present && !notRequired.count(id)) {
            m_nFailedVarID = id;
            return false;
        }
    }
    // The record's extras.
    m_recordExtras.clear(wells);
    int n = 0;
    std::string* data = nullptr;
    if (GetVarSzStrArray(35, n, &data, 0))
        m_recordExtras.plateKeys.assign(data, data + n);
    if (GetVarSzStrArray(36, n, &data, 0))
        m_recordExtras.plateValues.assign(data, data + n);
    for (int w = 0; w < wells; ++w) {
        if (GetVarSzStrArray(37, n, &data, w))
            m_recordExtras.wellKeys[std::size_t(w)].assign(data, data + n);
        if (GetVarSzStrArray(38, n, &data, w))
            m_recordExtras.wellValues[std::size_t(w)].assign(data, data + n);
    }
    return true;
}

const CAttributes* CPlateCatalogBoxTavik::GetAttributes(const char* pszPlate, const char* pszRunID)
{
    m_attributes.clear(m_static_nPlateSize);
    m_recordExtras.clear(m_static_nPlateSize);
    m_bTransferOK = false;
    m_mode = Mode::attributes;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    return found && m_bTransferOK ? &m_attributes : nullptr;
}

BOOL CPlateCatalogBoxTavik::IsRecordComplete(const char* pszPlate, const char* pszRunID)
{
    // The attributes may be a running plate's, which the run goes on reading.
    const CAttributes attributes = m_attributes;
    const CRecordExtras extras = m_recordExtras;
    const BOOL complete = GetAttributes(pszPlate, pszRunID) != nullptr;
    m_attributes = attributes;
    m_recordExtras = extras;
    return complete;
}

const CAttributes* CPlateCatalogBoxTavik::GetRecordAttributes()
{
    m_attributes.clear(m_static_nPlateSize);
    return readRecord(true, m_bRenameOnStore != 0) ? &m_attributes : nullptr;
}

const CAttributes* CPlateCatalogBoxTavik::GetSampleNames(const char* pszPlate, const char* pszRunID)
{
    bool ok = false;
    m_runDataStep = [&] {
        const int wells = m_static_nPlateSize;
        ok = ReadStrValue(1, m_attributes.csRunID) != 0;
        m_attributes.csaSampleNames.assign(std::size_t(wells), {});
        m_attributes.csaFileNames.assign(std::size_t(wells), {});
        for (int w = 0; ok && w < wells; ++w) {
            ok = ReadStrValue(5, m_attributes.csaSampleNames[std::size_t(w)], 0, w) &&
                 ReadStrValue(6, m_attributes.csaFileNames[std::size_t(w)], 0, w);
            if (ok && IsSNPApp())
                ok = ReadStrValue(7, m_attributes.csaFinalFileNames[std::size_t(w)], 0, w) &&
                     ReadStrValue(8, m_attributes.csaMarkerNames[std::size_t(w)], 0, w);
        }
    };
    m_mode = Mode::runData;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    m_runDataStep = nullptr;
    return found && ok ? &m_attributes : nullptr;
}

BOOL CPlateCatalogBoxTavik::SetAttributes(const char* pszPlate, const char* pszRunID)
{
    m_runDataStep = [&] { WriteIntValue(3, m_attributes.nRecordKind); };
    m_bStepChanges = true;
    m_mode = Mode::runData;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    m_bStepChanges = false;
    m_runDataStep = nullptr;
    return found;
}

BOOL CPlateCatalogBoxTavik::SetSampleNames(const char* pszPlate)
{
    m_runDataStep = [&] {
        const CAttributes& a = m_attributes;
        for (int w = 0; w < m_static_nPlateSize; ++w) {
            const auto i = std::size_t(w);
            if (i < a.csaSampleNames.size())
                WriteStrValue(5, a.csaSampleNames[i].c_str(), 0, w);
            if (i < a.csaFileNames.size())
                WriteStrValue(6, a.csaFileNames[i].c_str(), 0, w);
            if (IsSNPApp() && i < a.csaFinalFileNames.size())
                WriteStrValue(7, a.csaFinalFileNames[i].c_str(), 0, w);
        }
    };
    m_bStepChanges = true;
    m_mode = Mode::runData;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, "");
    m_mode = Mode::none;
    m_bStepChanges = false;
    m_runDataStep = nullptr;
    return found;
}

void CPlateCatalogBoxTavik::CopyAttributes(int bFinalNames)
{
    m_attributeCopy = m_attributes;
    m_copyExtras = m_recordExtras;
    // The laser-mode index comes from the chemistry box, which is not part of this library yet.
    m_attributeCopy.nLaserModeIndex = 0;
    if (bFinalNames && !IsSNPApp())
        CalcFinalNames(m_attributeCopy.csaSampleNames, m_attributeCopy.csaFileNames,
                       &m_attributeCopy.csaFinalFileNames);
}

void CPlateCatalogBoxTavik::CalcFinalNames(const std::vector<std::string>& samples,
                                           const std::vector<std::string>& files,
                                           std::vector<std::string>* pOut)
{
    int wells = 96;
    Sampleio::GetInstrumentType(nullptr, &wells);
    std::vector<std::string> sampleNames(samples), fileNames(files);
    sampleNames.resize(std::size_t(wells));
    fileNames.resize(std::size_t(wells));
    const std::vector<std::string>& counted = IsSNPApp() ? fileNames : sampleNames;
    std::vector<int> usage(std::size_t(wells), 0);
    Sampleio::CalcWellIDUsage(wells, counted.data(), usage.data());
    pOut->assign(std::size_t(wells), {});
    for (int w = 0; w < wells; ++w) {
        const auto i = std::size_t(w);
        std::string name = IsSNPApp() ? Sampleio::GetCapFileSuffix(w, true) : sampleNames[i];
        for (int k = 0; k < usage[i]; ++k)
            name += Sampleio::GetCapFileSuffix(w, false);
        if (!fileNames[i].empty() && !Sampleio::IsNotUsedCapillary(name.c_str()))
            name = fileNames[i];
        (*pOut)[i] = name;
    }
}

BOOL CPlateCatalogBoxTavik::FindExtraWellValue(int nWell, const char* pszKey, std::string& value)
{
    if (nWell < 0 || std::size_t(nWell) >= m_copyExtras.wellKeys.size() || !pszKey)
        return FALSE;
    const auto& keys = m_copyExtras.wellKeys[std::size_t(nWell)];
    const auto& values = m_copyExtras.wellValues[std::size_t(nWell)];
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (::strcasecmp(keys[k].c_str(), pszKey) == 0) {
            value = k < values.size() ? values[k] : std::string();
            return TRUE;
        }
    return FALSE;
}

BOOL CPlateCatalogBoxTavik::WriteRecordExtraAttributes()
{
    std::vector<std::string> keys, values;
    auto put = [&](unsigned keyID, unsigned valueID, int copy) {
        if (!SetVarSzArraySize(keyID, int(keys.size()), copy) ||
            !SetVarSzArraySize(valueID, int(values.size()), copy))
            return false;
        int n = 0;
        std::string* data = nullptr;
        if (GetVarSzStrArray(keyID, n, &data, copy))
            std::copy(keys.begin(), keys.end(), data);
        if (GetVarSzStrArray(valueID, n, &data, copy))
            std::copy(values.begin(), values.end(), data);
        return true;
    };
    m_extraAttr.GetPlateValues(keys, values);
    bool ok = put(35, 36, 0);
    for (int w = 0; ok && w < m_static_nPlateSize; ++w) {
        m_extraAttr.GetWellValues(w, keys, values);
        ok = put(37, 38, w);
    }
    return ok;
}
