// FuzzSpoolerRequest.cpp -- a client's bytes through the spooler's decoder, and what decodes back
// out through the encoder, which must give the same bytes.
#include <spooler/Submission.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    spooler::Submission s;
    if (!spooler::decodeSubmission({data, size}, &s, nullptr))
        return 0;
    std::vector<std::uint8_t> again;
    if (!spooler::encodeSubmission(s, &again, nullptr) || again.size() != size ||
        !std::equal(again.begin(), again.end(), data))
        std::abort();
    return 0;
}
