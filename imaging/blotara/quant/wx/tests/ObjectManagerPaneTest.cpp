// ObjectManagerPaneTest.cpp -- the Object Manager pane over a manager of six rectangles in two rows:
// the lists follow the manager, the buttons the chosen entries, and a rename numbers along the rows
// (the Object Attributes pane then shows the renamed object).
#include "quantwx/InspObjectAttributes.h"
#include "quantwx/InspObjectMgr.h"
#include "quantwx/ObjectPaneHost.h"

#include "../../tests/ObjectManagerFixture.h"

#include <drawobj/MDrawObjectExt.h>

#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/// Six rectangles in two rows (r1 to r6) and one ellipse.
class Manager : public objecttest::ProgramManager {
public:
    Manager()
    {
        MFactory::ObjectArray array = objecttest::sixInTwoRows();
        for (const auto& r : array)
            rects.push_back(r.get());
        auto e = std::make_unique<MEllipse>(CPoint(300, 200), CPoint(340, 230));
        e->setName("e1");
        array.push_back(std::move(e));
        addAll(std::move(array));
    }
    std::vector<MDrawObject*> rects;
};

std::vector<std::string> entries(const wxListBox& list)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetString(i).utf8_string());
    return out;
}

class ObjectManagerPane : public ui::testing::GuiTest {
protected:
    void open()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Object Manager", wxDefaultPosition, wxSize(420, 460));
        pane = new InspObjectMgr;
        ASSERT_TRUE(pane->Create(frame, 1, CRect(0, 0, 400, 420)));
        manager.AddView(pane);
        frame->Show();
        pane->OnInitialUpdate();
        types = pane->Types();
        objects = pane->Objects();
        ASSERT_TRUE(types && objects);
    }
    void TearDown() override
    {
        quantwx::setObjectPaneHost({});
        if (frame)
            frame->Destroy();
        pump();
        GuiTest::TearDown();
    }
    bool enabled(int id) { return pane->GetDlgItem(id)->IsEnabled(); }
    void chooseType(const char* name)
    {
        types->DeselectAll();
        types->SetSelection(types->FindString(name));
        pane->OnTypesSelChange();
    }

    Manager manager;
    wxFrame* frame = nullptr;
    InspObjectMgr* pane = nullptr;
    wxListBox* types = nullptr;
    wxListBox* objects = nullptr;
};

TEST_F(ObjectManagerPane, RenamesSixRectanglesAlongTheRows)
{
    open();
    EXPECT_EQ(entries(*types), (std::vector<std::string>{"Ellipse", "Rectangle"}));
    EXPECT_EQ(pane->Manager(), &manager);
    chooseType("Rectangle");
    ASSERT_EQ(objects->GetCount(), 6u);
    EXPECT_EQ(objects->GetString(0).utf8_string(), "RECT-  r1");
    for (unsigned i = 0; i < objects->GetCount(); ++i)
        objects->SetSelection(static_cast<int>(i));
    pane->OnObjectsSelChange();
    EXPECT_EQ(manager.getSelectedObjects().size(), 6u) << "the entries' objects are selected on the image";
    EXPECT_TRUE(enabled(InspObjectMgr::IDC_RENAME));
    EXPECT_TRUE(enabled(InspObjectMgr::IDC_GROUP));
    EXPECT_FALSE(enabled(InspObjectMgr::IDC_UNGROUP));
    EXPECT_FALSE(enabled(InspObjectMgr::IDC_SHOW));

    pane->RenameSelected("Band", BaseNameOrder::Row);
    // r2, r6, r4 make the upper row from left to right; r5, r3, r1 the lower.
    const std::vector<std::string> along = {"r2", "r6", "r4", "r5", "r3", "r1"};
    for (std::size_t i = 0; i < along.size(); ++i)
        EXPECT_EQ(manager.rects[std::stoul(along[i].substr(1)) - 1]->getName(),
                  "Band " + std::to_string(i + 1))
            << along[i];
    EXPECT_EQ(entries(*objects), (std::vector<std::string>{"RECT-Band 1", "RECT-Band 2", "RECT-Band 3",
                                                           "RECT-Band 4", "RECT-Band 5", "RECT-Band 6"}));
    wxArrayInt chosen;
    EXPECT_EQ(objects->GetSelections(chosen), 6) << "the manager's selection is shown again";
    // The labels drawn on the image carry the new names.
    for (MDrawObject* rect : manager.rects) {
        auto* labelled = dynamic_cast<MDrawObjectExt*>(rect);
        ASSERT_NE(labelled, nullptr);
        EXPECT_EQ(labelled->getNameLabel()->getText(), rect->getName());
    }
    pump();
    expectLegible(frame);
    expectMatchesReference(capture(frame), CORVEX_TEST_DATA "/object_manager_renamed.png");

    // The Object Attributes pane on the same manager shows the first of the row, renamed.
    auto* attributesFrame =
        new wxFrame(nullptr, wxID_ANY, "Object Attributes", wxPoint(440, 0), wxSize(440, 440));
    auto* attributes = new InspObjectAttributes;
    ASSERT_TRUE(attributes->Create(attributesFrame, 1, CRect(0, 0, 420, 400)));
    manager.AddView(attributes);
    attributesFrame->Show();
    attributes->OnInitialUpdate();
    manager.select({"Band 1"});
    attributes->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(attributes->CurrentObject(), manager.rects[1]);
    auto* name = dynamic_cast<wxTextCtrl*>(attributes->GetDlgItem(InspObjectAttributes::IDC_NAME));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue(), "Band 1");
    pump();
    expectLegible(attributesFrame);
    expectMatchesReference(capture(attributesFrame), CORVEX_TEST_DATA "/object_attributes_band_1.png");
    attributes->Destroy(); // leaves the manager before it goes
    attributesFrame->Destroy();
    pump();
}

