// EventExecute.cpp -- carries out the command a parse produced: script keywords, dialogs and SCL
// lines, and turns an instruction's answer into the next event.
#include <tavikcore/Events.h>

#include <tavikcore/EngineStrings.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/Messages.h>
#include <tavikcore/PelixLink.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>

#include <os/NamedObjects.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <ui/Beep.h>
#include <ui/MessageBoxTypes.h>
#include <ui/StringTable.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

enum Keyword {
    kConfirmBox = 51811,
    kConfirmBoxEx = 51812,
    kModifyNumCaps = 51813,
    kBeep = 51814,
    kIncrementBufferIndex = 51815,
    kRepeatBox = 51816,
    kRepeatBoxEx = 51817,
    kBeginLoop = 51821,
    kSystemNotify = 51822,
    kRunScript = 51823,
};

// The frequency and duration of a Beep command, or the reason it cannot sound.
std::string beepArguments(const std::string& command, long& frequency, long& duration)
{
    std::istringstream words(command);
    std::string keyword, first, second;
    words >> keyword >> first >> second;
    if (first.empty())
        return "No arguments supplied.";
    if (second.empty())
        return "Second argument not supplied.";
    frequency = std::strtol(first.c_str(), nullptr, 10);
    duration = std::strtol(second.c_str(), nullptr, 10);
    if (frequency < 37 || frequency > 32767)
        return "First argument out of range.";
    if (duration < 1)
        return "Second argument out of range.";
    return {};
}

} // namespace

std::string CEventOut::ms_csInstruction;

BOOL CEventOut::ContinueWith(int kind)
{
    return (new CEventSend(kind, this))->Continue();
}

BOOL CEventOut::Continue()
{
    if (m_nKind == kContinue && m_pPos >= m_pEnd)
        return (new CEventDone(this, TRUE))->Start();
    return Execute(FALSE);
}

void CEventOut::CloseLoop()
{
    m_nLoopIndex = m_nLoopCount = 0;
    std::fill(std::begin(m_nLoopSave), std::end(m_nLoopSave), 0);
    m_pLoopSavePos = nullptr;
    m_bInLoop = FALSE;
}

BOOL CEventOut::Stop(BOOL runAbort, const char* reason)
{
    return (new CEventStop(this, runAbort, reason))->Start();
}

BOOL CEventOut::Execute(BOOL resume)
{
    Dispatch guard;
    if (!resume) {
        ms_commands.clear();
        if (ms_document)
            ms_document->m_bRunFolderUsed = FALSE; // set again by a command that names the run folder
        if (!ParseCommands(ms_commands)) {
            DeleteEvent(this);
            return FALSE;
        }
        if (ms_commands.empty())
            return ContinueWith(kContinue);
        ms_csCurrentCommand = ms_commands.front().m_csLine;
        ms_nCurrentKeyword = CTavikDoc::FindScriptKeyword(ms_csCurrentCommand.c_str(), TRUE);
    }
    CTavikViews* views = CTavikDoc::GetTaskView();
    switch (ms_nCurrentKeyword) {
    case kIncrementBufferIndex:
        if (Sampleio::GetInstrumentType() != kInstrument96On384)
            return ContinueWith(kContinue);
        break;
    case kModifyNumCaps:
        if (!m_bRun || !views || m_nProtocol != views->TaskView().GetReplaceCapillariesTask())
            return ContinueWith(kContinue);
        break;
    case kSystemNotify:
        if (m_bRun) {
            os::NamedEvent event;
            const std::string name =
                tavik::trim(ms_csCurrentCommand.substr(std::string("System_Notify ").size()));
            if (event.open(name)) // a missing event is nobody listening
                event.pulse();
        }
        return ContinueWith(kContinue);
    case kBeep: {
        long frequency = 0, duration = 0;
        const std::string error = beepArguments(ms_csCurrentCommand, frequency, duration);
        if (!error.empty()) {
            Fail(ui::formatString("Command: '%1' :\n%2", {ms_csCurrentCommand, error}));
            DeleteEvent(this);
            return FALSE;
        }
        if (m_bRun)
            ui::beep(int(frequency), int(duration));
        return ContinueWith(kContinue);
    }
    case kBeginLoop:
        m_nLoopSave[0] = m_nParsed;
        m_nLoopSave[1] = m_nParsedBefore;
        m_nLoopSave[2] = m_nKept;
        m_nLoopSave[3] = m_nKeptBefore;
        m_pLoopSavePos = m_pNextPos;
        if (m_bRun && ms_document)
            ms_document->RefreshTitle();
        return ContinueWith(kContinue);
    case kRunScript:
        // Programs start only on the run; a dry run's driver just goes on.
        return m_bRun ? RunScript() : TRUE;
    case 0:
        if (ms_csCurrentCommand == "\n")
            return ContinueWith(kContinue);
        return SendCommands();
    default:
        break;
    }
    // Dialog and instruction keywords; a dry run answers "go on".
    int result = 0;
    if (m_bRun) {
        if (!resume && !m_bLogged && m_nParsedBefore == 0 && views) {
            m_bLogged = TRUE;
            views->TaskView().SetIdle(FALSE);
            views->TaskView().SetActiveTask(m_nProtocol);
            views->TaskView().LogProtocolSent();
        }
        const int done =
            ExecuteInstruction(ms_csCurrentCommand, result, resume, ms_commands.front().m_csComment);
        if (done < 0)
            return TRUE;
        if (done == 0)
            return Stop(TRUE, nullptr);
    }
    return OnInstructionResult(result);
}

