// Placeholders.cpp -- the "?" of protocol lines replaced by run values, per keyword.
#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/Messages.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>

#include <os/Numbers.h>
#include <platewise/Attributes.h>
#include <sampleio/CapNaming.h>
#include <ui/StringTable.h>

using namespace tavik;

namespace {

// The keywords and their parameter numbers in "?" order.
constexpr const char* kPlaceholderTable =
    "HIPRES_FILL(1)\\HIPRES_FLUSH1(2)\\HIPRES_FLUSH2(3)\\LOPRES(15)\\HV_PRERUN(16)\\HV_INJECT(17)\\HV_RUN(18)"
    "\\"
    "PMT1(4)(5)(38)(39)\\TMPR(6)\\USER(7)\\USERinput(7)\\DATASET(8)(9)(10)\\PAUSE_PRERUN(11)\\PAUSE_RELAX(12)"
    "\\"
    "PAUSE_INJECT(13)\\PAUSE_RUNTIME(9)\\DACPARM(19)(4)(5)(38)(39)\\CAPUSE(20)\\RUNINFO(21)(22)\\SCANSHTR(23)"
    "\\"
    "HV_PAUSE_INJECT(24)\\PAUSE_SLEEP(25)\\TMPR_SLEEP(26)\\FOCUS(27)\\HV_PAUSE_PRERUN(28)\\PAUSE_PREINJECT("
    "29)\\"
    "HV_PAUSE_PREINJECT(30)\\HV_PREINJECT(31)\\SETINDEXPOS_SMPL(32)\\SETINDEXPOS_BUF(33)\\BEGINLOOP(34)\\"
    "HV_INTERVAL(35)\\PAUSE_INTERVAL(36)\\HV_PAUSE_INTERVAL(37)\\LOPRES_1(40)\\LOPRES_2(41)\\HIPRES_FLUSH("
    "42)";

// The text is matched as a prefix of a line, so a trailing blank or colon in it is part of the
// match.
struct ScriptKeyword {
    int id;
    const char* text;
};
// The colon keeps "Confirm_Box:" from also matching a "Confirm_Box_Ex:" line, so the order of the
// entries does not decide between them.
constexpr ScriptKeyword kScriptKeywords[] = {
    {51811, "Confirm_Box:"},
    {51812, "Confirm_Box_Ex:"},
    {51815, "Increment_Buffer_Index:"},
    {51814, "Beep"},
    {51816, "Repeat_Box:"},
    {51817, "Repeat_Box_Ex:"},
    {51813, "Modify_Num_Caps"},
    {51822, "System_Notify "},
    {51823, "Run_Script "},
};
// Kept out of the table because FindScriptKeyword matches it only on request. ExpandCommand does
// not ask for it, so the "?" of a BeginLoop line is still filled in.
constexpr ScriptKeyword kBeginLoop = {51821, "BeginLoop"};

// A whole value as "%d", any other with `digits` decimals.
std::string formatNumber(double value, int digits)
{
    // 25.0 prints as "25", while 2.5 with two digits prints as "2.50".
    if (value == double(long(value)))
        return os::format("%ld", long(value));
    return os::format("%.*f", digits, value);
}

bool isNumberToken(const std::string& token)
{
    // atoi returns 0 for text that is no number, so zero is accepted only when written as "0".
    return token == "0" || os::atoi(token.c_str()) != 0;
}

// Takes a "+n" / "- n" offset off the front of `after` (blanks first); 0 and `after` unchanged
// when it holds none.
bool takeOffset(std::string& after, int& offset)
{
    // For " + 30 x" the offset becomes 30 and the text left over is " x"; the blank behind the
    // number stays as the separator.
    std::size_t at = after.find_first_not_of(' ');
    if (at == std::string::npos || (after[at] != '+' && after[at] != '-'))
        return false;
    const int sign = after[at] == '-' ? -1 : 1;
    std::size_t numberStart = at + 1;
    // With nothing but blanks behind the sign the start moves to the end of the text, which leaves
    // an empty token and so no offset.
    if (numberStart < after.size() && after[numberStart] == ' ')
        numberStart = after.find_first_not_of(' ', numberStart) == std::string::npos
                          ? after.size()
                          : after.find_first_not_of(' ', numberStart);
    std::size_t numberEnd = after.find(' ', numberStart);
    if (numberEnd == std::string::npos)
        numberEnd = after.size();
    const std::string token = after.substr(numberStart, numberEnd - numberStart);
    if (!token.empty() && isNumberToken(token)) {
        offset = sign * os::atoi(token.c_str());
        after = after.substr(numberEnd);
        return true;
    }
    // No number: the text stays from the sign on, a '-' read as a blank.
    after = after.substr(at);
    if (after[0] == '-')
        after[0] = ' ';
    return false;
}

} // namespace

