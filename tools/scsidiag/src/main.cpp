// main.cpp -- scsidiag: the service console of the instrument's scan controller.
#include <filesystem>
#include <string>
#include <vector>

#include <os/RegularFile.h>
#include <scsi/Port.h>
#include <scsidiag/Scsidiag.h>

// Runs the console on the arguments after the program name, opening ports by number through the
// factory, and passes the result of the run to os::endProgram.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto console = scsidiag::makeStandardConsole();
    scsidiag::Scsidiag program(*console, [](int port) { return scsi::openPort(port); });
    // When the link cannot be read, ec is set and the program gets an empty path.
    return os::endProgram("scsidiag", program.run(args, ec ? std::string() : self.string()));
}
