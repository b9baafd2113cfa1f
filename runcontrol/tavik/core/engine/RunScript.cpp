// RunScript.cpp -- a Run_Script command: the program starts on a watcher thread, which tells the
// main window (message 0x842) when the step may go on.
#include <tavikcore/Events.h>

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>

#include <os/CommandLine.h>
#include <os/Spawn.h>
#include <platewise/Attributes.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// What one started program shares between the user-interface thread and its watcher.
struct ScriptRequest {
    CTavikViews* views = nullptr; // null once the watcher was killed
    pid_t pid = 0;
};

std::mutex g_lock; // the two handles: the current request and its process
std::shared_ptr<ScriptRequest> g_current;

pid_t spawnProgram(const std::vector<std::string>& args)
{
    if (args.empty())
        return 0;
    // The program's path is the command's job: it is opened as written, never looked up or
    // handed to a shell.
    const pid_t pid = os::spawnProcess(args[0], args);
    return pid > 0 ? pid : 0;
}

void reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
}

void scriptWatcher(std::shared_ptr<ScriptRequest> request, std::vector<std::string> args, bool wait)
{
    pid_t pid = 0;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!request->views)
            return; // killed before it could start
        pid = request->pid = spawnProgram(args);
    }
    if (pid > 0 && wait)
        reap(pid);
    {
        // Posted also when the program could not start, so the step does not hang.
        std::lock_guard<std::mutex> hold(g_lock);
        if (request->views)
            request->views->FrameTimers().PostScriptEnded();
        request->views = nullptr;
        request->pid = 0;
        if (g_current == request)
            g_current.reset();
    }
    if (pid > 0 && !wait)
        reap(pid); // the program runs on; it must not stay a zombie
}

bool startsWithWaitSwitch(const std::string& text)
{
    return text.size() >= 3 && text[0] == '/' && (text[1] == 's' || text[1] == 'S') && text[2] == ' ';
}

} // namespace

BOOL CEventOut::RunScript()
{
    std::string arguments = tavik::trim(ms_csCurrentCommand.substr(std::string("Run_Script ").size()));
    bool wait = false;
    if (startsWithWaitSwitch(arguments)) {
        wait = true;
        arguments = tavik::trim(arguments.substr(3));
    }
    // A quoted program stays one argument: the splitter keeps the quoted path whole.
    std::string commandLine = arguments + " ";
    CTavikViews* views = CTavikDoc::GetTaskView();
    const bool injection = views && m_nProtocol == views->TaskView().GetInjectionTask();
    const CAttributes* plate = views ? views->PlateEditing().GetCurrentPlate() : nullptr;
    if (injection) {
        const std::string plateId = !plate                    ? std::string()
                                    : CMacrosAndApps::IsSnp() ? plate->csPlateSetID
                                                              : plate->csPlateID;
        commandLine += os::quoteArgument(plateId) + " ";
        commandLine += os::quoteArgument(ms_document ? ms_document->m_csRunFolder : std::string()) + " ";
    }
    commandLine += os::quoteArgument(CMacrosAndApps::GetApplicationName()) + " ";
    if (injection) {
        commandLine +=
            os::quoteArgument(ms_document ? ms_document->m_csParameterSheetName : std::string()) + " ";
        if (CMacrosAndApps::IsSnp() && m_bInLoop && m_nLoopIndex > 0)
            commandLine += std::to_string(m_nLoopIndex + 1) + " ";
    }

    auto request = std::make_shared<ScriptRequest>();
    request->views = views;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_current = request;
    }
    std::thread(scriptWatcher, request, os::splitCommandLine(commandLine), wait).detach();
    return TRUE;
}

void CEventOut::KillScriptThread()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_current)
        g_current->views = nullptr;
    g_current.reset();
}

BOOL CEventOut::OnScriptEnded()
{
    CEventInOut* event = FindEvent(kRunId);
    if (!event || event->GetKind() == kAbort)
        return FALSE;
    return DeliverCommandDone(kRunId);
}