// Turns an entry such as PMT1(4)(5)(38)(39) into the key "pmt1" with the numbers 4, 5, 38, 39, one
// for each "?" from left to right. Keys are lower case, so lookups must lower the keyword too.
// CheckPauseKeywords and FillPlaceholders find nothing until this has run.
void CTavikDoc::BuildPlaceholderMap()
{
    m_placeholders.clear();
    for (const std::string& entry : splitList(kPlaceholderTable)) {
        auto parts = splitTokens(entry, "()");
        if (parts.empty())
            continue;
        std::vector<int> numbers;
        for (std::size_t i = 1; i < parts.size() && numbers.size() < 9; ++i)
            numbers.push_back(os::atoi(parts[i].c_str()));
        m_placeholders[lower(parts[0])] = numbers;
    }
}

// Checks the keywords of two string lists against the map and stops at the first unknown one; the
// 0 that showMessage returns then serves as FALSE.
BOOL CTavikDoc::CheckPauseKeywords() const
{
    for (const char* list : {kStr51802, kStr51803})
        for (const std::string& keyword : splitList(list))
            if (!keyword.empty() && !m_placeholders.count(lower(keyword)))
                return showMessage(ui::formatString(
                    "The following keyword doesn't belong to the list of Tavik extensions of the SCL:\n%1",
                    {keyword}));
    return TRUE;
}

// Returns the id of the first keyword that starts the line, or 0 for a null line or no match.
int CTavikDoc::FindScriptKeyword(const char* line, BOOL withBeginLoop)
{
    if (!line)
        return 0;
    for (const ScriptKeyword& keyword : kScriptKeywords)
        if (istartsWith(line, keyword.text))
            return keyword.id;
    if (withBeginLoop && istartsWith(line, kBeginLoop.text))
        return kBeginLoop.id;
    return 0;
}

// Tests the line against the one keyword with this id; an id that belongs to no keyword gives
// FALSE.
BOOL CTavikDoc::StartsWithKeyword(const char* line, int id)
{
    if (!line)
        return FALSE;
    for (const ScriptKeyword& keyword : kScriptKeywords)
        if (keyword.id == id)
            return istartsWith(line, keyword.text);
    return id == kBeginLoop.id && istartsWith(line, kBeginLoop.text);
}

// Leaves the command as it is unless it holds a "?" to fill. On FALSE out is empty and
// FillPlaceholders has already shown the message.
BOOL CTavikDoc::ExpandCommand(std::string& out, const std::string& command, int protocol, BOOL injectionOnly,
                              BOOL advanceBuffer)
{
    out = command;
    const std::string scanRate = kStr51806;
    // The extra 1 skips the separator behind the keyword. A line with nothing after it sets the
    // rate to 0.
    if (istartsWith(command, scanRate))
        m_nScanRate =
            command.size() > scanRate.size() + 1 ? os::atoi(command.c_str() + scanRate.size() + 1) : 0;
    // In lines such as Confirm_Box: a "?" is ordinary text, so script keywords are passed over.
    if (command.find('?') != std::string::npos && FindScriptKeyword(command.c_str(), FALSE) == 0) {
        out = FillPlaceholders(command, protocol, injectionOnly, advanceBuffer, TRUE);
        if (out.empty())
            return FALSE;
    }
    return TRUE;
}

