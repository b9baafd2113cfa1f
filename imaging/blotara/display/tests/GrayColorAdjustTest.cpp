// GrayColorAdjustTest.cpp -- the Gray/Color Adjust window over gel files, driven with real typing,
// dragging and key presses; what it writes is read back from the files by tifffile.
#include <display/ChannelHistogram.h>
#include <display/ColorMapper.h>
#include <display/ColorMapperContrastPage.h>
#include <display/ColorMapperPaletteCombo.h>
#include <display/ColorMapperWindows.h>
#include <display/DispXContainer.h>
#include <display/DispXMgr.h>
#include <display/ZQColorMapperDlg.h>

#include "../../../imag/tests/GelFixture.h"
#include "TestDoc.h"

#include <imag/DataSet.h>
#include <display/DisplayDoc.h>
#include <imag/ImgDoc.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <ui/DocTemplate.h>
#include <ui/Frame.h>
#include <ui/MDIFrame.h>
#include <ui/GuiTest.h>

#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace blotara {
namespace {

// A document opened from files, every channel shown, as the program's document is at first.
struct OpenedDoc : DisplayDoc {
    bool IsChannelShown(int) const override { return true; }
};

// Reads the whole file in binary mode, so no byte is translated and two results compare exactly. A
// file that cannot be opened gives an empty vector.
std::vector<char> bytesOf(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 16-bit gel of 64 × 32 with values from 0 (at the top left corner) up to 4095, and a stored range low..high, linear values at
// scale 1/1.
geltest::Gel gel(std::uint16_t low, std::uint16_t high, std::uint32_t offset = 0)
{
    geltest::Gel g;
    g.width = 64;
    g.height = 32;
    g.fileTag = 1;
    // Samples lie row by row: the value at (x, y) is x² + 4y² + offset, capped at 4095. With
    // offset 0 the point (10, 5) holds 100 + 100 = 200; with offset 1000 it holds 1200, and the
    // corner holds 1000 instead of 0.
    g.samples.resize(g.width * g.height);
    for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x)
            g.samples[y * g.width + x] = std::min<std::uint32_t>((x * x + 4 * y * y) + offset, 4095);
    // Seventeen entries, zero except the range: the low end stands in entries 1 and 2, the high
    // end in 14 and 15. The tests that read the table back expect this same layout.
    g.colorTable = std::vector<std::uint16_t>(17, 0);
    g.colorTable[1] = g.colorTable[2] = low;
    g.colorTable[14] = g.colorTable[15] = high;
    return g;
}

// Fixture for one adjust window over real files. An openGel or openTwoChannels call writes the
// gels below `root` and lists them in `files`; open() then builds document, mapper and window and
// keeps the files' bytes, against which filesUnchanged() later compares.
class GrayColorAdjust : public ui::testing::GuiTest {
protected:
    // The window was built over the document and its mapper, so the base class tears down first
    // and the document is released last.
    void TearDown() override
    {
        GuiTest::TearDown();
        dlg = nullptr;
        doc.reset();
    }

    // One gel file as a one-channel document.
    void openGel(std::uint16_t low, std::uint16_t high)
    {
        // `files` has to be filled before open() runs, because open() walks it to take the
        // snapshots.
        files = {root / "one.gel"};
        geltest::write(files[0], gel(low, high));
        open(files[0].string());
    }

    // Two gel files of a data set as a two-channel document.
    void openTwoChannels()
    {
        // The data set file is made first, then the two channel files, then the channel count and
        // names, and only then is it opened. The gels differ in stored range (100..3000 and
        // 200..3500) and in samples, the second being raised by 1000.
        const std::string ds = (root / "Gel.DS").string();
        ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
        const std::filesystem::path dir = root / "Gel.DIR";
        files = {dir / "SEP1.GEL", dir / "SEP2.GEL"};
        geltest::write(files[0], gel(100, 3000));
        geltest::write(files[1], gel(200, 3500, 1000));
        setSepChannelCount(ds.c_str(), 2);
        setSepChannelName(ds.c_str(), 1);
        setSepChannelName(ds.c_str(), 2);
        open(ds);
    }

