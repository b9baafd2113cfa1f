// CommandLine.h -- the read checker's run settings, read from its arguments, and its usage text.
#pragma once
#include <qcrun/Readers.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qcrun {

/// Bases aligned when the command line asks for no other number.
inline constexpr int kDefaultAlignedBases = 900;

struct RunSettings {
    std::string reference;
    std::string input;
    InputKind kind = InputKind::txt;
    int kindOptions = 0;
    int bgn = 0;
    int end = 0;
    std::string laneOrder; ///< empty, or at most four letters and "-"
    std::string seedFile;
    std::string matrixFile;
    std::string waveFile;
    int alignedBases = 0; ///< 0 when not given
    bool verbose = false;
    bool qualities = false;
    bool crossTalk = false;
    bool fluorAngles = false;
    bool help = false; ///< "--help": the usage text on the standard output
};

/// The settings of `args` (the arguments after the program name), or none when the usage text is
/// due: an unknown argument, an option whose value is missing, or fewer than two arguments.
std::optional<RunSettings> parseCommandLine(const std::vector<std::string>& args);

/// The checks after reading the options: a status of 1 after the message when the run cannot go
/// on; 0 otherwise, with a read start or end given alone dropped with its warning.
int checkSettings(RunSettings& settings, std::ostream& err);

/// The usage text; `library` is the library identification, `patents` its patents text.
std::string usageText(const std::string& program, const std::string& library, const std::string& patents);

/// The name messages use: the last component of the path the program was started by, cut at its
/// first ".".
std::string programName(const std::string& argv0);

/// A path's last component (after its last "/" or "\").
std::string baseName(const std::string& path);

/// Four rows of four numbers, as the spectral-separation seed and matrix files hold them; false
/// when a line is missing or does not give four numbers.
bool readSeparationRows(std::span<const std::uint8_t> bytes, std::array<DataRow, 4>& rows);

} // namespace qcrun
