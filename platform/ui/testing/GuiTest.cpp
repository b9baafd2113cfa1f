// GuiTest.cpp -- the window-test fixture and the one wx application of a test binary.
#include <ui/GuiTest.h>

#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/Legibility.h>
#include <ui/MessageBox.h>
#include <ui/ScreenPicture.h>
#include <ui/View.h>

#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/control.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace ui::testing {

namespace {

// The application lives from before the first test to after the last; wx cannot be started twice
// in one process.
class WxEnvironment : public ::testing::Environment {
public:
    // Does by hand what wxEntry would do, but stops before running a main loop, since the test
    // framework owns the flow of control. The application object has to be set before
    // wxEntryStart, which would otherwise look for one of its own, and the image handlers have to
    // be there before a PNG is read or written.
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "guitest";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run window tests under Xvfb";
        wxTheApp->CallOnInit();
        wxInitAllImageHandlers();
        m_loop = new wxGUIEventLoop;
        // This loop is never run. Making it active is what lets pumpRound find it through
        // GetActive and dispatch its events one at a time; with no active loop a pump would handle
        // only pending and idle work.
        wxEventLoopBase::SetActive(m_loop);
    }
    void TearDown() override
    {
        // Destroyed top-level windows are deleted in idle processing, so a few rounds run while
        // the application still exists. The order after that matters too: the loop is made
        // inactive before it is deleted, and wxEntryCleanup, which ends the application, comes
        // last.
        GuiTest_pumpForTeardown();
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        wxEntryCleanup();
    }
    static void GuiTest_pumpForTeardown()
    {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }

private:
    wxGUIEventLoop* m_loop = nullptr;
};

// The variable exists for its initializer, which registers the environment during static
// initialization, before the tests run. The test framework takes ownership of the object, so
// nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// The last picture the running test captured or compared: the one its screenshot shows.
wxImage& lastPicture()
{
    static wxImage picture;
    return picture;
}

// Needs a valid picture. Each pixel is compared with the first, three bytes at a time from the
// second pixel on: a 2x1 picture has 6 bytes and gives one comparison, at i = 3, and a 1x1 picture
// counts as one colour without one.
bool oneColour(const wxImage& picture)
{
    const unsigned char* p = picture.GetData();
    const std::size_t bytes = std::size_t(picture.GetWidth()) * picture.GetHeight() * 3;
    for (std::size_t i = 3; i < bytes; i += 3)
        if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2])
            return false;
    return true;
}

void writeScreenshot()
{
    // The picture is taken over and the shared one cleared at once, so the next test starts with
    // none and pictureTaken answers for that test alone.
    wxImage picture = lastPicture();
    lastPicture() = wxImage();
    // Remembers whether the test itself captured or compared something. A chosen picture is
    // written even if it is all one colour; only the fallback below is dropped for being blank.
    const bool chosen = picture.IsOk();
    if (!chosen) {
        // Fallback for a test without a picture: the shown top-level window with the largest area,
        // the first one found winning a tie. It relies on TearDown calling this before it destroys
        // the windows.
        wxWindow* largest = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (w->IsShown() &&
                (!largest || w->GetSize().GetWidth() * w->GetSize().GetHeight() >
                                 largest->GetSize().GetWidth() * largest->GetSize().GetHeight()))
                largest = w;
        if (largest) {
            picture = GuiTest::capture(largest);
            // capture has just stored its result as the last picture; without this reset the next
            // test would seem to have chosen one.
            lastPicture() = wxImage();
        }
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which would be read as folders:
    // "Sizes/GridTest.draws/0" becomes "Sizes_GridTest.draws_0".
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path folder = GuiTest::screenshotFolder();
    std::error_code error;
    // A test that chose no picture and left nothing drawn on screen has none: an empty frame
    // would only hide the pictures that show something, and an older run's picture is stale.
    if (!chosen && (!picture.IsOk() || oneColour(picture))) {
        // The overload with an error code does not throw, so a picture that was never there is no
        // problem.
        std::filesystem::remove(folder / (name + ".png"), error);
        return;
    }
    // A failure here is not looked at by itself; it shows up as a failed SaveFile just below.
    std::filesystem::create_directories(folder, error);
    if (!picture.IsOk() ||
        !picture.SaveFile(wxString::FromUTF8((folder / (name + ".png")).string()), wxBITMAP_TYPE_PNG))
        ADD_FAILURE() << "could not write the picture of " << name << " to " << folder;
}

// The cap height of a control's own font; the suite's faces as in the drawing model.
int capHeightOf(const wxFont& font)
{
    // Points become pixels at 96 to the inch, then a fixed share of the em is taken. A 10 point
    // font has an em of 13.33, which gives a cap height of 10 for a proportional face (9.6
    // rounded) and 9 for a fixed-width one (8.8 rounded).
    const double em = font.GetFractionalPointSize() * 96.0 / 72.0;
    return int(std::lround(em * (font.IsFixedWidth() ? 0.66 : 0.72)));
}

// Builds the name that reports show, such as "wxButton#5100 'OK'"; the quoted part is left out
// when the label is empty.
std::string controlName(const wxWindow* w)
{
    std::string name =
        w->GetClassInfo() ? std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) : "window";
    name += "#" + std::to_string(w->GetId());
    const wxString label = w->GetLabel();
    if (!label.empty())
        name += " '" + std::string(label.utf8_str()) + "'";
    return name;
}