    // Opens `path` and shows the adjust window for it. Steps run in a fixed order: document,
    // mapper, snapshots, window. The snapshots are taken before the window exists, so whatever the
    // window writes shows up as a difference.
    void open(const std::string& path)
    {
        doc = std::make_unique<OpenedDoc>();
        ASSERT_EQ(doc->OnOpenDocument(path.c_str()), 1);
        // The document takes over the mapper, sized to its channel count; `mapper` is then only a
        // borrowed pointer to it, valid as long as the document lives.
        doc->SetColorMapper(std::make_unique<ZQColorMapper>(doc->GetSize()));
        mapper = dynamic_cast<ZQColorMapper*>(doc->pGetColorMapper());
        for (const auto& f : files) {
            // before[i] belongs to files[i], so both vectors must keep the same order.
            before.push_back(bytesOf(f));
            // A second copy on disk for comparing with cmp. The copy throws if the target already
            // exists, so open() can run once for a given set of files.
            std::filesystem::copy_file(f, f.string() + ".orig");
        }
        dlg = new ZQColorMapperDlg(nullptr, *doc, *mapper);
        ASSERT_TRUE(dlg->Create(nullptr));
        dlg->Raise();
        pump();
    }

    // Gives null when the id belongs to something other than a text control.
    wxTextCtrl* edit(int id) const { return dynamic_cast<wxTextCtrl*>(dlg->GetDlgItem(id)); }

    // Clears an edit without an update and types into it.
    void typeInto(int id, const char* text)
    {
        wxTextCtrl* e = edit(id);
        e->SetFocus();
        // ChangeValue sends no text event, unlike SetValue, so the channel keeps its old value
        // until the first key arrives. Typing "" therefore leaves an empty field over an unchanged
        // channel.
        e->ChangeValue("");
        pump();
        type(text);
        pump();
    }

    // Presses, moves in small steps and releases, with the events handled after each step so that
    // the control sees a real drag and not a single jump. The modifier keys are held from before
    // the press until after the release.
    void drag(wxWindow* w, wxPoint from, wxPoint to, int modifiers = 0)
    {
        wxUIActionSimulator sim;
        if (modifiers & wxMOD_SHIFT)
            sim.KeyDown(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL)
            sim.KeyDown(WXK_CONTROL);
        sim.MouseMove(w->ClientToScreen(from));
        pump();
        sim.MouseDown();
        pump();
        for (int k = 1; k <= 6; ++k) {
            // Multiplying before dividing keeps the rounding small, and at k = 6 the pointer lands
            // exactly on `to`. A drag of 60 pixels moves by 10 each time.
            sim.MouseMove(w->ClientToScreen(from + (to - from) * k / 6));
            pump();
        }
        // The button goes up before the keys do, so the release still carries the modifiers.
        sim.MouseUp();
        if (modifiers & wxMOD_CONTROL)
            sim.KeyUp(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT)
            sim.KeyUp(WXK_SHIFT);
        pump();
    }

    // Where a horizontal slider shows `value`.
    static wxPoint thumbOf(wxSlider* s, int value)
    {
        const wxSize size = s->GetClientSize();
        // The position is the value's share of the range, laid over the width less 10 pixels at
        // each end. On a slider 220 wide with range 0..4000, the value 3000 gives 0.75 and x = 10
        // + 150 = 160. The max() avoids dividing by zero when the range is empty.
        const double f = double(value - s->GetMin()) / std::max(1, s->GetMax() - s->GetMin());
        return wxPoint(10 + static_cast<int>(f * (size.x - 20)), size.y / 2);
    }

    // Compares the files' present bytes with the snapshots from open(), so a rewrite with
    // identical content counts as unchanged.
    bool filesUnchanged() const
    {
        for (std::size_t i = 0; i < files.size(); ++i)
            if (bytesOf(files[i]) != before[i])
                return false;
        return true;
    }

