// NotificationsTest.cpp -- what other programs tell the main frame (a finished scan through a named
// event and shared memory, a finished separation) and the application's File Delete and undoing of
// a separation, on files opened by the program.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CDeleteDlg.h>
#include <shellwx/CMainFrame.h>

#include <imag/DataSet.h>
#include <os/NamedObjects.h>
#include <os/Spawn.h>
#include <shell/CBlotaraImageDoc.h>

#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>
#include <ui/MessageBox.h>
#include <ui/RegisteredMessage.h>

#include <wx/listbox.h>
#include <wx/testing.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Answers the Delete dialog: the file `path` chosen from the list of its folder and Delete
// pressed, or Cancel when `path` is empty.
class DeleteAnswer : public wxExpectModalBase<CDeleteDlg, DeleteAnswer> {
public:
    explicit DeleteAnswer(std::string path) : m_path(std::move(path)) { }

protected:
    // Runs in place of the dialog's modal loop, and the returned id becomes the result of
    // ShowModal. It goes through the same events as a user, so that the dialog's own handlers take
    // in the choice.
    int OnInvoked(CDeleteDlg* dialog) const override
    {
        if (m_path.empty())
            return wxID_CANCEL;
        const fs::path path(m_path);
        // Fills the list with the files of the folder; the search below would find nothing before
        // that.
        dialog->ShowFolder(path.parent_path().string());
        auto* files = dynamic_cast<wxListBox*>(dialog->GetDlgItem(CDeleteDlg::kFiles));
        // A missing list control and a missing file name both end as wxNOT_FOUND and are handled
        // together below.
        const int index =
            files ? files->FindString(wxString::FromUTF8(path.filename().string())) : wxNOT_FOUND;
        if (index == wxNOT_FOUND) {
            // ASSERT cannot be used in a function that returns a value. The failure is recorded
            // and Cancel returned, so the delete command does not carry on with some other file.
            ADD_FAILURE() << m_path << " is not listed";
            return wxID_CANCEL;
        }
        files->SetSelection(index);
        // Selecting a row in code sends no event, so the event is built by hand, with the index
        // and text a real click would carry.
        wxCommandEvent chosen(wxEVT_LISTBOX, files->GetId());
        chosen.SetInt(index);
        chosen.SetString(files->GetString(static_cast<unsigned>(index)));
        chosen.SetEventObject(files);
        files->GetEventHandler()->ProcessEvent(chosen);
        // The press of the OK button is sent to the dialog as well, so its handler runs before the
        // modal result is returned.
        wxCommandEvent pressed(wxEVT_BUTTON, wxID_OK);
        pressed.SetEventObject(dialog->GetDlgItem(IDOK));
        dialog->ProcessWindowEvent(pressed);
        return wxID_OK;
    }

private:
    std::string m_path;
};

