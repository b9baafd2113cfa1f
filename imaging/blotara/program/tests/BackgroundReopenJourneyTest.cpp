// BackgroundReopenJourneyTest.cpp -- background methods through a save and a reopen. The object
// file keeps each object's name, place and look, but has no place for its background method: a
// reopened object starts with the user's default method (Preferences > Background Correction), and
// the printed report names the method each volume was measured with.
#include "BlotaraJourney.h"

#include <inspector/CInspectorWnd.h>
#include <quant/VBlob.h>
#include <quantwx/CBackgroundCorrectionDlg.h>
#include <quantwx/InspBackgroundCorrection.h>
#include <quantwx/InspVolumeReport.h>
#include <shellwx/CBlotaraImageView.h>

#include <testkit/ToolRunner.h>
#include <ui/PrintDialogsToFiles.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using M = CBlotaraImageMDI;

// Equality compares the volumes exactly, with no tolerance, so two equal reports mean the same
// measurement to the last bit.
struct Measured {
    double volume = 0;
    std::string method;
    bool operator==(const Measured&) const = default;
};

class BackgroundReopen : public BlotaraJourney {
protected:
    /// Every object selected and reported in print: what each was measured as, and the printed text.
    std::map<std::string, Measured> report(CBlotaraImageMDI* frame, std::string& text)
    {
        // Keyed by object name: two objects with one name would share an entry, so the tests'
        // check for three entries also shows that the names differ.
        std::map<std::string, Measured> measured;
        EXPECT_TRUE(chooseFromMenu(M::ID_OBJECT_SELECT));
        EXPECT_TRUE(chooseFromMenu(M::ID_SELECT_ALL));
        EXPECT_TRUE(chooseFromMenu(M::ID_VOLUME_REPORT));
        MDrawObjectMgr* manager = frame->ActiveObjectManager();
        auto* pane =
            dynamic_cast<InspVolumeReport*>(program.app()->GetMainFrame()->FrameInspector()->FindPane(
                manager, RUNTIME_CLASS(InspVolumeReport)));
        if (pane == nullptr) {
            ADD_FAILURE() << "no Volume Report pane";
            return measured;
        }
        pane->PrintBox()->SetValue(true);
        // SetValue on a wxCheckBox sends no event, so the pane's handler is called by hand to take
        // up the new state.
        pane->OnPrintCheck();
        std::vector<fs::path> printed;
        {
            // The counter goes up here and is only read on the next line, so both name the same
            // folder: "print1" for the first report, "print2" for the second. A folder for each
            // report keeps its pages apart from earlier ones. The block ends the redirection as
            // soon as the report is printed, hence the copy of the file list.
            ui::testing::PrintDialogsToFiles answers(m_root.path() / ("print" + std::to_string(++m_reports)));
            fs::create_directories(m_root / ("print" + std::to_string(m_reports)));
            EXPECT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
            pump();
            printed = answers.files;
        }
        text.clear();
        for (const fs::path& ps : printed) {
            std::string page;
            // Each printed file is turned into plain text, and the pages are joined in print order
            // so that the tests can search them as one string.
            EXPECT_EQ(testkit::runTool("ps2ascii '" + ps.string() + "'", &page), 0);
            text += page;
        }
        // The figures come from the objects themselves, not from the printed text. Objects whose
        // data is not a VBlob are passed over.
        for (const auto& object : manager->getObjectList())
            if (const auto* blob = dynamic_cast<const VBlob*>(object->getData()))
                measured[object->getName()] = {blob->volume, blob->backgroundType};
        // Brings the image window back to the front, so that the menu choices that follow start
        // from it.
        program.app()->GetMainFrame()->MDIActivate(frame);
        pump();
        return measured;
    }

    /// What the object file keeps of each object.
    static std::map<std::string, std::tuple<CRect, int, int, COLORREF, std::string>>
    looks(MDrawObjectMgr* manager)
    {
        std::map<std::string, std::tuple<CRect, int, int, COLORREF, std::string>> kept;
        for (const auto& object : manager->getObjectList()) {
            CRect box;
            object->getBoundingRect(box);
            kept[object->getName()] = {box, object->getShowName(), object->isVisible(), object->getPenColor(),
                                       object->getText()};
        }
        return kept;
    }

    // Returns the frame of the reopened file, or null when the active child is not an image
    // window. The frame and object manager from before the call belong to the closed window and
    // must not be used afterwards.
    CBlotaraImageMDI* saveCloseAndReopen(const std::string& path)
    {
        answers = {IDYES, IDYES, IDNO, IDNO};
        EXPECT_TRUE(chooseFromMenu(M::ID_FILE_SAVE));
        pump();
        // The answers are laid out afresh before each command, since they must be ready when it
        // asks. Closing gets only "no", so what is on disk is what the save wrote.
        answers = {IDNO, IDNO, IDNO};
        EXPECT_TRUE(chooseFromMenu(M::ID_FILE_CLOSE));
        pump();
        EXPECT_NE(program.app()->OpenDocumentFile(path.c_str()), nullptr);
        pump();
        return dynamic_cast<CBlotaraImageMDI*>(program.app()->GetMainFrame()->GetActiveChild());
    }

