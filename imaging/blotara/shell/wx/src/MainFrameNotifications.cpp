// MainFrameNotifications.cpp -- what other programs tell the main frame: a finished scan (named
// event and shared memory with the file's path) and a finished fluorochrome separation.
#include <shellwx/CMainFrame.h>
#include <shellwx/ShellHost.h>

#include <inspector/CInspectorWnd.h>
#include <core/File.h>
#include <imag/DataSet.h>
#include <os/NamedObjects.h>
#include <shell/CBlotaraImageDoc.h>
#include <ui/RegisteredMessage.h>
#include <ui/WaitCursor.h>

#include <wx/timer.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Registered before the application object starts, as every module that knows a name gets the
// same number for it.
const UINT g_scanNotify = ui::registerWindowMessage(CMainFrame::kScanNotify);
const UINT g_separationDone = ui::registerWindowMessage(CMainFrame::kSeparationDone);
const UINT g_syncFluors = ui::registerWindowMessage(CMainFrame::kSyncFluors);

void removeFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error); // a file that cannot be deleted is not reported
}

// The name of a channel file with its last `count` characters replaced by `tail`; empty when the
// channel has no file name or the name is too short.
std::string replacedTail(const char* name, std::size_t count, const char* tail)
{
    const std::string s(name);
    if (s.size() < count)
        return {};
    return s.substr(0, s.size() - count) + tail;
}

} // namespace

UINT CMainFrame::ScanNotifyMessage()
{
    return g_scanNotify;
}

UINT CMainFrame::SeparationDoneMessage()
{
    return g_separationDone;
}

UINT CMainFrame::SyncFluorsMessage()
{
    return g_syncFluors;
}

void CMainFrame::StartNotifications()
{
    m_scanEvent = std::make_unique<os::NamedEvent>();
    m_separationEvent = std::make_unique<os::NamedEvent>();
    if (!m_scanEvent->create(kScanNotify, false, false))
        m_scanEvent.reset();
    if (!m_separationEvent->create(kSeparationDone, false, false))
        m_separationEvent.reset();
    m_notificationTimer = std::make_unique<wxTimer>(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { PollNotifications(); }, m_notificationTimer->GetId());
    m_notificationTimer->Start(kPollMilliseconds);
}

void CMainFrame::PollNotifications()
{
    if (m_scanEvent && m_scanEvent->wait(0) == os::WaitStatus::Signaled)
        OnScanNotify(0, 0);
    if (m_separationEvent && m_separationEvent->wait(0) == os::WaitStatus::Signaled)
        OnSeparationDone(0, 0);
}

CBlotaraImageDoc* CMainFrame::ActiveImageDocument() const
{
    CMDIChildWnd* active = MDIGetActive();
    return active ? dynamic_cast<CBlotaraImageDoc*>(active->GetActiveDocument()) : nullptr;
}

LRESULT CMainFrame::OnScanNotify(WPARAM, LPARAM)
{
    os::NamedMapping mapping;
    if (!mapping.open(kLastScanFile, false))
        return 0;
    if (mapping.data() != nullptr && mapping.size() > 0) {
        const auto* text = reinterpret_cast<const char*>(mapping.data());
        const std::string path(text, strnlen(text, mapping.size()));
        Raise();
        Show();
        if (m_host)
            m_host->OpenFile(path);
    }
    mapping.close();
    Raise();
    if (IsIconized())
        Iconize(false);
    Restore();
    return 0;
}

LRESULT CMainFrame::OnSeparationDone(WPARAM, LPARAM)
{
    ui::CWaitCursor wait;
    CBlotaraImageDoc* doc = ActiveImageDocument();
    if (doc == nullptr || doc->GetDOMgrDoc() == nullptr)
        return 0;
    LRESULT result = 1;
    try {
        const std::string path = doc->GetPathName();
        const int separated = doc->nGetSepCount();
        if (separated < 2 && doc->nGetUnSepCount() < 2)
            return 0;
        if (m_pInspector && m_pInspector->IsShown())
            m_pInspector->Hide();
        if (separated >= 2 && m_host && m_host->UndoFluorochromeSeparation()) {
            for (int channel = 1; channel <= 2; ++channel) {
                char name[DS_MAX_PATH] = {};
                getSepChannelFullName(path.c_str(), channel, name);
                if (const std::string log = replacedTail(name, 3, "log"); IsFileExist(log.c_str()))
                    removeFile(log);
            }
        }
        // The data-set file and its copy in the channel folder are brought into step: the one
        // that was opened is copied over the other.
        char folder[DS_MAX_PATH] = {};
        getDSDIRFullPath(path.c_str(), folder);
        const std::string dir(folder);
        const std::string outer = dir.substr(0, dir.find(".DIR")) + ".ds";
        std::string target = outer;
        if (outer == path) {
            const char separator = dir.find('\\') != std::string::npos ? '\\' : '/';
            target = dir + separator + std::filesystem::path(path).filename().string();
        }
        std::error_code error;
        std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing, error);
    } catch (...) {
        result = 0;
    }
    // The undo may have opened the data set again.
    doc = ActiveImageDocument();
    if (doc == nullptr)
        return 0;
    const std::string path = doc->GetPathName();
    for (int channel = 0; channel <= 2; ++channel) {
        char name[DS_MAX_PATH] = {};
        getUnSepChannelFullName(path.c_str(), channel, name);
        if (const std::string temporary = replacedTail(name, 4, "T.GEL"); IsFileExist(temporary.c_str()))
            removeFile(temporary);
    }
    return result;
}