// Starts the whole application for each test and lets it work on files in a temporary folder. The
// messages list holds the texts of the message boxes, and answers holds the replies they get, in
// order.
class Notifications : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // If the start fails, main stays null and TearDown has nothing to close.
        ASSERT_TRUE(app.InitInstance(""));
        app.PreTranslateMessage(wxKeyEvent(wxEVT_KEY_DOWN));
        main = app.GetMainFrame();
        pump();
    }
    void TearDown() override
    {
        // A test that destroys the main frame itself sets main to null, which skips this block.
        // Otherwise the documents are closed before their frame goes.
        if (main != nullptr) {
            app.CloseAllDocuments(TRUE);
            pump();
            main->Destroy();
            pump();
        }
        GuiTest::TearDown();
    }
    std::string at(const std::string& name) const { return (m_root / name).string(); }
    // Writes a small gel of 40 by 30 pixels under the given name and returns its full path. An
    // existing document is not touched, only the file.
    std::string gel(const std::string& name)
    {
        geltest::Gel g;
        g.width = 40;
        g.height = 30;
        geltest::write(at(name), g);
        return at(name);
    }
    // A data set with unseparated channels 0 to 2 and `separated` separated channels.
    std::string dataSet(int separated)
    {
        const std::string ds = at("x.ds");
        EXPECT_EQ(CreateDSFile(ds.c_str(), 7), 1);
        // Makes x.DIR/UNSEP0.GEL to x.DIR/UNSEP2.GEL and enters each in the data set.
        for (int c = 0; c <= 2; ++c) {
            gel("x.DIR/UNSEP" + std::to_string(c) + ".GEL");
            setUnSepChannelName(ds.c_str(), c);
        }
        // The count is 2 although channels 0, 1 and 2 were written. The undo test expects a
        // document of size 2 from it.
        setUnSepChannelCount(ds.c_str(), 2);
        // Separated channels are numbered from 1, so 4 gives SEP1.GEL to SEP4.GEL and 0 gives
        // none.
        for (int c = 1; c <= separated; ++c) {
            gel("x.DIR/SEP" + std::to_string(c) + ".GEL");
            setSepChannelName(ds.c_str(), c);
        }
        setSepChannelCount(ds.c_str(), separated);
        // Closed here, so that the application opens the finished file by itself.
        CloseDSFile(ds.c_str());
        return ds;
    }
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }
    // Null when no child window is active, which the scan test uses to see that nothing was
    // opened.
    CDocument* activeDocument() const
    {
        CMDIChildWnd* active = main->MDIGetActive();
        return active ? active->GetActiveDocument() : nullptr;
    }
    // The sender: the path in the shared memory (without a terminating zero when `exact`), then
    // the event; the frame's poll handles it.
    void sendScan(const std::string& path, bool exact)
    {
        os::NamedMapping mapping;
        // A path of 30 characters gets a mapping of 30 bytes when exact, and of 94 otherwise. A
        // failing ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(mapping.create(CMainFrame::kLastScanFile, path.size() + (exact ? 0 : 64)));
        std::memcpy(mapping.data(), path.data(), path.size());
        os::NamedEvent event;
        // The event is opened and not created: it must already exist on the side of the running
        // program.
        ASSERT_TRUE(event.open(CMainFrame::kScanNotify));
        ASSERT_TRUE(event.set());
        main->PollNotifications(); // the mapping is held until the notification was handled
        pump();
    }

    // Declared before app, so the folder is removed only after the application object is gone.
    testkit::TempRoot m_root;
    CBlotaraApp app;
    CMainFrame* main = nullptr;
};

// Three notifications: the first gel, a second one, and the first again. The last must bring the
// open document to the front and not load it a second time.
TEST_F(Notifications, AScanOpensItsFileOrActivatesTheFrameThatShowsIt)
{
    EXPECT_NE(CMainFrame::ScanNotifyMessage(), 0u);
    // Registering the same text gives the same number in every program, which is how a sender and
    // this frame agree on the message.
    EXPECT_EQ(CMainFrame::ScanNotifyMessage(), ui::registerWindowMessage("scan_scannotify"));
    EXPECT_NE(CMainFrame::SeparationDoneMessage(), CMainFrame::SyncFluorsMessage());

    // No mapping: nothing happens.
    EXPECT_EQ(main->OnScanNotify(0, 0), 0);
    EXPECT_EQ(activeDocument(), nullptr);

    const std::string first = gel("first.gel");
    const std::string second = gel("second.gel");
    sendScan(first, true); // the path fills the mapping: read within its size
    CDocument* firstDoc = activeDocument();
    ASSERT_NE(firstDoc, nullptr);
    EXPECT_EQ(fs::path(firstDoc->GetPathName()), fs::path(first));
    sendScan(second, false);
    ASSERT_NE(activeDocument(), firstDoc);
    sendScan(first, false);
    EXPECT_EQ(activeDocument(), firstDoc) << "the open gel's frame comes to the front";
    EXPECT_EQ(app.FindOpenDocument(second.c_str()) != nullptr, true);
    EXPECT_TRUE(messages.empty());
}

