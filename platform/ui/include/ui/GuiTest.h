// GuiTest.h -- the fixture of window tests: one wx application per test binary, event pumping,
// real mouse and keyboard input, scripted message boxes, and screenshots compared with stored
// references, a picture of every window test, and the legibility check.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/window.h>

class wxFrame;
class wxMessageDialogBase;

namespace ui::testing {

/// Differences of two pictures: pixels where some channel differs by more than the threshold.
struct ImageDifference {
    bool sameSize = false;
    long long differing = 0;
    long long total = 0;
    wxImage marked; // the expected picture, dimmed, with differing pixels in red
};
ImageDifference compareImages(const wxImage& actual, const wxImage& expected, int threshold = 48);

/// What a message box shows a user: its text, the labels of its visible buttons (sorted, so a
/// test need not know the toolkit's order) and the label of the button Enter presses.
struct ShownMessageBox {
    std::string text;
    std::vector<std::string> buttons;
    std::string defaultButton;
};
ShownMessageBox readMessageBox(wxMessageDialogBase* box);

class GuiTest : public ::testing::Test {
public:
    /// What the screen shows of `window`'s client area (the window must be shown and on top).
    static wxImage capture(wxWindow* window);
    /// The same for a frame with the bars the toolkit keeps outside its client area: the client
    /// area and the status bar below it.
    static wxImage captureWithStatusBar(wxFrame* frame);

    /// Repaints `window` and checks what a user must read of it (ui/Legibility.h): every text the
    /// drawing model draws in it, every control of it and its children. Every window test calls
    /// it on the windows it shows.
    static void expectLegible(wxWindow* window);
    /// The faults expectLegible reports, one line each: what it checks, without judging.
    static std::vector<std::string> legibilityFaultsOf(wxWindow* window);
    /// expectLegible, but for the faults `placedOnPurpose` answers true for: texts a test knows to
    /// stand where they must, as a graph's peak numbers (isPeakNumberFault).
    static void expectLegibleBut(wxWindow* window,
                                 const std::function<bool(const std::string&)>& placedOnPurpose);
    /// A fault of a text that is a whole number alone: a line profile's peak number, which stands
    /// in its fixed cell over the apex (past the plot's edge over an apex at the top, or off the
    /// plot when zoomed) and in the graph table's colour, however light.
    static bool isPeakNumberFault(const std::string& fault);

    /// Where the picture of each window test lands, as <Suite>.<Test>.png: the screenshots folder
    /// of the build (CORVEX_SCREENSHOTS overrides it). The picture is the last one the test
    /// captured or compared, else the largest window it left open unless that is all one colour (then
    /// the test has no picture); every run writes it.
    static std::string screenshotFolder();
    /// Whether the running test has captured, compared or checked a picture yet: a fixture that
    /// takes its frame's picture at the end leaves the one the test chose in place.
    static bool pictureTaken();

private:
    /// Raises and repaints `window` and lets the toolkit paint it.
    static void settle(wxWindow* window);

protected:
    /// Routes message boxes to `messages`, answered from `answers` (IDOK once they run out).
    void SetUp() override;
    /// Writes the test's picture, destroys the top-level windows a test left, restores the
    /// handlers, and pumps.
    void TearDown() override;

    /// Handles every queued, pending and idle event until none is left (for at most `rounds`
    /// rounds with a few milliseconds between them, so the X server's replies arrive).
    static void pump(int rounds = 50);
    /// One round that dispatches the toolkit's queued events for at most 20 ms, then the pending
    /// and idle ones: for a loop that waits for a condition while a child program streams events
    /// faster than the windows handle them, which a round of pump would follow for seconds.
    static void pumpBriefly();
    /// While one lives, every pump of the fixture (and so every click, key and picture) stops
    /// dispatching after `budget` even when the queue has not run dry: a window fed without a pause
    /// (a run recording on a loaded machine) is never quiet, and a pump would last as long as the
    /// feed. The checks after it wait for their condition with pumpBriefly.
    class PumpBudget {
    public:
        explicit PumpBudget(std::chrono::milliseconds budget);
        ~PumpBudget();
        PumpBudget(const PumpBudget&) = delete;
        PumpBudget& operator=(const PumpBudget&) = delete;

    private:
        std::chrono::milliseconds m_previous;
    };

    /// Real input through the X server: a click at `clientPoint` of `window` with the buttons'
    /// modifiers held (wxMOD_SHIFT, wxMOD_CONTROL), a key press with modifiers, typed text.
    static void click(wxWindow* window, wxPoint clientPoint, int modifiers = 0,
                      int button = wxMOUSE_BTN_LEFT);
    static void key(int keyCode, int modifiers = 0);
    static void type(const char* text);
    /// A drag with the left button from `from` to `to` (client points of `window`), through a few
    /// points between, as a hand would move.
    static void drag(wxWindow* window, wxPoint from, wxPoint to);
    /// Moves the pointer to `clientPoint` of `window` through the window system and returns at
    /// once: the move waits in the queue until the next pump (the input simulator's moves are
    /// handled before it returns).
    static void movePointer(wxWindow* window, wxPoint clientPoint);
    /// Picks the item `commandId` (the program's command number) of `frame`'s menu bar as a click
    /// picks it: its popup opened (the open event, then its items brought up to date), a check item
    /// changing its mark first, a grayed item sending nothing. False when the item is missing or
    /// grayed.
    static bool chooseFromMenuBar(wxFrame* frame, int commandId);

    /// Calls `open`, which shows a modal window, and hands each shown top-level window to `inside`
    /// from within the modal loop until `inside` answers true (it has looked at the window and
    /// closed it). False when no window was taken before `open` returned and the events after it
    /// were handled.
    static bool whileShown(const std::function<void()>& open, const std::function<bool(wxWindow*)>& inside);
    /// The same for the first shown dialog of type `Dialog`.
    template <class Dialog>
    static bool whileModal(const std::function<void()>& open, const std::function<void(Dialog*)>& inside)
    {
        return whileShown(open, [&inside](wxWindow* window) {
            auto* dialog = dynamic_cast<Dialog*>(window);
            if (dialog)
                inside(dialog);
            return dialog != nullptr;
        });
    }

    /// Compares `actual` with the PNG at `referencePath`: at most 0.5 % of the pixels may differ
    /// by more than 48 in a channel. On failure the actual picture and a difference picture are
    /// written to the working folder beside the test's name. CORVEX_WRITE_REFERENCES=1 writes the
    /// reference instead (to make or renew it on purpose).
    static void expectMatchesReference(const wxImage& actual, const std::string& referencePath);

    std::vector<std::string> messages;
    std::deque<int> answers;
};

} // namespace ui::testing
