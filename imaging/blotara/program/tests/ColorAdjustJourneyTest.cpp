// ColorAdjustJourneyTest.cpp -- Gray/Color Adjust from F8, a narrower range and OK: the gel on
// disk takes the new range in its colour table and keeps every other byte; a gel the user may not
// write still shows the new range, and a message says the range could not be stored.
#include "BlotaraJourney.h"

#include <display/ZQColorMapperDlg.h>
#include <imag/Img.h>
#include <imag/ImgDoc.h>
#include <shellwx/CBlotaraImageView.h>

#include <ui/GuiTest.h>

#include <wx/slider.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the same adjustment on a writable and on a read-only copy of the gel, and compares the
// file's bytes and the view's picture before and after. bytesOf reads a file whole and yields an
// empty vector when it cannot be opened. The bool parameter sets the file's permissions before the
// program opens it and picks the outcome expected at the end.
std::vector<char> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ColorAdjust : public BlotaraJourney, public ::testing::WithParamInterface<bool> { };

TEST_P(ColorAdjust, OkStoresOnlyTheRangeOrSaysItCannot)
{
    const bool readOnly = GetParam();
    const fs::path gel = copyGel();
    if (readOnly)
        fs::permissions(gel, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::vector<char> before = bytesOf(gel);
    auto* frame = startOn(gel.string());
    ASSERT_NE(frame, nullptr);
    CBlotaraImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    Img* image = view->GetImageDocument()->GetAt(0);
    ASSERT_NE(image, nullptr);
    ImgInfo info;
    image->getImgInfo(info);
    ASSERT_GT(info.colorTableCount, 6u);
    const wxImage plain = capture(view);

    view->GetCanvas()->SetFocus();
    pump();
    // Messages from start-up must not count in the exact comparison at the end.
    messages.clear();
    bool opened = false;
    Answer<blotara::ZQColorMapperDlg> adjust([&](blotara::ZQColorMapperDlg* dialog) {
        opened = true;
        wxSlider* high = dialog->HighSlider();
        wxSlider* low = dialog->LowSlider();
        // The span is taken before either slider moves, so both ends move by the same third: 0 and
        // 300 become 100 and 200.
        const int span = high->GetValue() - low->GetValue();
        low->SetValue(low->GetValue() + span / 3);
        high->SetValue(high->GetValue() - span / 3);
        // Setting a slider's value from code sends no scroll event, so the dialog's handler is
        // called directly.
        dialog->OnHScroll();
        wxWindow* ok = dialog->GetDlgItem(IDOK);
        wxCommandEvent press(wxEVT_BUTTON, ok->GetId());
        press.SetEventObject(ok);
        ok->ProcessWindowEvent(press);
        return wxID_OK;
    });
    wxTEST_DIALOG(key(WXK_F8); pump(), adjust);
    ASSERT_TRUE(opened) << "F8 opens Gray/Color Adjust";
    pump();

    const wxImage adjusted = capture(view);
    int changedOnScreen = 0;
    // Samples the red of every fourth pixel along the middle row, up to the narrower width so that
    // no read leaves either picture.
    for (int x = 0; x < std::min(plain.GetWidth(), adjusted.GetWidth()); x += 4)
        changedOnScreen +=
            plain.GetRed(x, plain.GetHeight() / 2) != adjusted.GetRed(x, adjusted.GetHeight() / 2);
    EXPECT_GT(changedOnScreen, 10) << "the narrower range shows on the screen";

    const std::vector<char> after = bytesOf(gel);
    // The loop below indexes both vectors by the size of one, so a difference in size has to stop
    // the test here.
    ASSERT_EQ(after.size(), before.size());
    const std::size_t tableStart = info.colorTableOffset;
    // Two bytes an entry, end excluded: 256 entries at offset 100 would cover bytes 100 to 611.
    const std::size_t tableEnd = tableStart + 2 * std::size_t(info.colorTableCount);
    std::size_t inTable = 0, elsewhere = 0;
    // The conditional yields one of the two counters itself, so the single increment counts each
    // changed byte once, inside or outside the table.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            ++(i >= tableStart && i < tableEnd ? inTable : elsewhere);
    EXPECT_EQ(elsewhere, 0u) << "pixels and every other byte as they were";
    if (readOnly) {
        EXPECT_EQ(inTable, 0u);
        EXPECT_EQ(messages, std::vector<std::string>{"Unable to save colormaper settings for this image\n"
                                                     "Please make sure file is not Read-only"});
    } else {
        // No exact count is asked for, since a changed entry may keep one of its two bytes.
        EXPECT_GT(inTable, 0u) << "the range is stored in the colour table";
        EXPECT_TRUE(messages.empty());
    }
    capture(program.app()->GetMainFrame());
}

// Bool() supplies false and true; the names replace the default numbering in the test list.
INSTANTIATE_TEST_SUITE_P(Gels, ColorAdjust, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "readOnly" : "writable"; });

} // namespace
