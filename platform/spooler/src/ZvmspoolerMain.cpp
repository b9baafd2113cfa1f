// ZvmspoolerMain.cpp -- the base-calling spooler's program: it registers itself as the spooler's
// local server, or serves clients and runs their jobs one at a time.
#include <spooler/JobRunner.h>
#include <spooler/Spooler.h>
#include <spooler/SpoolerServer.h>

#include <com/LocalServerHost.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

namespace {

const char* const kUsage =
    "usage: zvmspooler [--once] [-Embedding]\n"
    "       zvmspooler --register | --unregister | --help\n"
    "Runs the base-calling jobs that clients submit, one at a time, then each submission's\n"
    "clean-up command, and prints each exit status on standard error.\n"
    "  --register    make this program the spooler that clients start on demand\n"
    "  --unregister  remove that registration\n"
    "  --once        end after the jobs of the first submission have run\n"
    "  -Embedding    (given by a client that starts the spooler; changes nothing)\n";

std::mutex g_errLock;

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

} // namespace

int main(int argc, char** argv)
{
    bool once = false;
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
        else if (a != "-Embedding" && a != "/Embedding") {
            std::cerr << "zvmspooler: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }

    com::LocalServerHost host(CLSID_ZvmSpooler);
    std::string error;
    if (!host.listen(&error)) {
        say(error);
        return 1;
    }
    spooler::JobRunner runner(say);
    std::atomic<bool> submitted{false};
    host.serve(
        [&](std::uint32_t method, std::span<const std::uint8_t> arguments) {
            const HRESULT hr = spooler::handleSpoolerCall(method, arguments, runner, say);
            if (SUCCEEDED(hr))
                submitted = true;
            return hr;
        },
        [&] { return once && submitted.load(); }, say);
    runner.drain();
    return 0;
}
