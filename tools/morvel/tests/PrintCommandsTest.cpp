// PrintCommandsTest.cpp -- the File menu's print commands driven with real keys: Print Setup's
// paper is what Print and Print Preview start from, the scan line prints to the file the print
// dialog's Print to File chose, and the preview shows the page it prints.
#include "ProgramFixture.h"

#include <morvel/RawView.h>
#include <morvel/StatusBars.h>

#include <plotkit/GraphView.h>
#include <ui/Message.h>

#include <testkit/ToolRunner.h>
#include <ui/ToolkitPrintToFile.h>

#include <wx/modalhook.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

using namespace morveltest;

namespace {

/// Answers every print and page set-up dialog a step shows through `answer` (on the dialog's
/// printer data) and counts them by kind.
class PrintDialogs : public wxModalDialogHook {
public:
    explicit PrintDialogs(std::function<int(wxPrintData&)> answer) : m_answer(std::move(answer))
    {
        Register();
    }
    ~PrintDialogs() override { Unregister(); }

    int print = 0;
    int pageSetup = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* dialogOfPrint = dynamic_cast<wxPrintDialogBase*>(dialog)) {
            ++print;
            return m_answer(dialogOfPrint->GetPrintDialogData().GetPrintData());
        }
        if (auto* dialogOfPage = dynamic_cast<wxPageSetupDialogBase*>(dialog)) {
            ++pageSetup;
            return m_answer(dialogOfPage->GetPageSetupDialogData().GetPrintData());
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }

private:
    std::function<int(wxPrintData&)> m_answer;
};

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Program, PrintSetupPrintAndPreviewTheScanLineOnTheChosenPaper)
{
    CMainFrame* frame = start();
    ASSERT_TRUE(pelix.status().UpdateInst(strokePacket('F', 300, 41)));
    ASSERT_TRUE(pumpUntil([frame] { return frame->StatusLine()->GetPaneText(2) == "Pkt:     41"; }));
    ASSERT_TRUE(pelix.status().UpdateInst(strokePacket('R', 300, 42)));
    ASSERT_TRUE(pumpUntil([frame] { return frame->RawView()->GetSubviews().GetSize() == 1; }));

    // Print Setup: A5 across; Cancel the next time keeps it.
    {
        PrintDialogs dialogs([](wxPrintData& data) {
            data.SetPaperId(wxPAPER_A5);
            data.SetOrientation(wxLANDSCAPE);
            return wxID_OK;
        });
        menu(frame, 'F', 'R');
        ASSERT_EQ(dialogs.pageSetup, 1) << "File > Print Setup shows the page set-up dialog";
    }
    {
        PrintDialogs dialogs([](wxPrintData& data) {
            data.SetPaperId(wxPAPER_LETTER);
            return wxID_CANCEL;
        });
        menu(frame, 'F', 'R');
        ASSERT_EQ(dialogs.pageSetup, 1);
    }
    EXPECT_EQ(frame->PrintSetup().GetPaperId(), wxPAPER_A5);
    EXPECT_EQ(frame->PrintSetup().GetOrientation(), wxLANDSCAPE);

    // The view prints its selected panes: none is selected yet, so Print and Preview are off.
    EXPECT_FALSE(enabled(frame, ui::wxIdOf(ID_FILE_PRINT)));
    EXPECT_FALSE(enabled(frame, ui::wxIdOf(ID_FILE_PRINT_PREVIEW)));
    EXPECT_TRUE(enabled(frame, ui::wxIdOf(ID_FILE_PRINT_SETUP)));
    // A click on the pane's scale selects it.
    C2DGraphView* pane = frame->RawView()->GetSubviews().GetAt(0);
    wxWindow* scale = nullptr;
    for (wxWindow* child : pane->GetChildren())
        if (dynamic_cast<C2DXAxisView*>(child))
            scale = child;
    ASSERT_NE(scale, nullptr);
    click(scale, wxPoint(scale->GetClientSize().x / 2, scale->GetClientSize().y / 2));
    pump();
    ASSERT_TRUE(pane->bIsSelected());
    EXPECT_TRUE(enabled(frame, ui::wxIdOf(ID_FILE_PRINT)));

    // Print (Ctrl+P): the toolkit's print dialog, where the user picks Print to File and a file;
    // the page lands in it as PDF.
    // The test's own temporary folder, never the folder it was started in (a source tree, say).
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "print-commands";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path pdf = folder / "scan line.pdf";
    {
        ui::testing::ToolkitPrintToFile dialogs(pdf);
        frame->SetFocus();
        key('P', wxMOD_CONTROL);
        pump();
        ASSERT_EQ(dialogs.dialogs, 1) << "Ctrl+P shows the print dialog";
        ASSERT_TRUE(dialogs.answered) << "the dialog offered its Print to File printer";
        ASSERT_EQ(dialogs.printed, 1);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The job may finish writing after the dialog has gone: the file is whole at its end mark.
    ASSERT_TRUE(pumpUntil([&] { return readFile(pdf).find("%%EOF") != std::string::npos; }))
        << "the page was printed to the chosen file";
    // Read back by an independent reader: one page, on the A5 paper turned across that Print
    // Setup chose (595 x 420 points), and not blank.
    const std::string quoted = "'" + pdf.string() + "'";
    std::string info;
    ASSERT_EQ(testkit::runTool("pdfinfo " + quoted, &info), 0) << info;
    std::map<std::string, std::string> fields;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);)
        if (const auto colon = line.find(':'); colon != std::string::npos)
            fields[line.substr(0, colon)] = line.substr(line.find_first_not_of(' ', colon + 1));
    EXPECT_EQ(fields["Pages"], "1");
    EXPECT_EQ(fields["Page size"].substr(0, 16), "595.276 x 419.52") << info;
    std::string ink;
    ASSERT_EQ(testkit::runTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=inkcov -o - " + quoted, &ink), 0)
        << ink;
    double c = 0, m = 0, y = 0, k = 0;
    std::istringstream(ink) >> c >> m >> y >> k;
    EXPECT_GT(c + m + y + k, 0.0001) << "ink on the page: " << ink;

    // Print Preview: one page of one, on the chosen paper.
    menu(frame, 'F', 'V');
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* candidate = dynamic_cast<wxPreviewFrame*>(window))
            preview = candidate;
    ASSERT_NE(preview, nullptr) << "File > Print Preview opens the preview";
    wxPrintPreviewBase* pages = nullptr;
    for (wxWindow* child : preview->GetChildren())
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child))
            pages = bar->GetPrintPreview();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetMinPage(), 1);
    EXPECT_EQ(pages->GetMaxPage(), 1) << "the preview counts the pages the print makes";
    EXPECT_EQ(pages->GetPrintDialogData().GetPrintData().GetPaperId(), wxPAPER_A5);
    preview->SetSize(wxSize(1000, 760));
    pump();
    expectLegible(preview);
    capture(preview);
    preview->Close(true);
    pump();
}

} // namespace
