// TraceText.h -- the text layouts of capillary traces, parsed from memory with the readers' scanf rules.
#pragma once

#include <string>
#include <vector>

namespace traceanl::text {

/// Channels read from a text trace file: numTraces channels (at most four) of numScans values.
struct TraceChannels {
    int numTraces = 0;
    int numScans = 0;
    double rate = 0.0;
    int result = 0;
    std::vector<std::vector<double>> channels;
};

enum class ParseResult { Ok, WrongFormat, Bad };

/// The processed, line-count and counted two-channel layouts, selected by the first word.
/// WrongFormat when the first word selects none; Bad when the file is short, truncated, or holds
/// counts its bytes cannot carry.
ParseResult parseTraceFile(const std::string& text, TraceChannels& out);

/// The three-column counted layout: a count, then rows of a dropped value and two channels.
ParseResult parseThreeColumn(const std::string& text, std::vector<double>& first,
                             std::vector<double>& second);

/// The capillary text layout that ZQCap::output writes: label word, scan count, two skipped
/// words, then rows of four values.
ParseResult parseCapillaryText(const std::string& text, std::string& label,
                               std::vector<std::vector<double>>& channels);

} // namespace traceanl::text