    // Entries of tag 33447 of a gel file as tifffile reads them.
    std::string colorTableOf(const std::filesystem::path& p) const
    {
        const std::filesystem::path script = root / "table.py";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before Python runs it.
        std::ofstream(script) << "import sys, tifffile\n"
                                 "with tifffile.TiffFile(sys.argv[1]) as f:\n"
                                 "    print(list(f.pages[0].tags[33447].value))\n";
        std::string out;
        const int rc = testkit::runTool(
            std::string(testkit::kPython) + " '" + script.string() + "' '" + p.string() + "' 2>&1", &out);
        // The text ends in the newline that print adds, which the expected strings therefore
        // include. On failure the tool's own output comes back with a prefix, so the comparison
        // fails and shows the reason.
        return rc == 0 ? out : "failed: " + out;
    }

    // Looks for the interpreter first and tries the import only if it is there. Tests call this
    // after their other checks, so those still run on a machine without tifffile.
    static bool haveTifffile()
    {
        std::string out;
        return testkit::haveTool(testkit::kPython) &&
               testkit::runTool(std::string(testkit::kPython) + " -c 'import tifffile' 2>&1", &out) == 0;
    }

    testkit::TempRoot root;
    std::vector<std::filesystem::path> files;
    // Contents of `files` as they were before the window was made, index for index.
    std::vector<std::vector<char>> before;
    std::unique_ptr<OpenedDoc> doc;
    ZQColorMapper* mapper = nullptr;
    ZQColorMapperDlg* dlg = nullptr;
};

TEST_F(GrayColorAdjust, TypedValuesWaitForADigitAfterThePointAndWholeNumbersApply)
{
    openGel(0, 3000);
    ASSERT_EQ(mapper->High(0), 3000);
    EXPECT_EQ(edit(IDC_ADJUST_HIGH)->GetValue(), "3000");
    EXPECT_EQ(dlg->HighSlider()->GetValue(), 3000);

    typeInto(IDC_ADJUST_HIGH, "12");
    EXPECT_EQ(mapper->High(0), 12);
    // Slider position and range end are noted while the text is "12", to show that the lone point
    // moves neither of them.
    const int slider = dlg->HighSlider()->GetValue();
    const std::string rangeEnd = dlg->GetDlgItemText(IDC_ADJUST_RANGE_END);
    type(".");
    pump();
    EXPECT_EQ(edit(IDC_ADJUST_HIGH)->GetValue(), "12.");
    EXPECT_EQ(mapper->High(0), 12) << "\"12.\" changes nothing";
    EXPECT_EQ(dlg->HighSlider()->GetValue(), slider);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_ADJUST_RANGE_END), rangeEnd);
    // With linear values at scale 1/1 a value is its own position, so 12.5 is rounded up to 13.
    // The next "0" gives the same number, and the text must stay as typed instead of being
    // rewritten.
    type("5");
    pump();
    EXPECT_EQ(mapper->High(0), 13) << "12.5 is position 13";
    type("0");
    pump();
    EXPECT_EQ(edit(IDC_ADJUST_HIGH)->GetValue(), "12.50");
    EXPECT_EQ(mapper->High(0), 13) << "\"12.50\" changes nothing";

    // The digits arrive one by one, passing through 1, 12 and 125. If the window rewrote the text
    // and moved the caret, the later digits would land in the wrong place.
    typeInto(IDC_ADJUST_HIGH, "1250");
    EXPECT_EQ(edit(IDC_ADJUST_HIGH)->GetValue(), "1250") << "the caret stays where the typing goes";
    EXPECT_EQ(mapper->High(0), 1250);
    EXPECT_EQ(dlg->HighSlider()->GetValue(), 1250);
    EXPECT_TRUE(dlg->GetDlgItem(IDC_ADJUST_APPLY)->IsEnabled());
    // The streamed front() is evaluated only when the check fails, which is when the list has an
    // entry.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(filesUnchanged()) << "nothing is written before Apply";
    expectLegible(dlg);
}

