// WhenShown.h -- a script for a modal dialog that a click opens, run once the dialog is on screen.
//
// The poll runs on one-shot timer ticks: calls queued on the application run back to back before
// display events, so a poll that queued itself would spend its tries before the click was handled.
#pragma once

#include <ui/GuiTest.h>

#include <functional>

#include <wx/timer.h>
#include <wx/toplevel.h>

// Runs `script` on the first modal, shown dialog of type Dialog; gives up after about 5 s of ticks.
// Made with new; it deletes itself.
template <class Dialog>
class WhenShown : public wxTimer {
public:
    explicit WhenShown(std::function<void(Dialog*)> script) : m_script(std::move(script)) { StartOnce(10); }
    void Notify() override
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal() && d->IsShownOnScreen()) {
                std::function<void(Dialog*)> script = std::move(m_script);
                delete this;
                Pump::pump();
                script(d);
                return;
            }
        if (--m_triesLeft > 0)
            StartOnce(10);
        else
            delete this;
    }

private:
    struct Pump : ui::testing::GuiTest {
        using GuiTest::pump;
    };
    std::function<void(Dialog*)> m_script;
    int m_triesLeft = 500;
};
