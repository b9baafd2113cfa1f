// ProtocolCommands.cpp -- where the commands of a step go: the scan controller's script file and
// the SCL log for the run, the document's listing for the command log, nowhere for the dry run;
// and the dry run of every protocol at start-up.
#include <tavikcore/Events.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>

#include <os/AtomicFile.h>
#include <ui/MessageBoxTypes.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kCannotOpen = "Cannot open file for writing: ";
constexpr const char* kCannotWrite = "Error when writing to the file: ";

} // namespace

BOOL CTavikDoc::StoreProtocolCommands(int eventId, const CEventOut::CCommandArray& commands)
{
    if (eventId == CEventInOut::kListingId) {
        // The listing shows what the operator wrote; the workflow marker is for the log only.
        for (std::size_t i = 1; i < commands.size(); ++i)
            m_protocolListing.push_back({commands[i].m_csLine, commands[i].m_csComment});
        return TRUE;
    }
    if (eventId == CEventInOut::kCheckId)
        return TRUE; // a dry run leaves the script file and the SCL log as they are
    std::vector<std::string> lines;
    commands.GetCommandLines(lines);
    return WriteSclFile(FALSE, lines) && WriteSclFile(TRUE, lines);
}

BOOL CTavikDoc::WriteSclFile(BOOL toLog, const std::vector<std::string>& lines)
{
    std::string text;
    const std::string path = toLog ? GetSclLogPath() : GetSclPath() + "Tavik.scl";
    if (toLog) {
        char stamp[64] = "";
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%x %X", &local);
        text = std::string(stamp) + "\r\n";
    }
    for (const std::string& line : lines) {
        std::string one = line;
        while (!one.empty() && (one.back() == '\n' || one.back() == '\r'))
            one.pop_back();
        text += one + "\r\n";
    }
    if (toLog) {
        text += "\r\n";
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::ofstream log(path, std::ios::binary | std::ios::app);
        if (!log.is_open()) {
            ShowMessage((std::string(kCannotOpen) + path).c_str(), MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (!log.write(text.data(), std::streamsize(text.size())) || !log.flush()) {
            ShowMessage((std::string(kCannotWrite) + path).c_str(), MB_ICONEXCLAMATION);
            return FALSE;
        }
        return TRUE;
    }
    // The replacement is written beside the file: no temporary file means it cannot be opened.
    os::AtomicFile file(path);
    if (!file.ok()) {
        ShowMessage((std::string(kCannotOpen) + path).c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!file.write(text) || !file.commit()) {
        ShowMessage((std::string(kCannotWrite) + path).c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CTavikDoc::GetProtocolCommands(int protocol, int step, std::vector<CommandPair>& listing, BOOL sendFlag)
{
    (void)sendFlag;
    m_protocolListing.clear();
    CEventInOut::BeginListing();
    BOOL ok = RunDry(CEventInOut::kListingId, protocol, step, 0);
    CEventInOut::EndListing();
    listing = m_protocolListing;
    return ok;
}

BOOL CTavikDoc::RunDry(int id, int protocol, int step, int mode)
{
    CEventInOut::SetDocument(this);
    CEventSendNew* event = CEventSendNew::Create(id, step, mode, protocol);
    if (!event->Start())
        return FALSE;
    while (CEventInOut::FindEvent(id))
        if (!CEventInOut::DeliverCommandDone(id)) {
            CEventInOut::DeleteEvent(CEventInOut::FindEvent(id));
            return FALSE;
        }
    return TRUE;
}

BOOL CTavikDoc::CheckAllProtocols()
{
    if (!m_tables)
        return TRUE;
    const int current = CMacrosAndApps::GetCurrentApplication();
    BOOL ok = TRUE;
    for (int a = 0; ok && a < m_tables->GetApplicationCount(); ++a) {
        m_tables->SetCurrentApplication(a);
        const int protocols = CMacrosAndApps::GetProtocolCount();
        for (int p = 0; ok && p < protocols; ++p)
            for (int s = 0; ok && s < CMacrosAndApps::GetStepCount(p); ++s) {
                CEventInOut::BeginCheck(); // each step's end dry-runs its abort script once
                ok = RunDry(CEventInOut::kCheckId, p, s, 0);
            }
        if (ok) {
            CEventInOut::BeginCheck();
            ok = RunDry(CEventInOut::kCheckId, protocols, 0, CEventInOut::kSleepStart);
        }
    }
    CEventInOut::EndCheck();
    if (current >= 0 && current < m_tables->GetApplicationCount())
        m_tables->SetCurrentApplication(current);
    return ok;
}