TEST_F(GrayColorAdjust, TextThatIsNoNumberIsRefusedAndTheValueBeforeItComesBack)
{
    openGel(1000, 3000);
    struct Case {
        int id;
        const char* number; // typed first, taken
        const char* other; // typed next, refused
        const char* shown;
    };
    // The High field goes back to "25", the last text it took, although the channel itself was
    // held at 1000. The Low field was emptied without an event, so the refused "-" brings back the
    // channel's own 1000.
    for (const Case& c : {Case{IDC_ADJUST_HIGH, "25", "x", "25"}, Case{IDC_ADJUST_LOW, "", "-", "1000"}}) {
        typeInto(c.id, c.number);
        // Cleared here so that the list holds just the message raised by the refused character.
        messages.clear();
        type(c.other);
        pump();
        EXPECT_EQ(messages, std::vector<std::string>{"Please enter a number."}) << c.other;
        EXPECT_EQ(edit(c.id)->GetValue(), c.shown) << c.other;
    }
    EXPECT_EQ(mapper->High(0), 1000) << "25 lies below the low end";
    EXPECT_EQ(mapper->Low(0), 1000);
    EXPECT_TRUE(filesUnchanged());
}

TEST_F(GrayColorAdjust, HighSliderDraggedBelowTheLowOneSnapsBack)
{
    openGel(2000, 3000);
    wxSlider* high = dlg->HighSlider();
    ASSERT_EQ(dlg->LowSlider()->GetValue(), 2000);
    // The target is one pixel from the left edge, far below the low end at 2000, so the drag asks
    // for a value the range cannot have.
    drag(high, thumbOf(high, high->GetValue()), wxPoint(1, high->GetClientSize().y / 2));
    EXPECT_EQ(high->GetValue(), 2000);
    EXPECT_EQ(mapper->High(0), 2000) << "the channel keeps what the sliders show";
    EXPECT_EQ(edit(IDC_ADJUST_HIGH)->GetValue(), "2000");
    EXPECT_TRUE(filesUnchanged());
}

TEST_F(GrayColorAdjust, ContrastPageTakesOnlyPressedEnterAndEscape)
{
    openGel(0, 3000);
    // The look-up button switches the window to mode 1, which shows the contrast page.
    click(dlg->FindWindow(ui::wxIdOf(IDC_ADJUST_LOOKUP)), wxPoint(8, 8));
    pump();
    ASSERT_EQ(dlg->Mode(), 1);
    ColorMapperContrastPage* page = dlg->ContrastPage();
    ASSERT_TRUE(page->IsShown());
    expectLegible(dlg);

    // Dragging the Bend slider changes the channel's curve and writes nothing.
    auto* bend = dynamic_cast<wxSlider*>(page->FindWindow(ui::wxIdOf(1113)));
    ASSERT_NE(bend, nullptr);
    const wxSize bs = bend->GetClientSize();
    // The drag starts at the middle of the slider's height, where the thumb stands at 0, and goes
    // up a quarter of the height; upward is negative.
    drag(bend, wxPoint(bs.x / 2, bs.y / 2), wxPoint(bs.x / 2, bs.y / 4));
    EXPECT_LT(bend->GetValue(), 0);
    EXPECT_EQ(mapper->Bend(0), bend->GetValue());
    // A drag over the page with Shift and Ctrl held (button flags 13) is no Enter either.
    const wxSize ps = page->GetClientSize();
    drag(page, wxPoint(ps.x - 6, ps.y - 6), wxPoint(ps.x - 30, ps.y - 4), wxMOD_SHIFT | wxMOD_CONTROL);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_TRUE(filesUnchanged()) << "mouse messages write nothing";

    // Focus goes to a control inside the page, so the keys that follow reach the page and not just
    // the outer window.
    bend->SetFocus();
    pump();
    key(WXK_ESCAPE);
    pump();
    EXPECT_TRUE(dlg->IsShown()) << "Escape on the page does not close the window";
    EXPECT_TRUE(filesUnchanged());

    key(WXK_RETURN);
    pump();
    EXPECT_TRUE(dlg->IsShown()) << "Enter on the page applies without closing";
    // Checked before the tifffile test, so that Enter writing the file is proved even where the
    // table cannot be read.
    EXPECT_FALSE(filesUnchanged());
    if (!haveTifffile())
        GTEST_SKIP() << "python3-tifffile missing";
    // Bend (entry 3) as an unsigned 16-bit word, bright 0, mode 0.
    const int bendWord = bend->GetValue() & 0xFFFF;
    // Masking with 0xFFFF turns a negative bend into its unsigned form: -50 is stored as 65486.
    // The low end 0 fills entries 1 and 2, the high end 3000 fills 14 and 15.
    EXPECT_EQ(colorTableOf(files[0]),
              "[0, 0, 0, " + std::to_string(bendWord) + ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3000, 3000, 0]\n");
}

