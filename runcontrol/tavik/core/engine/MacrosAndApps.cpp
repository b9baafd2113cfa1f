// MacrosAndApps.cpp -- the protocol tables: applications, protocols, status digits and step scripts.
#include <tavikcore/Conditional.h>
#include <tavikcore/IniReader.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/Messages.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TextUtil.h>

#include <sampleio/CapNaming.h>
#include <ui/StringTable.h>

#include <algorithm>

using namespace tavik;

// Builds tables of protocols, status digits, step scripts and instructions for each application
// from three ini files, then answers queries by protocol index. LoadProtocols has to come first:
// it creates the applications and the step keys that LoadMacros and LoadInstructions walk.
// Protocol queries read the application chosen by SetCurrentApplication, a choice shared by all
// objects, and give empty, zero, null or -1 results while none is chosen. A protocol index is a
// position in several parallel vectors; in the title and macro queries an index at or past the
// last protocol means the sleep macro.
int CMacrosAndApps::ms_nCurrent = -1;
CMacros* CMacrosAndApps::ms_pCurrent = nullptr;

namespace {

const std::string kSyntax = "Syntax error in the\n";

// Reads one section; a missing one is reported when `required`.
BOOL readSection(const std::string& file, const std::string& section, std::vector<std::string>& lines,
                 bool required, bool& found)
{
    // A missing optional section returns TRUE with found still false, so the result alone does not
    // tell that lines were read.
    found = false;
    switch (readSectionLines(file, section, lines)) {
    case SectionRead::Ok:
        found = true;
        return TRUE;
    case SectionRead::Missing:
        if (!required)
            return TRUE;
        // The value of showMessage is passed up as the result, so callers stop loading only if it
        // is FALSE.
        return showMessage(ui::formatString(kStr53148, {section, file}));
    case SectionRead::OpenFailed:
        return showMessage(ui::formatString(kStr53144, {file}));
    case SectionRead::ReadFailed:
        return showMessage(ui::formatString(kStr53146, {file}));
    }
    return FALSE;
}

// Edits the text in place, first for #384 and then for #AUTOFOCUS; if the first fails, the second
// is not tried. Callers report false as a syntax error.
bool conditionsOk(std::string& text)
{
    return applyConditional(text, "#384", CSampleioNaming::GetInstrumentType() == kInstrument384) &&
           applyConditional(text, "#AUTOFOCUS", CProtocolOptions::Get().m_bAutofocus);
}

std::string syntaxErrorText(const std::string& file, const std::string& line)
{
    return "Syntax Error!\nFile: \"" + file + "\"\nCommnad: \"" + line + "\"\n";
}

// The arguments of an #INSERT line: outside quotes split at blanks, inside quotes one argument.
std::vector<std::string> insertArguments(const std::string& text)
{
    std::vector<std::string> args;
    bool inside = false;
    std::size_t start = 0;
    // Each quote flips the mode, so 5 "a b" x gives the three arguments 5, a b and x. An empty
    // pair of quotes still counts as an argument, and an unclosed quote takes the rest of the text
    // as one.
    for (;;) {
        std::size_t quote = text.find('"', start);
        std::string piece =
            text.substr(start, quote == std::string::npos ? std::string::npos : quote - start);
        if (inside)
            args.push_back(piece);
        else
            for (auto& token : splitTokens(piece, " \t"))
                args.push_back(token);
        if (quote == std::string::npos)
            return args;
        inside = !inside;
        start = quote + 1;
    }
}

std::string substituteArguments(const std::string& line, const std::vector<std::string>& args)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Only %1 to %9 are marks, and one without a matching argument stays as written: with
        // arguments a and b, "x%2 %3" becomes "xb %3". Inserted text is not scanned again, and %10
        // reads as %1 followed by 0.
        if (line[i] == '%' && i + 1 < line.size() && line[i + 1] >= '1' && line[i + 1] <= '9' &&
            std::size_t(line[i + 1] - '0') <= args.size()) {
            out += args[std::size_t(line[i + 1] - '1')];
            ++i;
        } else
            out += line[i];
    }
    return out;
}

