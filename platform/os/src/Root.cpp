// Root.cpp -- the root folder and the mapping of Windows-style paths under it.
#include "os/Root.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace fs = std::filesystem;

static fs::path ensureDir(const fs::path& dir)
{
    fs::create_directories(dir);
    return dir;
}

fs::path rootDir()
{
    // Made absolute so that a later change of the working folder does not move the root.
    if (const char* env = std::getenv("CORVEX_ROOT"); env && *env)
        return ensureDir(fs::absolute(env));
    if (const char* home = std::getenv("HOME"); home && *home)
        return ensureDir(fs::path(home) / ".local" / "share" / "corvex");
    return ensureDir(fs::temp_directory_path() / ("corvex-" + std::to_string(::getuid())));
}

fs::path installDir()
{
    return ensureDir(rootDir() / "install");
}

fs::path registryDir()
{
    return ensureDir(rootDir() / "registry");
}

fs::path runtimeDir()
{
    fs::path dir = ensureDir(rootDir() / "run");
    // Named objects live here; nobody else may open them.
    ::chmod(dir.c_str(), 0700);
    return dir;
}

fs::path hostPath(std::string_view windowsPath)
{
    std::string p(windowsPath);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // A drive letter is A to Z in either case; the C library's isalpha would follow the locale.
    const char d = p.empty() ? '\0' : p[0];
    if (p.size() >= 2 && ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) && p[1] == ':') {
        std::string rest = p.substr(2);
        while (!rest.empty() && rest.front() == '/')
            rest.erase(rest.begin());
        std::string drive = "drive_";
        drive += d >= 'A' && d <= 'Z' ? static_cast<char>(d - 'A' + 'a') : d;
        fs::path out = rootDir() / drive;
        return rest.empty() ? out : out / rest;
    }
    return fs::path(p);
}

} // namespace os
