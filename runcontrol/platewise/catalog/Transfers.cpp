// Transfers.cpp -- moving one record between the catalog's variables and the CAttributes that
// program code reads, final file names, and the record's extra attributes.
#include <platewise/ChemistryBox.h>
#include <platewise/PlateCatalogBox.h>

#include <sampleio/Sampleio.h>

#include <set>
#include <variant>
#include <strings.h>

namespace {

// The catalog's variable ids of the record's values.
enum VarId : int {
    kPlateId = 0,
    kRunId = 1,
    kApplication = 2,
    kRecordKind = 3,
    kSampleNames = 5,
    kFileNames = 6,
    kFinalFileNames = 7,
    kMarkerNames = 8,
    kInstrumentId = 10,
    kTransferList = 11,
    kBarCode = 14,
    kComment = 15,
    kBaseCaller = 16,
    kChemistry = 17,
    // Takes ids 18 to 21: kAttached adds 0 to 3 to this id, so the next id has to start past the
    // last dye. kDye, kFilter, kBeamsplitter and kPmtVoltage span their ranges in the same way.
    kBase = 18, ///< four, one per dye
    kDye = 22, ///< four
    kFilter = 26, ///< four
    kBeamsplitter = 30, ///< three
    kLaserMode = 33,
    // The four extra-key and extra-value ids are absent from kAttached. They hold arrays of
    // varying length, which readExtras and WriteRecordExtraAttributes handle.
    kPlateExtraKeys = 35,
    kPlateExtraValues = 36,
    kWellExtraKeys = 37,
    kWellExtraValues = 38,
    kInjectionVoltage = 39,
    kInjectionTime = 40,
    kIntervalVoltage = 41,
    kIntervalTime = 42,
    kNumInjections = 43,
    kMarkerName = 44,
    kPlateSetId = 45,
    kPlateSet = 46,
    kIndexPositions = 47,
    kDefaultIndex = 48,
    kRunVoltage = 49,
    kRunTime = 50,
    kRunTemperature = 51,
    kPmtVoltage = 52, ///< four, one per channel
};

// The member is a template argument, so each instantiation is a plain function whose address fits
// Field. The member's type settles the return type, and with it the variant alternative and the
// way the value is read.
template <auto Member>
auto& member(CAttributes& a)
{
    return a.*Member;
}

// Separate from member() because a pointer to member can name a whole array but not one of its
// elements.
template <auto Array, std::size_t I>
std::string& element(CAttributes& a)
{
    return (a.*Array)[I];
}

template <std::size_t I>
int& pmtVoltage(CAttributes& a)
{
    return a.nPMTVoltage[I];
}

/// The instrument's id: a number variable that also holds the instrument's name as its text.
struct InstrumentField { };

using Field = std::variant<std::string& (*)(CAttributes&), int& (*)(CAttributes&), float& (*)(CAttributes&),
                           std::vector<std::string>& (*)(CAttributes&), InstrumentField>;

// Ties a catalog id to the accessor of its member. The alternative held in field selects the
// branch of readAttached.
struct Attached {
    int id;
    Field field;
};

// The variables attached to CAttributes members, in the order of the members: a record missing
// several values names the first of them.
const Attached kAttached[] = {
    {kPlateId, &member<&CAttributes::csPlateID>},
    {kPlateSetId, &member<&CAttributes::csPlateSetID>},
    {kRunId, &member<&CAttributes::csRunID>},
    {kTransferList, &member<&CAttributes::csTransferList>},
    {kInstrumentId, InstrumentField{}},
    {kRecordKind, &member<&CAttributes::nRecordKind>},
    {kBase + 0, &element<&CAttributes::csBase, 0>},
    {kBase + 1, &element<&CAttributes::csBase, 1>},
    {kBase + 2, &element<&CAttributes::csBase, 2>},
    {kBase + 3, &element<&CAttributes::csBase, 3>},
    {kDye + 0, &element<&CAttributes::csDye, 0>},
    {kDye + 1, &element<&CAttributes::csDye, 1>},
    {kDye + 2, &element<&CAttributes::csDye, 2>},
    {kDye + 3, &element<&CAttributes::csDye, 3>},
    {kFilter + 0, &element<&CAttributes::csFilter, 0>},
    {kFilter + 1, &element<&CAttributes::csFilter, 1>},
    {kFilter + 2, &element<&CAttributes::csFilter, 2>},
    {kFilter + 3, &element<&CAttributes::csFilter, 3>},
    {kBeamsplitter + 0, &element<&CAttributes::csBeamsplitter, 0>},
    {kBeamsplitter + 1, &element<&CAttributes::csBeamsplitter, 1>},
    {kBeamsplitter + 2, &element<&CAttributes::csBeamsplitter, 2>},
    {kLaserMode, &member<&CAttributes::csLaserMode>},
    {kApplication, &member<&CAttributes::csApplication>},
    {kSampleNames, &member<&CAttributes::csaSampleNames>},
    {kFileNames, &member<&CAttributes::csaFileNames>},
    {kFinalFileNames, &member<&CAttributes::csaFinalFileNames>},
    {kMarkerNames, &member<&CAttributes::csaMarkerNames>},
    {kChemistry, &member<&CAttributes::csChemistry>},
    {kComment, &member<&CAttributes::csComment>},
    {kBarCode, &member<&CAttributes::csBarCode>},
    {kBaseCaller, &member<&CAttributes::csBaseCaller>},
    {kInjectionVoltage, &member<&CAttributes::fInjectionVoltage>},
    {kInjectionTime, &member<&CAttributes::nInjectionTime>},
    {kRunVoltage, &member<&CAttributes::fRunVoltage>},
    {kRunTime, &member<&CAttributes::nRunTime>},
    {kRunTemperature, &member<&CAttributes::fRunTemperature>},
    {kPmtVoltage + 0, &pmtVoltage<0>},
    {kPmtVoltage + 1, &pmtVoltage<1>},
    {kPmtVoltage + 2, &pmtVoltage<2>},
    {kPmtVoltage + 3, &pmtVoltage<3>},
    {kNumInjections, &member<&CAttributes::nNumInjections>},
    {kIntervalVoltage, &member<&CAttributes::fIntervalVoltage>},
    {kIntervalTime, &member<&CAttributes::nIntervalTime>},
    {kMarkerName, &member<&CAttributes::csMarkerName>},
    {kPlateSet, &member<&CAttributes::csPlateSet>},
    {kIndexPositions, &member<&CAttributes::csIndexPositions>},
    {kDefaultIndex, &member<&CAttributes::nDefaultIndex>},
};

float toFloat(const std::string& text)
{
    return float(CLedgrid::_ttof(text.c_str()));
}

// Gathers the call operators of several lambdas into one overload set, so std::visit picks the
// branch by the alternative's type.
template <class... F>
struct Visitor : F... {
    using F::operator()...;
};
template <class... F>
Visitor(F...) -> Visitor<F...>;

/// The variables a record may lack: which depend on the instrument, on whether the plate is one
/// of a set and on whether the whole record is read.
std::set<int> optionalVariables(bool whole, bool requireRunID, bool plateSet)
{
    // Example: a partial read of a plate-set record on kInstrument384 still requires ids 41, 42,
    // 43 and 45, while the marker name (44) and the plate set (46) may be missing.
    const int type = Sampleio::GetInstrumentType();
    std::set<int> notRequired = {kInstrumentId, kTransferList};
    if (!requireRunID)
        notRequired.insert(kRunId);
    if (!whole)
        notRequired.insert(
            {kSampleNames, kPmtVoltage + 0, kPmtVoltage + 1, kRunTemperature, kBaseCaller, kComment});
    if (!plateSet)
        notRequired.insert(
            {kIntervalVoltage, kIntervalTime, kNumInjections, kMarkerName, kPlateSetId, kPlateSet});
    if (type != kInstrument96On384)
        notRequired.insert({kIndexPositions, kDefaultIndex});
    // Only kInstrument384 must supply the third and fourth PMT voltages and the third
    // beamsplitter.
    if (type != kInstrument384)
        notRequired.insert({kPmtVoltage + 2, kPmtVoltage + 3, kBeamsplitter + 2});
    // A partial read takes back part of what the instrument and plate-set tests above left
    // required. The third beamsplitter is not among these, so kInstrument384 needs it even here.
    if (!whole) {
        if (type == kInstrument384)
            notRequired.insert({kPmtVoltage + 2, kPmtVoltage + 3});
        if (plateSet)
            notRequired.insert({kMarkerName, kPlateSet});
        if (type == kInstrument96On384)
            notRequired.insert({kIndexPositions, kDefaultIndex});
    }
    // Per-well file, final file and marker names are empty for most wells; only the sample names
    // are ever required of the per-well values.
    notRequired.insert({kFileNames, kFinalFileNames, kMarkerNames});
    return notRequired;
}

/// Reads one variable into its member; false when the record does not hold it.
bool readAttached(CLedgrid& box, CAttributes& a, int wells, int id, const Field& field)
{
    // A value counts as present only if the status call succeeds, the variable is marked as set
    // and the read itself works. The order matters: an unset variable is never read.
    const auto numberStatus = [&](int& v) {
        int set = 0, def = 0;
        return box.GetIntValueStatus(unsigned(id), set, def) && set && box.ReadIntValue(unsigned(id), v);
    };
    const auto text = [&](std::string& v) {
        int set = 0, def = 0;
        return box.GetStrValueStatus(unsigned(id), set, def) && set && box.ReadStrValue(unsigned(id), v);
    };
    return std::visit(Visitor{
                          [&](std::string& (*f)(CAttributes&)) {
                              // Read into a local first, so a missing value leaves the member as
                              // the caller's clear() left it.
                              std::string v;
                              const bool present = text(v);
                              if (present)
                                  f(a) = v;
                              return present;
                          },
                          [&](float& (*f)(CAttributes&)) {
                              // Decimal values are kept as their text.
                              std::string v;
                              const bool present = text(v);
                              if (present)
                                  f(a) = toFloat(v);
                              return present;
                          },
                          [&](int& (*f)(CAttributes&)) {
                              int v = 0;
                              const bool present = numberStatus(v);
                              if (present)
                                  f(a) = v;
                              return present;
                          },
                          [&](std::vector<std::string>& (*f)(CAttributes&)) {
                              // Every well is read; a record lacking any well's value lacks the variable.
                              std::vector<std::string>& out = f(a);
                              // Gives the list one empty entry per well before any is read.
                              // Indexing by well is then in range, and wells without a value stay
                              // empty.
                              out.assign(std::size_t(wells), {});
                              bool present = true;
                              for (int w = 0; w < wells; ++w) {
                                  int set = 0, def = 0;
                                  if (!box.GetStrValueStatus(unsigned(id), set, def, 0, w) || !set) {
                                      // Goes on to the next well instead of stopping. With only
                                      // well 0 set the result is false, yet out[0] is filled,
                                      // which matters for lists that may be incomplete, such as
                                      // the file names.
                                      present = false;
                                      continue;
                                  }
                                  box.ReadStrValue(unsigned(id), out[std::size_t(w)], 0, w);
                              }
                              return present;
                          },
                          [&](InstrumentField) {
                              // The number serves only to show that the variable is there; what
                              // gets stored is the text, in csInstrumentID. Either form makes the
                              // variable present.
                              int v = 0;
                              const bool number = numberStatus(v);
                              std::string instrument;
                              int set = 0, def = 0;
                              const bool named = box.GetStrValueStatus(unsigned(id), set, def, 0) && set &&
                                                 box.ReadStrValue(unsigned(id), instrument, 0);
                              if (named)
                                  a.csInstrumentID = instrument;
                              return number || set;
                          },
                      },
                      field);
}

/// The plate's and the wells' extra keys and values, kept as they came.
void readExtras(CLedgrid& box, CRecordExtras& extras, int wells)
{
    // Sizes both per-well lists to the plate, which the indexing below relies on, and drops the
    // extras of the record read before.
    extras.clear(wells);
    int n = 0;
    std::string* data = nullptr;
    // data points at the box's own strings, so they are copied out at once and the same pointer
    // serves the next call. Keys and values are fetched separately and may differ in length.
    if (box.GetVarSzStrArray(kPlateExtraKeys, n, &data, 0))
        extras.plateKeys.assign(data, data + n);
    if (box.GetVarSzStrArray(kPlateExtraValues, n, &data, 0))
        extras.plateValues.assign(data, data + n);
    for (int w = 0; w < wells; ++w) {
        if (box.GetVarSzStrArray(kWellExtraKeys, n, &data, w))
            extras.wellKeys[std::size_t(w)].assign(data, data + n);
        if (box.GetVarSzStrArray(kWellExtraValues, n, &data, w))
            extras.wellValues[std::size_t(w)].assign(data, data + n);
    }
}

} // namespace