TEST_F(GrayColorAdjust, SigmoidalRetitlesTheBendSliderAndResetGoesBackToTheLinearCurve)
{
    openGel(0, 3000);
    click(dlg->FindWindow(ui::wxIdOf(IDC_ADJUST_LOOKUP)), wxPoint(8, 8));
    pump();
    ColorMapperContrastPage* page = dlg->ContrastPage();
    ASSERT_TRUE(page->IsShown());
    const auto text = [page](int id) { return page->FindWindow(ui::wxIdOf(id))->GetLabel(); };
    // Joins the slider's title and its three marks into one string, so a single comparison covers
    // the whole relabelling.
    const auto labels = [&] { return text(1155) + " " + text(1153) + " " + text(1152) + " " + text(1154); };
    ASSERT_EQ(labels(), "Bend Log Lin Exp");

    click(page->FindWindow(ui::wxIdOf(1125)), wxPoint(6, 6));
    pump();
    EXPECT_EQ(labels(), "Slope Low Med High");
    EXPECT_EQ(mapper->CurveMode(0), 1);
    // Both sliders are moved off zero so that the reset has something to undo.
    page->SetFirstSliderPos(60);
    page->SetSecondSliderPos(-40);

    click(page->FindWindow(ui::wxIdOf(1128)), wxPoint(6, 6));
    pump();
    EXPECT_EQ(labels(), "Bend Log Lin Exp");
    EXPECT_EQ(page->GetCurveMode(), 0);
    EXPECT_EQ(mapper->CurveMode(0), 0);
    EXPECT_EQ(mapper->Bend(0), 0);
    EXPECT_EQ(mapper->Bright(0), 0) << "the channel takes the nearly linear curve";
}

TEST_F(GrayColorAdjust, OkWithDuplicatePalettesRefusesAndLeavesTheGels)
{
    openTwoChannels();
    ASSERT_EQ(doc->GetSize(), 2);
    ASSERT_EQ(dlg->Tabs()->GetPageCount(), 2u);
    EXPECT_EQ(dlg->Tabs()->GetPageText(1), "Ch2");
    // The second channel takes the first channel's palette (green).
    click(dlg->Tabs(), wxPoint(dlg->Tabs()->GetSize().x / 2 - 10, 12));
    pump();
    // Where the tab sits depends on the theme, so the click may miss it. SetSelection then changes
    // the page and sends the same page events, and the window follows either way.
    if (dlg->CurrentChannel() != 1)
        dlg->Tabs()->SetSelection(1);
    pump();
    ASSERT_EQ(dlg->CurrentChannel(), 1);
    EXPECT_EQ(dlg->GetDlgItem(IDC_ADJUST_HISTOGRAM_GROUP)->GetLabel(), "Histogram (Channel 2)");
    ColorMapperPaletteCombo* list = dlg->PaletteList();
    list->SetSelection(mapper->WorkingIndex(0));
    // Selecting from code raises no combo box event, so the event a user's pick would cause is
    // sent by hand.
    wxCommandEvent picked(wxEVT_COMBOBOX, list->GetId());
    picked.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(picked);
    ASSERT_EQ(mapper->WorkingIndex(1), mapper->WorkingIndex(0));

    click(dlg->GetDlgItem(IDOK), wxPoint(5, 5));
    pump();
    // One message for the whole window, although two files are involved.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "At least two channels have the same color!\nCan not apply changes to the image!");
    EXPECT_TRUE(dlg->IsShown()) << "the window stays open with its edits";
    EXPECT_EQ(mapper->WorkingIndex(1), mapper->WorkingIndex(0));
    // cmp compares each gel with its copy from open() and names the first differing byte if there
    // is one.
    for (const auto& f : files) {
        std::string out;
        EXPECT_EQ(testkit::runTool("cmp '" + f.string() + "' '" + f.string() + ".orig' 2>&1", &out), 0)
            << out;
    }
}

