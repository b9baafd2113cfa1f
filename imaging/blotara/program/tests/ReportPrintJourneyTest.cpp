// ReportPrintJourneyTest.cpp -- the volume report printed through the print dialog the user sees:
// the toolkit's own dialog, opened on its file printer writing PostScript (the choice a user made
// before, as the program's printer set-up keeps it), answered with Return; the file's text holds
// the report's volumes.
#include "BlotaraJourney.h"

#include <display/SharedPrinterSetup.h>
#include <drawobj/MDrawObject.h>
#include <quant/VBlob.h>
#include <quantwx/InspVolumeReport.h>
#include <shellwx/CBlotaraImageView.h>

#include <inspector/CInspectorWnd.h>
#include <testkit/ToolRunner.h>

#include <ui/PrintChoice.h>

#include <wx/checkbox.h>
#include <wx/gtk/print.h>
#include <wx/modalhook.h>
#include <wx/printdlg.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" void gtk_print_settings_set(GtkPrintSettings* settings, const char* key, const char* value);

namespace {

using M = CBlotaraImageMDI;

// Each print dialog, once the X server shows it, is answered with the mouse: its Postscript
// format, then Print (points of the dialog's own window, as the toolkit lays it out); a dialog still
// open after that is cancelled, so no run waits for a hand.
class PrintDialogsAnsweredAsPostScript : public wxModalDialogHook {
public:
    /// `postScript` false leaves the dialog's own format, PDF.
    explicit PrintDialogsAnsweredAsPostScript(bool postScript = true) : m_postScript(postScript)
    {
        Register();
    }
    ~PrintDialogsAnsweredAsPostScript() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxPrintDialogBase*>(dialog) == nullptr)
            return wxID_NONE;
        ++shown;
        const std::string format = m_postScript ? "xdotool mousemove --window $w 478 296 click 1; " : "";
        std::system(("(w=$(timeout 20 xdotool search --sync --onlyvisible --name '^Print$' | head -1); "
                     "[ -n \"$w\" ] || exit 0; " +
                     format +
                     "xdotool mousemove --window $w 578 486 click 1; "
                     "for i in $(seq 100); do xdotool search --onlyvisible --name '^Print$' >/dev/null || "
                     "exit 0; sleep 0.1; done; "
                     "xdotool mousemove --window $w 481 486 click 1) >/dev/null 2>&1 &")
                        .c_str());
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { }

private:
    bool m_postScript;
};

// The set-up a user leaves after printing to a PostScript file at `path`.
void seedFilePrinter(const std::string& path)
{
    wxPrintData setup;
    setup.SetPrinterName("Print to File");
    setup.SetPaperId(wxPAPER_A4);
    setup.ConvertToNative();
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(setup.GetNativeData());
    ASSERT_NE(native, nullptr);
    gtk_print_settings_set(native->GetPrintConfig(), "output-uri", ("file://" + path).c_str());
    const std::string name = "Print to File";
    blotara::SetSharedPrinterSetup(&setup, &name);
}

class ReportPrint : public BlotaraJourney { };

TEST_F(ReportPrint, VolumeReportPrintedToAPostScriptFile)
{
    auto* frame = startOn(copyGelWithObjects("bands"));
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_EQ(manager->getObjectList().size(), 3u);
    const fs::path ps = m_root / "report.ps";
    seedFilePrinter(ps.string());

    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();
    canvas->SetFocus();
    pump();
    key('a', wxMOD_CONTROL);
    pump();
    ASSERT_TRUE(chooseFromMenu(M::ID_VOLUME_REPORT));
    pump();
    auto* report = dynamic_cast<InspVolumeReport*>(
        main->m_pInspector->FindPane(manager, RUNTIME_CLASS(InspVolumeReport)));
    ASSERT_NE(report, nullptr);
    click(report->PrintBox(), {6, report->PrintBox()->GetSize().y / 2});
    pump();
    ASSERT_TRUE(report->PrintBox()->GetValue());

    PrintDialogsAnsweredAsPostScript dialogs;
    ASSERT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
    pump();
    EXPECT_GE(dialogs.shown, 1) << "the print dialog opened";
    ASSERT_TRUE(fs::exists(ps)) << "the report was written to the file the dialog chose";

    std::string text;
    ASSERT_EQ(testkit::runTool("ps2ascii '" + ps.string() + "'", &text), 0);
    EXPECT_NE(text.find("Analysis Results"), std::string::npos) << text;
    for (const auto& object : manager->getObjectList()) {
        const auto* blob = dynamic_cast<const VBlob*>(object->getData());
        ASSERT_NE(blob, nullptr) << object->getName();
        char volume[32];
        std::snprintf(volume, sizeof volume, "%.2f", blob->volume);
        EXPECT_NE(text.find(volume), std::string::npos) << object->getName() << " " << volume << "\n" << text;
    }
}

// The dialog's own PDF format: refused with a message, and nothing printed.
TEST_F(ReportPrint, APdfFileIsRefusedWithAMessage)
{
    auto* frame = startOn(copyGelWithObjects("bands"));
    ASSERT_NE(frame, nullptr);
    const fs::path pdf = m_root / "report.pdf";
    seedFilePrinter(pdf.string());
    frame->ActiveImageView()->GetCanvas()->SetFocus();
    pump();
    key('a', wxMOD_CONTROL);
    pump();
    ASSERT_TRUE(chooseFromMenu(M::ID_VOLUME_REPORT));
    auto* report = dynamic_cast<InspVolumeReport*>(program.app()->GetMainFrame()->m_pInspector->FindPane(
        frame->ActiveObjectManager(), RUNTIME_CLASS(InspVolumeReport)));
    ASSERT_NE(report, nullptr);
    click(report->PrintBox(), {6, report->PrintBox()->GetSize().y / 2});
    pump();
    messages.clear();
    PrintDialogsAnsweredAsPostScript dialogs(false);
    ASSERT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
    pump();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(messages, std::vector<std::string>{ui::kPostScriptOnly});
    EXPECT_FALSE(fs::exists(pdf));
}

} // namespace
