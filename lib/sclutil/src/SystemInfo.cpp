// SystemInfo.cpp -- console error output, error texts, disk space, account and computer names, build check.
#include <sclutil/SclUtil.h>

#include "SclPlatform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

// Turns errno into readable text and answers a few questions about the machine: free disk space,
// the account name, the host name and which instrument type was built. The functions are
// independent of each other except that FreeDiskSpace reports a failed statvfs through ErrorOut.
// Both error functions read errno at entry, so call them before anything else that may change it.
int ErrorOut(const char* text)
{
    int error = errno;
    char message[260];
    // The GNU strerror_r may return a static string instead of filling the buffer.
    const char* found = strerror_r(error, message, sizeof message);
    if (!found || !*found)
        return std::printf("Format message failed.  Error: %d", error);
    return std::printf("%s - %.259s", text ? text : "", found);
}

char* GetLastErrorText(char* buffer, unsigned size)
{
    if (!buffer || size == 0)
        return buffer;
    int error = errno;
    std::memset(buffer, 0, size);
    char message[512];
    const char* found = strerror_r(error, message, sizeof message);
    if (!found || !*found) {
        std::snprintf(buffer, size, "Fail retriving error string - (0x%x)", static_cast<unsigned>(error));
        return buffer;
    }
    std::snprintf(buffer, size, "%s", found);
    char code[32];
    int n = std::snprintf(code, sizeof code, " (0x%x)", static_cast<unsigned>(error));
    // n leaves out the terminator, so the strict comparison keeps a byte for it. With size 20, a
    // 13-character text plus the 6 characters of " (0x2)" fits; a 14-character text goes out
    // without the code instead of with a cut one.
    if (std::strlen(buffer) + static_cast<std::size_t>(n) < size)
        std::strcat(buffer, code);
    return buffer;
}

int FreeDiskSpace(const char* path, unsigned long* bytes)
{
    if (bytes)
        *bytes = 0;
    // Only the first three characters matter, and the third must be a separator: "C:\data" is
    // reduced to "C:\", while "C:" is refused with the count already set to 0.
    if (!path || std::strlen(path) < 3 || (path[2] != '\\' && path[2] != '/'))
        return 0;
    std::string root(path, 3);
    std::filesystem::path host = sclutil::detail::hostPathOf(root);
    struct statvfs info { };
    if (statvfs(host.c_str(), &info) != 0) {
        ErrorOut("Fail calling GetDiskFreeSpace");
        return 0;
    }
    // The full count: unsigned long holds 64 bits here, so more than 4 GiB free does not wrap.
    if (bytes)
        *bytes = static_cast<unsigned long>(info.f_bavail) * static_cast<unsigned long>(info.f_frsize);
    return 1;
}

void GetCurrentUser(std::string* name)
{
    if (!name)
        return;
    name->clear();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd pw { };
    struct passwd* found = nullptr;
    // A missing account is no error to getpwuid_r: it returns 0 and leaves found null, so both are
    // tested and the name stays empty.
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        *name = found->pw_name;
    if (name->size() > 20)
        name->resize(20);
}

void GetMachineName(std::string* name)
{
    if (!name)
        return;
    char host[257] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    *name = host;
    if (name->size() > 256)
        name->resize(256);
}

bool Is_384_Sclutil_DLL(bool want384)
{
    if (!want384)
        return true;
    sclutil::detail::sclMessageBox("Instrument Type conflict with Sclutil.dll !", "Sclutil",
                                   sclutil::detail::SclBox::StopOk);
    return false;
}
