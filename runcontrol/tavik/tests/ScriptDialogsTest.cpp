// ScriptDialogsTest.cpp -- the dialogs a protocol stops at, driven through the display: the
// countdown, the keys that must not end them, the plate check, the arrays question, the end of
// the injection time over a marker dialog and a message box, and the password prompt.
#include <tavikui/PasswordDlg.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/ScriptDialogs.h>
#include <tavikcore/TavikDoc.h>

#include <platewise/PsdFile.h>

#include <os/Clock.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include "FakeViews.h"

#include <functional>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

class ScriptViews : public FakeViews {
public:
    int focusAnswer = IDOK;
    int focusRuns = 0;
    int RunFocusDialog(BOOL protocolMode) override
    {
        EXPECT_TRUE(protocolMode);
        ++focusRuns;
        return focusAnswer;
    }
};

struct Driver : ui::testing::GuiTest {
    using GuiTest::capture;
    using GuiTest::click;
    using GuiTest::expectMatchesReference;
    using GuiTest::key;
    using GuiTest::pump;
    using GuiTest::type;
};

wxDialog* topModal()
{
    wxDialog* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->IsShownOnScreen())
            found = d;
    return found;
}

// Runs `script` on the innermost modal dialog once it is on screen (polled, with a deadline). The
// polls are timer ticks, not queued calls: a call that queues itself again is run again before the
// display's events, so a dialog that a click opens would never come up while it polls.
class ModalPoller : public wxTimer {
public:
    ModalPoller(std::function<void(wxDialog*)> script, wxDialog* above)
        : m_script(std::move(script)), m_above(above)
    {
        StartOnce(10);
    }
    void Notify() override
    {
        wxDialog* dialog = topModal();
        if (dialog && dialog != m_above) {
            std::function<void(wxDialog*)> script = std::move(m_script);
            // The script may run nested loops that outlast this tick: the poller goes first.
            delete this;
            Driver::pump();
            script(dialog);
        } else if (--m_triesLeft > 0)
            StartOnce(10);
        else
            delete this;
    }

private:
    std::function<void(wxDialog*)> m_script;
    wxDialog* m_above;
    int m_triesLeft = 500;
};

void whenModal(std::function<void(wxDialog*)> script, wxDialog* above = nullptr)
{
    new ModalPoller(std::move(script), above);
}

// Escape as the toolkit hands it to a dialog: a char hook event, which also reaches the toolkit's
// own handling that would press OK for a dialog without a Cancel button.
void pressEscape(wxDialog* dialog)
{
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(wxWindow::FindFocus() ? wxWindow::FindFocus() : dialog);
    dialog->ProcessWindowEvent(escape);
    Driver::pump();
}

void pressButton(wxDialog* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(ui::wxIdOf(id));
    ASSERT_NE(button, nullptr) << id;
    Driver::click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    Driver::pump();
}

class ScriptDialogs : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        CTavikDoc::SetViews(&views);
        os::setClock(&clock);
        CRepeatDialog::ms_nElapsedSeconds = 0;
    }
    void TearDown() override
    {
        os::setClock(nullptr);
        CTavikDoc::SetViews(nullptr);
        GuiTest::TearDown();
    }
    ScriptViews views;
    os::ManualClock clock;
};

} // namespace

TEST(TimeLeft, MinutesOnlyWhenThereAreAny)
{
    EXPECT_EQ(tavik::FormatTimeLeft(75), "Time Left: 01 min: 15 sec");
    EXPECT_EQ(tavik::FormatTimeLeft(9), "Time Left: 09 sec");
    EXPECT_EQ(tavik::FormatTimeLeft(60), "Time Left: 01 min: 00 sec");
    EXPECT_EQ(tavik::FormatTimeLeft(30 * 60), "Time Left: 30 min: 00 sec");
    EXPECT_EQ(tavik::FormatTimeLeft(0), "Time Left: 00 sec");
}

TEST(DialogText, SplitAtTheFirstBar)
{
    struct Case {
        const char* text;
        const char* shown;
        const char* option;
    };
    const Case cases[] = {
        {"Load the plate", "Load the plate", ""},
        {"Focus now   | Focus Dialog ", "Focus now", "Focus Dialog"},
        {"a|b|c", "a", "b|c"},
        {"|", "", ""},
    };
    for (const Case& c : cases) {
        std::string shown, option;
        tavik::SplitDialogText(c.text, shown, option);
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(option, c.option) << c.text;
    }
}

TEST_F(ScriptDialogs, NoWindowTextsAnswerAtOnce)
{
    // Nothing is shown: a dialog on screen would never be answered and the test would hang.
    EXPECT_EQ(tavik::RunScriptDialog(51816, "REPEAT_NO_WINDOW", -1), 2);
    EXPECT_EQ(tavik::RunScriptDialog(51817, "repeat_no_window", 0), 2);
    EXPECT_EQ(tavik::RunScriptDialog(51816, "Exit_Loop_No_Window", -1), 1);
    EXPECT_EQ(tavik::RunScriptDialog(51813, "no dialog", -1), 0);
}

