// FuzzLogXml.cpp -- arbitrary bytes as log.xml: filed under its tags and written back.
#include <batchcall/TaggedLineFile.h>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    batchcall::CHtmlFile log("/nonexistent/log.xml");
    log.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = log.Text();
    // What was written reads back to the same entries.
    batchcall::CHtmlFile again("/nonexistent/log.xml");
    again.Parse(text);
    if (again.Text() != text)
        __builtin_trap();
    return 0;
}