TEST_F(ObjectManagerPane, HideShowAndTheManagersSelection)
{
    open();
    chooseType("Rectangle");
    objects->DeselectAll();
    objects->SetSelection(1);
    pane->OnObjectsSelChange();
    EXPECT_FALSE(enabled(InspObjectMgr::IDC_GROUP)) << "one entry: nothing to group";
    pane->OnHide();
    EXPECT_EQ(objects->GetString(1).utf8_string(), "#RECT-  r2");
    EXPECT_FALSE(manager.rects[1]->isVisible());
    EXPECT_TRUE(enabled(InspObjectMgr::IDC_SHOW));
    EXPECT_FALSE(enabled(InspObjectMgr::IDC_DELETE)) << "a hidden entry alone allows Show only";
    pane->OnShow();
    EXPECT_EQ(objects->GetString(1).utf8_string(), "RECT-  r2");
    EXPECT_TRUE(manager.rects[1]->isVisible());

    // Selecting on the image selects the entry, and its type when another type was chosen.
    chooseType("Ellipse");
    manager.resetSelection();
    manager.extendSelectionByName("r5");
    pane->OnUpdate(nullptr, 0, nullptr);
    wxArrayInt chosen;
    ASSERT_EQ(objects->GetSelections(chosen), 1);
    EXPECT_EQ(objects->GetString(static_cast<unsigned>(chosen[0])).utf8_string(), "RECT-  r5");

    // A manager that forbids renaming keeps Rename off; a hidden pane does not refresh.
    manager.setFlags(MDrawObjectMgr::kNoRename);
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_FALSE(enabled(InspObjectMgr::IDC_RENAME));
    EXPECT_TRUE(enabled(InspObjectMgr::IDC_DELETE));
    pane->Hide();
    manager.setFlags(0);
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_FALSE(enabled(InspObjectMgr::IDC_RENAME));
}

TEST_F(ObjectManagerPane, FollowsTheActiveManagerAndClosesIntoTheProgram)
{
    open();
    Manager other;
    other.rects[0]->setName("q1");
    MDrawObjectMgr* active = &other;
    int closed = 0;
    quantwx::setObjectPaneHost({[&active] { return active; }, [&closed] { ++closed; }, {}});

    // Every refresh takes the active view's manager; without one the pane keeps what it had.
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(pane->Manager(), &other);
    chooseType("Rectangle");
    EXPECT_NE(objects->FindString("RECT-  q1"), wxNOT_FOUND) << "the list is the active manager's";
    active = nullptr;
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(pane->Manager(), &other);
    active = &manager;
    pane->OnShow();
    EXPECT_EQ(pane->Manager(), &manager) << "Show binds the active manager first";

    // "Delete selected objects." is the pane's to swallow: nothing goes.
    for (unsigned i = 0; i < objects->GetCount(); ++i)
        objects->SetSelection(static_cast<int>(i));
    pane->OnObjectsSelChange();
    wxCommandEvent deleteSelected(wxEVT_MENU, ui::wxIdOf(InspObjectMgr::ID_DELETE_SELECTED));
    EXPECT_TRUE(pane->ProcessWindowEvent(deleteSelected));
    EXPECT_EQ(manager.getObjectList().size(), 7u);

    // Closing hides the pane, keeps it, and tells the program once.
    EXPECT_TRUE(pane->IsShown());
    pane->Close();
    pump();
    EXPECT_FALSE(pane->IsShown());
    EXPECT_EQ(closed, 1);
    EXPECT_NE(frame->GetChildren().IndexOf(pane), wxNOT_FOUND) << "the pane is kept";
}

} // namespace
