// FuzzSampleFile.cpp -- feeds arbitrary bytes to the sample-file checks as a whole file.
#include <sampleio/SampleFileFormat.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so any read past the end is caught.
    std::vector<std::uint8_t> file(data, data + size);
    for (SampleFileKind kind :
         {SampleFileKind::anySample, SampleFileKind::runScan, SampleFileKind::trailer}) {
        SampleFileReadOptions options;
        options.kind = kind;
        SampleFileContents contents;
        CErrorCode error;
        if (ParseSampleFile(file, options, contents, error, "fuzz.rsd")) {
            // Whatever was accepted must compose again into a file that passes the same checks.
            std::vector<std::uint8_t> lines(
                file.begin(), file.begin() + static_cast<std::ptrdiff_t>(contents.scanLineBytes));
            auto again = BuildSampleFile(contents.header, lines, contents.extendedHeader);
            SampleFileContents reread;
            if (kind == SampleFileKind::anySample && !again.empty() &&
                !ParseSampleFile(again, options, reread, error))
                __builtin_trap();
        }
    }
    SampleFileReadOptions checked;
    checked.checkExtendedHeader = true;
    {
        SampleFileContents contents;
        CErrorCode error;
        ParseSampleFile(file, checked, contents, error);
    }
    SampleFileReadOptions lenient;
    lenient.verifyChecksum = false;
    lenient.checkLineCount = false;
    SampleFileContents contents;
    CErrorCode error;
    ParseSampleFile(file, lenient, contents, error);
    ExtHeaderLengthFromMapping(file);
    return 0;
}
