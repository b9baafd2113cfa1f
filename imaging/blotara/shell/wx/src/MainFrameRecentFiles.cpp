// MainFrameRecentFiles.cpp -- File > Recent File: the four files opened last, newest first, kept
// in the profile from one run to the next.
#include <shellwx/CMainFrame.h>
#include <shellwx/ShellHost.h>

#include <settings/BlotaraProfile.h>
#include <ui/DialogTemplate.h>

#include <wx/menu.h>

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kSection = "Recent File List";
constexpr int kFirstEntry = 57616;
constexpr std::size_t kMostEntries = 4;

std::string keyOf(std::size_t index)
{
    return "File" + std::to_string(index + 1);
}

// "&1 path": the number is the entry's mnemonic; an '&' of the path is written doubled.
wxString labelOf(std::size_t index, const std::string& path)
{
    wxString shown = wxString::FromUTF8(path);
    shown.Replace("&", "&&");
    return wxString::Format("&%zu %s", index + 1, shown);
}

// Every key is written, so an entry that left the list leaves the profile too.
void store(const std::vector<std::string>& files)
{
    for (std::size_t k = 0; k < kMostEntries; ++k)
        blotara::writeProfileString(kSection, keyOf(k).c_str(), k < files.size() ? files[k] : "");
}

} // namespace

void CMainFrame::bindRecentFiles()
{
    for (std::size_t i = 0; i < kMostEntries; ++i) {
        const std::string path = blotara::profileString(kSection, keyOf(i).c_str(), "");
        if (!path.empty())
            m_recentFiles.push_back(path);
        Bind(
            wxEVT_MENU,
            [this, i](wxCommandEvent&) {
                if (i >= m_recentFiles.size() || m_host == nullptr)
                    return;
                const std::string path = m_recentFiles[i];
                m_host->OpenFile(path);
                // A file that is gone leaves the list once its open has failed.
                std::error_code ec;
                if (!std::filesystem::exists(path, ec)) {
                    std::erase(m_recentFiles, path);
                    store(m_recentFiles);
                    showRecentFiles();
                }
            },
            ui::wxIdOf(kFirstEntry + static_cast<int>(i)));
    }
}

void CMainFrame::AddRecentFile(const std::string& path)
{
    if (path.empty())
        return;
    std::erase(m_recentFiles, path);
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > kMostEntries)
        m_recentFiles.resize(kMostEntries);
    store(m_recentFiles);
    showRecentFiles();
}

void CMainFrame::showRecentFiles()
{
    if (m_fileMenu == nullptr)
        return;
    // The entries stand where the placeholder stood: before the separator above Exit.
    std::size_t position = 0;
    for (std::size_t i = 0; i < m_fileMenu->GetMenuItemCount(); ++i) {
        const int id = m_fileMenu->FindItemByPosition(i)->GetId();
        if (id == ui::wxIdOf(kFirstEntry)) {
            position = i;
            break;
        }
    }
    for (std::size_t i = 0; i < kMostEntries; ++i)
        if (m_fileMenu->FindItem(ui::wxIdOf(kFirstEntry + static_cast<int>(i))))
            m_fileMenu->Destroy(ui::wxIdOf(kFirstEntry + static_cast<int>(i)));
    if (m_recentFiles.empty()) {
        m_fileMenu->Insert(position, ui::wxIdOf(kFirstEntry), "Recent &File");
        m_fileMenu->Enable(ui::wxIdOf(kFirstEntry), false);
        return;
    }
    for (std::size_t i = 0; i < m_recentFiles.size(); ++i)
        m_fileMenu->Insert(position + i, ui::wxIdOf(kFirstEntry + static_cast<int>(i)),
                           labelOf(i, m_recentFiles[i]));
}