    int m_reports = 0;
};

TEST_F(BackgroundReopen, TheReportNamesTheMethodAndTheUsersDefaultComesBack)
{
    const std::string path = copyGelWithObjects("bands");
    CBlotaraImageMDI* frame = startOn(path);
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    // Later checks count on exactly three objects, so the test stops here if the file holds
    // another number.
    ASSERT_EQ(manager->getObjectList().size(), 3u);

    // Preferences > Background Correction: Local Median for the user's new objects.
    ASSERT_TRUE(whileModal<CBackgroundCorrectionDlg>(
        [&] { ASSERT_TRUE(chooseFromMenu(M::ID_PREF_BACKGROUND_CORRECTION)); },
        [&](CBackgroundCorrectionDlg* dialog) {
            wxWindow* median = dialog->GetDlgItem(IDC_BG_USER_LOCAL_MEDIAN);
            ASSERT_NE(median, nullptr);
            // The click lands near the left edge, where a radio button has its mark, and halfway
            // down: a control 20 high is clicked at (6, 10).
            click(median, {6, median->GetSize().y / 2});
            pump();
            wxWindow* ok = dialog->GetDlgItem(IDOK);
            click(ok, {ok->GetSize().x / 2, ok->GetSize().y / 2});
            pump();
        }));

    // Local Median on every object through the Background Correction pane.
    ASSERT_TRUE(chooseFromMenu(M::ID_SELECT_ALL));
    ASSERT_TRUE(chooseFromMenu(M::ID_BACKGROUND_CORRECTION));
    auto* background = dynamic_cast<InspBackgroundCorrection*>(
        main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspBackgroundCorrection)));
    ASSERT_NE(background, nullptr);
    for (unsigned i = 0; i < background->Objects()->GetCount(); ++i)
        background->Objects()->SetSelection(static_cast<int>(i));
    // Selecting rows from code sends no event in wxListBox, so the handler is called once after
    // the loop, when all rows are selected.
    background->OnObjectsSelChange();
    // The method is chosen first and then applied with the Set button, with the events pumped
    // after each click.
    wxWindow* median = background->GetDlgItem(InspBackgroundCorrection::IDC_LOCAL_MEDIAN);
    click(median, {6, median->GetSize().y / 2});
    pump();
    wxWindow* set = background->GetDlgItem(InspBackgroundCorrection::IDC_SET);
    click(set, {set->GetSize().x / 2, set->GetSize().y / 2});
    pump();

    std::string text;
    const auto first = report(frame, text);
    ASSERT_EQ(first.size(), 3u);
    for (const auto& [name, m] : first)
        EXPECT_EQ(m.method, "LocalMedian") << name;
    EXPECT_NE(text.find("LocalMedian"), std::string::npos) << "the printed report names the method\n" << text;
    // Taken while the first window is still open, because its manager does not outlast the close.
    const auto kept = looks(manager);

    // Saved, closed and reopened: every object as it was, measured again with the user's default.
    frame = saveCloseAndReopen(path);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(looks(frame->ActiveObjectManager()), kept) << "what the object file keeps came back";
    // Volumes and methods can match exactly because the default chosen above is the same Local
    // Median that was set on the objects by hand.
    EXPECT_EQ(report(frame, text), first) << "the same report";

    // Without that default a reopened object is measured without a background, and the report
    // says so.
    ASSERT_TRUE(whileModal<CBackgroundCorrectionDlg>(
        [&] { ASSERT_TRUE(chooseFromMenu(M::ID_PREF_BACKGROUND_CORRECTION)); },
        [&](CBackgroundCorrectionDlg* dialog) {
            wxWindow* none = dialog->GetDlgItem(IDC_BG_USER_NONE);
            click(none, {6, none->GetSize().y / 2});
            pump();
            wxWindow* ok = dialog->GetDlgItem(IDOK);
            click(ok, {ok->GetSize().x / 2, ok->GetSize().y / 2});
            pump();
        }));
    // Saving and reopening again makes the objects start from the new default; the objects already
    // open were measured with the old one.
    frame = saveCloseAndReopen(path);
    ASSERT_NE(frame, nullptr);
    const auto plain = report(frame, text);
    ASSERT_EQ(plain.size(), 3u);
    for (const auto& [name, m] : plain) {
        EXPECT_EQ(m.method, "None") << name;
        // Local Median takes a background off the volume, so without it each object must measure
        // more than in the first report. at() throws for a name the first report did not have,
        // which also fails the test.
        EXPECT_GT(m.volume, first.at(name).volume) << name;
    }
    EXPECT_NE(text.find("None"), std::string::npos) << text;
}

} // namespace
