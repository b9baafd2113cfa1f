// FuzzCapSampleFile.cpp -- arbitrary bytes as a sample file: read its record and scans, write a
// record back, and check that whatever was written keeps the file's checksum.
#include <batchcall/CapSampleFile.h>
#include <sampleio/SampleFileFormat.h>
#include <testkit/MemoryFile.h>

#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <os/FileIo.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The checksum can be kept only for a file whose checksum and layout were sound to begin with:
    // a header-only write recovers the scan lines' share from the stored checksum.
    const std::vector<std::uint8_t> input(data, data + size);
    SampleFileReadOptions options;
    options.checkLineCount = false;
    SampleFileContents contents;
    CErrorCode error;
    const bool sound = VerifySampleChecksum(input) && ParseSampleFile(input, options, contents, error);
    testkit::MemoryFile memory("sample", std::as_bytes(std::span(data, size)));
    if (!memory.ok())
        return 0;
    batchcall::CapSampleFile file;
    if (file.Open(memory.path(), false, false) != 0)
        return 0;
    batchcall::SampleRecord record;
    const int read = file.ReadRecord(record);
    std::uint32_t count = 0;
    if (file.GetScanCount(count) == 0) {
        std::vector<std::uint8_t> scans(std::size_t{count} * batchcall::kScanBytes);
        (void)file.ReadScans(scans);
    }
    if (read != 0)
        return 0;
    record.sampleName = "fuzz";
    record.analysis.sequence = "ACGT";
    record.analysis.baseDescriptors = {0, 1, 2, 3};
    (void)file.SetRecord(record);
    if (file.Close() != 0)
        return 0;
    std::vector<std::uint8_t> bytes(size + (1 << 20));
    os::UniqueFd fd(::open(memory.path().c_str(), O_RDONLY));
    const os::IoResult r = os::preadAll(fd.get(), std::as_writable_bytes(std::span(bytes)), 0);
    bytes.resize(r.bytes);
    if (sound && !VerifySampleChecksum(bytes))
        __builtin_trap();
    return 0;
}