// The room a control's label has: the toolkit pads a button's label, sets a mark before a check
// box's or radio button's and starts a group frame's a pixel or two in. A static text may reach its
// edge; one pixel of measuring between the device and the toolkit is forgiven.
void fitLabel(const wxWindow* w, PlacedControl& c)
{
    // The chain also decides what is measured at all. A button with a bitmap, a static text that
    // may shorten itself with an ellipsis and every other kind of window end in the return, which
    // leaves labelWidth and labelRoom as they were. A plain static text passes with an inset of 0.
    int inset = 0;
    if (dynamic_cast<const wxStaticBox*>(w))
        inset = 4;
    else if (dynamic_cast<const wxCheckBox*>(w) || dynamic_cast<const wxRadioButton*>(w))
        inset = 20;
    else if (const auto* button = dynamic_cast<const wxButton*>(w); button && !button->GetBitmap().IsOk())
        inset = 8;
    else if (const auto* text = dynamic_cast<const wxStaticText*>(w);
             !text || text->HasFlag(wxST_ELLIPSIZE_END | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_START))
        return;
    // Mnemonic markers are not drawn as characters, so they must not add to the width.
    const wxString label = wxControl::RemoveMnemonics(w->GetLabel());
    if (label.empty())
        return;
    int widest = 0;
    wxClientDC dc(const_cast<wxWindow*>(w));
    dc.SetFont(w->GetFont());
    // The null escape character switches escaping off, so a backslash in a label stays ordinary
    // text. For a label of several lines the widest one counts.
    for (const wxString& line : wxSplit(label, '\n', '\0')) {
        wxCoord width = 0, height = 0;
        dc.GetTextExtent(line, &width, &height);
        widest = std::max(widest, int(width));
    }
    c.labelWidth = widest;
    // The extra 1 is the forgiven pixel: a button 80 wide has room for 80 - 8 + 1 = 73, a check
    // box 100 wide for 81.
    c.labelRoom = int(c.rect.Width()) - inset + 1;
}