void appendLine(CMacro& macro, const std::string& line)
{
    macro.insert(macro.end(), line.begin(), line.end());
    macro.push_back('\0');
}

} // namespace

// The match is exact, case included. The index found here is valid for all the per-protocol
// vectors of the application.
int CMacros::FindProtocol(const std::string& name) const
{
    auto it = std::find(m_csProtocolNames.begin(), m_csProtocolNames.end(), name);
    return it == m_csProtocolNames.end() ? -1 : int(it - m_csProtocolNames.begin());
}

// The folder is joined to the names without a separator, so it has to end with one.
CMacrosAndApps::CMacrosAndApps(const std::string& folder)
    : m_csProtocolsFile(folder + kStr51464), m_csMacroFile(folder + kStr51440),
      m_csInstructionsFile(folder + "instructions.ini")
{ }

CMacrosAndApps::~CMacrosAndApps()
{
    // The current application is cleared only if this object owns it; otherwise the shared pointer
    // would dangle once m_apps is freed, while a choice made through another object has to stay.
    for (auto& app : m_apps)
        if (app.get() == ms_pCurrent) {
            ms_pCurrent = nullptr;
            ms_nCurrent = -1;
        }
}

void CMacrosAndApps::SetCurrentApplication(int i)
{
    // An index out of range clears the choice, and the number and the pointer change together.
    ms_nCurrent = i >= 0 && i < int(m_apps.size()) ? i : -1;
    ms_pCurrent = ms_nCurrent < 0 ? nullptr : m_apps[std::size_t(i)].get();
}

