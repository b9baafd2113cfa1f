// MorvelCommands.h -- the document's requests to the scan controller, without any window: SCL
// lines, node commands and the instrument commands of the menus and tool bars.
#pragma once

#include <hoststate/ZQStatus.h>
#include <scanlink/ScanMsg.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

/// Command identifiers of the instrument commands.
enum InstrumentCommand : int {
    ID_RAISE_CATSTAGE = 33018,
    ID_LOWER_CATSTAGE = 33019,
    ID_RAISE_ANOSTAGE = 33020,
    ID_LOWER_ANOSTAGE = 33021,
    ID_CLAMPLOCK_OPEN = 33022,
    ID_CLAMPLOCK_CLOSE = 33023,
    ID_HIPRESS_ON = 33024,
    ID_HIPRESS_OFF = 33025,
    ID_LOPRESS_ON = 33026,
    ID_LOPRESS_OFF = 33027,
    ID_VENTP_ON = 33028,
    ID_VENTP_OFF = 33029,
    ID_LASER_ON = 33030,
    ID_LASER_OFF = 33031,
    ID_OPEN_SERVICE_DOOR = 33041,
    ID_ABORT = 33042,
};

/// The text every failed queueing of the document shows.
inline constexpr const char* kFailSending = "Fail sending message.";

class MorvelCommands {
public:
    /// Hands a request on; non-zero when it was queued (the receiver then owns it).
    using Sender = std::function<int(std::unique_ptr<SCAN_MSG>)>;
    /// Shows a failure to the user.
    using Reporter = std::function<void(const std::string&)>;

    MorvelCommands(Sender send, Reporter report);

    int SendScanMsg(std::unique_ptr<SCAN_MSG> msg);
    /// Sends the line as an SCL text request (id 25); 1 when queued, else reports and gives 0.
    int SendSclLine(std::string_view line);
    /// Sends the line parsed as a node command (id 17); 1 when queued, else reports and gives 0.
    int SendNodeCommand(const char* line);

    /// Runs one of the instrument commands; `host` is the main frame's host status copy, which
    /// decides whether the clamp must be opened around an anode stage move. False for an id that
    /// is not an instrument command.
    bool RunInstrumentCommand(int id, const HOST_STATUS& host);
    /// The lines an instrument command sends, in order.
    static std::vector<std::string> InstrumentLines(int id, const HOST_STATUS& host);

private:
    Sender m_send;
    Reporter m_report;
};

} // namespace morvel