// Walks the tree depth first and adds a parent before its children. A hidden child is skipped with
// all below it, as is a top-level window, which is placed on the screen and not inside its parent.
// subtree gets the same windows as out, and the caller puts the root into it beforehand.
void placeControls(const wxWindow* parent, std::vector<PlacedControl>& out,
                   std::vector<const wxWindow*>& subtree)
{
    for (const wxWindow* child : parent->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        subtree.push_back(child);
        PlacedControl c;
        c.name = controlName(child);
        const wxRect r = child->GetRect();
        c.rect = CRect(r.x, r.y, r.x + r.width, r.y + r.height);
        const wxSize client = parent->GetClientSize();
        c.parentClient = CSize(client.x, client.y);
        // A frame's status and tool bars lie beside its client area by design: they are held
        // to the frame's whole inside instead.
        const auto* frame = dynamic_cast<const wxFrame*>(parent);
        // Grows the allowed area just enough to take in the bar: with a client height of 400 and a
        // status bar 24 high at y = 400, the height becomes 424.
        if (frame && (child == frame->GetStatusBar() || child == frame->GetToolBar()))
            c.parentClient = CSize(std::max(client.x, r.x + r.width), std::max(client.y, r.y + r.height));
        // A book's pages lie below its tabs, inside the book but outside what it calls its client;
        // the window system may report them from an origin of its own, so they are placed by screen.
        if (const auto* book = dynamic_cast<const wxBookCtrlBase*>(parent);
            book && book->FindPage(child) != wxNOT_FOUND) {
            const wxRect s = child->GetScreenRect();
            const wxPoint o = parent->GetScreenPosition();
            c.rect = CRect(s.x - o.x, s.y - o.y, s.x - o.x + s.width, s.y - o.y + s.height);
            c.parentClient = CSize(parent->GetSize().x, parent->GetSize().y);
        }
        c.parent = parent;
        c.container =
            dynamic_cast<const wxStaticBox*>(child) != nullptr || child->GetName() == ui::kFrameName;
        c.scrolled = child->GetName() == ui::kScrolledSurfaceName;
        const auto* control = dynamic_cast<const wxControl*>(child);
        // Only controls with a label get a cap height; for the others the field keeps its initial
        // value.
        if (control && !control->GetLabel().empty())
            c.capHeight = capHeightOf(child->GetFont());
        fitLabel(child, c);
        out.push_back(c);
        placeControls(child, out, subtree);
    }
}

// Marks the whole tree for repainting, because the text and line watchers only hear of what is
// drawn while they are set. Top-level children are left out, as in placeControls.
void invalidateViews(wxWindow* window)
{
    if (auto* view = dynamic_cast<CView*>(window))
        view->Invalidate();
    window->Refresh();
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            invalidateViews(child);
}

} // namespace

std::string GuiTest::screenshotFolder()
{
    // A variable that is set but empty counts as unset, and the folder compiled in is used.
    const char* folder = std::getenv("CORVEX_SCREENSHOTS");
    return folder && *folder ? folder : CORVEX_SCREENSHOTS;
}

void GuiTest::expectLegible(wxWindow* window)
{
    ASSERT_TRUE(window);
    std::string report;
    for (const std::string& fault : legibilityFaultsOf(window))
        report += "\n  " + fault;
    EXPECT_TRUE(report.empty()) << controlName(window) << " is hard to read:" << report;
}

void GuiTest::expectLegibleBut(wxWindow* window,
                               const std::function<bool(const std::string&)>& placedOnPurpose)
{
    ASSERT_TRUE(window);
    std::string report;
    // The predicate returns true for a fault to be forgiven. With an empty function nothing is
    // forgiven, and the check equals expectLegible.
    for (const std::string& fault : legibilityFaultsOf(window))
        if (!placedOnPurpose || !placedOnPurpose(fault))
            report += "\n  " + fault;
    EXPECT_TRUE(report.empty()) << controlName(window) << " is hard to read:" << report;
}

