// BrickColorsTest.cpp -- the stored colour settings reach the brick display: a channel shows the
// colour of its base letter, the gradients start at that base's minimum colour, and without
// gradation the pseudo image's cells are the plain colour, laid out at the settings' row step.
#include <tavikcore/BaseColorDlg.h>
#include <tavikui/BrickListCtrl.h>

#include <ledgrid/SettingsLine.h>
#include <os/Profile.h>
#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>
#include <ui/DC.h>
#include <ui/GuiTest.h>
#include <ui/WxDC.h>

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace {

class BrickColours : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Sampleio::SetInstrumentType(kInstrument96);
        CBrickListCtrl::CapillaryRows() = 8;
    }
    CBrickListCtrl* open()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bricks", wxPoint(0, 0), wxSize(1000, 400));
        auto* panel = new wxWindow(frame, wxID_ANY);
        new wxWindow(panel, 1088, wxPoint(10, 10), wxSize(960, 340));
        auto* bricks = new CBrickListCtrl(12, 1, 600, 300);
        bricks->SetColumnTitles();
        EXPECT_TRUE(bricks->SubclassControl(1088, panel));
        bricks->CreateColumns(TRUE);
        frame->Show();
        pump();
        return bricks;
    }

    testkit::TempRoot root;
    std::string file = (root / "Preferences.ini").string();
    wxFrame* frame = nullptr;
};

TEST_F(BrickColours, StoredSettingsReachThePaintedImage)
{
    // The default setting: no gradation, rows 3 pixels high with a 1-pixel gap.
    {
        CBaseColorDlg stored(0, file);
        stored.m_bGradation = FALSE;
        stored.m_nRowHeight = 2;
        stored.m_bSpace = TRUE;
        int ints[CBaseColorDlg::kRecordInts];
        stored.ToRecord(ints);
        const std::string line =
            ledgrid::BuildSettingLine("Plain", '1', std::vector<int>(std::begin(ints), std::end(ints)), {});
        ASSERT_TRUE(WritePrivateProfileSection("Base Attributes", (line + '\0').c_str(), file.c_str()));
    }
    const CBaseColorDlg colours(0, file); // A green, C blue, T red, G yellow
    CBrickColors settings;
    colours.ApplyColors(settings, nullptr, [](int channel) { return std::string(1, "TACG"[channel]); });

    CBrickListCtrl* bricks = open();
    bricks->SetColors(settings);
    EXPECT_EQ(bricks->m_nRowStep, 4);
    EXPECT_TRUE(bricks->m_bSpaceBetweenRows);
    EXPECT_TRUE(bricks->m_bNoGradation);
    // Channel 1 shows T: red from RGB(157,0,0); channel 4 shows G: yellow from RGB(160,160,0).
    ASSERT_EQ(bricks->GetGradient(0).size(), 99u);
    EXPECT_EQ(bricks->GetGradient(0).front(), RGB(157, 0, 0));
    EXPECT_EQ(bricks->GetGradient(0).back(), RGB(255, 0, 0));
    EXPECT_EQ(bricks->GetGradient(3).front(), RGB(160, 160, 0));

    // Two scan lines in which brick 0's first channel rises: both rows are its plain colour.
    CBrickScanState& state = bricks->State();
    state.onRunStart = [] {
        return CBrickScanState::RunStart{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0};
    };
    bricks->SetImageParameters(300, 2.5f, 2.5f, FALSE, FALSE, FALSE);
    std::vector<std::uint32_t> values(4 * 96, 0), currents(96, 0);
    bricks->AddScanData(values, currents);
    values[0] = 1000;
    bricks->AddScanData(values, currents);

    // The pseudo image reaches the device as one picture: read brick 0's column from its pixels.
    CRect client;
    bricks->GetClientRect(&client);
    CBufferDC dc(CSize(client.Width(), client.Height()));
    bricks->m_bOneShotFullPaint = TRUE;
    std::vector<CRect> rects(96);
    bricks->DrawBricks(&dc, 0, 96, rects, true);
    const wxImage image = dc.image();
    // The middle of the brick: its left edge holds the column divider.
    const int x = (rects[0].left + rects[0].right) / 2;
    std::vector<int> tops;
    int run = 0;
    for (int y = 0; y <= image.GetHeight(); ++y) {
        const bool red = y < image.GetHeight() && image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 &&
                         image.GetBlue(x, y) == 0;
        if (red) {
            if (run++ == 0)
                tops.push_back(y);
        } else if (run) {
            EXPECT_EQ(run, 3) << "row at " << tops.back();
            run = 0;
        }
    }
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[1] - tops[0], 4);
    expectLegible(frame);
}

} // namespace
