// BlotaraJourney.h -- the fixture of the image program's journey tests: the program started as
// its main starts it, on a copy of the demo gel or on a gel a test writes, closed as a user closes
// it; a toolkit assertion anywhere in a test fails it.
#pragma once

#include <program/BlotaraProgram.h>

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CMainFrame.h>

#include <display/DispXCanvas.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>

#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/GuiTest.h>
#include <ui/MessageBox.h>

#include <wx/debug.h>
#include <wx/menu.h>
#include <wx/testing.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kGelWidth = 320, kGelHeight = 240;

// Answers a modal dialog after a look at it.
template <class Dialog>
class Answer : public wxExpectModalBase<Dialog, Answer<Dialog>> {
public:
    Answer(std::function<int(Dialog*)> look) : m_look(std::move(look)) { }

protected:
    int OnInvoked(Dialog* dialog) const override { return m_look(dialog); }

private:
    std::function<int(Dialog*)> m_look;
};

class BlotaraJourney : public ui::testing::GuiTest {
protected:
    /// The gel copied into the private root, without its object file: the only objects are the
    /// ones the test draws.
    std::string copyGel()
    {
        const fs::path folder = m_root / "gels";
        fs::create_directories(folder);
        fs::copy_file(fs::path(BLOTARA_DEMO_DIR) / "demo.gel", folder / "demo.gel");
        return (folder / "demo.gel").string();
    }

    /// The gel with its object file (Band001 to Band003) under `name`.
    std::string copyGelWithObjects(const std::string& name)
    {
        const fs::path folder = m_root / "gels";
        fs::create_directories(folder);
        fs::copy_file(fs::path(BLOTARA_DEMO_DIR) / "demo.gel", folder / (name + ".gel"));
        fs::copy_file(fs::path(BLOTARA_DEMO_DIR) / "demo.dox", folder / (name + ".dox"));
        return (folder / (name + ".gel")).string();
    }

    /// The program started on `path` through main's start-up, its window at a working size; the
    /// image frame it opened (null when none).
    CBlotaraImageMDI* startOn(const std::string& path)
    {
        if (!program.start(path))
            return nullptr;
        pump();
        CMainFrame* main = program.app()->GetMainFrame();
        if (main == nullptr)
            return nullptr;
        main->SetSize(0, 0, 1280, 960);
        pump();
        return dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    }

    /// A client point of the canvas over image pixel (x, y).
    static wxPoint at(blotara::DispXCanvas* canvas, int x, int y)
    {
        const CPoint p = canvas->ImageToWindow(x, y);
        const CPoint origin = canvas->WindowOrigin();
        return {p.x - origin.x, p.y - origin.y};
    }

    /// Picks the item of the canvas's right-button menu whose label starts with `label` (its
    /// submenus included), through a right click on the canvas; false when it is not there.
    bool choose(blotara::DispXCanvas* canvas, const std::string& label)
    {
        bool found = false;
        ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
            menu.UpdateUI();
            const std::function<int(wxMenu&)> look = [&](wxMenu& m) -> int {
                for (wxMenuItem* item : m.GetMenuItems()) {
                    if (item->IsSubMenu()) {
                        item->GetSubMenu()->UpdateUI();
                        if (const int id = look(*item->GetSubMenu()))
                            return id;
                    } else if (item->GetItemLabel().utf8_string().rfind(label, 0) == 0) {
                        found = true;
                        return item->GetId();
                    }
                }
                return 0;
            };
            return look(menu);
        });
        // Under the middle of the view: a zoomed canvas reaches far past it.
        wxWindow* view = canvas->GetParent();
        const wxPoint middle(view->GetClientSize().x / 2, view->GetClientSize().y / 2);
        click(canvas, canvas->ScreenToClient(view->ClientToScreen(middle)), 0, wxMOUSE_BTN_RIGHT);
        pump();
        ui::setPopupMenuHandler({});
        return found;
    }

    /// Picks the item `id` of the main frame's menu bar as a click picks it.
    bool chooseFromMenu(int id) { return chooseFromMenuBar(program.app()->GetMainFrame(), id); }

    static std::vector<MDrawObject*> objectsOfType(MDrawObjectMgr* manager, int type)
    {
        std::vector<MDrawObject*> found;
        for (const auto& object : manager->getObjectList())
            if (object->getType() == type)
                found.push_back(object.get());
        return found;
    }

    /// A test that stopped early still closes the program as a user would, answering No.
    void SetUp() override
    {
        GuiTest::SetUp();
        s_assertions.clear();
        m_previousAssert = wxSetAssertHandler(
            [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
                s_assertions.push_back(file.utf8_string() + "(" + std::to_string(line) +
                                       "): " + cond.utf8_string() + " " + msg.utf8_string());
            });
    }

    void TearDown() override
    {
        if (CBlotaraApp* app = program.app())
            if (CMainFrame* main = app->GetMainFrame()) {
                answers = {IDNO, IDNO, IDNO, IDNO, IDNO, IDNO};
                main->Close(true);
                pump();
            }
        GuiTest::TearDown();
        wxSetAssertHandler(m_previousAssert);
        for (const std::string& text : s_assertions)
            ADD_FAILURE() << "toolkit assertion: " << text;
    }

    static inline std::vector<std::string> s_assertions;
    wxAssertHandler_t m_previousAssert = nullptr;

    testkit::TempRoot m_root;
    // Outlives the windows, which the fixture's tear-down closes.
    blotara::BlotaraProgram program;
};

} // namespace