// Recognises a fault by its wording: "text '1234' at ..." matches, while "text '12.5' at ..." does
// not because of the point. An empty text is refused explicitly, since the digit test at the end
// would let it through.
bool GuiTest::isPeakNumberFault(const std::string& fault)
{
    const std::string head = "text '";
    if (fault.rfind(head, 0) != 0)
        return false;
    const std::size_t end = fault.find("' at ", head.size());
    if (end == std::string::npos || end == head.size())
        return false;
    const std::string text = fault.substr(head.size(), end - head.size());
    return text.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> GuiTest::legibilityFaultsOf(wxWindow* window)
{
    // Sizes set a moment ago reach GTK's allocation only in the next event round; a paint forced
    // before that would measure texts placed for the new size against the old client area, a
    // picture the screen never shows.
    pump();
    std::vector<PlacedControl> controls;
    std::vector<const wxWindow*> subtree{window};
    placeControls(window, controls, subtree);
    // Compares addresses only, so a watcher's untyped window pointer can be looked up without
    // being dereferenced.
    auto ours = [&](const void* w) { return std::find(subtree.begin(), subtree.end(), w) != subtree.end(); };
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;
    // Both watchers hold references to this function's locals, so they have to be taken off again
    // before it returns. Drawing that names no window is kept, since it cannot be assigned to
    // another one.
    ui::setTextWatcher([&](const DrawnText& t) {
        if (!t.window || ours(t.window))
            texts.push_back(t);
    });
    ui::setLineWatcher([&](const DrawnLine& l) {
        if (!l.window || ours(l.window))
            lines.push_back(l);
    });
    window->Raise();
    invalidateViews(window);
    window->Update();
    for (int i = 0; i < 6; ++i) {
        pump();
        wxMilliSleep(20);
    }
    pump();
    // Taken off before the capture below, which repaints the window through settle and would
    // otherwise record the same texts a second time.
    ui::setTextWatcher({});
    ui::setLineWatcher({});
    // The checked window is what the test's picture shows, unless the test captures a later one;
    // its pixels show what each text stands out from.
    if (!window->IsShownOnScreen())
        return legibilityFaults(texts, controls, lines);
    // A frame's picture takes in its status bar, which may be all it shows.
    auto* frame = dynamic_cast<wxFrame*>(window);
    const wxImage image = frame && frame->GetStatusBar() ? captureWithStatusBar(frame) : capture(window);
    ShownPicture picture;
    picture.width = image.GetWidth();
    picture.height = image.GetHeight();
    // The span only borrows the pixels; image has to stay alive until legibilityFaults has
    // returned.
    picture.rgb =
        std::span<const unsigned char>(image.GetData(), std::size_t(picture.width) * picture.height * 3);
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    // Translates a window's client corner into picture coordinates: a child at screen (130, 90) in
    // a window whose client area starts at (100, 50) lies at (30, 40). Drawing with no window,
    // from outside the subtree or on a window not on screen has no place in the picture.
    picture.origin = [&](const void* drawnOn) -> std::optional<CPoint> {
        if (!drawnOn || !ours(drawnOn))
            return std::nullopt;
        // The cast relies on the check above: ours has found this very address among the windows
        // of the subtree.
        const auto* w = static_cast<const wxWindow*>(drawnOn);
        if (!w->IsShownOnScreen())
            return std::nullopt;
        const wxPoint at = w->ClientToScreen(wxPoint(0, 0)) - origin;
        return CPoint(at.x, at.y);
    };
    return legibilityFaults(texts, controls, lines, &picture);
}

void GuiTest::SetUp()
{
    ASSERT_TRUE(wxTheApp) << "the wx application did not start";
    // Stands in for the user: each message is recorded and answered from the front of the queue.
    // With answers IDNO and IDYES the first box gets IDNO, the second IDYES and any later one
    // IDOK. The handler holds this fixture, so TearDown must remove it.
    setMessageBoxHandler([this](std::string_view text, unsigned) {
        messages.emplace_back(text);
        if (answers.empty())
            return IDOK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

void GuiTest::TearDown()
{
    // Comes first, because the fallback picture needs the test's windows still shown.
    writeScreenshot();
    setMessageBoxHandler({});
    setPopupMenuHandler({});
    for (wxWindow* w : wxTopLevelWindows)
        w->Destroy();
    pump();
}

namespace {

// One round of pump: the toolkit's queued events (all of them, or those that come before
// `share` runs out), then the pending and idle ones. True when there was anything to handle.
bool pumpRound(std::optional<std::chrono::milliseconds> share)
{
    bool busy = false;
    // Without a share this time is never looked at, and the loop runs until the queue is empty.
    // The clock is read between events, so one long handler can overrun the share, and a share of
    // 0 skips straight to the pending and idle work.
    const auto end = std::chrono::steady_clock::now() + share.value_or(std::chrono::milliseconds(0));
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop && loop->Pending() && (!share || std::chrono::steady_clock::now() < end)) {
        loop->Dispatch();
        busy = true;
    }
    if (wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        busy = true;
    }
    if (wxTheApp->ProcessIdle())
        busy = true;
    return busy;
}

} // namespace

namespace {

// Zero: no budget, a pump runs until the queue is quiet.
std::chrono::milliseconds g_pumpBudget{0};

} // namespace

// Keeps the budget it replaces and puts it back on destruction, so budgets can be nested as long
// as they end in reverse order.
GuiTest::PumpBudget::PumpBudget(std::chrono::milliseconds budget) : m_previous(g_pumpBudget)
{
    g_pumpBudget = budget;
}

GuiTest::PumpBudget::~PumpBudget()
{
    g_pumpBudget = m_previous;
}

// Stops after the given rounds, after three quiet rounds in a row or when the budget is spent,
// whichever comes first. One busy round starts the count again: quiet, quiet, busy needs three
// more quiet ones.
void GuiTest::pump(int rounds)
{
    const auto end = std::chrono::steady_clock::now() + g_pumpBudget;
    int quiet = 0;
    for (int i = 0; i < rounds && quiet < 3; ++i) {
        std::optional<std::chrono::milliseconds> share;
        if (g_pumpBudget.count() > 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= end)
                return;
            // Each round may use only what is left: with 150 ms of a 200 ms budget gone, the share
            // is 50 ms. Under a millisecond it is cut to 0.
            share = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        }
        const bool busy = pumpRound(share);
        quiet = busy ? 0 : quiet + 1;
        wxMilliSleep(busy ? 1 : 5);
    }
}

void GuiTest::pumpBriefly()
{
    // Layouts depend on the toolkit's events all coming before the idle ones, so only a caller
    // that looks again after each round gets a round cut short.
    wxMilliSleep(pumpRound(std::chrono::milliseconds(20)) ? 1 : 5);
}

namespace {

void holdModifiers(wxUIActionSimulator& sim, int modifiers, bool down)
{
    // The two arrays go together by index: each key is pressed or released when the flag at the
    // same place is set.
    const int keys[] = {WXK_SHIFT, WXK_CONTROL, WXK_ALT};
    const int flags[] = {wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT};
    for (int i = 0; i < 3; ++i)
        if (modifiers & flags[i]) {
            if (down)
                sim.KeyDown(keys[i]);
            else
                sim.KeyUp(keys[i]);
        }
}

} // namespace

void GuiTest::click(wxWindow* window, wxPoint clientPoint, int modifiers, int button)
{
    wxUIActionSimulator sim;
    // The pointer arrives and its events are handled before the button goes down. The modifiers
    // are released with the same mask afterwards; otherwise they would stay down for later input.
    sim.MouseMove(window->ClientToScreen(clientPoint));
    pump();
    holdModifiers(sim, modifiers, true);
    pump();
    sim.MouseClick(button);
    pump();
    holdModifiers(sim, modifiers, false);
    pump();
}

void GuiTest::drag(wxWindow* window, wxPoint from, wxPoint to)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(from));
    pump();
    sim.MouseDown();
    pump();
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
        // Multiplying before dividing keeps the integer steps even and lands the last one exactly
        // on the target: from (10, 10) to (50, 30) the stops are (20, 15), (30, 20), (40, 25) and
        // (50, 30).
        sim.MouseMove(window->ClientToScreen(from + (to - from) * i / kSteps));
        pump();
    }
    sim.MouseUp();
    pump();
}