TEST_F(ScriptDialogs, EscapeEndsOnlyTheArraysDialog)
{
    // Confirm: Escape does nothing, Continue goes on.
    bool stillOpen = false;
    whenModal([&](wxDialog* dialog) {
        pressEscape(dialog);
        stillOpen = dialog->IsModal() && dialog->IsShown();
        pressButton(dialog, IDOK);
    });
    EXPECT_EQ(tavik::RunScriptDialog(51811, "Load the plate", -1), IDOK);
    EXPECT_TRUE(stillOpen);

    // Repeat: Escape does nothing; Continue repeats the loop.
    stillOpen = false;
    whenModal([&](wxDialog* dialog) {
        pressEscape(dialog);
        stillOpen = dialog->IsModal() && dialog->IsShown();
        pressButton(dialog, CConfirmDialog::IDC_INJECT);
    });
    EXPECT_EQ(tavik::RunScriptDialog(51816, "Again?", -1), 2);
    EXPECT_TRUE(stillOpen);

    // Arrays: Escape refuses the start; Cancel keeps the number and lets it start.
    CTavikDoc::ms_nCapillaries = 96;
    int count = 4;
    whenModal([](wxDialog* dialog) { pressEscape(dialog); });
    EXPECT_EQ(tavik::RunArraysDialog(count), IDCANCEL);
    whenModal([](wxDialog* dialog) { pressButton(dialog, CConfirmDialog::IDC_STOP); });
    EXPECT_EQ(tavik::RunArraysDialog(count), IDOK);
    EXPECT_EQ(count, 4);
}

TEST_F(ScriptDialogs, ArraysNumberIsCheckedAndConfirmed)
{
    CTavikDoc::ms_nCapillaries = 96;
    int count = 4;
    // 7 is above 96 / 16: refused with the range message; 5 is asked about, Cancel keeps the
    // dialog, OK takes it.
    answers = {IDOK, IDCANCEL, IDOK};
    whenModal([](wxDialog* dialog) {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CConfirmDialog::IDC_NUMBER));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetValue(), "4");
        edit->ChangeValue("7");
        pressButton(dialog, IDOK);
        edit->ChangeValue("5");
        pressButton(dialog, IDOK);
        EXPECT_TRUE(dialog->IsModal());
        pressButton(dialog, IDOK);
    });
    EXPECT_EQ(tavik::RunArraysDialog(count), IDOK);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Please enter an integer between 1 and 6.");
    EXPECT_EQ(messages[1], "Please confirm the new number of arrays:\n5 (80 capillaries)");
    EXPECT_EQ(messages[2], messages[1]);
}

TEST_F(ScriptDialogs, WrongPlateIdKeepsTheDialogOpen)
{
    views.plate.csPlateID = "PLATE7";
    views.plate.csBarCode = "BC-0042";
    bool stayed = false;
    whenModal([&](wxDialog* dialog) {
        expectLegible(dialog);
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ui::wxIdOf(CConfirmDialog::IDC_PLATE)));
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        type("PLATE8");
        pump();
        pressButton(dialog, IDOK);
        stayed = dialog->IsModal();
        EXPECT_EQ(edit->GetStringSelection(), "PLATE8") << "the wrong text is selected for retyping";
        edit->ChangeValue("bc-0042");
        pressButton(dialog, IDOK);
    });
    EXPECT_EQ(tavik::RunScriptDialog(51812, "Check the plate", -1), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages, std::vector<std::string>{"Incorrect Plate ID or Bar Code"});

    // An empty field is accepted.
    whenModal([](wxDialog* dialog) { pressButton(dialog, IDOK); });
    EXPECT_EQ(tavik::RunScriptDialog(51812, "Check the plate", -1), IDOK);
}

TEST_F(ScriptDialogs, FocusDialogOptionAndStop)
{
    // Continue with the focus option runs the focus dialog; its Stop stops the protocol.
    views.focusAnswer = IDCANCEL;
    whenModal([](wxDialog* dialog) {
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CConfirmDialog::IDC_TEXT))->GetValue(),
                  "Focus the capillaries");
        pressButton(dialog, IDOK);
    });
    EXPECT_EQ(tavik::RunScriptDialog(51811, "Focus the capillaries | Focus Dialog", -1), 3);
    EXPECT_EQ(views.focusRuns, 1);
    // Stop in a confirm dialog stops at once; in a repeat dialog only after its question.
    whenModal([](wxDialog* dialog) { pressButton(dialog, CConfirmDialog::IDC_STOP); });
    EXPECT_EQ(tavik::RunScriptDialog(51811, "Go on?", -1), 3);
    answers = {IDCANCEL, IDOK};
    whenModal([](wxDialog* dialog) {
        pressButton(dialog, CConfirmDialog::IDC_STOP);
        EXPECT_TRUE(dialog->IsModal());
        pressButton(dialog, CConfirmDialog::IDC_STOP);
    });
    EXPECT_EQ(tavik::RunScriptDialog(51816, "Again?", -1), 3);
    EXPECT_EQ(messages, (std::vector<std::string>{"Are you sure you want to stop the protocol?",
                                                  "Are you sure you want to stop the protocol?"}));
    // Break asks the discontinue question and, on OK, goes on with 1.
    messages.clear();
    whenModal([](wxDialog* dialog) { pressButton(dialog, IDOK); });
    EXPECT_EQ(tavik::RunScriptDialog(51816, "Again?", -1), IDOK);
    EXPECT_EQ(messages,
              std::vector<std::string>{
                  "Are you sure you want to discontinue sample injection and proceed with the run?"});
}