// Walks kAttached in order and stops at the first required variable that is missing, leaving its
// id in m_nFailedVarID, or -1 when the record is complete. Members ahead of the failure are
// already filled by then; the extras are read only after success.
bool CPlateCatalogBoxTavik::readRecord(bool whole, bool requireRunID)
{
    const std::set<int> notRequired = optionalVariables(whole, requireRunID, m_nAppType == kAppPlateSet);
    m_nFailedVarID = -1;
    // The read comes before the test for optional ids, so an optional value that is present still
    // reaches its member.
    for (const Attached& row : kAttached)
        if (!readAttached(*this, m_attributes, m_static_nPlateSize, row.id, row.field) &&
            !notRequired.count(row.id)) {
            m_nFailedVarID = row.id;
            return false;
        }
    readExtras(*this, m_recordExtras, m_static_nPlateSize);
    return true;
}

// Finds the record by plate and run while m_mode is attributes, and hands out m_attributes itself.
// The next call overwrites what the returned pointer shows; CopyAttributes keeps a separate copy.
// A null run is searched for as an empty one.
const CAttributes* CPlateCatalogBoxTavik::GetAttributes(const char* pszPlate, const char* pszRunID)
{
    m_attributes.clear(m_static_nPlateSize);
    m_recordExtras.clear(m_static_nPlateSize);
    // Lowered before the search so that an earlier success can't count. A record that is found but
    // whose transfer did not succeed gives null.
    m_bTransferOK = false;
    m_mode = Mode::attributes;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    return found && m_bTransferOK ? &m_attributes : nullptr;
}

