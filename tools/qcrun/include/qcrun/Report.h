// Report.h -- the texts the read checker prints: its report line, the failure line, the quality
// listing and the library identification.
#pragma once
#include <qcrun/Accuracy.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qcrun {

/// What the run learned of the read besides its bases.
struct ReadResult {
    std::string first11; ///< the first 11 called bases
    int bgnR = 0;
    int endR = 0;
    std::array<float, 16> crossTalk{}; ///< row by row; zero unless measured
    std::string laneOrder;
};

/// "name, ver=MM.mm.pp" from the library's name and its version (major number plus fraction).
std::string libraryIdentification(const char* name, float version);

/// The line printed when there is nothing to compare or no alignment was accepted.
std::string failureLine(const std::string& name, const ReadResult& result, bool crossTalk);

/// The report line of an accepted alignment.
struct ReportInput {
    std::string name; ///< the input file's base name
    const ReadResult* result = nullptr;
    AccuracyLengths lengths;
    int refStart = 0; ///< where the alignment begins in the reference, 0-based
    std::array<Window, kWindowCount> windows{};
    bool crossTalk = false;
};

/// The text --help adds after the usage: the report line's columns, which it does not label.
std::string reportColumnsHelp();

std::string reportLine(const ReportInput& in);

/// The verbose run's header: the identification, patents, counts and column titles.
std::string reportHeader(const std::string& library, const std::string& patents, const CallCounts& counts,
                         bool crossTalk, std::string_view laneOrder);

/// The verbose run's aligned texts from `from` on, 50 positions a block.
std::string alignedTexts(std::string_view refAligned, std::string_view calledAligned, int from);

/// One line per aligned position with the quality of its called base from `calledStart` on; bases
/// without a quality show 0.00.
std::string qualityListing(std::string_view refAligned, std::string_view calledAligned,
                           std::span<const std::uint8_t> matches, const std::vector<float>& quality,
                           int calledStart);

} // namespace qcrun