// The applications are read first, then the protocol rows of each, and the required protocols are
// checked last. The tables are only appended to, so this expects a fresh object.
BOOL CMacrosAndApps::LoadProtocols()
{
    SectionCache once;
    const std::string& file = m_csProtocolsFile;
    std::vector<std::string> lines;
    bool found = false;
    if (!readSection(file, "Applications", lines, true, found))
        return FALSE;
    auto apps = splitTable(lines, 2);
    for (std::size_t a = 0; a < apps.size(); ++a) {
        const std::string& name = apps[a][0];
        // Each name is compared with those after it, ignoring case, because the name also forms
        // section names and row suffixes.
        for (std::size_t b = a + 1; b < apps.size(); ++b)
            if (iequals(apps[b][0], name))
                return showMessage(kSyntax + file + " :\nDuplicated Application:\n" + name);
        auto app = std::make_unique<CMacros>(name);
        std::string specifier = upper(apps[a][1]);
        if (specifier == "S")
            app->m_nType = 0;
        else if (specifier == "G")
            app->m_nType = 1;
        else if (specifier == "SNP")
            app->m_nType = 2;
        else
            return showMessage(kSyntax + file + " :\nUnknown specifier: " + apps[a][1]);
        m_apps.push_back(std::move(app));
    }
    for (auto& appPtr : m_apps) {
        CMacros& app = *appPtr;
        const std::string section = app.m_csApplication + " Protocols";
        const std::string context = file + "\\[" + section + "]";
        if (!readSection(file, section, lines, true, found))
            return FALSE;
        auto rows = splitTable(lines, 2);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const std::string& rowName = rows[j][0];
            const std::string& digits = rows[j][1];
            const std::string row = rowName + "\t" + digits;
            if (digits.empty())
                return showMessage(kSyntax + context + " :\n" + row);
            if (digits.find_first_not_of("012") != std::string::npos)
                return showMessage(kSyntax + context +
                                   " :\nIllegal (other then '0', '1' or '2') status characters in:\n" + row);
            // At most one '2' may stand in a row; '0' and '1' may repeat freely.
            if (std::count(digits.begin(), digits.end(), '2') >= 2)
                return showMessage(kSyntax + context + " :\nMore then one '2' detected in:\n" + row);
            std::string protocol = rowName;
            bool specific = false;
            // A row name ending in the application's name holds for that application only. For an
            // application "Seq", the row "Rinse Seq" has 9 characters and the suffix 4, so the
            // protocol is the first 5, "Rinse".
            const std::string suffix = " " + app.m_csApplication;
            if (rowName.size() > suffix.size() &&
                iequals(rowName.substr(rowName.size() - suffix.size()), suffix)) {
                protocol = rowName.substr(0, rowName.size() - suffix.size());
                specific = true;
            }
            // The suffix is already off here, so an application's own "N/A" row counts as a start
            // row too.
            const bool startRow = iequals(protocol, "N/A");
            if (j == 0 && !startRow)
                return showMessage(kSyntax + context + " :\nThe first row must begin with 'N/A'");
            std::vector<std::string> stepNames;
            if (!startRow) {
                std::vector<std::string> steps;
                // The step list is optional. Without one the protocol gets a single step with an
                // empty name, and its macro section is then called just like the row.
                if (!readSection(file, rowName, steps, false, found))
                    return FALSE;
                for (auto& step : splitTable(steps, 1))
                    stepNames.push_back(step[0]);
                if (stepNames.empty())
                    stepNames.emplace_back();
                for (std::size_t k = 0; k < stepNames.size(); ++k) {
                    std::string key = stepNames[k].empty() ? rowName : rowName + " " + stepNames[k];
                    // The same row can occur in several applications, but its key is stored once,
                    // so LoadMacros reads each section a single time. The four key vectors have to
                    // grow together.
                    if (std::find(m_stepKeys.begin(), m_stepKeys.end(), key) == m_stepKeys.end()) {
                        m_stepKeys.push_back(key);
                        m_keyProtocols.push_back(protocol);
                        m_keySuffixes.push_back(specific ? app.m_csApplication : std::string());
                        m_keyStepNumbers.push_back(int(k));
                    }
                }
                // Abort sections go by the protocol without its suffix, so a general row and an
                // application's own row share one. Both lists keep the same order, which
                // LoadMacros relies on.
                if (std::find(m_distinctProtocols.begin(), m_distinctProtocols.end(), protocol) ==
                    m_distinctProtocols.end()) {
                    m_distinctProtocols.push_back(protocol);
                    m_abortSections.push_back(std::string(kStr51818) + " " + protocol);
                }
            }
            if (!AddRow(app, rowName, protocol, specific, digits, std::move(stepNames)))
                return FALSE;
        }
        // Each protocol needs one status digit per protocol: three protocols need rows of three
        // digits. Looking at the first row is enough, because AddRow has already made all rows
        // equally long.
        if (!app.m_csProtocolNames.empty() && app.m_csStatusDigits[0].size() != app.m_csProtocolNames.size())
            return showMessage(kSyntax + file + "\\[" + app.m_csApplication +
                               "] :\nNumber of protocols does not match the number of status digits:\n");
        // The macro slots are made after all rows are in, as a later row can replace the step
        // names. They stay null until LoadMacros fills them.
        app.m_stepMacros.clear();
        for (auto& names : app.m_stepNames)
            app.m_stepMacros.emplace_back(std::max<std::size_t>(names.size(), 1), nullptr);
        app.m_abortMacros.assign(app.m_csProtocolNames.size(), nullptr);
    }
    auto pair = splitList(kStr51497);
    // Both halves of the split string are used, so it has to yield at least two names.
    const std::string required[] = {kStr51401Inject, pair[0], pair[1], kStr51425, kStr51426, kStr51414};
    for (auto& app : m_apps)
        for (const std::string& name : required)
            if (app->FindProtocol(name) < 0)
                return showMessage(kSyntax + file + "\\[" + app->m_csApplication +
                                   "] :\nCan not find protocol:\n" + name);
    return TRUE;
}