// Returns the filled line, an empty string on failure, or a lone newline when a value does not
// apply to this instrument or application. ExpandCommand treats only the empty string as an error,
// so the newline goes out as a successful result.
std::string CTavikDoc::FillPlaceholders(const std::string& command, int protocol, BOOL injectionOnly,
                                        BOOL advanceBuffer, BOOL report)
{
    const std::size_t keywordEnd = std::min(command.find_first_of("= "), command.size());
    const std::string keyword = lower(command.substr(0, keywordEnd));
    auto found = m_placeholders.find(keyword);
    const std::string protocolName = CMacrosAndApps::GetProtocolTitle(protocol, TRUE);
    if (found == m_placeholders.end()) {
        if (report)
            showMessage(os::format("Wrong question mark detected:\nin the protocol \"%s\":\n%s",
                                   protocolName.c_str(), command.c_str()));
        return {};
    }
    std::string line = command;
    // The part behind the first underscore only selects the parameter and is cut after the lookup:
    // "HV_RUN=?" becomes "hv=?", and a run voltage of 8.5 makes it "hv=8500". A keyword without an
    // underscore keeps its original spelling.
    if (std::size_t underscore = keyword.find('_'); underscore != std::string::npos)
        line = keyword.substr(0, underscore) + command.substr(keywordEnd);
    const bool runtimeKeyword = iequals(keyword, kStr51802);
    auto noHandler = [&](int i) {
        if (report)
            showMessage(ui::formatString(kStr53100, {std::to_string(i), command, protocolName}));
        return std::string();
    };
    std::size_t from = 0;
    // i counts the question marks from 1 and picks the parameter number at i - 1, so the second
    // "?" of a PMT1 line gets number 5. More marks than numbers is an error.
    for (int i = 1;; ++i) {
        std::size_t mark = line.find('?', from);
        if (mark == std::string::npos)
            return line;
        if (std::size_t(i) > found->second.size())
            return noHandler(i);
        std::string value = GetPlaceholderValue(found->second[std::size_t(i - 1)], nullptr, protocol,
                                                injectionOnly, advanceBuffer);
        // The status bar follows only an ordinary expansion, with neither injectionOnly nor
        // advanceBuffer set.
        if (!injectionOnly && !advanceBuffer && iequals(keyword, kStr51805) && ms_views)
            ms_views->StatusBar().SetRunTimeFromProtocol();
        if (value.empty())
            return noHandler(i);
        // One newline value replaces the whole line, including marks already filled.
        if (value == "\n")
            return value;
        std::string after = line.substr(mark + 1);
        int offset = 0;
        // takeOffset also removes the offset text from after, so a value of 600 followed by " +
        // 30" leaves just 630. For other keywords it is not called, and a sign behind the mark
        // stays in the line.
        if (runtimeKeyword && takeOffset(after, offset))
            value = os::format("%d", os::atoi(value.c_str()) + offset);
        line = line.substr(0, mark) + value + after;
        // A value may hold "?" itself (a run folder may): the search goes on behind it.
        from = mark + value.size();
    }
}