// Works for an open that blocks in a modal loop, because the timer fires inside that loop, and for
// one that returns at once, because the pumps below keep it firing. inside returns true once it
// has dealt with its window; on false the next shown window is tried, and all again at the next
// tick.
bool GuiTest::whileShown(const std::function<void()>& open, const std::function<bool(wxWindow*)>& inside)
{
    bool taken = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (taken)
            return;
        for (wxWindow* window : wxTopLevelWindows) {
            if (window->IsShown() && inside(window)) {
                taken = true;
                watch.Stop();
                // Leaves the list at once, since inside may have closed windows and so changed it.
                return;
            }
        }
    });
    watch.Start(50);
    open();
    for (int i = 0; i < 100 && !taken; ++i)
        pump(5);
    // The timer's handler refers to locals of this function, so it is stopped here even if no
    // window was taken.
    watch.Stop();
    pump();
    return taken;
}

void GuiTest::key(int keyCode, int modifiers)
{
    wxUIActionSimulator sim;
    sim.Char(keyCode, modifiers);
    pump();
}

bool GuiTest::chooseFromMenuBar(wxFrame* frame, int commandId)
{
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    wxMenu* menu = nullptr;
    // FindItem also fills in the menu that holds the item, which may be a submenu; the events
    // below go through that one.
    wxMenuItem* item = bar ? bar->FindItem(ui::wxIdOf(commandId), &menu) : nullptr;
    if (item == nullptr)
        return false;
    // Goes through the steps of a real choice without showing the menu. The open event and
    // UpdateUI let handlers bring the item up to date first, so the enabled state read afterwards
    // is the current one. The close event follows even when the item is disabled.
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
    open.SetEventObject(frame);
    frame->ProcessWindowEvent(open);
    menu->UpdateUI(frame);
    const bool enabled = item->IsEnabled();
    if (enabled) {
        // A real click would toggle the item before its command is sent, so that is done here: an
        // unchecked item becomes checked and the event carries 1. Items that cannot be checked
        // send -1.
        if (item->IsCheckable())
            item->Check(!item->IsChecked());
        menu->SendEvent(item->GetId(), item->IsCheckable() ? item->IsChecked() : -1);
    }
    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, menu);
    close.SetEventObject(frame);
    frame->ProcessWindowEvent(close);
    pump();
    return enabled;
}

