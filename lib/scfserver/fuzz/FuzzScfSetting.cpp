// FuzzScfSetting.cpp -- the base-calling settings file's "SCF FORMAT" line reader on arbitrary bytes.
#include "ScfSetting.h"

#include <os/ByteOrder.h>
#include <testkit/MemoryFile.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader opens the file by path; an in-memory file keeps the fuzzer off the disk.
    const testkit::MemoryFile file("fuzz.ini", os::bytesOf(std::span(data, size)));
    if (file.ok())
        (void)scfserver::readScfFormatSetting(file.path());
    return 0;
}
