// AutoTracerTest.cpp -- the Auto Tracer dialog under a display: what Set accepts and hands to the
// coordinator, how a threshold pick fills the hidden dialog, and a scripted magic-wand session.
#include "quantwx/CAutoTracerDlg.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MPolyline.h>
#include <quant/QntCoordinator.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A gel of 200 x 160 at 300 with a disc of radius 12 at (60, 50) at 3000, holding a darker core.
std::unique_ptr<MemImg> gel()
{
    const std::uint16_t bits = 16;
    auto image = std::make_unique<MemImg>(200, 160, &bits, 1, 1);
    ImgInfo info;
    image->getImgInfo(info);
    info.scalePixel = Rational{1, 1};
    info.maxSampleValue = 65535;
    image->setImgInfo(info);
    auto* p = static_cast<std::uint16_t*>(image->MemData());
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) {
            const int d2 = (x - 60) * (x - 60) + (y - 50) * (y - 50);
            p[y * 200 + x] = d2 <= 4 ? 200 : d2 <= 144 ? 3000 : 300;
        }
    return image;
}

// The pixels the scripted click must take: the disc with its core (a hole of the grown region).
int discPixels()
{
    int n = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x)
            n += (x - 60) * (x - 60) + (y - 50) * (y - 50) <= 144;
    return n;
}

class ProgramManager : public MDrawObjectMgr {
public:
    int addObject(std::unique_ptr<MDrawObject> object, int select) override
    {
        selected.push_back(select);
        m_objects.push_back(std::move(object));
        return 1;
    }
    std::vector<int> selected;
};

class AutoTracer : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        CAutoTracerDlg::install(nullptr);
        coordinator.setImage("gel", image.get(), &manager);
    }
    void TearDown() override
    {
        QntCoordinator::setAutoTracerWindow({});
        GuiTest::TearDown();
    }
    // The magic-wand tool's click: the marker goes to the manager, then to the coordinator.
    void wand(CPoint at, bool shift)
    {
        auto marker = std::make_unique<DOMagicWand>(at, shift);
        DOMagicWand* m = marker.get();
        manager.getObjectList().push_back(std::move(marker));
        coordinator.doAction(0, m);
        for (const auto& o : manager.getObjectList())
            if (o.get() == m)
                coordinator.doAction(1, m);
    }
    void set(const char* threshold, const char* width, const char* height)
    {
        CAutoTracerDlg* dialog = CAutoTracerDlg::instance();
        dialog->SetDlgItemText(IDC_AT_THRESHOLD, threshold);
        dialog->SetDlgItemText(IDC_AT_WIDTH, width);
        dialog->SetDlgItemText(IDC_AT_HEIGHT, height);
        wxWindow* button = dialog->GetDlgItem(IDOK);
        click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
        pump();
    }
    std::size_t markers() const
    {
        std::size_t n = 0;
        for (const auto& o : const_cast<ProgramManager&>(manager).getObjectList())
            n += o->getType() == 1013;
        return n;
    }

    std::unique_ptr<MemImg> image = gel();
    ProgramManager manager;
    QntCoordinator coordinator;
};

} // namespace

