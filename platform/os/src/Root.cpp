// Root.cpp -- the root folder and the mapping of Windows-style paths under it.
#include "os/Root.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace fs = std::filesystem;

namespace {

// The root's path, made absolute so that a later change of the working folder does not move it.
fs::path rootPath() noexcept
{
    std::error_code ec;
    if (const char* env = std::getenv("CORVEX_ROOT"); env && *env) {
        fs::path root = fs::absolute(env, ec);
        return ec ? fs::path(env) : root;
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "corvex";
    fs::path tmp = fs::temp_directory_path(ec);
    return (ec ? fs::path("/tmp") : tmp) / ("corvex-" + std::to_string(::getuid()));
}

fs::path ensureDir(fs::path dir, std::error_code* error) noexcept
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (error)
        *error = ec;
    return dir;
}

} // namespace

fs::path rootDir(std::error_code* error) noexcept
{
    return ensureDir(rootPath(), error);
}

fs::path installDir(std::error_code* error) noexcept
{
    return ensureDir(rootPath() / "install", error);
}

fs::path registryDir(std::error_code* error) noexcept
{
    return ensureDir(rootPath() / "registry", error);
}

fs::path runtimeDir(std::error_code* error) noexcept
{
    std::error_code ec;
    fs::path dir = ensureDir(rootPath() / "run", &ec);
    // Named objects live here; nobody else may open them.
    if (!ec && ::chmod(dir.c_str(), 0700) != 0)
        ec.assign(errno, std::generic_category());
    if (error)
        *error = ec;
    return dir;
}

fs::path hostPath(std::string_view windowsPath) noexcept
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
        fs::path out = rootPath() / drive;
        return rest.empty() ? out : out / rest;
    }
    return fs::path(p);
}

} // namespace os