// Does a real GetAttributes and judges by its pointer, then puts both members back. m_bTransferOK
// is not put back and shows the outcome of this check.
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

// Reads from the record the box currently holds, without a search. The run ID is required only
// when m_bRenameOnStore is set.
const CAttributes* CPlateCatalogBoxTavik::GetRecordAttributes()
{
    m_attributes.clear(m_static_nPlateSize);
    return readRecord(true, m_bRenameOnStore != 0) ? &m_attributes : nullptr;
}

// Fills only the run ID and the per-well names; the other attributes keep their values. The result
// is null if the record is not found or a read fails.
const CAttributes* CPlateCatalogBoxTavik::GetSampleNames(const char* pszPlate, const char* pszRunID)
{
    bool ok = false;
    // The step captures ok by reference, so it must not outlive this call; that is why
    // m_runDataStep is emptied after the search. If the step never runs, ok stays false.
    m_runDataStep = [&] {
        const int wells = m_static_nPlateSize;
        ok = ReadStrValue(kRunId, m_attributes.csRunID) != 0;
        m_attributes.csaSampleNames.assign(std::size_t(wells), {});
        m_attributes.csaFileNames.assign(std::size_t(wells), {});
        // ok is part of the loop condition, so a missing run ID skips every well and the first
        // failed name ends the loop.
        for (int w = 0; ok && w < wells; ++w) {
            ok = ReadStrValue(kSampleNames, m_attributes.csaSampleNames[std::size_t(w)], 0, w) &&
                 ReadStrValue(kFileNames, m_attributes.csaFileNames[std::size_t(w)], 0, w);
            if (ok && IsSNPApp())
                ok = ReadStrValue(kFinalFileNames, m_attributes.csaFinalFileNames[std::size_t(w)], 0, w) &&
                     ReadStrValue(kMarkerNames, m_attributes.csaMarkerNames[std::size_t(w)], 0, w);
        }
    };
    m_mode = Mode::runData;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    m_runDataStep = nullptr;
    return found && ok ? &m_attributes : nullptr;
}

