// ChannelObjectsTest.cpp -- two channels side by side, each canvas sending its events to its
// channel's object document, both channel managers linked to the merged one: picking a merged
// object and Ctrl-drag duplication with the real mouse and keyboard, then the object files as an
// independent decoder reads them.
#include "drawobjwx/DispXObjectView.h"

#include "GelDoc.h"

#include <display/DispXCanvas.h>
#include <display/DispXFrame.h>
#include <display/DispXView.h>
#include <display/DisplayEvents.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <drawobj/DObjMgrXList.h>
#include <drawobj/MRect.h>
#include <ui/GuiTest.h>
#include <ui/KeyState.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace blotara;
namespace fs = std::filesystem;

/// The object file's lines as the independent decoder prints them (class, name, points).
std::vector<std::string> decoded(const fs::path& objectFile)
{
    // The decoder script is found relative to the test data directory and runs as a separate
    // Python process, so it shares no code with the codec that wrote the file.
    const std::string decoder = std::string(CORVEX_TEST_DATA) + "/../../../tests/dox_decode.py";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(("python3 " + decoder + " " + objectFile.string()).c_str(), "r");
    // If the process cannot be started the list stays empty, and the size checks in the test then
    // fail.
    if (!pipe)
        return lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    // A decoder that stops with an error fails the test here, but the lines read so far are still
    // returned.
    EXPECT_EQ(::pclose(pipe), 0);
    return lines;
}

/// The object file of `imagePath` holding one rectangle, as the codec writes it.
void writeObjectFile(const std::string& imagePath, const std::string& name, CRect at)
{
    MRect rect(CPoint(at.left, at.top), CPoint(at.right, at.bottom));
    rect.setName(name);
    const MDrawObject* list[] = {&rect};
    // DBAccess derives the object file's name from the image path, so ch1.gel gives ch1.dox. The
    // stream is a temporary that closes at the end of this statement, and the file is complete
    // when the function returns.
    std::ofstream(DBAccess(imagePath).getFileName(), std::ios::binary) << drawobj::writeObjectList(list);
}

/// One channel: its gel, its display frame, the view the objects use, and its object document.
struct ChannelPane {
    GelDoc doc{300, 240};
    DispXFrame* frame = nullptr;
    std::unique_ptr<DispXObjectView> view;
    // Owns the manager that the plain pointer below refers to. It is declared after the view and
    // so destroyed before it, which matters because the manager points at the view.
    std::unique_ptr<DOMDoc> document;
    DObjMgrXList* manager = nullptr;
};

class ChannelObjects : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        char tmpl[] = "/tmp/drawobj-channels-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetScreenRecord(ScreenRecord{});
        RegisterDisplayCursors();
        // Answers from the real keyboard state, so the Ctrl key that drag() presses through the
        // simulator is seen by the code under test. Keys other than Ctrl and Shift count as up.
        ui::setKeyStateSource([](int key) {
            if (key == static_cast<int>(VK_CONTROL))
                return wxGetKeyState(WXK_CONTROL);
            if (key == static_cast<int>(VK_SHIFT))
                return wxGetKeyState(WXK_SHIFT);
            return false;
        });

        // The files must be there before the managers load them further down.
        writeObjectFile(gel(1), "Lane1", CRect(30, 30, 80, 70));
        writeObjectFile(gel(2), "Lane2", CRect(40, 120, 100, 160));

        top = new wxFrame(nullptr, wxID_ANY, "Channels");
        top->SetClientSize(620, 260);
        for (int i = 0; i < 2; ++i) {
            ChannelPane& pane = panes[i];
            // The second frame starts at x 310 and ends at 620, the client width set above, so the
            // two panes lie side by side without overlapping.
            pane.frame =
                new DispXFrame(pane.doc.GetAt(0), top, CRect(310 * i, 0, 310 * i + 310, 260), &pane.doc, -1);
        }
        top->Show();
        top->Raise();
        pump();

        // As the image document builds them: the merged manager in its holder, then per channel a
        // manager with its store, loaded, linked to the merged one, in its object document.
        auto mergedOwned = std::make_unique<DObjMgrXList>();
        // The plain pointer is taken first, since the next line moves the ownership into the
        // holder.
        merged = mergedOwned.get();
        holder = std::make_unique<DOMgrDoc>(nullptr, std::move(mergedOwned));
        for (int i = 0; i < 2; ++i) {
            ChannelPane& pane = panes[i];
            pane.frame->GetView()->CenterOn(0, 0);
            pane.view = std::make_unique<DispXObjectView>(pane.frame->GetView());
            auto manager = std::make_unique<DObjMgrXList>();
            // Kept for the tests, because the owning pointer is moved into the object document a
            // few lines below.
            pane.manager = manager.get();
            manager->setView(pane.view.get());
            manager->setStore(std::make_unique<DBAccess>(gel(i + 1)));
            EXPECT_EQ(manager->storeLoad(gel(i + 1)), "Load Objects Completed");
            ASSERT_TRUE(manager->addLinkedManager(merged));
            manager->doAction(916);
            pane.document = std::make_unique<DOMDoc>(nullptr, std::move(manager));
            // The holder gets a plain pointer while the pane keeps the ownership.
            holder->addDocument(pane.document.get());
            pane.frame->GetView()->SetMouseMode(kModeTool);
            // From here on the canvas sends its mouse events to this channel's document, until
            // TearDown detaches it.
            pane.frame->GetCanvas()->AttachNotifier(pane.document.get());
        }
        merged->setView(panes[0].view.get());
        merged->doAction(916);
        MFactory::ObjectArray shared;
        // The marker goes only into the merged manager, so a channel can reach it only through its
        // link.
        shared.push_back(std::make_unique<MRect>(CPoint(150, 40), CPoint(230, 90)));
        shared.back()->setName("Marker");
        mergedMarker = shared.back().get();
        ASSERT_EQ(merged->addObjects(shared, 0), 1);
        holder->selectChannel(0);
        for (ChannelPane& pane : panes)
            pane.frame->GetCanvas()->Refresh();
        pump();
    }
    void TearDown() override
    {
        // The canvases must let go of the documents before these are destroyed with the fixture. A
        // frame may still be null here if an assertion ended SetUp early.
        for (ChannelPane& pane : panes)
            if (pane.frame)
                pane.frame->GetCanvas()->AttachNotifier(nullptr);
        ui::setKeyStateSource({});
        GuiTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string gel(int channel) const { return (dir / ("ch" + std::to_string(channel) + ".gel")).string(); }
    // Goes from image pixels to the canvas window and from there to the screen, where the
    // simulator works.
    wxPoint onScreen(int pane, CPoint image) const
    {
        DispXCanvas* canvas = panes[pane].frame->GetCanvas();
        const CPoint w = canvas->ImageToWindow(image.x, image.y);
        return canvas->ClientToScreen(wxPoint(w.x, w.y));
    }
    // Moves in four equal steps, so a drag from y 140 to 160 passes 145, 150 and 155. Equal ends
    // make it a plain click. Events are pumped after each step so that one is handled before the
    // next is sent, and Ctrl goes down before the button and comes up after it.
    void drag(int pane, CPoint from, CPoint to, bool ctrl)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(onScreen(pane, from));
        pump();
        if (ctrl) {
            sim.KeyDown(WXK_CONTROL);
            pump();
        }
        sim.MouseDown();
        pump();
        for (int k = 1; k <= 4; ++k) {
            sim.MouseMove(
                onScreen(pane, CPoint(from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4)));
            pump();
        }
        sim.MouseUp();
        pump();
        if (ctrl)
            sim.KeyUp(WXK_CONTROL);
        pump();
    }
    static CRect box(MDrawObject* object)
    {
        CRect r;
        object->getBoundingRect(r);
        return r;
    }

    fs::path dir;
    wxFrame* top = nullptr;
    ChannelPane panes[2];
    std::unique_ptr<DOMgrDoc> holder; // goes before the channel documents
    DObjMgrXList* merged = nullptr;
    MDrawObject* mergedMarker = nullptr;
};

} // namespace