// Gives the text for one parameter number. An empty result means no value, which FillPlaceholders
// reports as an error, and "\n" means the whole line does not apply. Null attributes fall back to
// the current plate, and without views default-constructed parameters stand in.
std::string CTavikDoc::GetPlaceholderValue(int number, const CAttributes* attributes, int protocol,
                                           BOOL injectionOnly, BOOL advanceBuffer)
{
    static const CRunParameters noRun;
    static const CSleepParameters noSleep;
    static const CAttributes noPlate;
    const CRunParameters& r = ms_views ? ms_views->TaskView().GetRunParameters() : noRun;
    const CSleepParameters& s = ms_views ? ms_views->TaskView().GetSleepParameters() : noSleep;
    if (!attributes && ms_views)
        attributes = ms_views->PlateEditing().GetCurrentPlate();
    const CAttributes& a = attributes ? *attributes : noPlate;
    const int type = CSampleioNaming::GetInstrumentType();
    // Values are dropped only when injectionOnly is set and the protocol is not the injection
    // task, or there are no views to tell. With injectionOnly clear nothing is dropped.
    const bool injectionDropped =
        injectionOnly && (!ms_views || protocol != ms_views->TaskView().GetInjectionTask());
    const bool snp = CMacrosAndApps::IsSnp();
    auto d = [](int v) { return os::format("%d", v); };
    // Injection-only values are emptied outside the injection task.
    auto inj = [&](std::string v) { return injectionDropped ? std::string() : v; };
    // One sixtieth, to turn seconds into minutes: an injection time of 30 comes out as "0.500" for
    // number 13, while number 24 gives the same field as "30".
    constexpr float kPerMinute = 0.016666668f;
    switch (number) {
    case 1:
        return d(r.nHighPressureTime);
    case 2:
        return type == kInstrument384 ? std::string() : d(r.nFlushTime1);
    case 3:
        return type == kInstrument384 ? std::string() : d(r.nFlushTime2);
    case 4:
        return d(r.nPMTVoltage[0]);
    case 5:
        return d(r.nPMTVoltage[1]);
    case 6:
        return formatNumber(r.fRunTemperature, 2);
    case 7:
        return d(r.nUserInputTime);
    case 8:
        // A blank rather than an empty string, which would count as a missing value.
        if (!ms_views)
            return " ";
        m_bRunFolderUsed = TRUE;
        return m_csRunFolder;
    case 9:
        return inj(d(a.nRunTime));
    case 11:
        return formatNumber(r.fPrerunTime, 3);
    case 12:
        return formatNumber(r.fRelaxationTime, 3);
    case 13:
        return inj(formatNumber(float(a.nInjectionTime) * kPerMinute, 3));
    case 15:
        return type == kInstrument384 ? std::string() : d(r.nLowPressureTime);
    case 16:
        // The stored voltage is scaled by 1000, so 1.5 is sent as "1500"; the other voltages of
        // the run and the plate below are scaled alike.
        return formatNumber(r.fPrerunVoltage * 1000.0f, 2);
    case 17:
        return inj(formatNumber(a.fInjectionVoltage * 1000.0f, 2));
    case 18:
        return inj(formatNumber(a.fRunVoltage * 1000.0f, 2));
    case 19:
        return "4";
    case 20:
        return {};
    case 21:
        if (!ms_views)
            return " ";
        // A listing takes no run ID (PrepareRunPath): a first run lists the one it is about to take.
        if (m_csRunID.empty() && CEventInOut::IsListing())
            return ms_views->TaskView().GetNewRunID();
        return m_csRunID;
    case 22:
        // A plate without an ID is sent as NULL between blanks, so the result is not empty and the
        // command still goes out.
        return !ms_views ? " " : a.csPlateID.empty() ? " NULL " : a.csPlateID;
    case 23: {
        // An injection-only call gets a blank instead of a laser mode, or an empty string outside
        // the injection task.
        if (injectionOnly)
            return inj(" ");
        auto modes = splitList(kStr51832);
        const int index = a.nLaserModeIndex;
        // The index must lie below 10 and inside the list; anything else gives an empty string and
        // so an error.
        return index >= 0 && index < 10 && std::size_t(index) < modes.size() ? modes[std::size_t(index)]
                                                                             : std::string();
    }
    case 24:
        return inj(d(a.nInjectionTime));
    case 25:
        return formatNumber(s.fSleepTime * 60.0f, 2);
    case 26:
        return formatNumber(s.fSleepTemperature, 2);
    case 27:
        return d(ms_views ? ms_views->FrameDialogs().GetFocusPosition() : 0);
    case 28:
        return formatNumber(r.fPrerunTime * 60.0f, 2);
    case 29:
        return formatNumber(float(r.nPreinjectionTime) * kPerMinute, 3);
    case 30:
        return d(r.nPreinjectionTime);
    case 31:
        return formatNumber(r.fPreinjectionVoltage * 1000.0f, 2);
    case 32:
        // Positions count from 0 inside and from 1 in the command.
        return type == kInstrument96On384 ? d(CSampleioNaming::GetIndexPosition() + 1) : "\n";
    case 33: {
        if (type != kInstrument96On384)
            return "\n";
        CLastRunRecord* record = GetLastRunRecord();
        int b = record ? record->m_nBufferOffset : -1;
        // Steps through the four offsets in a circle: -1 goes to 0 and is sent as "1", and 3 wraps
        // to 0 and is also sent as "1". The record is only read, so its stored offset does not
        // move here.
        if (advanceBuffer)
            b = b + 1 >= 4 ? 0 : b + 1;
        return d(b + 1);
    }
    case 34:
        return inj(d(a.nNumInjections));
    case 35:
        // Outside SNP applications the interval commands turn into the lone newline instead of
        // raising an error.
        return !snp ? "\n" : inj(formatNumber(a.fIntervalVoltage * 1000.0f, 2));
    case 36:
        return !snp ? "\n" : inj(formatNumber(float(a.nIntervalTime) * kPerMinute, 3));
    case 37:
        return !snp ? "\n" : inj(d(a.nIntervalTime));
    case 38:
        // On other instruments a third or fourth "?" makes the whole line a lone newline, whereas
        // numbers 40 to 42 give an empty string there and are reported.
        return type == kInstrument384 ? d(r.nPMTVoltage[2]) : "\n";
    case 39:
        return type == kInstrument384 ? d(r.nPMTVoltage[3]) : "\n";
    case 40:
        return type == kInstrument384 ? d(r.nLowPressureTime1) : std::string();
    case 41:
        return type == kInstrument384 ? d(r.nLowPressureTime2) : std::string();
    case 42:
        return type == kInstrument384 ? d(r.nFlushTime) : std::string();
    default:
        // Numbers without a case of their own, such as 10 of DATASET, end here and are reported as
        // having no value.
        return {};
    }
}
