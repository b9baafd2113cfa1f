// ZvmspoolerMain.cpp -- the base-calling spooler's program: it registers itself as the spooler's
// local server, or serves clients and runs their jobs one at a time.
#include <os/RegularFile.h>
#include <spooler/JobRunner.h>
#include <spooler/Spooler.h>
#include <spooler/SpoolerServer.h>

#include <com/LocalServerHost.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

const char* const kUsage =
    "usage: zvmspooler [--once] [-Embedding]\n"
    "       zvmspooler --register | --unregister | --help\n"
    "Runs the base-calling jobs that clients submit, one at a time, then each submission's\n"
    "clean-up command, and prints each exit status on standard error.\n"
    "  --register    make this program the spooler that clients start on demand\n"
    "  --unregister  remove that registration\n"
    "  --once        end after the jobs of the first submission have run (and those of any\n"
    "                submission that came while they ran)\n"
    "  -Embedding    (given by a client that starts the spooler on demand: the spooler ends\n"
    "                after the queued jobs once that client has ended)\n"
    "SIGTERM, SIGINT or SIGHUP end it after the job that runs; its socket is removed.\n";

std::mutex g_errLock;
volatile std::sig_atomic_t g_endSignal = 0;

extern "C" void onEndSignal(int sig)
{
    g_endSignal = sig;
}

void say(const std::string& line)
{
    std::lock_guard guard(g_errLock);
    std::cerr << "zvmspooler: " << line << std::endl;
}

std::string ownPath(const char* argv0)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0, ec).string() : self.string();
}

// The program itself; main checks what it wrote on standard output.
int runProgram(int argc, char** argv)
{
    // Taken first: the client that started the spooler on demand may not wait long.
    const pid_t parent = ::getppid();
    bool once = false;
    bool onDemand = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--register" || a == "--unregister") {
            std::string error;
            if (a == "--unregister") {
                if (!spooler::unregisterSpoolerServer())
                    say("was not registered");
                return 0;
            }
            if (!spooler::registerSpoolerServer(ownPath(argv[0]), &error)) {
                say("cannot register: " + error);
                return 1;
            }
            return 0;
        }
        if (a == "--once")
            once = true;
        else if (a == "-Embedding" || a == "/Embedding")
            onDemand = true;
        else {
            std::cerr << "zvmspooler: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }

    // Asked to end by a signal, or started on demand by a client that is gone, the spooler stops
    // taking calls and ends through its destructors, which remove its socket. A watcher notices
    // either; the handler only records the signal.
    struct sigaction action { };
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    com::LocalServerHost host(CLSID_ZvmSpooler);
    std::string error;
    if (!host.listen(&error)) {
        say(error);
        return 1;
    }
    spooler::JobRunner runner(say);
    std::atomic<bool> submitted{false};
    std::atomic<bool> served{false};
    std::atomic<bool> signalled{false};
    std::thread watcher([&] {
        bool listening = true;
        while (!served) {
            if (g_endSignal) {
                signalled = true;
                host.stop();
                return;
            }
            // A parent of 1 is no client: the one that started the spooler is gone already.
            if (onDemand && (parent <= 1 || ::getppid() != parent)) {
                say("the program that started it has ended: taking no more jobs");
                host.stop();
                return;
            }
            // Once its queue has run dry the spooler stops listening, and only then is the queue
            // looked at a last time: a submission either still reaches it (from a client that
            // connected before) and is run, or finds no spooler and starts a fresh one.
            if (once && listening && submitted && runner.idle()) {
                host.stopListening();
                listening = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    host.serve(
        [&](std::uint32_t method, std::span<const std::uint8_t> arguments) {
            const HRESULT hr = spooler::handleSpoolerCall(method, arguments, runner, say);
            if (SUCCEEDED(hr))
                submitted = true;
            return hr;
        },
        nullptr, say);
    if (signalled) {
        // The job that runs finishes; the ones waiting would outlive the request to end.
        const std::size_t dropped = runner.dropQueued();
        if (dropped)
            say("ending on signal " + std::to_string(g_endSignal) + ": " + std::to_string(dropped) +
                " queued jobs not run");
    }
    runner.drain();
    served = true;
    watcher.join();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return os::endProgram("zvmspooler", runProgram(argc, argv));
}