int CEventOut::ExecuteInstruction(const std::string& line, int& result, BOOL resume,
                                  const std::string& source)
{
    const int keyword = CTavikDoc::FindScriptKeyword(line.c_str(), TRUE);
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (!resume) {
        // A remote client cannot answer a dialog; the step goes on.
        if (views && views->RemoteControl().IsRemoteControl()) {
            result = 0;
            return 1;
        }
        ms_csInstruction =
            tavik::trim(line.substr(std::min(std::string(KeywordText(keyword)).size(), line.size())));
    }
    // A dialog waits until the operator is back at the main window; activation resumes here.
    if (keyword != kIncrementBufferIndex && views && !views->FrameTimers().IsMainWindowActive()) {
        ui::beep(1000, 500);
        views->FrameTimers().StartMainTimer(1, 500);
        return -1;
    }
    std::string text = ms_csInstruction;
    int pass = -1;
    if (keyword == kRepeatBoxEx) {
        if (!CMacrosAndApps::IsSnp()) {
            result = 0;
            return 1;
        }
        if (++m_nLoopIndex >= m_nLoopCount) {
            result = 0;
            return 1;
        }
        if (!source.empty()) {
            text =
                tavik::trim(source.substr(std::min(std::string(KeywordText(keyword)).size(), source.size())));
            if (!ApplyStepConditions(text, m_nLoopIndex == 0, m_nLoopIndex == m_nLoopCount - 1))
                return 0;
        }
        pass = m_nLoopIndex;
    }
    if (keyword == kIncrementBufferIndex) {
        CLastRunRecord* record = CTavikDoc::GetLastRunRecord();
        if (!record)
            return 0;
        record->m_nBufferOffset = record->m_nBufferOffset < 0 ? 0 : (record->m_nBufferOffset + 1) % 4;
        if (!CTavikDoc::ReadWriteLastRuns(FALSE, TRUE))
            return 0;
        // Every fourth time the buffer has gone round: the operator changes it.
        if (record->m_nBufferOffset == 0)
            tavik::askMessage(text, MB_OK);
        result = 0;
        return 1;
    }
    if (keyword == kModifyNumCaps) {
        const int type = Sampleio::GetInstrumentType();
        if ((type == kInstrument96 || type == 3) && ms_document && ms_document->SetInstalledArrays(-1) == 0)
            return 0;
        result = 0;
        return 1;
    }
    const int answer = views ? views->FrameDialogs().RunScriptDialog(keyword, text, pass) : 1;
    switch (answer) {
    case 1:
        result = 0;
        return 1;
    case 2:
        if (keyword == kRepeatBoxEx && views)
            views->CommandLog().RedrawConditionalMarks(m_nLoopIndex == 0, m_nLoopIndex == m_nLoopCount - 1);
        result = 2;
        return 1;
    case 3:
        result = 1;
        return 1;
    case 100:
        result = 3;
        return 1;
    default:
        CTavikDoc::ShowMessage("Error creating dialog box.", 0);
        return 0;
    }
}

