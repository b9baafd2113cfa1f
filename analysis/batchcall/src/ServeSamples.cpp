// ServeSamples.cpp -- the warm parent of batchcall's runs.
#include "batchcall/ServeSamples.h"

#include "batchcall/ProcessHeap.h"

#include <os/ForkServer.h>
#include <os/Module.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace batchcall {

namespace {

constexpr const char* kNotePrefix = "plug-in ";

using FileState = std::tuple<dev_t, ino_t, off_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

bool stateOf(const std::filesystem::path& path, FileState& state)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return false;
    state = {st.st_dev,          st.st_ino,         st.st_size,        st.st_mtim.tv_sec,
             st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    return true;
}

// A plug-in loaded ahead for the children, and its file as it was then.
struct Kept {
    std::filesystem::path path;
    FileState state;
    void* module = nullptr;
};

// Loads the plug-in as a sample loads it, in its folder (its dependencies expect it current).
void* loadAhead(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path back = std::filesystem::current_path(error);
    const bool moved = !error && ::chdir(path.parent_path().c_str()) == 0;
    void* module = os::loadModule(path);
    if (moved)
        (void)::chdir(back.c_str());
    // Its constructors ran in the parent: what they did to signal dispositions is not the
    // children's start.
    os::restoreForkServerSignals();
    return module;
}

} // namespace

int ServeSamples(SampleRun run)
{
    std::vector<Kept> kept;
    os::ForkServerHooks hooks;
    // A file replaced or rewritten since it was loaded is let go before the child starts: the
    // loader would otherwise hand the child the old library under the same name.
    // A library the loader keeps mapped after its last close (one marked not to be unloaded)
    // cannot be let go: the parent then ends, and its starter starts a fresh one.
    hooks.beforeFork = [&kept] {
        bool sound = true;
        bool released = false;
        std::erase_if(kept, [&sound, &released](Kept& k) {
            FileState now{};
            if (stateOf(k.path, now) && now == k.state)
                return false;
            (void)::dlclose(k.module);
            released = true;
            if (void* still = ::dlopen(k.path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
                (void)::dlclose(still);
                sound = false;
            }
            return true;
        });
        if (released)
            os::restoreForkServerSignals(); // after the destructors of what was let go
        return sound;
    };
    hooks.afterChild = [&kept](const std::string& notes) {
        std::istringstream lines(notes);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(kNotePrefix, 0) != 0)
                continue;
            const std::filesystem::path path = line.substr(std::char_traits<char>::length(kNotePrefix));
            bool have = false;
            for (const Kept& k : kept)
                have = have || k.path == path;
            Kept k{path, {}, nullptr};
            if (have || !path.is_absolute() || !stateOf(path, k.state))
                continue;
            // A file that fails its checks now is left for the next sample to report.
            k.module = loadAhead(path);
            FileState after{};
            if (k.module && stateOf(path, after) && after == k.state)
                kept.push_back(std::move(k));
            else if (k.module) {
                (void)::dlclose(k.module);
                os::restoreForkServerSignals();
            }
        }
    };
    return os::serveForks(
        STDIN_FILENO,
        [run](std::vector<std::string>& args, int noteFd) {
            // The sample's heap starts past the parent's, in memory of its own: blocks in a large
            // page the parent had touched would be copied a small page at a time on each first
            // write, a fault each (the parent's heap is left as the allocator made it).
            SetUpProcessHeap();
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            const int status = run(static_cast<int>(args.size()), argv.data());
            // What this sample loaded, for the parent to keep loaded for the next.
            std::string notes;
            for (const std::filesystem::path& p : os::loadedModules())
                notes += kNotePrefix + p.string() + "\n";
            if (notes.size() < 4096)
                (void)::write(noteFd, notes.data(), notes.size());
            return status;
        },
        hooks);
}

} // namespace batchcall