void GuiTest::type(const char* text)
{
    wxUIActionSimulator sim;
    sim.Text(text);
    pump();
}

void GuiTest::settle(wxWindow* window)
{
    window->Raise();
    window->Refresh();
    window->Update();
    // The toolkit paints on its frame clock, not at once: give it a few frames.
    for (int i = 0; i < 6; ++i) {
        pump();
        wxMilliSleep(20);
    }
    pump();
}

// Legibility checks of a window on screen count as well, since they capture it.
bool GuiTest::pictureTaken()
{
    return lastPicture().IsOk();
}

wxImage GuiTest::capture(wxWindow* window)
{
    settle(window);
    // The pixels come from the screen and not from the window, which is why settle has to raise
    // and paint it first. Only the client area is taken.
    wxImage image = ui::screenPicture(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
    lastPicture() = image;
    return image;
}

wxImage GuiTest::captureWithStatusBar(wxFrame* frame)
{
    settle(frame);
    wxRect rect(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
    if (wxStatusBar* status = frame->GetStatusBar(); status && status->IsShown())
        rect.Union(status->GetScreenRect());
    wxImage image = ui::screenPicture(rect);
    lastPicture() = image;
    return image;
}

ShownMessageBox readMessageBox(wxMessageDialogBase* box)
{
    ShownMessageBox shown;
    shown.text = box->GetMessage().utf8_string();
    for (wxWindow* child : box->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->IsShown())
            shown.buttons.push_back(button->GetLabel().utf8_string());
    // Sorted so that a test can compare the labels whatever order the platform puts the buttons
    // in.
    std::sort(shown.buttons.begin(), shown.buttons.end());
    if (auto* byDefault = dynamic_cast<wxButton*>(box->GetDefaultItem()))
        shown.defaultButton = byDefault->GetLabel().utf8_string();
    return shown;
}

ImageDifference compareImages(const wxImage& actual, const wxImage& expected, int threshold)
{
    ImageDifference d;
    // Invalid or unequally sized pictures end here, with the counts and the marked picture at
    // their initial values; callers must look at sameSize first.
    d.sameSize = actual.IsOk() && expected.IsOk() && actual.GetSize() == expected.GetSize();
    if (!d.sameSize)
        return d;
    const int w = actual.GetWidth();
    const int h = actual.GetHeight();
    d.total = static_cast<long long>(w) * h;
    // A real copy is needed because the loop writes into it, and a plain wxImage assignment would
    // share its pixels with expected.
    d.marked = expected.Copy();
    const unsigned char* a = actual.GetData();
    unsigned char* m = d.marked.GetData();
    for (long long i = 0; i < d.total; ++i) {
        bool differs = false;
        // One channel beyond the threshold is enough. With a threshold of 8, 100 against 108
        // passes and 100 against 109 differs. m still holds the expected pixel here; it is
        // overwritten only after the comparison.
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i * 3 + c]) - int(m[i * 3 + c])) > threshold)
                differs = true;
        if (differs) {
            ++d.differing;
            m[i * 3] = 255;
            m[i * 3 + 1] = 0;
            m[i * 3 + 2] = 0;
        } else {
            for (int c = 0; c < 3; ++c)
                m[i * 3 + c] = static_cast<unsigned char>(128 + m[i * 3 + c] / 2);
        }
    }
    return d;
}

