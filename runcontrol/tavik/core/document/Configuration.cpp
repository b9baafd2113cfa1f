// Configuration.cpp -- Corvex.ini, BaseCall.ini and SpectralMatrix.ini read at start-up.
#include <tavikcore/IniReader.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/Messages.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TextUtil.h>

#include <os/FileIo.h>
#include <os/Numbers.h>
#include <os/Root.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <ui/StringTable.h>

#include <algorithm>
#include <fstream>
#include <optional>

using namespace tavik;

// Reads the start-up configuration into the document and the shared option objects: program
// options, installed arrays, spectral matrices and base callers. Most readers get a section
// through readTable and, on a bad value, show a message and return its answer. ReadInstalledArrays
// has to run before ReadOptions, because the usable count it sets decides which capillaries
// ReadOptions marks as disabled. Several steps also switch the naming class's index position,
// which is shared state, and put it back afterwards.
int CTavikDoc::ms_nCapillaries = 96;
// A negative value means the count has not been set; MarkUninstalledCapillaries then does nothing.
int CTavikDoc::ms_nUsableCapillaries = -1;

namespace {

// The numbers matter: the base-calling options supply their kind as an integer that is cast to
// this type.
enum Kind { kFlag = 0, kInteger = 1, kString = 2, kYesNoAlways = 3 };

// Ties a key's name to where its value goes: `text` for kString, `number` for the other kinds. The
// unused pointer is null, so kind and pointer must agree.
struct Key {
    const char* name;
    Kind kind;
    int* number;
    std::string* text;
};

// A section read as a table; a missing one is reported when `report` is 1, empty when -1.
BOOL readTable(const std::string& file, const std::string& section, int columns, int report,
               std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::string> lines;
    // Cleared first, so a caller that goes on after a failed read sees no rows from the section
    // before.
    rows.clear();
    switch (readSectionLines(file, section, lines)) {
    case SectionRead::Ok:
        rows = splitTable(lines, columns);
        return TRUE;
    case SectionRead::Missing:
        // With 0 a missing section answers FALSE without a message. Failures to open or read the
        // file are reported whatever `report` says.
        if (report == -1)
            return TRUE;
        return report == 1 ? showMessage(ui::formatString(kStr53148, {section, file})) : FALSE;
    case SectionRead::OpenFailed:
        return showMessage(ui::formatString(kStr53144, {file}));
    case SectionRead::ReadFailed:
        return showMessage(ui::formatString(kStr53146, {file}));
    }
    return FALSE;
}

// Trims first, so quotes count only at the outer ends; spaces inside them stay. A single quote
// character is left as it is, which the size test ensures.
std::string unquote(const std::string& value)
{
    std::string text = trim(value);
    if (text.size() > 1 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

int usableOrAll()
{
    return CTavikDoc::ms_nUsableCapillaries;
}

} // namespace

// Adds `delta` to the counters of the low-numbered capillaries: with 80 usable, 95 - 80 = 15, so 0
// to 15 change; with 96 none do. Since these are counters, a call with -1 takes back what a call
// with +1 added and leaves marks from the bad-capillary list in place. The size test keeps the
// loop inside a shorter list.
void CTavikDoc::MarkUninstalledCapillaries(int delta)
{
    const int n = usableOrAll();
    if (n < 0)
        return;
    auto& counters = CProtocolOptions::Get().m_naDisabledCapillaries;
    for (int cap = 0; cap <= 95 - n && std::size_t(cap) < counters.size(); ++cap)
        counters[std::size_t(cap)] += delta;
}

namespace {

// What a step of ReadOptions answers: nothing to go on, or what ReadOptions answers (FALSE, or the
// answer to the message that stopped it).
using Stop = std::optional<BOOL>;

// The keys of Corvex.ini's sections, each into its option; the 4x96 section only on an instrument
// of that type, its next-position and index-order texts handed back to be checked.
Stop readOptionKeys(const std::string& file, bool type1, std::string& nextPosition, std::string& indexOrder)
{
    CProtocolOptions& o = CProtocolOptions::Get();
    auto& ini = CPlateParamSettings::m_static_IniAttributes;
    // The key table needs int pointers, so these options go through local copies. They start from
    // the present values, and a key absent from the file therefore changes nothing.
    int allowEdit = ini.m_bEditMode, psdRequired = ini.m_bPSDRequired,
        duplicates = ini.m_bAllowDuplicateSampleNames;
    int enforce = ini.m_bEnforceInjectionOrder;
    std::vector<std::pair<const char*, std::vector<Key>>> sections = {
        {"Sequencing",
         {{"ALLOW BASE CALLING OVERRIDE", kFlag, &o.m_bAllowBaseCallingOverride, nullptr},
          {"ALLOW ABD OVERRIDE", kFlag, &o.m_bAllowAbdOverride, nullptr},
          {"ALLOW FASTA OVERRIDE", kFlag, &o.m_bAllowFastaOverride, nullptr},
          {"ALLOW SCF OVERRIDE", kFlag, &o.m_bAllowScfOverride, nullptr},
          {"ALLOW RAW TEXT OVERRIDE", kFlag, &o.m_bAllowRawTextOverride, nullptr},
          {"ALLOW PROCESSED TEXT OVERRIDE", kFlag, &o.m_bAllowProcessedTextOverride, nullptr},
          {"CLEANUP COMMAND", kString, nullptr, &o.m_csaCleanupCommand[0]},
          {"DEFAULT INSTRUMENT TEMPLATE", kString, nullptr, &o.m_csaDefaultInstrumentTemplate[0]},
          {"DEFAULT PLATE SETUP TEMPLATE", kString, nullptr, &ini.m_csDefaultPlateTemplates[0]}}},
        {"Genotyping",
         {{"CLEANUP COMMAND", kString, nullptr, &o.m_csaCleanupCommand[1]},
          {"DEFAULT INSTRUMENT TEMPLATE", kString, nullptr, &o.m_csaDefaultInstrumentTemplate[1]},
          {"DEFAULT PLATE SETUP TEMPLATE", kString, nullptr, &ini.m_csDefaultPlateTemplates[1]}}},
        {"SNP",
         {{"CLEANUP COMMAND", kString, nullptr, &o.m_csaCleanupCommand[2]},
          {"DEFAULT INSTRUMENT TEMPLATE", kString, nullptr, &o.m_csaDefaultInstrumentTemplate[2]},
          {"DEFAULT PLATE SETUP TEMPLATE", kString, nullptr, &ini.m_csDefaultPlateTemplates[2]},
          {"INJECTION TIMEOUT PERIOD", kInteger, &o.m_nInjectionTimeout, nullptr},
          {"ADDITIONAL MARKER NAME SUGGESTED", kYesNoAlways, &o.m_nAdditionalMarkerNameSuggested, nullptr},
          {"PLATE ID SUGGESTED", kYesNoAlways, &o.m_nPlateIdSuggested, nullptr},
          {"COPY MISSING SAMPLE NAMES", kYesNoAlways, &o.m_nCopyMissingSampleNames, nullptr},
          {"MAXIMUM NUMBER OF INJECTIONS", kInteger, &ini.m_nMaxInjections, nullptr},
          {"ENFORCE INJECTION ORDER", kFlag, &enforce, nullptr}}},
        {"General",
         {{"ALLOW GLOBAL EDIT OVERRIDE", kFlag, &o.m_bAllowGlobalEditOverride, nullptr},
          {"ALLOW PLATE EDIT OVERRIDE", kFlag, &o.m_bAllowPlateEditOverride, nullptr},
          {"DEFAULT APPLICATION", kString, nullptr, &o.m_csDefaultApplication},
          {"ALLOW EDIT", kFlag, &allowEdit, nullptr},
          {"PSD DIRECTORY", kString, nullptr, &ini.m_csPSDDirectory},
          {"PSD REQUIRED", kFlag, &psdRequired, nullptr},
          {"PLATE ID LENGTH", kInteger, &ini.m_nPlateIDLength, nullptr},
          {"PLATE ID TERMINATOR", kString, nullptr, &ini.m_csPlateIDTerminator},
          {"ALLOW DUPLICATE SAMPLE NAMES", kFlag, &duplicates, nullptr}}},
        {"4x96",
         {{"DEFAULT NEXT POSITION", kString, nullptr, &nextPosition},
          {"DEFAULT INDEX", kInteger, &o.m_nDefaultIndex, nullptr},
          {"ALLOW INDEX OVERRIDE", kFlag, &o.m_bAllowIndexOverride, nullptr},
          {"SAME STORAGE FOR ALL INDEXES", kFlag, &o.m_bSameStorageForAllIndexes, nullptr},
          {"INDEX ORDER", kString, nullptr, &indexOrder}}},
    };
    // The base-calling keys join "Sequencing" by position, so that section must stay first in the
    // table.
    for (const CBaseCallOptions::CIniKey& k : o.m_BaseCallOptions.GetIniKeys())
        sections[0].second.push_back({k.pszKey, Kind(k.nKind), k.pnValue, k.pcsValue});
    std::vector<std::vector<std::string>> rows;
    for (const auto& [section, keys] : sections) {
        if (std::string(section) == "4x96" && !type1)
            continue;
        // A section missing from the file is reported here, even if none of its keys is needed.
        if (!readTable(file, section, 2, 1, rows))
            return FALSE;
        for (const auto& row : rows) {
            if (row[0].empty())
                continue;
            // Key names must match exactly as spelled in the table; unknown keys are skipped. A
            // key given twice takes the later value.
            auto key = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return row[0] == k.name; });
            if (key == keys.end())
                continue;
            const std::string& value = row[1];
            if (key->kind == kInteger)
                *key->number = os::atoi(value.c_str());
            else if (key->kind == kString)
                *key->text = value;
            else {
                // Yes and no are judged by the first letter, so "Yes" and "true" give 1, "No" and
                // "false" give 0. "ALWAYS" must be written in full, gives 2, and is refused for a
                // plain flag. A blank value keeps the present setting.
                const std::string up = upper(value);
                if (up.empty())
                    continue;
                if (up[0] == 'Y' || up[0] == 'T')
                    *key->number = 1;
                else if (up[0] == 'N' || up[0] == 'F')
                    *key->number = 0;
                else if (key->kind == kYesNoAlways && up == "ALWAYS")
                    *key->number = 2;
                else
                    return showMessage(os::format("File: %s.\nYou must specify \"%s\" as %s", file.c_str(),
                                                  key->name,
                                                  key->kind == kFlag ? "Y or N" : "Y, N or ALWAYS"));
            }
        }
    }
    // Reached after the sections have been read without a stop. An earlier return leaves these
    // four options as they were, though keys with direct pointers may already have changed.
    ini.m_bEditMode = allowEdit;
    ini.m_bPSDRequired = psdRequired;
    ini.m_bAllowDuplicateSampleNames = duplicates;
    ini.m_bEnforceInjectionOrder = enforce;

    return std::nullopt;
}

// The 4x96 instrument's next-position mode, default index and order of index positions.
Stop readIndexPositions(const std::string& file, const std::string& nextPosition,
                        const std::string& indexOrder)
{
    CProtocolOptions& o = CProtocolOptions::Get();
    // An empty text keeps the present mode; anything other than the two words stops with a
    // message.
    if (iequals(nextPosition, "NEXT"))
        o.m_nNextPositionMode = 1;
    else if (iequals(nextPosition, "SAME"))
        o.m_nNextPositionMode = 0;
    else if (!nextPosition.empty())
        return showMessage(os::format("File: %s.\nYou must specify:\n\"%s\tNEXT\"\tor\n\"%s\tSAME\"",
                                      file.c_str(), "DEFAULT NEXT POSITION", "DEFAULT NEXT POSITION"));
    // The default index matters here just when the position stays the same; 0 is let through, as
    // are 1 to 4.
    if (o.m_nNextPositionMode == 0 && o.m_nDefaultIndex != 0 &&
        (o.m_nDefaultIndex < 1 || o.m_nDefaultIndex > 4))
        return showMessage(os::format("File: %s.\n'%s' is out of range (must be 1, 2, 3 or 4)", file.c_str(),
                                      "DEFAULT INDEX"));
    if (!indexOrder.empty()) {
        // Each position is named by the well its last capillary runs while it is set.
        int capillaries = 96;
        CSampleioNaming::GetInstrumentType(&capillaries);
        // The position is shared by the whole naming class, so it is remembered before the loop
        // and restored after the four names are taken.
        const int previous = CSampleioNaming::GetIndexPosition();
        std::string names[4];
        for (int i = 0; i < 4; ++i) {
            CSampleioNaming::SetIndexPosition(i);
            names[i] = CSampleioNaming::GetCapFileSuffix(capillaries - 1, true);
        }
        CSampleioNaming::SetIndexPosition(previous);
        std::string order;
        auto tokens = splitTokens(indexOrder, ",.-;/\\+><");
        // An unknown or repeated name ends the loop early, which leaves fewer than four digits and
        // leads to the message below. Tokens after the fourth are ignored.
        for (std::size_t t = 0; t < tokens.size() && t < 4; ++t) {
            auto named = std::find_if(std::begin(names), std::end(names),
                                      [&](const std::string& n) { return iequals(n, trim(tokens[t])); });
            if (named == std::end(names))
                break;
            // Positions count from 0 but digits from 1: naming the second, first, third and fourth
            // positions in that order gives "2134".
            const char digit = char('1' + (named - std::begin(names)));
            if (order.find(digit) != std::string::npos)
                break;
            order += digit;
        }
        if (order.size() < 4)
            return showMessage(
                os::format("File: %s.\nWrong '%s'\t%s\nMust be a transposition of A01-A02-B02-B01",
                           file.c_str(), "INDEX ORDER", indexOrder.c_str()));
        o.m_csIndexOrder = order;
    }
    return std::nullopt;
}

// The injection timeout checked; the template and PSD folders unquoted, the latter ending in a slash.
Stop checkAndTidyOptions(const std::string& file)
{
    CProtocolOptions& o = CProtocolOptions::Get();
    auto& ini = CPlateParamSettings::m_static_IniAttributes;
    // Both ends are allowed: 1 and 30 pass, 0 and 31 stop. The check applies on every instrument
    // type.
    if (o.m_nInjectionTimeout < 1 || o.m_nInjectionTimeout > 30)
        return showMessage(os::format("File: %s.\n'%s' must be an integer between %d and %d", file.c_str(),
                                      "INJECTION TIMEOUT PERIOD", 1, 30));
    // Unquoting must come before the separator test below, since a closing quote would hide a
    // separator already there.
    ini.m_csPSDDirectory = unquote(ini.m_csPSDDirectory);
    for (auto& t : ini.m_csDefaultPlateTemplates)
        t = unquote(t);
    for (auto& t : o.m_csaDefaultInstrumentTemplate)
        t = unquote(t);
    // An empty folder stays empty; adding the slash would turn it into the root folder.
    if (!ini.m_csPSDDirectory.empty() && ini.m_csPSDDirectory.back() != '\\' &&
        ini.m_csPSDDirectory.back() != '/')
        ini.m_csPSDDirectory += '/';
    return std::nullopt;
}

// The default application made the current one; a message when the list does not hold it.
Stop selectDefaultApplication(const std::string& file, CMacrosAndApps& tables)
{
    const CProtocolOptions& o = CProtocolOptions::Get();
    // Stays -1 until a name matches, which also ends the loop, so the first match wins. The
    // current application is left alone when none does.
    int application = -1;
    for (int a = 0; a < tables.GetApplicationCount() && application < 0; ++a)
        if (iequals(tables.GetApplication(a)->m_csApplication, o.m_csDefaultApplication))
            application = a;
    if (application < 0)
        return showMessage(
            os::format("File: %s.\nCould not find the default application '%s' in the list of applications "
                       "specified in\n'%s'.",
                       file.c_str(), o.m_csDefaultApplication.c_str(), tables.m_csProtocolsFile.c_str()));
    tables.SetCurrentApplication(application);

    return std::nullopt;
}

// Disabled capillaries: those beyond the installed arrays and the listed bad ones.
BOOL readBadCapillaries(const std::string& file)
{
    CProtocolOptions& o = CProtocolOptions::Get();
    std::vector<std::vector<std::string>> rows;
    int capillaries = 96, wells = 96;
    CSampleioNaming::GetInstrumentType(&capillaries, &wells);
    // Sizes and zeroes the counters, so it must come before the marking, which touches existing
    // entries only.
    o.m_naDisabledCapillaries.assign(std::size_t(capillaries), 0);
    CTavikDoc::MarkUninstalledCapillaries(+1);
    // The section is optional: when missing, it gives no rows and no message.
    if (!readTable(file, "Bad Capillaries", 1, -1, rows))
        return FALSE;
    // One pass per index position when the plate has more wells than the instrument has
    // capillaries: 384 wells on 96 capillaries give 4 passes, otherwise there is one.
    const int passes = capillaries > 0 && wells > capillaries ? wells / capillaries : 1;
    const int previous = CSampleioNaming::GetIndexPosition();
    for (int pass = 0; pass < passes; ++pass) {
        if (passes > 1)
            CSampleioNaming::SetIndexPosition(pass);
        // The names are looked up again in each pass, because the index position affects how a
        // name maps to a well. A name not recognised in one pass is skipped there.
        for (const auto& row : rows) {
            int well = CSampleioNaming::GetCapIndex(row[0].c_str(), false);
            if (well < 0)
                continue;
            int capillary = -1;
            CSampleioNaming::MapCapIndex(well, capillary, 1);
            // A capillary listed twice, or also uninstalled, counts more than once; a nonzero
            // counter is what marks it disabled.
            if (capillary >= 0 && capillary < capillaries)
                ++o.m_naDisabledCapillaries[std::size_t(capillary)];
        }
    }
    if (passes > 1)
        CSampleioNaming::SetIndexPosition(previous);
    return TRUE;
}

} // namespace

