// TavikCommandLine.h -- the program's one command-line flag, /A (automation under a remote client),
// and the start-up settings the main frame keeps in Preferences.ini.
#pragma once

#include <string>
#include <string_view>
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

/// What a later start asks of the running copy over its window class's socket: to take the
/// later start's command line ("open " and the line), or to bring its window forward ("raise").
struct LaterStartRequest {
    enum Kind { kUnknown, kOpen, kRaise } kind = kUnknown;
    std::string commandLine; ///< offered with kOpen
};

/// The request a later start sends for `kind` (the command line only with kOpen).
std::string encodeLaterStartRequest(const LaterStartRequest& request);
/// Any bytes a peer sent; what is neither request is kUnknown.
LaterStartRequest readLaterStartRequest(std::string_view message);
/// The running copy's answer: it brings its window forward when asked, and takes no command line
/// (the later start then asks it to come forward).
bool acceptsLaterStart(const LaterStartRequest& request);

/// The frame's remembered settings in section "Global Parameters".
struct FrameStartSettings {
    bool toolTips = true;
    int instrumentParamPage = 0; ///< 0 or 1
};

FrameStartSettings readFrameStartSettings(const std::string& preferencesFile);
/// Written when the frame closes; false when the file cannot be written.
bool writeFrameStartSettings(const FrameStartSettings& settings, const std::string& preferencesFile);

} // namespace tavik
