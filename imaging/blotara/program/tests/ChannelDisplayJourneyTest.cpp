// ChannelDisplayJourneyTest.cpp -- a two-channel data set in overlay: the channel box selects
// nothing, Channel 1 from the menu takes the first channel's colour out of the picture, the copy
// and Gray/Color Adjust's tabs and brings it back, and View One Channel selects its entry.
#include "BlotaraJourney.h"

#include "../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CChannelComboBox.h>

#include <display/ZQColorMapperDlg.h>
#include <imag/DataSet.h>
#include <shell/ImageViewText.h>

#include <wx/notebook.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Writes a small two-channel set, opens it through the program's start-up and judges what is shown
// by adding up the red and green of whole pictures. The two coloursOf overloads reduce the
// canvas's wxImage and the packed pixels of RenderRegion to the same sums. The test takes its
// reference sums before the first menu command, since each later check compares with them or
// relies on their not being zero.
class ChannelDisplay : public BlotaraJourney {
protected:
    // A data set of two gels with a ramp each; the first channel shows green, the second red.
    std::string writePair()
    {
        const fs::path folder = m_root / "sets";
        fs::create_directories(folder);
        const std::string ds = (folder / "Pair.DS").string();
        // Failure gives an empty path, which the test asserts on before it starts the program.
        if (CreateDSFile(ds.c_str(), 7) != 1)
            return "";
        const fs::path dir = folder / "Pair.DIR";
        geltest::Gel gel;
        gel.width = 160;
        gel.height = 120;
        geltest::write(dir / "SEP1.GEL", gel);
        geltest::write(dir / "SEP2.GEL", gel);
        setSepChannelCount(ds.c_str(), 2);
        setSepChannelName(ds.c_str(), 1);
        setSepChannelName(ds.c_str(), 2);
        return ds;
    }

    // The parts added are never negative, so a zero sum proves that no pixel holds any of that
    // colour.
    struct Colours {
        std::uint64_t red = 0, green = 0;
    };
    static Colours coloursOf(const wxImage& picture)
    {
        Colours sum;
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x) {
                sum.red += picture.GetRed(x, y);
                sum.green += picture.GetGreen(x, y);
            }
        return sum;
    }
    static Colours coloursOf(const std::vector<std::uint32_t>& pixels)
    {
        Colours sum;
        for (std::uint32_t p : pixels) {
            // Red sits in bits 16 to 23 and green in bits 8 to 15: 0x00FF8000 adds 255 to red and
            // 128 to green.
            sum.red += (p >> 16) & 0xFF;
            sum.green += (p >> 8) & 0xFF;
        }
        return sum;
    }

    // The tab texts of Gray/Color Adjust opened with F8, closed with Cancel.
    std::vector<std::string> adjustTabs(blotara::DispXCanvas* canvas)
    {
        std::vector<std::string> tabs;
        canvas->SetFocus();
        pump();
        Answer<blotara::ZQColorMapperDlg> look([&](blotara::ZQColorMapperDlg* dialog) {
            for (std::size_t i = 0; i < dialog->Tabs()->GetPageCount(); ++i)
                tabs.push_back(dialog->Tabs()->GetPageText(i).utf8_string());
            // The expectation answers ShowModal with the returned id instead of waiting for a
            // user, so the button's event is sent by hand to run its handler.
            wxWindow* cancel = dialog->GetDlgItem(IDCANCEL);
            wxCommandEvent press(wxEVT_BUTTON, cancel->GetId());
            press.SetEventObject(cancel);
            cancel->ProcessWindowEvent(press);
            return wxID_CANCEL;
        });
        // The key press and the pump belong inside the macro: the dialog has to open while the
        // expectation is in place.
        wxTEST_DIALOG(key(WXK_F8); pump(), look);
        pump();
        return tabs;
    }
};

TEST_F(ChannelDisplay, ChannelOffTakesItsColourOutOfThePictureAndBack)
{
    const std::string ds = writePair();
    ASSERT_FALSE(ds.empty());
    auto* frame = startOn(ds);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_nArrangement, blotara::kArrangementOverlay);
    CMainFrame* main = program.app()->GetMainFrame();
    CBlotaraImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    blotara::DispXCanvas* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const CRect whole(0, 0, 160, 120);

    // Runs the update handlers now instead of at idle time, so the box is read in its current
    // state.
    main->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    pump();
    CChannelComboBox* box = main->ChannelBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCount(), 2u);
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND) << "a data set in overlay has no current channel";

    // Both sums must start above zero, or the later check for no green would also pass on a black
    // picture.
    const Colours both = coloursOf(canvas->Picture());
    ASSERT_GT(both.green, 0u) << "channel 1 shows green";
    ASSERT_GT(both.red, 0u) << "channel 2 shows red";
    ASSERT_GT(coloursOf(view->RenderRegion(whole)).green, 0u);

    ASSERT_TRUE(chooseFromMenu(CBlotaraImageMDI::ID_CHANNEL_1));
    pump();
    const Colours second = coloursOf(canvas->Picture());
    EXPECT_EQ(second.green, 0u) << "channel 1 is off: no green left";
    // Exact equality also needs the picture to keep its size, because the sums run over all its
    // pixels.
    EXPECT_EQ(second.red, both.red) << "channel 2 as it was";
    // Red is only checked to be present here, as no earlier red sum of this region was kept.
    const Colours copied = coloursOf(view->RenderRegion(whole));
    EXPECT_EQ(copied.green, 0u) << "Copy Image leaves out the channel the picture leaves out";
    EXPECT_GT(copied.red, 0u);
    EXPECT_EQ(adjustTabs(canvas), std::vector<std::string>{"Ch2"}) << "no tab for a channel not shown";
    capture(main);

    // The same command again: the item works as a toggle.
    ASSERT_TRUE(chooseFromMenu(CBlotaraImageMDI::ID_CHANNEL_1));
    pump();
    const Colours again = coloursOf(canvas->Picture());
    EXPECT_EQ(again.green, both.green) << "channel 1 back on";
    EXPECT_EQ(again.red, both.red);

    // The box counts its entries from 0, so the second channel's command, one past the first's,
    // must give selection 1.
    ASSERT_TRUE(chooseFromMenu(CBlotaraImageMDI::ID_VIEW_CHANNEL_1 + 1));
    pump();
    main->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    pump();
    EXPECT_EQ(box->GetSelection(), 1) << "View One Channel 2 selects \"2\"";
}

} // namespace