BOOL CTavikDoc::ReadOptions(CMacrosAndApps& tables)
{
    const std::string file = m_csDataSystemPath + "Corvex.ini";
    const bool type1 = CSampleioNaming::GetInstrumentType() == kInstrument96On384;
    std::string nextPosition, indexOrder;
    // The test asks whether the step holds an answer, not whether that answer is TRUE, so an
    // acknowledged message stops the reading as well.
    if (Stop stop = readOptionKeys(file, type1, nextPosition, indexOrder))
        return *stop;
    // Uses the two texts gathered by the step before, so it can't run earlier.
    if (Stop stop = type1 ? readIndexPositions(file, nextPosition, indexOrder) : std::nullopt)
        return *stop;
    if (Stop stop = checkAndTidyOptions(file))
        return *stop;
    // Needs the application list in `tables` to be filled already, as well as the default name
    // read above.
    if (Stop stop = selectDefaultApplication(file, tables))
        return *stop;
    return readBadCapillaries(file);
}

int CTavikDoc::ReadInstalledArrays(int type, const std::string& file)
{
    int count = 0;
    switch (type) {
    case 0:
        count = 96;
        break;
    case 3:
        count = 48;
        break;
    case 4:
        count = 16;
        break;
    // Other types leave both counts untouched and count as success.
    default:
        return 1;
    }
    // Both counts start at the full number, so a missing section or a refused value leaves the
    // instrument treated as fully equipped.
    ms_nCapillaries = count;
    ms_nUsableCapillaries = count;
    std::vector<std::vector<std::string>> rows;
    // The result is ignored on purpose of the defaults above: without rows the loop does nothing.
    // A missing section is silent.
    readTable(file, "Arrays", 2, 0, rows);
    for (const auto& row : rows) {
        if (!iequals(row[0], "INSTALLED ARRAYS") || row[1].empty())
            continue;
        // An array is 16 capillaries: on a 96-capillary instrument "5" gives 80, while "7" gives
        // 112 and is refused. The first row with a value decides.
        const int n = os::atoi(row[1].c_str()) * 16;
        if (n < 1 || n > count)
            return showMessage(ui::formatString(kStr53153, {"Arrays", file}) +
                               os::format("\nNumber Of Arrays must be between 1 and %d", count / 16));
        ms_nUsableCapillaries = n;
        break;
    }
    return 1;
}

