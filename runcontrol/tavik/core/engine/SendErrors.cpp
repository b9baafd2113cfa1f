// SendErrors.cpp -- how a step goes on after the scan controller answers: the next command, the
// scan controller's information text, the error box with its password-guarded Ignore, and the
// command override that leaves commands out.
#include <tavikcore/EngineStrings.h>
#include <tavikcore/Events.h>

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/Messages.h>
#include <tavikcore/Password.h>
#include <tavikcore/PelixLink.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <ui/Beep.h>
#include <ui/MessageBoxTypes.h>

// Results of a sent command come in through OnCommandDone, OnInfoShown and OnError, and end in
// ContinueWith, an abort event or a wait. OnError builds the message in static members, and
// AnswerError later adds the chosen answer to that same text and logs it. Under remote control
// these are two separate calls, so the static error state must survive between them. Information
// texts follow a similar two-step path when the main window is inactive. ParseCommands works
// earlier, dropping deselected commands before they are sent.
std::vector<std::string> CEventSend::ms_csaErrorLines;
BOOL CEventSend::ms_bNodeError = FALSE;
int CEventSend::ms_nErrorId = 0;
// Holds an information text that arrived while the main window was inactive.
// CheckInfoMessage(FALSE) fills it and CheckInfoMessage(TRUE) shows and empties it.
std::string CEventOut::ms_csInfoMessage;

namespace {

// The node error has no entry in the table below, because its text is fetched from the link.
constexpr int kNodeError = 51611, kOutOfDiskSpace = 51600;

// The texts of codes 13 to 28 carry their double quotes; they are shown with them.
const std::pair<int, const char*> kScanErrors[] = {
    {51600, "Out of disk space"},
    {51601, "Invalid SCL command"},
    {51603, "Done"},
    {51605, "Instrument is down"},
    {51606, "Instrument is rebooting"},
    {51607, "Abort"},
    {51608, "This string should not be displayed in the Tavik"},
    {51609, "File System name was not specified"},
    {51610, "Scl ignored: Pelix is busy"},
    {51613, "Could not find the capillary locations"},
    {51614, "ESC not online"},
    {51615, "Network variable not bound"},
    {51616, "Bad network variable index"},
    {51617, "Pre-scan timeout"},
    {51618, "Unknown instrument error"},
    {51619, "\"Invalid count\""},
    {51620, "\"Invalid command\""},
    {51621, "\"Invalid test\""},
    {51622, "\"Scan already In progress\""},
    {51623, "\"Scan not in progress\""},
    {51624, "\"Macro in progress\""},
    {51625, "\"Download data unallocatable\""},
    {51626, "\"Download data type unknown\""},
    {51627, "\"UPload data type unknown\""},
    {51628, "\"Invalid Daq Parm collect type\""},
    {51629, "\"Invalid Daq Parm Collect Current\""},
    {51630, "\"Invalid Daq Parm Num Chan\""},
    {51631, "\"Invalid Daq Parm Num Cap\""},
    {51632, "\"Invalid Daq Parm Acq Method\""},
    {51633, "\"Invalid Daq Parm Lines Per Pkt\""},
    {51634, "\"Daq Parm Scan Pkt Size Too Big\""},
    {51637, "Echelon Communication Error!\nShut down the Pelix and then the instrument. Then restart the "
            "instrument and the Pelix.."},
};

} // namespace

const char* tavik::ScanErrorText(int id)
{
    for (const auto& [key, text] : kScanErrors)
        if (key == id)
            return text;
    // An unknown code gives an empty text, not null, so callers can append the result directly.
    return "";
}

