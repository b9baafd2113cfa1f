// TavikCommandLine.h -- the program's one command-line flag, /A (automation under a remote client),
// and the start-up settings the main frame keeps in Preferences.ini.
#pragma once

#include <string>
#include <vector>

namespace tavik {

/// What the command line asks. Every flag other than /A (slash or dash, any case) earns one
/// message; any such flag ends the start.
struct TavikCommandLine {
    bool automation = false;
    bool bad = false;
    std::vector<std::string> messages;
    std::vector<std::string> arguments; ///< the words that are not flags
};

TavikCommandLine parseTavikCommandLine(const std::vector<std::string>& args);

/// The frame's remembered settings in section "Global Parameters".
struct FrameStartSettings {
    bool toolTips = true;
    int instrumentParamPage = 0; ///< 0 or 1
};

FrameStartSettings readFrameStartSettings(const std::string& preferencesFile);
/// Written when the frame closes; false when the file cannot be written.
bool writeFrameStartSettings(const FrameStartSettings& settings, const std::string& preferencesFile);

} // namespace tavik