BOOL CTavikDoc::ReadSpectralMatrices()
{
    const std::string file = m_csDataSystemPath + "SpectralMatrix.ini";
    // Clears 10 matrices of 4 by 4 values, 160 in total, as one run of floats; the size must
    // follow the loop limits below.
    std::fill(&m_fSpectralMatrix[0][0][0], &m_fSpectralMatrix[0][0][0] + 160, 0.0f);
    m_nSpectralMatrices = 0;
    auto names = splitList(kStr51830);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < names.size() && i < 20; ++i)
        m_csDyeSetNames[i] = names[i];
    // Each dye set name is also the section name of its matrix. The first empty name ends the
    // list, and names beyond the tenth get no matrix.
    for (int m = 0; m < 10 && m < 20 && !m_csDyeSetNames[m].empty(); ++m) {
        const std::string& section = m_csDyeSetNames[m];
        switch (readSectionLines(file, section, lines)) {
        case SectionRead::Ok:
            break;
        case SectionRead::Missing:
            return showMessage(ui::formatString(kStr53148, {section, file}));
        case SectionRead::OpenFailed:
            return showMessage(ui::formatString(kStr53144, {file}));
        case SectionRead::ReadFailed:
            return showMessage(ui::formatString(kStr53146, {file}));
        }
        int row = 0;
        for (const std::string& line : lines) {
            // Lines after the fourth row are ignored, whereas a fifth number within a row is an
            // error.
            if (row == 4)
                break;
            const std::string text = trim(line);
            if (text.empty())
                continue;
            auto numbers = splitTokens(text, "\t, ");
            if (numbers.size() < 4)
                return showMessage(ui::formatString(kStr53150, {section, file}));
            if (numbers.size() > 4)
                return showMessage(ui::formatString(kStr53151, {section, file}));
            for (int c = 0; c < 4; ++c)
                m_fSpectralMatrix[m][row][c] = float(os::atof(numbers[std::size_t(c)].c_str()));
            ++row;
        }
        if (row < 4)
            return showMessage(ui::formatString(kStr53152, {section, file}));
        // Counted once its four rows are complete, so after a failure the count covers the whole
        // matrices read before it.
        ++m_nSpectralMatrices;
    }
    return TRUE;
}