// Here the sender is a separate process, so the event and the shared memory really cross a process
// boundary and the frame's own timer has to notice them.
TEST_F(Notifications, TheTestSenderIsHeardThroughThePoll)
{
    const std::string path = gel("scanned.gel");
    const pid_t sender = os::spawnProcess(BLOTARA_NOTIFY, {"blotara_notify", "scan", path, "60000"});
    ASSERT_GT(sender, 0);
    // The frame polls every 100 ms; the sender holds the shared memory until it is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stops as soon as the document is open; the 20 seconds only limit how long a failing run
    // takes.
    while (app.FindOpenDocument(path.c_str()) == nullptr && std::chrono::steady_clock::now() < deadline)
        pump(1);
    EXPECT_NE(app.FindOpenDocument(path.c_str()), nullptr);
    ::kill(sender, SIGTERM);
    // Waiting for the killed sender leaves no zombie process behind before the second one starts.
    int status = 0;
    ::waitpid(sender, &status, 0);

    // Without the program's event the sender reports that nobody listens.
    app.CloseAllDocuments(TRUE);
    pump();
    // The frame has to be gone, so that the next sender finds no event to open.
    main->Destroy();
    pump();
    const pid_t lonely = os::spawnProcess(BLOTARA_NOTIFY, {"blotara_notify", "separation"});
    ASSERT_GT(lonely, 0);
    ::waitpid(lonely, &status, 0);
    // The exit code has a meaning only if the process ended by itself and not through a signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The frame was destroyed above, so TearDown must not touch it again.
    main = nullptr;
}

// Answering No to the undo question keeps the separation, yet the other work of the handler is
// still done.
TEST_F(Notifications, SeparationDoneWithNoKeepsTheLogsButSyncsTheDataSetAndDropsTemporaryFiles)
{
    const std::string ds = dataSet(4);
    touch(at("x.DIR/SEP1.log"));
    touch(at("x.DIR/UNSEP1T.GEL"));
    touch(at("x.DIR/UNSEP2T.GEL"));
    // Removed first, so that finding it at the end shows that it was written in the meantime.
    fs::remove(at("x.DIR/x.ds"));
    ASSERT_NE(app.OpenDocumentFile(ds.c_str()), nullptr);
    pump();
    // Drops what opening the data set may have reported, so the list holds only the messages of
    // the separation handler.
    messages.clear();
    answers = {IDNO};
    EXPECT_EQ(main->OnSeparationDone(0, 0), 1);
    EXPECT_EQ(messages, (std::vector<std::string>{"Are you sure you want to undo fluorochrome separation?"}));
    EXPECT_TRUE(fs::exists(at("x.DIR/SEP1.log")));
    EXPECT_TRUE(fs::exists(at("x.DIR/x.ds"))) << "the data-set file is copied into its folder";
    EXPECT_FALSE(fs::exists(at("x.DIR/UNSEP1T.GEL")));
    EXPECT_FALSE(fs::exists(at("x.DIR/UNSEP2T.GEL")));
    // The four separated channels are still entered in the data set.
    EXPECT_EQ(getSepChannelCount(ds.c_str()), 4);
}

