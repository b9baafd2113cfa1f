// FuzzImgconvInput.cpp -- arbitrary bytes as a raw scan file and as a capture file, converted in
// a private folder.
#include <imgconv/Convert.h>
#include <testkit/ScratchFolder.h>

#include <filesystem>
#include <fstream>

namespace {

struct QuietUi : imgconv::ConvertUi {
    int ShowProgress(std::uint64_t, std::uint64_t) override { return 1; }
    void ShowMessage(const std::string&) override { }
    void ShowError(const CErrorCode&) override { }
};

// The inputs and the images they make live in a folder of this process on the memory file system,
// where replacing a file durably does not wait on a disk.
const std::filesystem::path& folder()
{
    static const testkit::ScratchFolder dir("imgconv-fuzz");
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QuietUi ui;
    for (const char* name : {"in.raw", "in.dat"}) {
        const auto path = folder() / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        (void)imgconv::ConvertRawFile(path.string(), ui);
    }
    return 0;
}
