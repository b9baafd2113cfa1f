// DemoFixture.cpp -- the image program's main job as a user does it: the program started on a gel,
// every object selected, Auto Volume Report run with Print ticked, and the print dialogs answered
// with PostScript files. scripts/blotara-demo runs it and checks the printed volumes.
//
// Environment: BLOTARA_DEMO_GEL, the gel (its object file beside it, same stem, .dox);
// BLOTARA_DEMO_OUT, the folder that receives a working copy of both, the printed pages
// (report.ps, then report-2.ps, ...) and objects.txt (each reported object's name and, for a
// rectangle, its corners' extent: left top right bottom, right and bottom excluded).
#include <program/BlotaraProgram.h>
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CMainFrame.h>

#include <inspector/CInspectorWnd.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MRect.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/InspVolumeReport.h>
#include <reports/SpreadsheetReport.h>
#include <shell/CBlotaraImageDoc.h>

#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>
#include <ui/PrintDialogsToFiles.h>
#include <ui/Message.h>

#include <wx/checkbox.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

class BlotaraDemo : public ui::testing::GuiTest { };

TEST_F(BlotaraDemo, AutoVolumeReportPrintsTheSelectedObjects)
{
    const fs::path gel = env("BLOTARA_DEMO_GEL");
    const fs::path out = env("BLOTARA_DEMO_OUT");
    ASSERT_FALSE(gel.empty()) << "BLOTARA_DEMO_GEL names the gel";
    ASSERT_FALSE(out.empty()) << "BLOTARA_DEMO_OUT names the output folder";
    ASSERT_TRUE(fs::is_regular_file(gel)) << gel;
    // A working copy, so the program's own writes (objects, colour map) never touch the user's.
    const fs::path work = out / "gel";
    fs::create_directories(work);
    fs::copy_file(gel, work / gel.filename(), fs::copy_options::overwrite_existing);
    fs::path objects = gel;
    objects.replace_extension(".dox");
    if (fs::exists(objects))
        fs::copy_file(objects, work / objects.filename(), fs::copy_options::overwrite_existing);
    const std::string path = (work / gel.filename()).string();

    // Started as main starts it: the printed image page carries the report header.
    blotara::BlotaraProgram program;
    ASSERT_TRUE(program.start(path));
    CBlotaraApp& app = *program.app();
    pump();
    CMainFrame* main = app.GetMainFrame();
    ASSERT_NE(main, nullptr);
    // Room for the whole gel: the image page prints what the view shows.
    main->SetSize(0, 0, 1000, 760);
    pump();
    auto* frame = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(frame, nullptr) << "the gel opens in an image window";
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(app.FindOpenDocument(path.c_str()));
    ASSERT_NE(doc, nullptr);

    // Select All, then the Volume Report pane with "&P&rint" ticked, then Auto Volume Report.
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_SELECT_ALL)));
    pump();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->getSelectedObjects().empty()) << "the gel's object file holds objects";
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_VOLUME_REPORT)));
    pump();
    auto* pane = dynamic_cast<InspVolumeReport*>(
        main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspVolumeReport)));
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->PrintBox(), nullptr);
    EXPECT_EQ(pane->PrintBox()->GetLabel().utf8_string(), "&P&rint");
    pane->PrintBox()->SetValue(true);
    pane->OnPrintCheck();

    std::vector<fs::path> printed;
    {
        ui::testing::PrintDialogsToFiles answers(out);
        EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_AUTO_VOLUME_REPORT)));
        pump();
        printed = answers.files;
        EXPECT_TRUE(answers.others.empty()) << "other dialogs: " << answers.others.front();
    }
    ASSERT_FALSE(printed.empty()) << "the report asked for a printer";
    // Display (ticked by the command) shows the results as a spreadsheet report too.
    ASSERT_NE(reports::reportDocuments(), nullptr);
    EXPECT_EQ(reports::reportDocuments()->GetDocumentCount(), 1);
    EXPECT_TRUE(pane->PrintBox()->GetValue());
    for (const fs::path& file : printed)
        EXPECT_TRUE(fs::exists(file)) << file;
    for (const std::string& message : messages)
        std::printf("message: %s\n", message.c_str());

    // What an outside check needs: the reported rectangles' corners (other kinds of object are
    // listed by name alone).
    std::ofstream list(out / "objects.txt");
    for (MDrawObject* object : manager->getSelectedObjects()) {
        list << object->getName();
        if (const auto* rect = dynamic_cast<const MRect*>(object)) {
            int left = rect->getCorner(0).x, right = left, top = rect->getCorner(0).y, bottom = top;
            for (int i = 1; i < 4; ++i) {
                left = std::min(left, rect->getCorner(i).x);
                right = std::max(right, rect->getCorner(i).x);
                top = std::min(top, rect->getCorner(i).y);
                bottom = std::max(bottom, rect->getCorner(i).y);
            }
            list << ' ' << left << ' ' << top << ' ' << right << ' ' << bottom;
        }
        list << '\n';
    }
    pump();
    capture(main);
    main->Close(true);
    pump();
}

} // namespace
