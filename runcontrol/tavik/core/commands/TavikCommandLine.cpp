// TavikCommandLine.cpp -- the /A flag, what a later start asks of the running copy, and the
// frame's remembered start-up settings.
#include <tavikcore/TavikCommandLine.h>

#include <tavikcore/TextUtil.h>

#include <os/Profile.h>

#include <cstdlib>

namespace tavik {

namespace {
// Parses the program's command line, turns a later start's request into a text message and back,
// and keeps two of the frame's settings in the preferences file. encodeLaterStartRequest and
// readLaterStartRequest share the two constants below, so both ends of the exchange change
// together. The space ending the open prefix separates it from the command line that follows.
constexpr const char* kFrameSection = "Global Parameters";
constexpr std::string_view kOpen = "open ";
constexpr std::string_view kRaise = "raise";
} // namespace

std::string encodeLaterStartRequest(const LaterStartRequest& request)
{
    switch (request.kind) {
    case LaterStartRequest::kOpen:
        return std::string(kOpen) + request.commandLine;
    case LaterStartRequest::kRaise:
        return std::string(kRaise);
    default:
        return {};
    }
}

// "raise" must match the whole message, while "open " is a prefix and the rest is kept unchanged
// as the command line. Other text leaves the request at its default kind.
LaterStartRequest readLaterStartRequest(std::string_view message)
{
    LaterStartRequest request;
    if (message == kRaise) {
        request.kind = LaterStartRequest::kRaise;
    } else if (message.substr(0, kOpen.size()) == kOpen) {
        request.kind = LaterStartRequest::kOpen;
        request.commandLine = std::string(message.substr(kOpen.size()));
    }
    return request;
}

// An open request can be read but is turned down; just raising is accepted.
bool acceptsLaterStart(const LaterStartRequest& request)
{
    return request.kind == LaterStartRequest::kRaise;
}

TavikCommandLine parseTavikCommandLine(const std::vector<std::string>& args)
{
    TavikCommandLine line;
    for (const std::string& arg : args) {
        // Plain arguments keep their order, and an empty argument is kept as well.
        if (arg.empty() || (arg[0] != '/' && arg[0] != '-')) {
            line.arguments.push_back(arg);
            continue;
        }
        const std::string flag = arg.substr(1);
        // A lone "/" or "-" is skipped without a message.
        if (flag.empty())
            continue;
        if (iequals(flag, "A")) {
            line.automation = true;
            continue;
        }
        // Parsing goes on after an unknown flag, so each one gets its own message.
        line.bad = true;
        line.messages.push_back("Unknown Command Line option: /" + flag + "\r\nThe only valid option is: /A");
    }
    return line;
}

FrameStartSettings readFrameStartSettings(const std::string& preferencesFile)
{
    FrameStartSettings settings;
    char buffer[51] = {};
    GetPrivateProfileString(kFrameSection, "Tool Tips", "1", buffer, sizeof buffer, preferencesFile.c_str());
    // A missing key reads as "1" and turns the tips on; text that doesn't start with a number
    // converts to 0 and turns them off.
    settings.toolTips = std::atoi(buffer) != 0;
    const std::string page =
        os::readProfileString(kFrameSection, "Instrument Param Page", "0", preferencesFile.c_str());
    const int index = std::atoi(page.c_str());
    // A page other than 0 or 1 falls back to the first page.
    settings.instrumentParamPage = (index == 0 || index == 1) ? index : 0;
    return settings;
}

bool writeFrameStartSettings(const FrameStartSettings& settings, const std::string& preferencesFile)
{
    const std::string tips = std::to_string(settings.toolTips ? 1 : 0);
    const std::string page = std::to_string(settings.instrumentParamPage);
    // The page is not written if writing the tips fails.
    return WritePrivateProfileString(kFrameSection, "Tool Tips", tips.c_str(), preferencesFile.c_str()) &&
           WritePrivateProfileString(kFrameSection, "Instrument Param Page", page.c_str(),
                                     preferencesFile.c_str());
}

} // namespace tavik
