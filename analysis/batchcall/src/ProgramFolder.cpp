// ProgramFolder.cpp -- the running program's folder, read from the process's own link.
#include "batchcall/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace batchcall {

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

std::string StartUpLogPath()
{
    const std::string folder = ProgramFolder();
    return folder.empty() ? std::string("BaseCallStartUp.log") : folder + "/BaseCallStartUp.log";
}

} // namespace batchcall