BOOL CEventOut::OnInstructionResult(int result)
{
    const bool repeatBox = ms_nCurrentKeyword == kRepeatBox || ms_nCurrentKeyword == kRepeatBoxEx;
    switch (result) {
    case 0:
        if (repeatBox) {
            CloseLoop();
            if (ms_nCurrentKeyword == kRepeatBoxEx && m_bRun && ms_document)
                ms_document->RefreshTitle();
        }
        return ContinueWith(kContinue);
    case 1:
        CloseLoop();
        return Stop(TRUE, nullptr);
    case 2:
        if (ms_nCurrentKeyword == kRepeatBox)
            ++m_nLoopIndex;
        m_nParsed = m_nLoopSave[0];
        m_nParsedBefore = m_nLoopSave[1];
        m_nKept = m_nLoopSave[2];
        m_nKeptBefore = m_nLoopSave[3];
        m_pNextPos = m_pLoopSavePos;
        m_bInLoop = TRUE;
        if (m_bRun && ms_document)
            ms_document->RefreshTitle();
        return ContinueWith(kContinue);
    case 3: {
        CTavikViews* views = CTavikDoc::GetTaskView();
        const BOOL sleep = views && views->TaskView().IsSleepOnTimeoutChecked();
        if (ms_document)
            ms_document->SetAcquiring(FALSE, FALSE);
        if (views)
            views->FrameMessages().PostInjectionTimeExpired(
                sleep ? "Sample Injection Time expired.\nPut instrument into sleep mode."
                      : "Sample Injection Time expired.\nStopped the protocol.",
                MB_ICONERROR);
        CloseLoop();
        return Stop(!sleep, tavik::kStr51403);
    }
    default:
        return -1;
    }
}

BOOL CEventOut::SendCommands()
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    // The abort's commands are marked from the log's aborting line (-1).
    if (m_bRun && views && ms_document && m_nProtocol == views->TaskView().GetInjectionTask() &&
        ms_document->m_bRunFolderUsed && !ms_document->PublishRun())
        return (new CEventAbort(this))->Start();
    if (m_bRun && views)
        views->CommandLog().HighlightCommands(m_nKind == kAbort ? -1 : m_nKeptBefore,
                                              int(ms_commands.size()));
    CCommandArray lines;
    lines.push_back({std::string("//WORKFLOW ") + GetStepTitle(), {}});
    lines.insert(lines.end(), ms_commands.begin(), ms_commands.end());
    if (ms_document && !ms_document->StoreProtocolCommands(m_nId, lines))
        return (new CEventAbort(this))->Start();
    m_nCommandsSent += int(ms_commands.size());
    // A dry run waits for its driver's next command-done.
    if (!m_bRun)
        return TRUE;
    if (CPelixLink* link = CTavikDoc::GetLink();
        link && !link->SendScl(std::filesystem::path(tavik::kStr51458).stem().string().c_str())) {
        // A step already under way (its scan controller lost between two commands) ends here with
        // the task view reset as after a stop, or the task would stay running with nothing left
        // to end it; a refused first command is the start's refusal.
        const bool underWay = m_nKind == kContinue || m_nKind == kRepeat;
        DeleteEvent(this);
        if (underWay && views)
            views->TaskView().PostStepStopped();
        return FALSE;
    }
    if (views && views->RemoteControl().IsRemoteControl() && m_nKind != kSleepStart && m_nKind != kAbort &&
        m_nKind != kDone) {
        for (const CCommand& command : ms_commands)
            if (CMacrosAndApps::IsUserCommand(command.m_csLine.c_str())) {
                views->RemoteControl().BeginRemoteUserWait();
                break;
            }
    }
    return TRUE;
}
