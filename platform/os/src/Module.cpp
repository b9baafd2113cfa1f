// Module.cpp -- the checks before dlopen: a regular file, an ELF layout (identification, program
// headers and loaded segments read field by field in the file's byte order) held against the
// file's size, and a trial load in a child process.
#include "os/Module.h"

#include "os/FileIo.h"
#include "os/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <span>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <tuple>
#include <vector>

namespace os {

namespace {

constexpr std::uint32_t kLoadSegment = 1; // PT_LOAD

// Unsigned fields of `size` bytes in the file's byte order.
struct Fields {
    std::span<const std::uint8_t> bytes;
    bool bigEndian;

    std::uint64_t get(std::size_t at, std::size_t size) const
    {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t k = bigEndian ? i : size - 1 - i;
            v = v << 8 | bytes[at + k];
        }
        return v;
    }
};

// Whether [offset, offset + length) lies within `size` bytes, without overflow.
bool within(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

} // namespace

std::string checkModuleFile(const std::filesystem::path& path)
{
    // A FIFO or device is refused before it is opened: opening a FIFO waits for a writer.
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return kModuleNotRegular;
    // A file that cannot be opened or is not ELF is left to the loader, which refuses it with its
    // own message. Non-blocking, in case the name was replaced by a FIFO since.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd || ::fstat(fd.get(), &st) != 0)
        return {};
    if (!S_ISREG(st.st_mode))
        return kModuleNotRegular;
    const auto size = static_cast<std::uint64_t>(st.st_size);

    std::array<std::uint8_t, 64> header{};
    const IoResult r = preadAll(fd.get(), std::as_writable_bytes(std::span(header)), 0);
    if (!r.ok())
        return std::strerror(r.error);
    static constexpr std::uint8_t kMagic[] = {0x7f, 'E', 'L', 'F'};
    if (r.bytes < sizeof kMagic || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        return {};
    const bool wide = header[4] == 2;
    const Fields h{header, header[5] == 2};
    const std::size_t headerSize = wide ? 64 : 52;
    if (r.bytes < headerSize)
        return kModuleCutShort;
    const std::uint64_t phoff = wide ? h.get(32, 8) : h.get(28, 4);
    const std::uint64_t entrySize = h.get(wide ? 54 : 42, 2);
    const std::uint64_t count = h.get(wide ? 56 : 44, 2);
    const std::uint64_t minimum = wide ? 56 : 32;
    if (count == 0)
        return {};
    if (entrySize < minimum)
        return {}; // a malformed table: the loader refuses it with its own message
    if (!within(phoff, entrySize * count, size))
        return kModuleCutShort;

    std::vector<std::uint8_t> table(entrySize * count);
    const IoResult t =
        preadAll(fd.get(), std::as_writable_bytes(std::span(table)), static_cast<off_t>(phoff));
    if (!t.ok())
        return std::strerror(t.error);
    if (t.bytes < table.size())
        return kModuleCutShort;
    const Fields p{table, h.bigEndian};
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * entrySize);
        if (p.get(at, 4) != kLoadSegment)
            continue;
        const std::uint64_t offset = wide ? p.get(at + 8, 8) : p.get(at + 4, 4);
        const std::uint64_t fileSize = wide ? p.get(at + 32, 8) : p.get(at + 16, 4);
        if (!within(offset, fileSize, size))
            return kModuleCutShort;
    }
    return {};
}

std::string trialLoadModule(const std::filesystem::path& path, std::chrono::milliseconds limit)
{
    const pid_t child = ::fork();
    if (child < 0)
        return {}; // no trial possible: the loader is reached as before
    if (child == 0) {
        // A fault must kill this child, not be caught and reported by a handler it inherited.
        for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS})
            ::signal(sig, SIG_DFL);
        // The loader's few blocks would otherwise fault in whole large pages of a host's heap that
        // asked for them (batchcall's), zeroing 2 MB each for a child that ends at once.
        (void)::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ::_exit(module ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return {};
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
            return kModuleHangsLoader;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Exit 1 is a refusal the loader explains itself when the caller loads the file.
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1))
        return {};
    return kModuleCrashesLoader;
}

namespace {

// A file as it was when a trial load passed: the same file, unchanged since, need not be tried again
// by this process. A host that checks its plug-in when it starts and loads it again for its work
// otherwise paid for a second child process, and the copy-on-write faults after it, every run.
using FileState = std::tuple<dev_t, ino_t, off_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

bool stateOf(const std::filesystem::path& path, FileState& state)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    state = {st.st_dev,          st.st_ino,         st.st_size,        st.st_mtim.tv_sec,
             st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    return true;
}

std::mutex g_triedLock;
std::vector<FileState> g_tried;
std::vector<std::filesystem::path> g_loaded;

} // namespace

void* loadModule(const std::filesystem::path& path, std::string* error)
{
    std::string problem = checkModuleFile(path);
    FileState state{};
    const bool known = problem.empty() && stateOf(path, state);
    bool tried = false;
    if (known) {
        const std::lock_guard guard(g_triedLock);
        tried = std::find(g_tried.begin(), g_tried.end(), state) != g_tried.end();
    }
    if (problem.empty() && !tried) {
        problem = trialLoadModule(path);
        if (problem.empty() && known) {
            const std::lock_guard guard(g_triedLock);
            g_tried.push_back(state);
        }
    }
    if (!problem.empty()) {
        if (error)
            *error = std::move(problem);
        return nullptr;
    }
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error) {
        const char* text = ::dlerror();
        *error = text ? text : path.string() + ": cannot be loaded";
    }
    if (module) {
        const std::lock_guard guard(g_triedLock);
        if (std::find(g_loaded.begin(), g_loaded.end(), path) == g_loaded.end())
            g_loaded.push_back(path);
    }
    return module;
}

std::vector<std::filesystem::path> loadedModules()
{
    const std::lock_guard guard(g_triedLock);
    return g_loaded;
}

} // namespace os
