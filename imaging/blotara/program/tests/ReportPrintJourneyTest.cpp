// ReportPrintJourneyTest.cpp -- the volume report printed through the print dialog the user sees:
// the toolkit's own dialog, opened on its file printer writing PostScript (the choice a user made
// before, as the program's printer set-up keeps it), where the user clicks the Postscript format and
// Print; the one file holds the image page and the table pages with the report's volumes.
#include "BlotaraJourney.h"

#include <display/SharedPrinterSetup.h>
#include <drawobj/MDrawObject.h>
#include <quant/VBlob.h>
#include <quantwx/InspVolumeReport.h>
#include <shellwx/CBlotaraImageView.h>

#include <inspector/CInspectorWnd.h>
#include <testkit/ToolRunner.h>

#include <ui/PrintChoice.h>
#include <ui/ToolkitPrintToFile.h>

#include <wx/checkbox.h>
#include <wx/gtk/print.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" void gtk_print_settings_set(GtkPrintSettings* settings, const char* key, const char* value);

namespace {

using M = CBlotaraImageMDI;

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
        main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspVolumeReport)));
    ASSERT_NE(report, nullptr);
    click(report->PrintBox(), {6, report->PrintBox()->GetSize().y / 2});
    pump();
    ASSERT_TRUE(report->PrintBox()->GetValue());

    {
        // One print dialog: the image page goes into the file the report's dialog chose, ahead of
        // the table, rather than a second dialog whose job the table's would replace. The dialog
        // comes up on PostScript, so Print alone prints.
        ui::testing::ToolkitPrintToFile dialogs({}, ui::testing::ToolkitPrintToFile::Format::asOffered);
        ASSERT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
        pump();
        ASSERT_EQ(dialogs.dialogs, 1) << "the print dialogs opened";
        ASSERT_TRUE(dialogs.answered) << "the dialog showed the file printer's formats";
        EXPECT_EQ(dialogs.offered, "Postscript") << "the format the dialog came up on";
        ASSERT_EQ(dialogs.printed, 1);
    }
    ASSERT_TRUE(fs::exists(ps)) << "the report was written to the file the dialog chose; messages: "
                                << testing::PrintToString(messages);

    // Read back by ghostscript: the image page, then the header and table pages, in that order.
    std::string text;
    ASSERT_EQ(testkit::runTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- '" +
                                   ps.string() + "'",
                               &text),
              0);
    // Ghostscript writes a hyphen as a minus sign.
    for (std::size_t minus = text.find("\u2212"); minus != std::string::npos; minus = text.find("\u2212"))
        text.replace(minus, std::string("\u2212").size(), "-");
    const std::size_t imagePage = text.find("-- Page 1 --");
    const std::size_t table = text.find("Analysis Results");
    ASSERT_NE(imagePage, std::string::npos) << "the image page is in the file\n" << text;
    ASSERT_NE(table, std::string::npos) << "the table is in the file\n" << text;
    EXPECT_LT(imagePage, table) << text;
    EXPECT_NE(text.find("-- Page 2 --", table), std::string::npos) << text;
    for (const auto& object : manager->getObjectList()) {
        const auto* blob = dynamic_cast<const VBlob*>(object->getData());
        ASSERT_NE(blob, nullptr) << object->getName();
        char volume[32];
        std::snprintf(volume, sizeof volume, "%.2f", blob->volume);
        EXPECT_NE(text.find(volume, table), std::string::npos) << object->getName() << " " << volume << "\n"
                                                               << text;
    }
}

// The dialog's PDF format, picked by the user: refused with a message, and nothing printed.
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
    auto* report = dynamic_cast<InspVolumeReport*>(program.app()->GetMainFrame()->FrameInspector()->FindPane(
        frame->ActiveObjectManager(), RUNTIME_CLASS(InspVolumeReport)));
    ASSERT_NE(report, nullptr);
    click(report->PrintBox(), {6, report->PrintBox()->GetSize().y / 2});
    pump();
    messages.clear();
    ui::testing::ToolkitPrintToFile dialogs({}, ui::testing::ToolkitPrintToFile::Format::pdf);
    ASSERT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
    pump();
    EXPECT_EQ(dialogs.dialogs, 1);
    EXPECT_EQ(dialogs.offered, "Postscript");
    EXPECT_EQ(dialogs.printed, 1);
    EXPECT_EQ(messages, std::vector<std::string>{ui::kPostScriptOnly});
    EXPECT_FALSE(fs::exists(pdf));
}

} // namespace