void GuiTest::expectMatchesReference(const wxImage& actual, const std::string& referencePath)
{
    ASSERT_TRUE(actual.IsOk());
    // Stored before anything can fail, so the test's screenshot shows this picture even when the
    // comparison does not pass.
    lastPicture() = actual;
    const char* write = std::getenv("CORVEX_WRITE_REFERENCES");
    // Only the exact value "1" switches to writing. The picture then replaces the reference and
    // nothing is compared.
    if (write && std::string(write) == "1") {
        ASSERT_TRUE(actual.SaveFile(wxString::FromUTF8(referencePath), wxBITMAP_TYPE_PNG));
        return;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string stem = std::string(info->test_suite_name()) + "." + info->name() + "." +
                             std::filesystem::path(referencePath).stem().string();
    wxImage expected;
    if (!std::filesystem::exists(referencePath) ||
        !expected.LoadFile(wxString::FromUTF8(referencePath), wxBITMAP_TYPE_PNG)) {
        actual.SaveFile(wxString::FromUTF8(stem + ".actual.png"), wxBITMAP_TYPE_PNG);
        ADD_FAILURE() << "no readable reference " << referencePath << "; the picture is in "
                      << std::filesystem::absolute(stem + ".actual.png");
        return;
    }
    const ImageDifference d = compareImages(actual, expected);
    // At most half a percent of the pixels may differ, reckoned in whole numbers: of the 120000
    // pixels in a 400x300 picture, 600 pass and 601 fail.
    const bool ok = d.sameSize && d.differing * 200 <= d.total;
    if (!ok) {
        actual.SaveFile(wxString::FromUTF8(stem + ".actual.png"), wxBITMAP_TYPE_PNG);
        // With unequal sizes there is no marked picture to save.
        if (d.sameSize)
            d.marked.SaveFile(wxString::FromUTF8(stem + ".diff.png"), wxBITMAP_TYPE_PNG);
    }
    EXPECT_TRUE(ok) << referencePath << ": "
                    << (d.sameSize ? std::to_string(d.differing) + " of " + std::to_string(d.total) +
                                         " pixels differ"
                                   : "sizes differ (" + std::to_string(actual.GetWidth()) + "x" +
                                         std::to_string(actual.GetHeight()) + " against " +
                                         std::to_string(expected.GetWidth()) + "x" +
                                         std::to_string(expected.GetHeight()) + ")")
                    << "; pictures written to " << std::filesystem::absolute(stem) << ".*.png";
}

} // namespace ui::testing