// Writes back the record kind alone; changes to other members of m_attributes do not reach the
// catalog here.
BOOL CPlateCatalogBoxTavik::SetAttributes(const char* pszPlate, const char* pszRunID)
{
    m_runDataStep = [&] { WriteIntValue(kRecordKind, m_attributes.nRecordKind); };
    // Raised only around the search, as the step writes to the record. It is lowered again so that
    // a later reading step, such as the one in GetSampleNames, does not run with it set.
    m_bStepChanges = true;
    m_mode = Mode::runData;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    m_bStepChanges = false;
    m_runDataStep = nullptr;
    return found;
}

// Works on the record with an empty run ID. Lists shorter than the plate are allowed: with 10
// sample names on a 96-well plate, wells 0 to 9 are written and the others keep their names.
BOOL CPlateCatalogBoxTavik::SetSampleNames(const char* pszPlate)
{
    m_runDataStep = [&] {
        const CAttributes& a = m_attributes;
        for (int w = 0; w < m_static_nPlateSize; ++w) {
            const auto i = std::size_t(w);
            if (i < a.csaSampleNames.size())
                WriteStrValue(kSampleNames, a.csaSampleNames[i].c_str(), 0, w);
            if (i < a.csaFileNames.size())
                WriteStrValue(kFileNames, a.csaFileNames[i].c_str(), 0, w);
            if (IsSNPApp() && i < a.csaFinalFileNames.size())
                WriteStrValue(kFinalFileNames, a.csaFinalFileNames[i].c_str(), 0, w);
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

// Takes a snapshot that later reads into m_attributes leave alone. FindExtraWellValue looks in
// this copy, so it sees a record's extras only after this call.
void CPlateCatalogBoxTavik::CopyAttributes(int bFinalNames)
{
    m_attributeCopy = m_attributes;
    m_copyExtras = m_recordExtras;
    // The run takes its laser from the plate's mode: the scan shutter, the spectral matrix and the
    // headers all follow this code.
    m_attributeCopy.nLaserModeIndex = CChemistryBox::LaserModeCode(m_attributeCopy.csLaserMode.c_str());
    // SNP applications keep the final names read from the record; for the others they are worked
    // out here.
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
    // Works on padded copies, so short lists give empty names and the counting call gets one entry
    // per well. The inputs are not read again, so pOut may even be one of them.
    std::vector<std::string> sampleNames(samples), fileNames(files);
    sampleNames.resize(std::size_t(wells));
    fileNames.resize(std::size_t(wells));
    const std::vector<std::string>& counted = IsSNPApp() ? fileNames : sampleNames;
    std::vector<int> usage(std::size_t(wells), 0);
    Sampleio::CalcWellIDUsage(wells, counted.data(), usage.data());
    pOut->assign(std::size_t(wells), {});
    for (int w = 0; w < wells; ++w) {
        const auto i = std::size_t(w);
        // The suffix is added as many times as the well's usage count: 0 leaves the sample name as
        // it is, 2 appends the suffix twice.
        std::string name = IsSNPApp() ? Sampleio::GetCapFileSuffix(w, true) : sampleNames[i];
        for (int k = 0; k < usage[i]; ++k)
            name += Sampleio::GetCapFileSuffix(w, false);
        // The test looks at the name built above, so it must come before the replacement. A file
        // name given for the well wins unless the built name marks an unused capillary.
        if (!fileNames[i].empty() && !Sampleio::IsNotUsedCapillary(name.c_str()))
            name = fileNames[i];
        (*pOut)[i] = name;
    }
}

// Ignores case, and the first of several equal keys wins. A key without a matching value gives
// TRUE and an empty string; on FALSE the caller's value is untouched.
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
        // Both arrays are sized before their pointers are fetched, since std::copy needs room for
        // every entry. Empty lists size the arrays to 0.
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
    bool ok = put(kPlateExtraKeys, kPlateExtraValues, 0);
    // The well number is the copy index. The first failure ends the loop, with the plate's extras
    // and those of earlier wells already written.
    for (int w = 0; ok && w < m_static_nPlateSize; ++w) {
        m_extraAttr.GetWellValues(w, keys, values);
        ok = put(kWellExtraKeys, kWellExtraValues, w);
    }
    return ok;
}
