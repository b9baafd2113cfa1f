// FuzzSampleNameFile.cpp -- sample-name files of any content read without messages.
#include <cellform/SampleNames.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Writes each input to its own temporary file, since the parser takes a path, and discards the
// parsed names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A writable array, because mkstemp replaces the X's in place.
    char path[] = "/tmp/fuzz-sample-names-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        unlink(path);
        return 0;
    }
    close(fd);
    std::array<std::string, cellform::kWells> names;
    std::string error;
    // Zero turns message boxes off, which would otherwise block the run.
    cellform::ReadSampleFile(names.data(), path, 0, &error);
    unlink(path);
    return 0;
}