TEST_F(GrayColorAdjust, ApplyWritesTheRangeIntoTheGelFile)
{
    openGel(100, 3000);
    // The high end is moved first, then the low one: 100..3000 becomes 100..1250 and then
    // 50..1250, so the ends never cross at the finished values.
    typeInto(IDC_ADJUST_HIGH, "1250");
    typeInto(IDC_ADJUST_LOW, "50");
    click(dlg->GetDlgItem(IDC_ADJUST_APPLY), wxPoint(5, 5));
    pump();
    EXPECT_TRUE(messages.empty()) << messages.front();
    // With the edits written, nothing is pending, and both Apply and Cancel are greyed.
    EXPECT_FALSE(dlg->GetDlgItem(IDC_ADJUST_APPLY)->IsEnabled());
    EXPECT_FALSE(dlg->GetDlgItem(IDCANCEL)->IsEnabled());
    // The image in memory is asked as well as the file, since Apply has to change both.
    std::int32_t high = 0, low = 0;
    (*doc->pGetDiscImage())[0]->GetHighLowValue(high, low);
    EXPECT_EQ(high, 1250);
    EXPECT_EQ(low, 50);
    if (!haveTifffile())
        GTEST_SKIP() << "python3-tifffile missing";
    EXPECT_EQ(colorTableOf(files[0]), "[0, 50, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1250, 1250, 0]\n");
}

// A document of memory channels whose display flags the test sets.
struct FlaggedDoc : fixtures::TestDoc {
    // `shown` needs one entry for each channel, because the lookup in IsChannelShown is not
    // range-checked.
    FlaggedDoc(int channels, std::vector<bool> shown) : TestDoc(40, 30, channels, 96), flags(std::move(shown))
    { }
    bool IsChannelShown(int c) const override { return flags[static_cast<std::size_t>(c)]; }
    std::vector<bool> flags;
};

TEST_F(GrayColorAdjust, TabsFollowTheShownChannelsAndCancelKeepsThePlace)
{
    // One channel has its tab even with its display flag clear.
    FlaggedDoc single(1, {false});
    auto* mapOne = dynamic_cast<ZQColorMapper*>(single.pGetColorMapper());
    // These windows are not kept in `dlg`, so the test destroys them itself at the end.
    auto* first = new ZQColorMapperDlg(nullptr, single, *mapOne);
    ASSERT_TRUE(first->Create(nullptr));
    pump();
    ASSERT_EQ(first->Tabs()->GetPageCount(), 1u);
    EXPECT_EQ(first->Tabs()->GetPageText(0), "Ch1");

    // A palette edit, then Cancel: the edit is dropped and the window's place kept.
    first->PaletteList()->SetSelection(kPaletteSpectrum);
    wxCommandEvent picked(wxEVT_COMBOBOX, first->PaletteList()->GetId());
    first->PaletteList()->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(mapOne->WorkingIndex(0), kPaletteSpectrum);
    first->Move(130, 90);
    pump();
    // Read back after the events are handled rather than assumed to be (130, 90), since the window
    // manager may place the window slightly differently.
    const wxPoint place = first->GetScreenPosition();
    click(first->GetDlgItem(IDCANCEL), wxPoint(5, 5));
    pump();
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(mapOne->WorkingIndex(0), kPaletteInvertedGrey);
    EXPECT_EQ(mapOne->CommittedIndex(0), kPaletteInvertedGrey);

    // Three channels, the second not shown: tabs Ch1 and Ch3, the second tab standing for channel 3.
    FlaggedDoc three(3, {true, false, true});
    auto* mapThree = dynamic_cast<ZQColorMapper*>(three.pGetColorMapper());
    auto* second = new ZQColorMapperDlg(nullptr, three, *mapThree);
    ASSERT_TRUE(second->Create(nullptr));
    pump();
    EXPECT_EQ(second->GetScreenPosition(), place) << "a new window opens where the last one closed";
    ASSERT_EQ(second->Tabs()->GetPageCount(), 2u);
    EXPECT_EQ(second->Tabs()->GetPageText(1), "Ch3");
    // Tab index and channel index part ways here: tab 1 is "Ch3", which is channel index 2 because
    // the hidden channel has no tab.
    second->Tabs()->SetSelection(1);
    pump();
    EXPECT_EQ(second->CurrentChannel(), 2);
    EXPECT_EQ(second->GetDlgItem(IDC_ADJUST_HISTOGRAM_GROUP)->GetLabel(), "Histogram (Channel 3)");
    EXPECT_EQ(second->Histogram()->CurrentChannel(), 2);
    expectLegible(second);
    // Cancel only hid the first window. Both are destroyed while their documents, which are locals
    // of this test, still exist, and the pump lets the delayed deletion happen.
    first->Destroy();
    second->Destroy();
    pump();
}

