// FuzzScfSetting.cpp -- the base-calling settings file's "SCF FORMAT" line reader on arbitrary bytes.
#include "ScfSetting.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader opens the file by path; an in-memory file keeps the fuzzer off the disk.
    const int fd = ::memfd_create("fuzz.ini", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    (void)scfserver::readScfFormatSetting("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    return 0;
}