// Merges one row into the application. A general row and an application's own row may both exist
// for one protocol, and the own row wins in either order; two rows of the same kind are a
// duplicate.
BOOL CMacrosAndApps::AddRow(CMacros& app, const std::string& fullName, const std::string& protocol,
                            bool specific, const std::string& digits, std::vector<std::string> stepNames)
{
    const std::string context = m_csProtocolsFile + "\\[" + app.m_csApplication + "] :\n";
    // The first row, start row included, sets the length that all later rows have to match.
    if (app.m_csReferenceDigits.empty()) {
        app.m_csReferenceDigits = digits;
        app.m_csReferenceRow = fullName;
    } else if (digits.size() != app.m_csReferenceDigits.size())
        return showMessage(kSyntax + context + "Different number of status digits:\n" + app.m_csReferenceRow +
                           " :\n" + fullName);
    const std::string duplicate = kSyntax + context + "Duplicated Protocol:\n" + fullName;
    if (iequals(protocol, "N/A")) {
        if (!app.m_bStartRowSeen) {
            app.m_bStartRowSeen = true;
            app.m_csStartDigits = digits;
            app.m_bStartRowSpecific = specific;
        } else if (app.m_bStartRowSpecific == specific)
            return showMessage(duplicate);
        return TRUE;
    }
    int i = app.FindProtocol(protocol);
    if (i < 0) {
        // Every per-protocol vector gets its entry here; leaving one out would shift its indexes
        // against the others.
        app.m_csProtocolNames.push_back(protocol);
        app.m_csAbortTitles.push_back(std::string(kStr51818) + " " + protocol);
        app.m_csStatusDigits.push_back(digits);
        app.m_bSpecificRow.push_back(specific);
        app.m_csInstructions.emplace_back();
        app.m_stepNames.push_back(std::move(stepNames));
        return TRUE;
    }
    const std::size_t at = std::size_t(i);
    if (app.m_bSpecificRow[at] == specific)
        return showMessage(duplicate);
    // An own row replaces the digits and steps of the general row before it. A general row coming
    // after an own row changes nothing.
    if (specific) {
        app.m_csStatusDigits[at] = digits;
        app.m_bSpecificRow[at] = true;
        app.m_stepNames[at] = std::move(stepNames);
    }
    return TRUE;
}

BOOL CMacrosAndApps::ReadMacroSection(const std::string& section, CMacro& macro)
{
    std::vector<std::string> lines;
    bool found = false;
    if (!readSection(m_csMacroFile, section, lines, true, found))
        return FALSE;
    return Preprocess(lines, macro);
}

// Turns section lines into one buffer in which each line ends in a NUL and one more NUL closes the
// macro: the lines "ab" and "c" take 6 bytes.
BOOL CMacrosAndApps::Preprocess(const std::vector<std::string>& lines, CMacro& macro)
{
    macro.clear();
    for (const std::string& original : lines) {
        std::string line = original;
        if (!conditionsOk(line))
            return showMessage(syntaxErrorText(m_csMacroFile, original));
        // Drops a line that the conditions have emptied; a line that was already blank in the file
        // is kept.
        if (line != original && trim(line).empty())
            continue;
        // For a line of blanks only the search gives npos, and the minimum turns that into an
        // empty body instead of an exception from substr.
        std::string body = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
        if (istartsWith(body, "#INSERT")) {
            std::size_t at = 7;
            while (at < body.size() && body[at] == ' ')
                ++at;
            // In "#INSERT <Wash> 5" the '<' is at 8 and the '>' at 13, so the name is the 4
            // characters from 9 and the arguments follow from 14. Without a complete <name> the
            // line is kept as ordinary text.
            std::size_t close = at < body.size() && body[at] == '<' ? body.find('>', at) : std::string::npos;
            if (close != std::string::npos) {
                const std::string name = body.substr(at + 1, close - at - 1);
                auto cached = m_insertCache.find(name);
                // The raw lines are cached by section name, as several macros can insert the same
                // section with different arguments.
                if (cached == m_insertCache.end()) {
                    std::vector<std::string> inserted;
                    bool found = false;
                    if (!readSection(m_csMacroFile, name, inserted, true, found))
                        return FALSE;
                    cached = m_insertCache.emplace(name, std::move(inserted)).first;
                }
                auto args = insertArguments(body.substr(close + 1));
                // Inserted lines skip the steps above: no conditions are applied, and an #INSERT
                // among them is not expanded.
                for (const std::string& insertedLine : cached->second) {
                    if (insertedLine.empty())
                        continue;
                    appendLine(macro, args.empty() ? insertedLine : substituteArguments(insertedLine, args));
                }
                continue;
            }
        }
        appendLine(macro, line);
    }
    macro.push_back('\0');
    return TRUE;
}