TEST_F(ScriptDialogs, SampleInjectionCountsDown)
{
    CProtocolOptions::Get().m_nInjectionTimeout = 2;
    CRepeatDialog::ms_nElapsedSeconds = 45; // 120 - 45 = 75 seconds left
    std::string shown;
    whenModal([&](wxDialog* dialog) {
        shown = dynamic_cast<CDialog*>(dialog)->GetDlgItemText(CConfirmDialog::IDC_COUNTDOWN);
        const wxImage picture = capture(dialog);
        expectMatchesReference(picture, CORVEX_TEST_DATA "/sample-injection.png");
        expectLegible(dialog);
        clock.advance(std::chrono::seconds(66));
        pump();
        EXPECT_EQ(dynamic_cast<CDialog*>(dialog)->GetDlgItemText(CConfirmDialog::IDC_COUNTDOWN),
                  "Time Left: 09 sec");
        EXPECT_TRUE(dialog->IsModal());
        clock.advance(std::chrono::seconds(9));
        pump();
    });
    CRepeatDialog dialog(1);
    EXPECT_EQ(CRepeatDialog::ms_nElapsedSeconds, 0) << "the dialog took the elapsed time over";
    EXPECT_EQ(dialog.GetSecondsLeft(), 75);
    dialog.m_csText = "Load the next plate and press Inject.";
    EXPECT_EQ(dialog.DoModal(), 100);
    EXPECT_EQ(shown, "Time Left: 01 min: 15 sec");
    CProtocolOptions::Get().m_nInjectionTimeout = 15;
}

namespace {

// The injection preparation as it looks when the sheet asks for a marker name: its message box
// is up and the marker dialog runs.
class PreparingRepeatDialog : public CRepeatDialog {
public:
    using CRepeatDialog::CRepeatDialog;
    int markerResult = 0;
    bool stillModal = false;

protected:
    BOOL PrepareInjection(CPSDFileAddInjection&) override
    {
        static const ui::DialogTemplate kMarker{230,
                                                "Specify Marker Name/Plate ID",
                                                160,
                                                40,
                                                {{ui::ControlKind::Button, IDOK, "OK", 55, 15, 50, 14}}};
        CPSDFileAddInjection::AsyncMessageBox("Could not load the sheet", MB_OK, 0);
        CDialog marker(kMarker, this);
        m_pMarkerDialog = static_cast<CDialog*>(&marker);
        markerResult = marker.DoModal();
        stillModal = IsModal();
        return FALSE;
    }
};

} // namespace

TEST_F(ScriptDialogs, TimeOutClosesMarkerDialogAndMessageBoxFirst)
{
    CProtocolOptions::Get().m_nInjectionTimeout = 1;
    PreparingRepeatDialog dialog(2);
    dialog.m_csText = "Inject";
    bool boxWasOpen = false;
    whenModal([&](wxDialog* outer) {
        whenModal(
            [&](wxDialog*) {
                boxWasOpen = true;
                clock.advance(std::chrono::seconds(61));
                pump();
            },
            outer);
        // Inject with an empty field is allowed: no sheet is required and none remains.
        pressButton(outer, CConfirmDialog::IDC_INJECT);
    });
    EXPECT_EQ(dialog.DoModal(), 100);
    EXPECT_TRUE(boxWasOpen);
    EXPECT_EQ(dialog.markerResult, 2);
    EXPECT_TRUE(dialog.stillModal) << "the repeat dialog ends after the marker dialog";
    EXPECT_FALSE(CPSDFileAddInjection::CloseMessageBox()) << "the preparation's box was closed";
    CProtocolOptions::Get().m_nInjectionTimeout = 15;
}

TEST_F(ScriptDialogs, WrongPasswordIsRefusedInTheDialog)
{
    // The installation's default password; nothing is set under the registry.
    answers = {IDOK};
    whenModal([](wxDialog* dialog) {
        EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(CPasswordDlg::IDC_PASSWORD));
        type("WQK");
        pump();
        pressButton(dialog, IDOK);
        EXPECT_TRUE(dialog->IsModal());
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CPasswordDlg::IDC_PASSWORD));
        EXPECT_EQ(edit->GetValue(), "");
        EXPECT_EQ(wxWindow::FindFocus(), edit);
        type("wqk");
        pump();
        key(WXK_RETURN);
    });
    CPasswordDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_csPassword, "wqk");
    EXPECT_EQ(messages, std::vector<std::string>{"This is not a valid password"});
    whenModal([](wxDialog* dialog) { pressButton(dialog, IDCANCEL); });
    EXPECT_EQ(CPasswordDlg().DoModal(), IDCANCEL);
}