// Answering Yes deletes the separated images and logs, sets the separated count to 0 and opens the
// data set again. The second message comes with that result, since the images are now unseparated.
TEST_F(Notifications, UndoingASeparationReopensTheUnseparatedDataSet)
{
    const std::string ds = dataSet(4);
    touch(at("x.DIR/SEP1.log"));
    touch(at("x.DIR/SEP2.log"));
    ASSERT_NE(app.OpenDocumentFile(ds.c_str()), nullptr);
    pump();
    messages.clear();
    answers = {IDYES};
    EXPECT_EQ(main->OnSeparationDone(0, 0), 1);
    pump();
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Are you sure you want to undo fluorochrome separation?",
                                        "Images have not been separated by Tintiva.\nQuantitation may "
                                        "not be accurate!"}));
    EXPECT_EQ(getSepChannelCount(ds.c_str()), 0);
    for (int c = 1; c <= 4; ++c)
        EXPECT_FALSE(fs::exists(at("x.DIR/SEP" + std::to_string(c) + ".GEL"))) << c;
    EXPECT_FALSE(fs::exists(at("x.DIR/SEP1.log")));
    EXPECT_FALSE(fs::exists(at("x.DIR/SEP2.log")));
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(activeDocument());
    ASSERT_NE(doc, nullptr) << "the data set is open again";
    // Checked on the reopened document as well as in the file, so a stale count in memory would
    // show.
    EXPECT_EQ(doc->nGetSepCount(), 0);
    EXPECT_EQ(doc->GetSize(), 2);

    // Without unseparated channel 2 the undo is refused.
    fs::remove(at("x.DIR/UNSEP2.GEL"));
    messages.clear();
    // The question is still asked before the refusal, so an answer is needed, and the refusal is
    // the last message.
    answers = {IDYES};
    EXPECT_EQ(app.UndoFluorochromeSeparation(), FALSE);
    EXPECT_EQ(messages.back(), "Unseparated files do not exist!\nYou can not undo separation");
}

// Five rounds with the delete dialog: a data set with an open channel image, the data set itself
// open, No, Yes, and a file that is not a data set. A cancelled dialog ends the test.
TEST_F(Notifications, DeleteRefusesOpenFilesAndRemovesADataSetWithItsFolder)
{
    const std::string ds = dataSet(2);
    // A channel image of the data set open as a gel of its own.
    const std::string channel = at("x.DIR/UNSEP1.GEL");
    ASSERT_NE(app.OpenDocumentFile(channel.c_str()), nullptr);
    pump();
    messages.clear();

    answers = {IDYES};
    wxTEST_DIALOG(app.OnFileDelete(), DeleteAnswer(ds));
    // The question comes first and the check for open files after it, so Yes alone does not delete
    // anything.
    EXPECT_EQ(messages, (std::vector<std::string>{"DELETE FILE\n" + ds + " AND ALL ASSOCIATED FILES?",
                                                  "You can not delete an open file!"}));
    EXPECT_TRUE(fs::exists(ds));
    // Closes the channel image, so that the next refusal can only come from the open data set.
    app.CloseAllDocuments(TRUE);
    pump();

    // An open data set is refused too.
    ASSERT_NE(app.OpenDocumentFile(ds.c_str()), nullptr);
    pump();
    messages.clear();
    answers = {IDYES};
    wxTEST_DIALOG(app.OnFileDelete(), DeleteAnswer(ds));
    EXPECT_EQ(messages.back(), "You can not delete an open file!");
    EXPECT_TRUE(fs::exists(ds));
    app.CloseAllDocuments(TRUE);
    pump();

    messages.clear();
    answers = {IDNO};
    wxTEST_DIALOG(app.OnFileDelete(), DeleteAnswer(ds));
    EXPECT_TRUE(fs::exists(ds)) << "No deletes nothing";

    messages.clear();
    answers = {IDYES};
    wxTEST_DIALOG(app.OnFileDelete(), DeleteAnswer(ds));
    // Only the question was asked; a second message would be a refusal.
    EXPECT_EQ(messages.size(), 1u) << messages.back();
    EXPECT_FALSE(fs::exists(ds));
    // The channel folder goes along with the data set file.
    EXPECT_FALSE(fs::exists(at("x.DIR")));

    // A .ds file that is no data set goes as a single file.
    const std::string plain = at("plain.ds");
    touch(plain);
    answers = {IDYES};
    wxTEST_DIALOG(app.OnFileDelete(), DeleteAnswer(plain));
    EXPECT_FALSE(fs::exists(plain));
    // An empty path cancels the dialog, so no question follows and no answer is queued.
    wxTEST_DIALOG(app.OnFileDelete(), DeleteAnswer(std::string()));
}

} // namespace