// Errors clear ok instead of returning at once, so the insert cache is emptied on those paths as
// well.
BOOL CMacrosAndApps::LoadMacros()
{
    SectionCache once;
    if (m_apps.empty())
        return FALSE;
    BOOL ok = TRUE;
    m_stepMacroStore.clear();
    for (std::size_t key = 0; key < m_stepKeys.size() && ok; ++key) {
        // Each macro lives in its own allocation, so the raw pointers handed to the applications
        // stay good while the store grows.
        auto macro = std::make_unique<CMacro>();
        if (!ReadMacroSection(m_stepKeys[key], *macro))
            ok = FALSE;
        else
            for (auto& app : m_apps) {
                // A key with a suffix belongs to that one application alone.
                if (!m_keySuffixes[key].empty() && !iequals(m_keySuffixes[key], app->m_csApplication))
                    continue;
                int p = app->FindProtocol(m_keyProtocols[key]);
                // A general macro is kept away from an application that has its own row for the
                // protocol; otherwise it could overwrite the own macro, depending on the order of
                // the keys.
                if (p < 0 || (app->m_bSpecificRow[std::size_t(p)] && m_keySuffixes[key].empty()))
                    continue;
                auto& steps = app->m_stepMacros[std::size_t(p)];
                if (std::size_t(m_keyStepNumbers[key]) < steps.size())
                    steps[std::size_t(m_keyStepNumbers[key])] = macro.get();
            }
        m_stepMacroStore.push_back(std::move(macro));
    }
    if (ok && ReadMacroSection(kStr51801, m_sleepMacro))
        for (auto& app : m_apps)
            app->m_sleepMacro = &m_sleepMacro;
    else
        ok = FALSE;
    // Abort macros are given to every application that has the protocol, whether its row is
    // general or its own.
    for (std::size_t i = 0; i < m_abortSections.size() && ok; ++i) {
        auto macro = std::make_unique<CMacro>();
        if (!ReadMacroSection(m_abortSections[i], *macro))
            ok = FALSE;
        else
            for (auto& app : m_apps)
                if (int p = app->FindProtocol(m_distinctProtocols[i]); p >= 0)
                    app->m_abortMacros[std::size_t(p)] = macro.get();
        m_abortMacroStore.push_back(std::move(macro));
    }
    if (ok && ReadMacroSection(std::string(kStr51818) + " " + kStr51801, m_abortSleepMacro))
        for (auto& app : m_apps)
            app->m_abortSleepMacro = &m_abortSleepMacro;
    else
        ok = FALSE;
    // Emptied so that a later load reads the inserted sections from the file again.
    m_insertCache.clear();
    return ok;
}

// For each protocol the section named with the application is tried first and the general one is
// the fallback; if both are missing, loading fails.
BOOL CMacrosAndApps::LoadInstructions()
{
    const std::string& file = m_csInstructionsFile;
    std::vector<std::string> lines;
    bool found = false;
    // Joins whatever the last readSection left in lines. The pending flag carries over from line
    // to line and starts afresh for each text.
    auto join = [&](std::string& text) {
        bool pending = false;
        text.clear();
        for (auto& line : lines)
            appendIniLine(text, line, pending);
    };
    for (auto& app : m_apps) {
        for (std::size_t p = 0; p < app->m_csProtocolNames.size(); ++p) {
            const std::string& name = app->m_csProtocolNames[p];
            if (!readSection(file, name + " " + app->m_csApplication, lines, false, found))
                return FALSE;
            if (!found && !readSection(file, name, lines, true, found))
                return FALSE;
            std::string text;
            join(text);
            // The conditions run on the joined text, not line by line, and the result is stored
            // only if they succeed.
            if (!conditionsOk(text))
                return showMessage(syntaxErrorText(file, text));
            app->m_csInstructions[p] = text;
        }
        // This section is optional, and each application gets its own copy.
        if (!readSection(file, "Version Information", lines, false, found))
            return FALSE;
        if (found) {
            std::string text;
            join(text);
            if (!conditionsOk(text))
                return showMessage(syntaxErrorText(file, text));
            app->m_csVersionInformation = text;
        }
    }
    return TRUE;
}