BOOL CTavikDoc::ReadBaseCallers()
{
    const std::string file = m_csBaseCallingPath + "BaseCall.ini";
    std::ifstream in(os::hostPath(file));
    if (!in)
        return showMessage("Could not open the file: \"" + file + "\"");
    // Looks no further than the first line that isn't blank. It becomes the version text if it
    // holds "ver" or "rev" and no bracket, so a section heading is not mistaken for one.
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty())
            continue;
        const std::string low = lower(line);
        if (line.find('[') == std::string::npos &&
            (low.find("ver") != std::string::npos || low.find("rev") != std::string::npos))
            m_csBaseCallingVersion = "Base Calling " + line;
        break;
    }
    in.close();
    std::vector<std::vector<std::string>> rows;
    if (!readTable(file, "Base Callers", 2, 1, rows))
        return FALSE;
    auto& ini = CPlateParamSettings::m_static_IniAttributes;
    // Index 0 of both lists is an empty entry, and the callers read from the file start at 1. This
    // also keeps the `begin() + 1` below valid when nothing has been added yet.
    ini.m_csBaseCallerFiles.assign(1, std::string());
    ini.m_csBaseCallerNames.assign(1, std::string());
    for (const auto& row : rows) {
        bool seen = std::any_of(ini.m_csBaseCallerNames.begin() + 1, ini.m_csBaseCallerNames.end(),
                                [&](const std::string& n) { return iequals(n, row[0]); });
        // Of rows whose names differ only in case, the first is kept.
        if (seen)
            continue;
        std::string module = row[1];
        const std::string low = lower(module);
        // A library ending or a trailing separator means the module name is complete. Otherwise
        // ".so" is added, so "caller" becomes "caller.so".
        const bool named = (low.size() >= 3 && low.compare(low.size() - 3, 3, ".so") == 0) ||
                           (low.size() >= 4 && low.compare(low.size() - 4, 4, ".dll") == 0) ||
                           (!low.empty() && (low.back() == '\\' || low.back() == '/'));
        if (!named)
            module += ".so";
        ini.m_csBaseCallerNames.push_back(row[0]);
        ini.m_csBaseCallerFiles.push_back(module);
    }
    if (!readTable(file, "Default", 1, 1, rows))
        return FALSE;
    // Just the first row of the section is used; an empty section means no default.
    const std::string def = rows.empty() ? std::string() : rows[0][0];
    ini.m_csDefaultBaseCaller = def;
    // Cleared before the lookup, so an unknown default leaves no files from an earlier read.
    ini.m_csDefaultBaseCallerFiles.clear();
    if (!def.empty()) {
        std::string unknown;
        // Relies on the lists filled above. For "A, B" with files "a.so" and "b.so" it gives
        // "a.so/b.so".
        std::string files = CPlateParamSettings::FindBaseCaller(def.c_str(), &unknown);
        if (!unknown.empty()) {
            const bool several = def.find(',') != std::string::npos;
            return showMessage(os::format(
                several ? "File: %s.\n\nDefault Base Callers \"%s\"\nare not listed in the [%s] section."
                        : "File: %s.\n\nDefault Base Caller \"%s\"\nis not listed in the [%s] section.",
                file.c_str(), unknown.c_str(), "Base Callers"));
        }
        ini.m_csDefaultBaseCallerFiles = files;
        // A default naming several callers is stored with uniform ", " separators and added as an
        // entry of its own, so the combination can be found among the names. Both lists grow
        // together to keep their indexes in step.
        if (def.find(',') != std::string::npos) {
            const std::string normal = CPlateParamSettings::NormalizeBaseCallers(def.c_str());
            ini.m_csDefaultBaseCaller = normal;
            ini.m_csBaseCallerFiles.push_back(normal);
            ini.m_csBaseCallerNames.push_back(normal);
        }
    }
    return TRUE;
}
