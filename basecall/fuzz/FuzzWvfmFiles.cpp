// Fuzz target: the waveform's intensity data file and matrix file readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <os/ByteOrder.h>
#include <qkcore/Wvfm.h>
#include <testkit/MemoryFile.h>

// Input: "<matrix file>\n====\n<data file>", or only a data file when there is no separator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The readers take file names; the input reaches them as in-memory files.
    static testkit::MemoryFile ssmFile("ssm.txt"), dataFile("data.txt");
    if (!ssmFile.ok() || !dataFile.ok())
        return 0;
    static const std::string ssm = ssmFile.path(), dat = dataFile.path();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t sep = in.find("\n====\n");
    const bool hasSsm = sep != std::string_view::npos;
    if (hasSsm && !ssmFile.assign(os::bytesOf(in.substr(0, sep))))
        return 0;
    if (!dataFile.assign(os::bytesOf(hasSsm ? in.substr(sep + 6) : in)))
        return 0;
    for (const char* order : {static_cast<const char*>(nullptr), "acgt"}) {
        qkcore::Wvfm w(dat.c_str(), hasSsm ? ssm.c_str() : nullptr, order, qkcore::Wvfm::VAd4,
                       qkcore::Wvfm::MAX_INTEGRAL);
        if (w.status() == qkcore::Wvfm::STS_INITD) {
            w.envelope(qkcore::ShftVect(0, 1, 2, 3));
            qkcore::Wvfm copy = w;
            (void)copy.sumEnvLite(qkcore::ShftVect(), 1, copy.rows());
        }
    }
    return 0;
}