const std::vector<std::string>& CMacrosAndApps::GetProtocolList()
{
    // The result is a reference, so the empty list has to outlive the call.
    static const std::vector<std::string> none;
    return ms_pCurrent ? ms_pCurrent->m_csProtocolNames : none;
}

int CMacrosAndApps::GetProtocolCount()
{
    return ms_pCurrent ? int(ms_pCurrent->m_csProtocolNames.size()) : 0;
}

std::string CMacrosAndApps::GetStatusDigits(int i)
{
    if (!ms_pCurrent)
        return {};
    // -1 asks for the start row's digits, so it is handled before the range check that turns other
    // bad indexes into an empty string.
    if (i == -1)
        return ms_pCurrent->m_csStartDigits;
    return i >= 0 && i < GetProtocolCount() ? ms_pCurrent->m_csStatusDigits[std::size_t(i)] : std::string();
}

std::string CMacrosAndApps::GetProtocolTitle(int i, BOOL normal)
{
    if (!ms_pCurrent || i < 0)
        return {};
    // With three protocols, index 3 and above give the sleep title, matching what Pick returns for
    // them.
    if (i >= GetProtocolCount())
        return normal ? kStr51801 : std::string(kStr51818) + " " + kStr51801;
    return normal ? ms_pCurrent->m_csProtocolNames[std::size_t(i)]
                  : ms_pCurrent->m_csAbortTitles[std::size_t(i)];
}

int CMacrosAndApps::GetStepCount(int i)
{
    if (!ms_pCurrent || i < 0 || i >= GetProtocolCount())
        return 0;
    return int(ms_pCurrent->m_stepNames[std::size_t(i)].size());
}

std::string CMacrosAndApps::GetStepNames(int i, int j)
{
    // GetStepCount gives 0 for a bad protocol index or no current application, so this one test
    // covers those cases too.
    if (j < 0 || j >= GetStepCount(i))
        return {};
    return ms_pCurrent->m_stepNames[std::size_t(i)][std::size_t(j)];
}

// The step number matters only for a normal protocol macro; sleep and abort macros ignore it. The
// result is null for a bad step or a macro not yet loaded.
const CMacro* CMacrosAndApps::Pick(int i, BOOL normal, int j)
{
    if (!ms_pCurrent || i < 0)
        return nullptr;
    if (i >= GetProtocolCount())
        return normal ? ms_pCurrent->m_sleepMacro : ms_pCurrent->m_abortSleepMacro;
    if (!normal)
        return ms_pCurrent->m_abortMacros[std::size_t(i)];
    const auto& steps = ms_pCurrent->m_stepMacros[std::size_t(i)];
    return j >= 0 && std::size_t(j) < steps.size() ? steps[std::size_t(j)] : nullptr;
}

const char* CMacrosAndApps::GetMacroStart(int i, BOOL normal, int j)
{
    const CMacro* macro = Pick(i, normal, j);
    return macro ? macro->data() : nullptr;
}

const char* CMacrosAndApps::GetMacroEnd(int i, BOOL normal, int j)
{
    const CMacro* macro = Pick(i, normal, j);
    // Points one past the closing NUL. It pairs with GetMacroStart only when both get the same
    // arguments.
    return macro ? macro->data() + macro->size() : nullptr;
}

std::string CMacrosAndApps::GetInstructions(int i)
{
    return ms_pCurrent && i >= 0 && i < GetProtocolCount() ? ms_pCurrent->m_csInstructions[std::size_t(i)]
                                                           : std::string();
}

std::string CMacrosAndApps::GetApplicationName()
{
    return ms_pCurrent ? ms_pCurrent->m_csApplication : std::string();
}

int CMacrosAndApps::GetApplicationType()
{
    return ms_pCurrent ? ms_pCurrent->m_nType : -1;
}

BOOL CMacrosAndApps::IsUserCommand(const char* line)
{
    if (!line)
        return FALSE;
    while (*line == ' ' || *line == '\t')
        ++line;
    // Only the beginning is compared, ignoring case, so a longer word that starts with "user"
    // matches too.
    return istartsWith(line, "user");
}