TEST_F(AutoTracer, SetChecksEachValueInTurn)
{
    coordinator.magicWandEnabled = 0;
    coordinator.showAutoTracer();
    CAutoTracerDlg* dialog = CAutoTracerDlg::instance();
    ASSERT_TRUE(dialog);
    dialog->Show();
    pump();
    struct Case {
        const char *threshold, *width, *height;
        const char* message; // null: accepted
        const char* shownAfter; // the edit the message is about, as it reads then
    } cases[] = {
        {"0", "50", "50", CAutoTracerDlg::kBadThreshold, "    0.100"},
        {"100000", "50", "50", CAutoTracerDlg::kBadThreshold, "    0.100"},
        {"none", "50", "50", CAutoTracerDlg::kBadThreshold, "    0.100"},
        {"500", "0", "50", CAutoTracerDlg::kBadWidth, "100"},
        {"500", "10000", "50", CAutoTracerDlg::kBadWidth, "100"},
        {"500", "50", "10000", CAutoTracerDlg::kBadHeight, "100"},
        {"99999.5", "9999", "1", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.threshold) + " " + c.width + " " + c.height);
        messages.clear();
        coordinator.magicWandX = coordinator.magicWandY = 100;
        dialog->m_width = dialog->m_height = 100;
        dialog->m_threshold = 0.1;
        coordinator.magicWandThreshold = 0.1;
        set(c.threshold, c.width, c.height);
        EXPECT_TRUE(dialog->IsShown()) << "Set never closes the dialog";
        if (c.message) {
            ASSERT_EQ(messages, std::vector<std::string>{c.message});
            const int id = c.message == CAutoTracerDlg::kBadThreshold ? IDC_AT_THRESHOLD
                           : c.message == CAutoTracerDlg::kBadWidth   ? IDC_AT_WIDTH
                                                                      : IDC_AT_HEIGHT;
            EXPECT_EQ(dialog->GetDlgItemText(id), c.shownAfter);
            // Nothing reaches the coordinator; a threshold checked before a bad size stays in the
            // dialog.
            EXPECT_EQ(coordinator.magicWandX, 100);
            EXPECT_DOUBLE_EQ(coordinator.magicWandThreshold, 0.1);
            if (id != IDC_AT_THRESHOLD) {
                EXPECT_DOUBLE_EQ(dialog->m_threshold, 500);
            }
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(coordinator.magicWandX, 9999);
            EXPECT_EQ(coordinator.magicWandY, 1);
            EXPECT_DOUBLE_EQ(coordinator.magicWandThreshold, 99999.5);
            EXPECT_EQ(coordinator.pixelThreshold, 99999);
        }
    }
    expectLegible(dialog);
    capture(dialog);
    // Escape hides the dialog; it is not destroyed.
    dialog->Raise();
    dialog->GetDlgItem(IDC_AT_THRESHOLD)->SetFocus();
    pump();
    key(WXK_ESCAPE);
    pump();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(CAutoTracerDlg::instance(), dialog);
}

TEST_F(AutoTracer, ScriptedMagicWandSession)
{
    // A plain click before any threshold: the message, and the marker is gone.
    wand(CPoint(60, 50), false);
    EXPECT_EQ(messages, std::vector<std::string>{QntCoordinator::kThresholdNotSet});
    EXPECT_EQ(markers(), 0u);
    EXPECT_TRUE(manager.getObjectList().empty());
    EXPECT_FALSE(CAutoTracerDlg::instance()) << "nothing is shown before a threshold is set";

    // A Shift-click on the background picks 300 and fills the dialog, which stays hidden.
    messages.clear();
    wand(CPoint(150, 120), true);
    EXPECT_TRUE(messages.empty());
    CAutoTracerDlg* dialog = CAutoTracerDlg::instance();
    ASSERT_TRUE(dialog);
    pump();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetDlgItemText(IDC_AT_THRESHOLD), "300.000     ");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_AT_WIDTH), "100");
    EXPECT_EQ(coordinator.pixelThreshold, 300);

    // The user raises the threshold above the background in the dialog and sets it.
    dialog->Show();
    pump();
    set("1000", "100", "100");
    EXPECT_EQ(coordinator.pixelThreshold, 1000);
    expectLegible(dialog);
    capture(dialog);

    // A click on the spot adds one selected region, its points fixed; it covers the disc with its
    // darker core, as the 4-connected grow from the click with its holes filled does.
    wand(CPoint(60, 40), false);
    ASSERT_EQ(manager.getObjectList().size(), 1u);
    MDrawObject& region = *manager.getObjectList()[0];
    EXPECT_EQ(region.getType(), 1012);
    EXPECT_EQ(region.getFlags(), 0xC0000u);
    EXPECT_EQ(manager.selected, std::vector<int>{1});
    QntRef<VBlob> blob = coordinator.quantifyObject(&region, nullptr, nullptr);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->area, discPixels());
}
