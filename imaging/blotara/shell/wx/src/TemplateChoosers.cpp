// TemplateChoosers.cpp -- the default template and report font choosers.
#include <shellwx/TemplateChoosers.h>

#include <shellwx/ImageFrameHost.h>

#include <settings/CPreferences.h>
#include <ui/FontDialog.h>
#include <ui/LogFont.h>
#include <ui/MDIFrame.h>

#include <wx/app.h>
#include <wx/filedlg.h>

#include <filesystem>
#include <fstream>

// Lets the user pick the default area or volume template and the report font, and stores the
// choice in the preferences of the top image frame. Both template choosers hand chooseTemplate
// their extension, filter, title and a load and a save member of CPreferences, and it runs
// CFileDlg between those two calls. Without a frame or its preferences no dialog appears, and a
// cancelled dialog saves nothing.
IMPLEMENT_DYNAMIC(CFileDlg, CXFileDlg)

namespace {

std::string withoutClosingBars(const char* filter)
{
    // A null filter becomes an empty string, because std::string must not be built from a null
    // pointer. Only bars at the end go: "All Files (*.*)|*.*||" becomes "All Files (*.*)|*.*",
    // with its inner bar kept.
    std::string text = filter ? filter : "";
    while (!text.empty() && text.back() == '|')
        text.pop_back();
    return text;
}

// The old flags 0x1804 (file and path must exist, no read-only box) are the toolkit's
// must-exist open dialog.
constexpr long kMustExist = 0x1804;

struct TemplateKind {
    const char* extension;
    const char* filter;
    const char* title;
};

// FALSE means nothing was saved, either for want of preferences or because the dialog did not end
// with OK.
BOOL chooseTemplate(const TemplateKind& kind, std::string (CPreferences::*load)(), bool openTest,
                    void (CPreferences::*save)(const std::string&))
{
    ImageFrameHost* frame = topImageFrame();
    CPreferences* preferences = frame ? frame->GetPreferences() : nullptr;
    if (!preferences)
        return FALSE;
    const std::string stored = (preferences->*load)();
    // A stored file that can no longer be read is not offered.
    std::string initial;
    if (!stored.empty()) {
        std::error_code error;
        // Opening asks more than existing: a file that is present but may not be read fails the
        // first test and passes the second. The error_code overload makes a failed status query
        // count as false instead of throwing.
        const bool readable =
            openTest ? std::ifstream(stored).is_open() : std::filesystem::exists(stored, error);
        if (readable)
            initial = stored;
    }
    CFileDlg dialog(1, kind.extension, initial.c_str(), kMustExist, kind.filter, &frame->HostWindow());
    dialog.SetTitle(kind.title);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    (preferences->*save)(dialog.GetPathName());
    return TRUE;
}

} // namespace

// The flags are compared as a whole, so any value other than exactly kMustExist gives style 0.
CFileDlg::CFileDlg(int open, const char* defaultExt, const char* fileName, long flags, const char* filter,
                   wxWindow* parent)
    : CXFileDlg(open, defaultExt, fileName, flags == kMustExist ? wxFD_FILE_MUST_EXIST : 0,
                withoutClosingBars(filter).c_str(), parent)
{ }

BOOL ChooseDefaultAreaTemplate(wxWindow*)
{
    // The area file is tried by opening it, the volume file by asking for its status.
    return chooseTemplate({"tpa", "Area Template Files (*.tpa)|*.tpa|All Files (*.*)|*.*||",
                           "Select Default Area Parameter File"},
                          &CPreferences::LoadAreaDefaultTemplateFile, true,
                          &CPreferences::SaveAreaDefaultTemplateFile);
}

BOOL ChooseDefaultVolumeTemplate(wxWindow*)
{
    return chooseTemplate({"tpv", "Volume Template Files (*.tpv)|*.tpv|All Files (*.*)|*.*||",
                           "Select Default Volume Parameter File"},
                          &CPreferences::LoadVolumeDefaultTemplateFile, false,
                          &CPreferences::SaveVolumeDefaultTemplateFile);
}

void EditReportFont(wxWindow*)
{
    ImageFrameHost* frame = topImageFrame();
    CPreferences* preferences = frame ? frame->GetPreferences() : nullptr;
    if (!preferences)
        return;
    CLogFont font;
    preferences->LoadReportFont(font);
    // The font was loaded first so that editing starts from the stored one; it is written back
    // only when bEdit reports a change accepted.
    if (font.bEdit(nullptr, CF_SCREENFONTS | CF_EFFECTS))
        preferences->SaveReportFont(font);
}
