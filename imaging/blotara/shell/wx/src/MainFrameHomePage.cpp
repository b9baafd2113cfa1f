// MainFrameHomePage.cpp -- Help > Home Page: the desktop opens the maker's page, else the
// browser the registry names for web pages is started with it.
#include <shellwx/CMainFrame.h>

#include <shell/HomePage.h>

#include <wx/utils.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Opens the home page in two stages: the opener gets the address first, and only when it is empty
// or returns false is a browser command line looked up, split into words and passed to the
// starter. Both are function objects held in function-local statics, and each setter hands back
// the previous one so that a caller can restore it.
CMainFrame::OpenAddress& addressOpener()
{
    static CMainFrame::OpenAddress opener = [](const std::string& address) {
        return wxLaunchDefaultBrowser(wxString::FromUTF8(address));
    };
    return opener;
}

CMainFrame::StartProgram& programStarter()
{
    static CMainFrame::StartProgram starter = [](const std::vector<std::string>& words) {
        std::vector<wxString> text(words.begin(), words.end());
        std::vector<const wchar_t*> argv;
        // argv points into these strings, so text must be complete before this loop and outlive
        // the wxExecute call.
        for (const wxString& word : text)
            argv.push_back(word.wc_str());
        argv.push_back(nullptr);
        return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
    };
    return starter;
}

} // namespace

CMainFrame::OpenAddress CMainFrame::SetAddressOpener(OpenAddress opener)
{
    return std::exchange(addressOpener(), std::move(opener));
}

CMainFrame::StartProgram CMainFrame::SetProgramStarter(StartProgram starter)
{
    return std::exchange(programStarter(), std::move(starter));
}

void CMainFrame::OnHomePage()
{
    if (addressOpener() && addressOpener()(blotara::kHomePageAddress))
        return;
    const auto line = blotara::BrowserCommandLine(blotara::kHomePageAddress);
    if (!line)
        return;
    const std::vector<std::string> words = blotara::CommandLineWords(*line);
    if (!words.empty() && programStarter())
        programStarter()(words);
}
