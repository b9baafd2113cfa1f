// ModalState.cpp -- the toolkit's modal dialog hook, forwarded to the windows that asked for it.
#include <ui/ModalState.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/modalhook.h>

namespace ui {

namespace {

std::vector<ModalStateWindow*>& windows()
{
    static std::vector<ModalStateWindow*> list;
    return list;
}

int& depth()
{
    static int value = 0;
    return value;
}

// A window may close itself or another while it is told: walk a snapshot and tell only windows
// still registered.
template <class Call>
void tellAll(Call call)
{
    const std::vector<ModalStateWindow*> round = windows();
    for (ModalStateWindow* window : round)
        if (std::find(windows().begin(), windows().end(), window) != windows().end())
            call(window);
}

class Hook : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override
    {
        if (depth()++ == 0)
            tellAll([](ModalStateWindow* w) { w->BeginModalState(); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (depth() > 0 && --depth() == 0)
            tellAll([](ModalStateWindow* w) { w->EndModalState(); });
    }
};

// Registered only while some window listens, so nothing of ours stays in the toolkit's list when
// the program ends.
std::unique_ptr<Hook>& hook()
{
    static std::unique_ptr<Hook> value;
    return value;
}

} // namespace

ModalStateWindow::ModalStateWindow()
{
    windows().push_back(this);
    if (!hook()) {
        hook() = std::make_unique<Hook>();
        hook()->Register();
    }
}

ModalStateWindow::~ModalStateWindow()
{
    auto& list = windows();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty() && hook() && depth() == 0) {
        hook()->Unregister();
        hook().reset();
    }
}

bool inModalState()
{
    return depth() > 0;
}

bool cancelModalDialogs()
{
    // The toolkit lets an outer loop be ended under an inner one: each returns in its turn.
    std::vector<wxDialog*> open;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            open.push_back(dialog);
    for (wxDialog* dialog : open)
        dialog->EndModal(wxID_CANCEL);
    return !open.empty();
}

void afterModalDialogs(std::function<void()> then)
{
    // A caller may answer a cancelled dialog with another one (a box saying nothing was chosen):
    // each round cancels what is open then. A program that keeps opening dialogs gets its `then`
    // after a bound, as before.
    constexpr int kRounds = 50;
    struct Round {
        static void run(std::function<void()> then, int left)
        {
            if (left == 0 || !cancelModalDialogs() || !wxTheApp) {
                then();
                return;
            }
            wxTheApp->CallAfter([then = std::move(then), left] { run(then, left - 1); });
        }
    };
    Round::run(std::move(then), kRounds);
}

} // namespace ui