// With show set, this presents a text stored earlier and returns TRUE in every case. Without it, a
// new text is fetched from the link, and FALSE means that the text was stored and the step must
// wait for OnInfoShown.
BOOL CEventOut::CheckInfoMessage(BOOL show)
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    // Under remote control nobody need be at the screen: the client is told and the step goes on,
    // as it does past a dialog keyword, instead of waiting for the window to become active.
    const bool active =
        !views || views->FrameTimers().IsMainWindowActive() || views->RemoteControl().IsRemoteControl();
    if (show) {
        if (active && !ms_csInfoMessage.empty()) {
            tavik::askMessage(ms_csInfoMessage, MB_ICONINFORMATION);
            ms_csInfoMessage.clear();
        }
        return TRUE;
    }
    CPelixLink* link = CTavikDoc::GetLink();
    std::string text;
    if (!link || !link->GetInfoMessage(text))
        return TRUE;
    if (active) {
        tavik::askMessage(text, MB_ICONINFORMATION);
        return TRUE;
    }
    // This point is reached only with views present, since missing views count as active above;
    // the use of views below depends on that.
    ms_csInfoMessage = text;
    ui::beep(1000, 500);
    ms_nCurrentKeyword = -1;
    views->FrameTimers().StartMainTimer(2, 500);
    return FALSE;
}

BOOL CEventSend::OnCommandDone()
{
    Dispatch guard;
    // A TRUE return here means the event was handled, not that the step moved on: during a run it
    // stays where it is while an information text is pending.
    if (m_bRun && (!CTavikDoc::GetTaskView() || !CheckInfoMessage(FALSE)))
        return TRUE;
    return ContinueWith(kContinue);
}

BOOL CEventSend::OnInfoShown()
{
    Dispatch guard;
    CheckInfoMessage(TRUE);
    return ContinueWith(kContinue);
}

// Returns TRUE for a node error and FALSE for a table error. Either way lines ends up with at
// least one entry, which OnError needs when it calls front().
BOOL CEventSend::GetErrorLines(int errorId, int node, int code, std::vector<std::string>& lines)
{
    lines.clear();
    if (errorId != kNodeError) {
        lines.push_back(std::string(": ") + tavik::ScanErrorText(errorId));
        return FALSE;
    }
    std::string text;
    std::vector<std::string> extra;
    if (CPelixLink* link = CTavikDoc::GetLink())
        link->GetNodeError(node, code, text, extra);
    // Without detail lines the bare code completes the text; a single detail joins it on the same
    // line; several become indented lines of their own below it.
    if (extra.empty())
        text += std::to_string(code);
    else if (extra.size() == 1)
        text += extra.front();
    else
        for (const std::string& line : extra)
            lines.push_back("      " + line);
    lines.insert(lines.begin(), text);
    return TRUE;
}

BOOL CEventSend::OnError(int errorId, int code, int extra)
{
    Dispatch guard;
    CTavikViews* views = CTavikDoc::GetTaskView();
    const BOOL remote = views && views->RemoteControl().IsRemoteControl();
    // An errorId of -1 carries no new error but the remote client's answer to the last one, passed
    // in extra. Without remote control it is rejected.
    if (errorId == -1) {
        if (!remote)
            return FALSE;
        return AnswerError(extra);
    }
    if (!views)
        return TRUE;
    ms_nErrorId = errorId;
    // For a node error, OnError's code is the node and its extra is the node's code, hence the
    // shifted arguments.
    ms_bNodeError = GetErrorLines(errorId, code, extra, ms_csaErrorLines);
    ms_csaErrorLines.front().insert(0,
                                    std::string(ms_bNodeError ? tavik::kStr51752 : tavik::kStr51750) + " ");
    std::string box;
    for (const std::string& line : ms_csaErrorLines)
        box += line + "\n";
    if (!remote)
        views->FrameWindow().SelectTab(1);
    const bool diskSpace = errorId == kOutOfDiskSpace;
    const unsigned flags =
        diskSpace ? MB_ABORTRETRYIGNORE : MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2;
    int answer = views->FrameMessages().ShowMessage(box, flags, 1);
    if (remote)
        return TRUE; // the client answers later
    // Ignore is accepted only after the password check succeeds, and not for a full disk.
    // Otherwise the box comes back until another button is chosen or the password is accepted.
    while (answer == IDIGNORE) {
        if (diskSpace)
            views->FrameMessages().ShowMessage("You cannot ignore this error", MB_OK, 1);
        else if (tavik::AskRunControlPassword(*views))
            break;
        answer = views->FrameMessages().ShowMessage(box, flags, 1);
    }
    return AnswerError(answer);
}