TEST_F(ChannelObjects, PickingAMergedObjectAndCtrlDragDuplicationInTheSecondChannel)
{
    ChannelPane& second = panes[1];
    // Only the object from the channel's file is in its own list; linking the merged manager adds
    // none.
    ASSERT_EQ(second.manager->getObjectList().size(), 1u);
    MDrawObject* lane = second.manager->getObjectList()[0].get();
    EXPECT_EQ(box(lane), CRect(40, 120, 100, 160));
    expectLegible(top);

    // A click on the merged marker in the second channel's canvas.
    drag(1, CPoint(190, 60), CPoint(190, 60), false);
    // The point (190, 60) lies inside the marker. The channel's manager holds the selection
    // although the object belongs to the merged one, and the click must not move it.
    EXPECT_EQ(second.manager->selectedObject(), mergedMarker);
    EXPECT_EQ(second.manager->getLinkedSelection(), 1);
    EXPECT_EQ(box(mergedMarker), CRect(150, 40, 230, 90));

    // Ctrl-drag of the channel's own object by 20 pixels: the copy goes, the original stays.
    drag(1, CPoint(70, 140), CPoint(70, 160), true);
    ASSERT_EQ(second.manager->getObjectList().size(), 2u);
    EXPECT_EQ(box(lane), CRect(40, 120, 100, 160));
    // The copy is the original's box moved down by 20: y 120 to 160 becomes 140 to 180.
    EXPECT_EQ(box(second.manager->getObjectList()[1].get()), CRect(40, 140, 100, 180));
    // The duplicate belongs to the second channel alone, so the other two lists keep their single
    // object.
    EXPECT_EQ(panes[0].manager->getObjectList().size(), 1u);
    EXPECT_EQ(merged->getObjectList().size(), 1u);
    pump();
    capture(top);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(panes[i].manager->storeSave(gel(i + 1)), "Save Completed");
    const std::vector<std::string> first = decoded(dir / "ch1.dox");
    const std::vector<std::string> secondFile = decoded(dir / "ch2.dox");
    // The counts are asserted before the lines are indexed.
    ASSERT_EQ(first.size(), 1u);
    // rfind with position 0 can match only at the start, so it tests the beginning of the line and
    // leaves the points after the name open.
    EXPECT_EQ(first[0].rfind("MRect 'Lane1'", 0), 0u) << first[0];
    ASSERT_EQ(secondFile.size(), 2u);
    EXPECT_EQ(secondFile[0].rfind("MRect 'Lane2'", 0), 0u) << secondFile[0];
    EXPECT_EQ(secondFile[1].rfind("MRect ", 0), 0u) << secondFile[1];
    // The marker was selected through the second channel but belongs to the merged manager, so it
    // must not end up in this channel's file.
    EXPECT_EQ(secondFile[1].find("Marker"), std::string::npos);
}
