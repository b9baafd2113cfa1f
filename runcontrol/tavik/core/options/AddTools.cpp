// AddTools.cpp -- reading the Tools list and starting a tool.
#include <tavikcore/AddTools.h>

#include <os/CommandLine.h>
#include <os/Profile.h>
#include <os/Root.h>
#include <os/Spawn.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <thread>

#include <sys/wait.h>

namespace {

// Both the tool count and the numbered entries are read from this one section.
constexpr const char* kToolsSection = "Tools";

} // namespace

// An empty path selects kProfile. Only the path is kept, so the methods read the profile anew on
// each call.
CAddTools::CAddTools(std::string profile) : m_profile(profile.empty() ? kProfile : std::move(profile)) { }

int CAddTools::GetToolCount() const
{
    const std::string text = os::readProfileString(kToolsSection, "TotalTools", "0", m_profile.c_str());
    try {
        // Text that is no number, or one too large for int, throws and ends as 0; a negative count
        // is raised to 0, so loops over it simply do not run.
        return std::max(std::stoi(text), 0);
    } catch (const std::exception&) {
        return 0;
    }
}

CToolStruct CAddTools::GetTool(int index) const
{
    // The entry's number is appended to each key, counting from 0: index 2 reads "MenuName#2",
    // "File#2" and so on. The index is not checked against the count; a missing key gives an empty
    // string.
    const std::string n = std::to_string(index);
    const auto read = [&](const char* key) {
        return os::readProfileString(kToolsSection, (key + n).c_str(), "", m_profile.c_str());
    };
    return {read("MenuName#"), read("File#"), read("Arguments#"), read("InitialDir#")};
}

std::vector<std::string> CAddTools::GetMenuNames() const
{
    std::vector<std::string> names;
    const int count = GetToolCount();
    for (int i = 0; i < count; ++i)
        names.push_back(GetTool(i).m_csMenuName);
    return names;
}

std::string CAddTools::CommandLine(const CToolStruct& tool)
{
    return tool.m_csFile + " " + tool.m_csArguments;
}

std::vector<std::string> CAddTools::ArgumentVector(const CToolStruct& tool)
{
    // The program comes first, as argv[0], spelled as in the profile; only the path that RunTool
    // starts is mapped to this machine.
    std::vector<std::string> args{tool.m_csFile};
    for (std::string& arg : os::splitCommandLine(tool.m_csArguments))
        args.push_back(std::move(arg));
    return args;
}

pid_t CAddTools::RunTool(int id) const
{
    // Command ids run upward from kFirstToolId, so the difference is the index GetTool expects. An
    // id below it, or an entry without a file, gives -1 and starts nothing.
    const int index = id - kFirstToolId;
    if (index < 0)
        return -1;
    const CToolStruct tool = GetTool(index);
    if (tool.m_csFile.empty())
        return -1;
    os::SpawnOptions options;
    options.newSession = true; // detached: it outlives the program and its terminal
    options.nullInput = true;
    // Paths written the Windows way ("C:\\Tools\\x") are mapped onto this machine.
    if (!tool.m_csInitialDir.empty())
        options.workingDirectory = os::hostPath(tool.m_csInitialDir).string();
    const pid_t pid = os::spawnProcess(os::hostPath(tool.m_csFile).string(), ArgumentVector(tool), options);
    if (pid > 0) {
        // Nobody waits for a tool; a watcher reaps it so it leaves no zombie behind.
        std::thread([pid] {
            // The thread holds its own copy of pid because it outlives this call. A wait
            // interrupted by a signal is repeated, as the child would otherwise stay unreaped.
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }).detach();
    }
    return pid;
}