// Logs the answer together with the stored error, then carries it out. It runs directly from the
// box or, under remote control, in a later call, so it relies on the static members set by
// OnError.
BOOL CEventSend::AnswerError(int answer)
{
    const char* label = nullptr;
    switch (answer) {
    case 0:
    case IDABORT:
        label = tavik::kStr51650;
        break;
    case IDCANCEL:
        label = tavik::kStr51653;
        break;
    case IDRETRY:
        label = tavik::kStr51651;
        // Repeating after a full disk first calls the document's wait for the scan start, before
        // ContinueWith repeats the command.
        if (ms_nErrorId == kOutOfDiskSpace && ms_document)
            ms_document->WaitForScanStart();
        break;
    case IDIGNORE:
        label = tavik::kStr51652;
        break;
    default: // IDOK and anything the box cannot answer
        tavik::askMessage(tavik::kStr53200, MB_OK);
        return FALSE;
    }
    if (ms_csaErrorLines.empty())
        ms_csaErrorLines.push_back(std::string(tavik::kStr51750) + " : ");
    std::string& first = ms_csaErrorLines.front();
    // The label goes in after the first blank. With a prefix "E" and label "Retry", "E : Done"
    // becomes "E /Retry/: Done", while a node error "E text" becomes "E /Retry/ text".
    const std::size_t blank = first.find(' ');
    const std::size_t at = blank == std::string::npos ? first.size() : blank + 1;
    first.insert(at, std::string("/").append(label).append("/").append(ms_bNodeError ? " " : ""));
    if (CTavikViews* views = CTavikDoc::GetTaskView()) {
        views->ActivityLog().AddActivity(ms_csaErrorLines.front());
        for (std::size_t i = 1; i < ms_csaErrorLines.size(); ++i)
            views->ActivityLog().AddActivityLine(ms_csaErrorLines[i]);
    }
    switch (answer) {
    case IDCANCEL:
    case IDIGNORE:
        return ContinueWith(kContinue);
    case IDRETRY:
        return ContinueWith(kRepeat);
    // Only 0 and IDABORT get here, as other unknown answers have already returned FALSE.
    default:
        return (new CEventAbort(this))->Start();
    }
}

BOOL CEventSend::ParseCommands(CCommandArray& commands)
{
    if (!CEventOut::ParseCommands(commands))
        return FALSE;
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (commands.empty() || !views || !(m_bRun || IsListing()))
        return TRUE;
    const bool sleep = m_nProtocol >= CMacrosAndApps::GetProtocolCount();
    if (sleep)
        return TRUE; // Sleep After Run is never left out
    // Protocol selection counts only in a run; a listing still shows the commands of a deselected
    // protocol.
    if (m_bRun && !views->CommandOverride().IsProtocolSelected(m_nProtocol))
        commands.clear();
    // Single commands are filtered only when the first line is script keyword 0; other blocks stay
    // whole.
    if (!commands.empty() && CTavikDoc::FindScriptKeyword(commands.front().m_csLine.c_str(), TRUE) == 0) {
        // Going backwards keeps the lower indexes valid after an erase. With m_nParsedBefore 4 and
        // three commands, positions 6, 5 and 4 are tested; if 5 is deselected, two commands remain
        // and m_nKept becomes m_nKeptBefore + 2.
        for (int i = int(commands.size()) - 1; i >= 0; --i)
            if (!views->CommandOverride().IsCommandSelected(m_nProtocol, m_nParsedBefore + i))
                commands.erase(commands.begin() + i);
    }
    m_nKept = m_nKeptBefore + int(commands.size());
    return TRUE;
}
