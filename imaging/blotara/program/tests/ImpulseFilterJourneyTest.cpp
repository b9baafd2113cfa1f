// ImpulseFilterJourneyTest.cpp -- View > Impulse Filter on the demo gel with a spike planted in
// its background: Cancel writes nothing; Low and OK write "demo filtered.gel" beside it, without
// the spike and with every band as it was, and open it in a window of its own. Save As of the copy
// leaves its window on the re-opened image.
#include "BlotaraJourney.h"

#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <imag/Img.h>
#include <imag/TiffImg.h>
#include <shell/CBlotaraImageDoc.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CToolbarConfigDlg.h>

#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kSpikeX = 160, kSpikeY = 30; // the background between the lanes: 0
constexpr int kBandX = 50, kBandY = 60; // the peak of the first lane's first band

class ImpulseFilterJourney : public BlotaraJourney {
protected:
    /// Writes `value` over the sample at (x, y) of the 16-bit gel, in its little-endian order.
    static void plant(const std::string& gel, int x, int y, std::uint16_t value)
    {
        ImgInfo info;
        {
            TiffImg image(gel.c_str(), 0);
            image.getImgInfo(info);
        }
        ASSERT_FALSE(info.stripOffsets.empty());
        std::fstream file(gel, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(info.stripOffsets[0] + 2 * (y * info.width + x)));
        const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
        file.write(bytes, 2);
        ASSERT_TRUE(file.good());
    }

    static std::int32_t sampleOf(Img& image, int x, int y)
    {
        std::int32_t value = -1;
        image.getPixel(x, y, value, 1);
        return value;
    }

    void press(CImpulseFilterDlg* dialog, int id)
    {
        wxWindow* control = dialog->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        click(control, {control->GetSize().x / 2, control->GetSize().y / 2});
        pump();
    }

    static bool checked(CImpulseFilterDlg* dialog, int id)
    {
        auto* radio = dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(id));
        return radio != nullptr && radio->GetValue();
    }
};

TEST_F(ImpulseFilterJourney, LowAndOkOpenAFilteredCopyCancelWritesNothing)
{
    const std::string gel = copyGel();
    plant(gel, kSpikeX, kSpikeY, 15000);
    CBlotaraImageMDI* frame = startOn(gel);
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    const fs::path filtered = fs::path(gel).parent_path() / "demo filtered.gel";

    bool chosen = false;
    ASSERT_TRUE(
        whileModal<CImpulseFilterDlg>([&] { chosen = chooseFromMenu(CBlotaraImageView::kImpulseFilter); },
                                      [&](CImpulseFilterDlg* dialog) {
                                          EXPECT_TRUE(checked(dialog, CImpulseFilterDlg::IDC_HIGH));
                                          press(dialog, IDCANCEL);
                                      }));
    EXPECT_TRUE(chosen) << "View > Impulse Filter... of the image window";
    pump();
    EXPECT_FALSE(fs::exists(filtered));
    EXPECT_EQ(main->GetActiveChild(), frame);

    ASSERT_TRUE(whileModal<CImpulseFilterDlg>([&] { chooseFromMenu(CBlotaraImageView::kImpulseFilter); },
                                              [&](CImpulseFilterDlg* dialog) {
                                                  EXPECT_EQ(dialog->GetTitle().utf8_string(),
                                                            "Impulse filter");
                                                  expectLegible(dialog);
                                                  capture(dialog);
                                                  press(dialog, CImpulseFilterDlg::IDC_LOW);
                                                  EXPECT_TRUE(checked(dialog, CImpulseFilterDlg::IDC_LOW));
                                                  press(dialog, IDOK);
                                              }));
    pump();
    EXPECT_DOUBLE_EQ(main->ImpulseFilterWeight(), 0.75);
    ASSERT_TRUE(fs::exists(filtered));
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The copy opened in a window of its own, the gel's window stays.
    auto* opened = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, frame);
    CBlotaraImageView* view = opened->ActiveImageView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetImageDoc()->GetPathName(), filtered.string());
    EXPECT_EQ(frame->ActiveImageView()->GetImageDoc()->GetPathName(), gel);

    // Read from the files: the spike is gone, every other sample (the bands too) as it was.
    TiffImg before(gel.c_str(), 1), after(filtered.c_str(), 1);
    ASSERT_EQ(before.getError(), 0);
    ASSERT_EQ(after.getError(), 0);
    EXPECT_EQ(sampleOf(before, kSpikeX, kSpikeY), 15000);
    EXPECT_EQ(sampleOf(after, kSpikeX, kSpikeY), 0);
    EXPECT_GT(sampleOf(after, kBandX, kBandY), 15000);
    EXPECT_EQ(sampleOf(after, kBandX, kBandY), sampleOf(before, kBandX, kBandY));
    int changed = 0;
    for (int y = 0; y < kGelHeight; ++y)
        for (int x = 0; x < kGelWidth; ++x)
            changed += sampleOf(after, x, y) != sampleOf(before, x, y);
    EXPECT_EQ(changed, 1);

    // Save As of the copy switches its document to the new file, which replaces its images: the
    // window's canvas reads the new ones and keeps drawing the document's objects.
    CBlotaraImageDoc* doc = view->GetImageDoc();
    const fs::path target = m_root / "gels" / "saved.gel";
    chosen = false;
    wxTEST_DIALOG(chosen = chooseFromMenu(CBlotaraImageMDI::ID_FILE_SAVE_AS),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(target.string())));
    ASSERT_TRUE(chosen);
    pump();
    ASSERT_EQ(doc->GetPathName(), target.string());
    blotara::DispXCanvas* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetImage(), doc->GetAt(0)) << "the canvas reads the re-opened image";
    EXPECT_EQ(canvas->GetAttachedNotifier(), doc->GetDOMgrDoc()->getMergedDocument());
    // The pixel locator reads the pixel under the pointer from the canvas's image and shows it on
    // the status line.
    ASSERT_TRUE(chooseFromMenu(CBlotaraImageMDI::ID_PIXEL_LOCATOR));
    click(canvas, at(canvas, kBandX, kBandY));
    pump();
    wxStatusBar* status = main->GetStatusBar();
    ASSERT_NE(status, nullptr);
    std::string shown;
    for (int i = 0; i < status->GetFieldsCount(); ++i)
        if (const std::string text = status->GetStatusText(i).utf8_string(); text.rfind("P(", 0) == 0)
            shown = text;
    int x = -1, y = -1;
    double value = -1;
    ASSERT_EQ(std::sscanf(shown.c_str(), "P(%d, %d)  Value=%lf", &x, &y, &value), 3) << shown;
    EXPECT_NEAR(x, kBandX, 1);
    EXPECT_NEAR(y, kBandY, 1);
    TiffImg saved(target.string().c_str(), 1);
    EXPECT_EQ(value, sampleOf(saved, x, y)) << shown;
}

} // namespace
