// FuzzLogXml.cpp -- arbitrary bytes as log.xml: filed under its tags and written back.
#include <batchcall/TaggedLineFile.h>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    batchcall::CHtmlFile log("/nonexistent/log.xml");
    log.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // A line whose first string is a tag becomes that tag when read back, so writing is not
    // expected to give the same text twice; it must only read and write safely.
    batchcall::CHtmlFile again("/nonexistent/log.xml");
    again.Parse(log.Text());
    (void)again.Text();
    return 0;
}
