// MorvelCommands.cpp -- building and sending the document's requests.
#include <morvel/HostRecord.h>
#include <morvel/MorvelCommands.h>
#include <morvel/PelixClientLink.h>

#include <sclutil/Scl.h>

namespace morvel {

// Either callback may be empty: without a sender every send fails with 0, without a reporter
// failures are only returned.
MorvelCommands::MorvelCommands(Sender send, Reporter report)
    : m_send(std::move(send)), m_report(std::move(report))
{ }

// Takes ownership of the message; with no sender it is freed on return.
int MorvelCommands::SendScanMsg(std::unique_ptr<SCAN_MSG> msg)
{
    return m_send ? m_send(std::move(msg)) : 0;
}

int MorvelCommands::SendSclLine(std::string_view line)
{
    // Cuts the line to the payload size. The copy is needed because a string_view need not end in
    // a zero, which c_str() supplies.
    std::string text(line.substr(0, kScanMsgPayloadSize));
    if (SendScanMsg(std::make_unique<SCAN_MSG>(kSclLine, text.c_str())))
        return 1;
    if (m_report)
        m_report(kFailSending);
    return 0;
}

int MorvelCommands::SendNodeCommand(const char* line)
{
    // Unlike SendSclLine, which sends the text itself, this sends the payload ParseSCL writes from
    // the line.
    auto msg = std::make_unique<SCAN_MSG>(SCL_MSG_NODE_CMD);
    // The parser checks the line; a line it refuses still goes out as the empty command it made.
    ParseSCL(line, nullptr, msg->payload, nullptr);
    if (SendScanMsg(std::move(msg)))
        return 1;
    if (m_report)
        m_report(kFailSending);
    return 0;
}

// The lines are in sending order; only the anode stage commands depend on the record, through the
// clamp state.
std::vector<std::string> MorvelCommands::InstrumentLines(int id, const HOST_STATUS& host)
{
    const bool locked = ClampLocked(host);
    switch (id) {
    case ID_RAISE_CATSTAGE:
        return {"catstage raise ignore"};
    case ID_LOWER_CATSTAGE:
        return {"catstage lower"};
    case ID_RAISE_ANOSTAGE:
        // A locked clamp is opened before the stage moves. Raising closes it again afterwards,
        // while lowering leaves it open.
        if (locked)
            return {"clamp open", "anostage raise", "clamp close"};
        return {"anostage raise"};
    case ID_LOWER_ANOSTAGE:
        if (locked)
            return {"clamp open", "anostage lower"};
        return {"anostage lower"};
    case ID_CLAMPLOCK_OPEN:
        return {"clamplock open"};
    case ID_CLAMPLOCK_CLOSE:
        return {"clamplock close"};
    case ID_HIPRESS_ON:
        return {"hipress on"};
    case ID_HIPRESS_OFF:
        return {"hipress off"};
    case ID_LOPRESS_ON:
        return {"lopress on"};
    case ID_LOPRESS_OFF:
        return {"lopress off"};
    case ID_VENTP_ON:
        return {"ventp on"};
    case ID_VENTP_OFF:
        return {"ventp off"};
    case ID_LASER_ON:
        return {"laser blue idle"};
    case ID_LASER_OFF:
        return {"laser blue off"};
    case ID_OPEN_SERVICE_DOOR:
        return {"SrvcDoor Open"};
    case ID_ABORT:
        return {"abort"};
    // An empty list marks an id that is no instrument command; RunInstrumentCommand turns it into
    // false.
    default:
        return {};
    }
}

bool MorvelCommands::RunInstrumentCommand(int id, const HOST_STATUS& host)
{
    // All lines are chosen from this one record before the first goes out, so opening the clamp
    // does not change the rest of the sequence.
    const auto lines = InstrumentLines(id, host);
    // A line that cannot be queued is reported, and the lines after it are still tried.
    for (const std::string& line : lines)
        SendSclLine(line);
    // True means the id was an instrument command, even if every line failed to queue.
    return !lines.empty();
}

} // namespace morvel