TEST_F(GrayColorAdjust, SideBySideShowsOnlyTheSelectedChannel)
{
    // Three channels shown side by side: the first visible view shows one channel, so the palette
    // list is off and the preview follows the selected tab.
    fixtures::TestDoc three(96, 64, 3, 96);
    ImgInfo stored;
    three.GetAt(0)->getImgInfo(stored);
    // Entries 2 and 14 are the ends the mapper is expected to report below, as Low 100 and High
    // 3000.
    stored.colorTable[2] = 100;
    stored.colorTable[14] = 3000;
    three.GetAt(0)->setImgInfo(stored);
    // The image's frame as the program makes it: a tab of the main window.
    CMultiDocTemplate docTemplate{0, nullptr, RUNTIME_CLASS(DispXMgr), RUNTIME_CLASS(DispXContainer)};
    auto* tabs = new CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxPoint(0, 0), wxDefaultSize);
    tabs->SetClientSize(480, 230);
    tabs->Show();
    pump();
    auto* frame = dynamic_cast<DispXMgr*>(docTemplate.CreateNewFrame(&three, nullptr, tabs));
    ASSERT_NE(frame, nullptr);
    docTemplate.InitialUpdateFrame(frame, &three, TRUE);
    // The layout is chosen before the adjust window is created, so the window already finds a view
    // showing a single channel.
    frame->ShowSideBySide();
    frame->Show();
    pump();
    auto* map = dynamic_cast<ZQColorMapper*>(three.pGetColorMapper());
    auto* side = new ZQColorMapperDlg(frame, three, *map);
    ASSERT_TRUE(side->Create(frame));
    pump();
    EXPECT_FALSE(side->OverlayView());
    EXPECT_FALSE(side->PaletteList()->IsEnabled());
    // These images have no pixel scale: the window shows positions and keeps the stored range.
    EXPECT_EQ(map->High(0), 3000);
    EXPECT_EQ(map->Low(0), 100);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(side->GetDlgItem(IDC_ADJUST_HIGH))->GetValue(), "3000");
    // One digit for each of four preview flags, channel 1 first: "0010" means channel 3 alone. The
    // fourth stays 0 because the document has three channels.
    const auto flags = [side] {
        std::string f;
        for (int c = 0; c < 4; ++c)
            f += side->PreviewFlag(c) ? '1' : '0';
        return f;
    };
    EXPECT_EQ(flags(), "1000");
    side->Tabs()->SetSelection(2);
    pump();
    EXPECT_EQ(flags(), "0010");
    EXPECT_EQ(side->GetDlgItem(IDC_ADJUST_HISTOGRAM_GROUP)->GetLabel(), "Histogram (Channel 3)");
    expectLegible(side);
    // The window goes before the main frame that holds its parent, and both go before the local
    // document.
    side->Destroy();
    tabs->Destroy();
    pump();
}

TEST_F(GrayColorAdjust, PicturesOfBothModes)
{
    openGel(0, 3000);
    expectLegible(dlg);
    expectMatchesReference(capture(dlg), CORVEX_TEST_DATA "/adjust_highlow.png");
    // Focus is put on the button before the click so that the second picture is taken from a known
    // state.
    dlg->FindWindow(ui::wxIdOf(IDC_ADJUST_LOOKUP))->SetFocus();
    click(dlg->FindWindow(ui::wxIdOf(IDC_ADJUST_LOOKUP)), wxPoint(8, 8));
    pump();
    ASSERT_EQ(dlg->Mode(), 1);
    expectLegible(dlg);
    expectMatchesReference(capture(dlg), CORVEX_TEST_DATA "/adjust_lookup.png");
}

} // namespace
} // namespace blotara
