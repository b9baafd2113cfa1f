// RemoteClient.cpp -- the remote client's commands: each one request to the run-control program,
// or a wait for the pulse that a task has finished.
#include <remoteclient/RemoteClient.h>

#include <remotelink/TavikRemoteBase.h>

#include <os/NamedObjects.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Turns a command line into one request to the run-control program, or into a wait for a named
// event. RunRemoteClient picks the request code from the first word, converts the texts to
// Latin-1, calls callTavik once and prints what comes back. The wait branches off before that into
// waitFinished, which waits on two events: the task's own, and one that NoticeWatch sets from its
// polling thread when a fatal notice arrives.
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
    // Reached by a value outside the four kinds, so the caller still has a text to print.
    return "unknown";
}

// Returns the exit code so that a caller can report and leave in one statement.
int usage(std::ostream& err, const std::string& why)
{
    err << "remoteclient: " << why << "\n" << RemoteClientUsage();
    return 2;
}

// Asks the program for its pending notices until stopped, printing them as the notices command
// does; a fatal one is kept and `fatal` set, so that a wait for a run that cannot start ends.
class NoticeWatch {
public:
    NoticeWatch(os::NamedEvent& fatal, std::ostream& err) : m_fatal(fatal), m_err(err)
    {
        // Started in the constructor's body, when all members exist: run() uses the mutex, the
        // condition variable and m_stop at once. The event and the stream passed in must outlive
        // this object.
        m_thread = std::thread([this] { run(); });
    }
    ~NoticeWatch()
    {
        {
            // The flag changes under the lock; otherwise the thread could test it, miss the
            // notification and sleep on for a full interval.
            const std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        // Waits out a request in progress. After this the thread writes no more to the stream, and
        // a std::thread destroyed while joinable would end the process.
        m_thread.join();
    }
    // The thread holds `this`, so a copy or an assignment could not take it over.
    NoticeWatch(const NoticeWatch&) = delete;
    NoticeWatch& operator=(const NoticeWatch&) = delete;
    // Hands out a copy taken under the lock; it is empty while no fatal notice has come.
    std::string FatalText()
    {
        const std::lock_guard lock(m_lock);
        return m_fatalText;
    }

private:
    void run()
    {
        std::unique_lock lock(m_lock);
        while (!m_stop) {
            // The request runs without the lock, so that FatalText() and the destructor need not
            // wait for the socket to set or read what they share with this thread.
            lock.unlock();
            remotelink::RemoteRequest request;
            request.code = 0;
            remotelink::RemoteReply reply;
            // A program that is not (yet) under remote control has nothing to tell.
            const bool reached = remotelink::callTavik(request, &reply, nullptr);
            lock.lock();
            if (reached)
                for (const remotelink::RemoteNotice& notice : reply.notices) {
                    m_err << "notice: " << noticeName(notice.kind) << ": "
                          << remotelink::utf8FromLatin1(notice.text) << "\n";
                    // Only the first fatal text is kept, as the reason the wait ended; later ones
                    // are just printed.
                    if (notice.kind == remotelink::NoticeKind::FatalError && m_fatalText.empty()) {
                        m_fatalText = remotelink::utf8FromLatin1(notice.text);
                        // Set after the text is stored and with the lock still held, so a waiter
                        // woken by the event finds the text through FatalText().
                        m_fatal.set();
                    }
                }
            // Sleeps 250 ms between requests with the lock released, and ends early once m_stop is
            // set. The first request goes out before any sleep.
            m_changed.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_stop; });
        }
    }

    os::NamedEvent& m_fatal;
    std::ostream& m_err;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::string m_fatalText;
    std::thread m_thread;
};

int waitFinished(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--timeout"))
        return usage(err, "--wait-finished takes a task name and an optional --timeout SECONDS");
    std::uint32_t timeoutMs = os::kWaitInfinite;
    if (args.size() == 4) {
        char* end = nullptr;
        const unsigned long seconds = std::strtoul(args[3].c_str(), &end, 10);
        // An empty text would also leave *end at the terminator, so it is tested by itself. "12x"
        // fails on the x, and "-1" wraps to a huge number that the range test refuses.
        if (args[3].empty() || *end != '\0' || seconds > 86400)
            return usage(err, "--timeout takes a number of seconds up to 86400");
        // The largest value, 86400 s, is 86,400,000 ms and fits in 32 bits.
        timeoutMs = static_cast<std::uint32_t>(seconds * 1000);
    }
    os::NamedEvent finished;
    std::string error;
    // The task name goes in as typed, so it must be spelt exactly as in the event that is pulsed.
    const std::string name = "Corvex Tavik Finished " + args[1];
    if (!finished.create(name, false, false, &error))
        return usage(err, "cannot make the event \"" + name + "\": " + error);
    // The watch's own event, named for this process so no other client shares it.
    os::NamedEvent fatal;
    const std::string fatalName = "Corvex remoteclient fatal " + std::to_string(::getpid());
    if (!fatal.create(fatalName, true, false, &error))
        return usage(err, "cannot make the event \"" + fatalName + "\": " + error);
    // A process of the same number that ended during its wait may have left the event set.
    fatal.reset();
    os::WaitResult result;
    std::string fatalText;
    {
        // The block ends the watch, and with it the polling thread, before anything below writes
        // to err; the fatal text has to be fetched while the watch still exists.
        NoticeWatch watch(fatal, err);
        // The order matters: index 0 below means that the task has finished.
        os::Waitable* const objects[] = {&finished, &fatal};
        result = os::waitForAny(objects, timeoutMs);
        fatalText = watch.FatalText();
    }
    if (result.status == os::WaitStatus::Signaled && result.index == 0) {
        out << "finished: " << args[1] << "\n";
        return 0;
    }
    // Tests the text and not the wait's status, so a fatal notice that came in just as the time
    // ran out is still given as the reason.
    if (!fatalText.empty()) {
        err << "remoteclient: \"" << args[1] << "\" ended by a fatal error: " << fatalText << "\n";
        return 1;
    }
    err << "remoteclient: \"" << args[1] << "\" did not finish in time\n";
    return 2;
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

// Every argument check returns before callTavik, so a usage error never reaches the program.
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

    // Commands without arguments, by request code; another of this sort needs an entry here and a
    // word in the usage text.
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
        // Counts the samples without the plate, which is the first string: "define P1" gives 0, a
        // full plate 96 with 97 strings. The check above keeps it from becoming -1.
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
    // Notices go to err whether the command was taken or refused, so out holds nothing but
    // returned texts.
    for (const remotelink::RemoteNotice& notice : reply.notices)
        err << "notice: " << noticeName(notice.kind) << ": " << remotelink::utf8FromLatin1(notice.text)
            << "\n";
    // Refusal codes have the top bit set and so are negative as a signed number: 0x8004020C is
    // -2147220980. The cast below brings the hexadecimal form back.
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
