// RemoteClient.cpp -- the remote client's commands: each one request to the run-control program,
// or a wait for the pulse that a task has finished.
#include <remoteclient/RemoteClient.h>

#include <remotelink/TavikRemoteBase.h>

#include <os/NamedObjects.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kListCapacity = 1024;

const char* noticeName(remotelink::NoticeKind kind)
{
    switch (kind) {
    case remotelink::NoticeKind::CommandSuccessful:
        return "command successful";
    case remotelink::NoticeKind::FatalError:
        return "fatal error";
    case remotelink::NoticeKind::Warning:
        return "warning";
    case remotelink::NoticeKind::UserInterventionError:
        return "user intervention";
    }
    return "unknown";
}

int usage(std::ostream& err, const std::string& why)
{
    err << "remoteclient: " << why << "\n" << RemoteClientUsage();
    return 2;
}

int waitFinished(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--timeout"))
        return usage(err, "--wait-finished takes a task name and an optional --timeout SECONDS");
    std::uint32_t timeoutMs = os::kWaitInfinite;
    if (args.size() == 4) {
        char* end = nullptr;
        const unsigned long seconds = std::strtoul(args[3].c_str(), &end, 10);
        if (args[3].empty() || *end != '\0' || seconds > 86400)
            return usage(err, "--timeout takes a number of seconds up to 86400");
        timeoutMs = static_cast<std::uint32_t>(seconds * 1000);
    }
    os::NamedEvent finished;
    std::string error;
    const std::string name = "Corvex Tavik Finished " + args[1];
    if (!finished.create(name, false, false, &error))
        return usage(err, "cannot make the event \"" + name + "\": " + error);
    if (finished.wait(timeoutMs) != os::WaitStatus::Signaled) {
        err << "remoteclient: \"" << args[1] << "\" did not finish in time\n";
        return 2;
    }
    out << "finished: " << args[1] << "\n";
    return 0;
}

} // namespace

const char* RemoteClientUsage()
{
    return "usage: remoteclient define PLATE [SAMPLE...]   (no samples, or 96: H12 G12 ... A12 H11 ... A01)\n"
           "       remoteclient run TASK[SEQUENCE]\n"
           "       remoteclient list | stop | wait | abort | retry | ignore | notices\n"
           "       remoteclient command FIRST SECOND THIRD\n"
           "       remoteclient --wait-finished TASK [--timeout SECONDS]\n";
}

int RunRemoteClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return usage(err, "no command");
    const std::string& verb = args[0];
    if (verb == "--help" || verb == "-h") {
        out << RemoteClientUsage();
        return 0;
    }
    if (verb == "--wait-finished")
        return waitFinished(args, out, err);

    static const std::map<std::string, int> kSimple = {{"notices", 0}, {"stop", 3},   {"wait", 8},
                                                       {"abort", 9},   {"retry", 10}, {"ignore", 11}};
    remotelink::RemoteRequest request;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (const auto it = kSimple.find(verb); it != kSimple.end()) {
        if (!rest.empty())
            return usage(err, verb + " takes no arguments");
        request.code = it->second;
    } else if (verb == "define") {
        if (rest.empty())
            return usage(err, "define needs a plate name");
        request.code = 1;
        request.nameCount = static_cast<int>(rest.size()) - 1;
        request.strings = rest;
    } else if (verb == "run") {
        if (rest.size() != 1)
            return usage(err, "run takes one task name");
        request.code = 2;
        request.capacity = 2;
        request.strings = rest;
    } else if (verb == "list") {
        if (!rest.empty())
            return usage(err, "list takes no arguments");
        request.code = 4;
        request.capacity = kListCapacity;
    } else if (verb == "command") {
        if (rest.size() != 3)
            return usage(err, "command takes three texts");
        request.code = 12;
        request.strings = rest;
    } else {
        return usage(err, "unknown command " + verb);
    }
    // Typed texts are UTF-8 here; the program takes Latin-1.
    for (std::string& text : request.strings)
        text = remotelink::latin1FromUtf8(text);

    remotelink::RemoteReply reply;
    std::string error;
    if (!remotelink::callTavik(request, &reply, &error)) {
        err << "remoteclient: " << error << "\n";
        return 2;
    }
    for (const remotelink::RemoteNotice& notice : reply.notices)
        err << "notice: " << noticeName(notice.kind) << ": " << remotelink::utf8FromLatin1(notice.text)
            << "\n";
    if (reply.result < 0) {
        // A refusal is the one answer: the texts that come back with any answer (the task's
        // name, the last run ID) would read as a result beside it.
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(reply.result));
        err << "refused: " << remotelink::utf8FromLatin1(reply.errorText) << " (" << code << ")\n";
        return 1;
    }
    for (const std::string& text : reply.strings)
        out << remotelink::utf8FromLatin1(text) << "\n";
    return 0;
}
