// SpotFinderPaneTest.cpp -- the Spot Finder pane over a synthetic blot (background 400, twelve spots
// of 1000) with one rectangle around the spots: Compute with the default template, refused values,
// templates opened and saved, and the edge operator's edge image.
#include "quantwx/InspSpotFinder.h"

#include "../../tests/QuantTestImages.h"

#include <drawobj/MRect.h>
#include <drawobj/ObjectView.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/QntCoordinator.h>
#include <quant/QuantPreferences.h>
#include <quant/VolumeReport.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Stands in for a window: drawing goes to a recording device context, the zoom is 1 and the size
// matches the 160 x 200 image that BlotManager makes. The context is a member of the view, so
// releasing it has nothing to do.
class BlotView : public ObjectView {
public:
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {160, 200}; }
    bool getCursorScreenPos(CPoint&) const override { return false; }
    CRect getCanvasScreenRect() const override { return {0, 0, 160, 200}; }
    CRecordingDC dc;
};

// Base classes are built left to right and destroyed in reverse. Keeping the view in a first base
// makes it exist before the manager base is constructed and outlive that base's destructor; as an
// ordinary member of BlotManager it would be destroyed too early.
struct BlotViewHolder {
    BlotView view;
};

/// Twelve spots of 16 x 16 pixels at 1000, three across and four down, on a background of 400,
/// and the rectangle "Blot" around them.
class BlotManager : public BlotViewHolder, public BLOTARA41MDrawObjectMgr {
public:
    BlotManager()
    {
        setView(&view);
        image = quanttest::makeImage(160, 200, 16, [](int x, int y) {
            // The steps of 45 and 42 put the spots' left edges at 20, 65 and 110 and their tops at
            // 20, 62, 104 and 146. The next ones, 155 and 188, fall outside the limits of 140 and
            // 180. For example, x = 80 gives 60 % 45 = 15 and is the last column of the second
            // spot, while x = 81 gives 16 and is background.
            const bool spot =
                x >= 20 && x < 140 && y >= 20 && y < 180 && (x - 20) % 45 < 16 && (y - 20) % 42 < 16;
            return spot ? 1000u : 400u;
        });
        getCoordinator()->setImage("blot", image.get(), this);
        MFactory::ObjectArray array;
        // The spots reach x = 125 and y = 161 at most, so the rectangle holds all of them with
        // background on every side.
        auto blot = std::make_unique<MRect>(CPoint(6, 6), CPoint(154, 194));
        blot->setName("Blot");
        array.push_back(std::move(blot));
        addObjects(array, 0);
    }
    std::unique_ptr<MemImg> image;
};

// Each test first writes whatever templates, preferences or parameters it wants found at start,
// then calls open(), which builds the pane over the shared manager. Report output is caught by the
// hooks set in SetUp, so nothing is shown or printed.
class SpotFinderPane : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("spot-pane-wx-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The report's outputs: the names that reach the display, and any printer asked for.
        setVolumeReportDisplay([this](VBlobList& results) {
            std::vector<std::string> names;
            // A blob is named by its object key. The plain name taken from it is what
            // getObjectByName expects later.
            for (const VBlob* blob : results.blobs())
                names.push_back(MDrawObject::nameFromKey(blob->name));
            reports.push_back(names);
            reportDisplay = 1;
        });
        setVolumeReportPrinter([this](VBlobList&, MDrawObjectMgr&) {
            reportPrint = 1;
            return true;
        });
        // The parameters live in one shared object that the pane writes to. This copy is what
        // TearDown assigns back.
        saved = spotFinderParameters();
    }
    void TearDown() override
    {
        // Destroying a frame only schedules its deletion. The pump lets the frame and the pane
        // inside it go while the manager, a member of this fixture, still exists.
        if (frame)
            frame->Destroy();
        pump();
        setVolumeReportDisplay({});
        setVolumeReportPrinter({});
        quantPreferences().SaveVolumeDefaultTemplateFile("");
        spotFinderParameters() = saved;
        fs::remove_all(dir);
        GuiTest::TearDown();
    }
    std::string put(const char* name, const std::string& text)
    {
        const std::string path = (dir / name).string();
        // Binary mode keeps the \r\n line ends as written. The stream is a temporary, so the file
        // is flushed and closed before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void open()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Spot Finder", wxDefaultPosition, wxSize(420, 640));
        pane = new InspSpotFinder;
        ASSERT_TRUE(pane->Create(frame, 1, CRect(0, 0, 400, 620)));
        // The pane joins the manager before its first updates, which fill the object list from the
        // manager's objects.
        manager.AddView(pane);
        frame->Show();
        pane->OnInitialUpdate();
        pane->OnUpdate(nullptr, 0, nullptr);
        pump();
        ASSERT_TRUE(pane->Objects());
    }
    // Gives null when the id is missing or the control has another class. Callers use the result
    // at once, so T must be the control's real class.
    template <class T>
    T* item(int id)
    {
        return dynamic_cast<T*>(pane->GetDlgItem(id));
    }
    // ChangeValue sends no text event, so the pane learns of the new text only when it reads the
    // control.
    void setText(int id, const char* text) { item<wxTextCtrl>(id)->ChangeValue(text); }
    // Selecting from code sends no list event either, so the handler that a user's click would
    // reach is called by hand. Entries are listed by key, hence the RECT- prefix.
    void chooseBlot()
    {
        wxListBox* objects = pane->Objects();
        objects->SetSelection(objects->FindString("RECT-Blot"));
        pane->OnObjectsSelChange();
    }

    BlotManager manager;
    wxFrame* frame = nullptr;
    InspSpotFinder* pane = nullptr;
    fs::path dir;
    std::vector<std::vector<std::string>> reports;
    int reportDisplay = -1, reportPrint = 0;
    CVQParameters saved;
};

// The threshold of 800 lies between the background at 400 and the spots at 1000, and the minimum
// area of 200 is below the 16 x 16 = 256 pixels of one spot, so each spot qualifies.
const char* kBlotTemplate =
    "[VQ_parameters]\r\ntemplate=Blots\r\nBandFinding_Algorithm=Intesity Threshold\r\n"
    "Threshold=800.00\r\nMinArea=200\r\nSmooth_Width=3\r\nSmooth_Height=3\r\n"
    "Smooth_Ntimes=0\r\nBkground_Correction_Method=NONE\r\n";

} // namespace

TEST_F(SpotFinderPane, ComputeWithTheDefaultTemplateAddsTwelveRegionsTopToBottom)
{
    // The preference has to be in place before open(), because the pane takes up the default
    // template as it starts.
    quantPreferences().SaveVolumeDefaultTemplateFile(put("blots.tpv", kBlotTemplate));
    open();
    EXPECT_EQ(pane->TemplateCaption(), "blots.tpv");
    // The threshold is padded on the right to twelve characters, so the trailing spaces belong to
    // the expected text.
    EXPECT_EQ(item<wxTextCtrl>(InspSpotFinder::IDC_THRESHOLD)->GetValue(), "800.000     ");
    EXPECT_EQ(item<wxTextCtrl>(InspSpotFinder::IDC_MIN_AREA)->GetValue(), "200");
    EXPECT_EQ(item<wxChoice>(InspSpotFinder::IDC_SMOOTH_KERNEL)->GetStringSelection(), "3 x 3");
    EXPECT_FALSE(item<wxChoice>(InspSpotFinder::IDC_EDGE_KERNEL)->IsShown());
    EXPECT_FALSE(pane->GetDlgItem(InspSpotFinder::IDC_COMPUTE)->IsEnabled()) << "no rectangle chosen";

    chooseBlot();
    EXPECT_TRUE(pane->GetDlgItem(InspSpotFinder::IDC_COMPUTE)->IsEnabled());
    item<wxCheckBox>(InspSpotFinder::IDC_DISPLAY)->SetValue(true);
    // This test presses the real button, which also covers the way from the click to the handler;
    // the others call OnCompute directly.
    wxWindow* compute = pane->GetDlgItem(InspSpotFinder::IDC_COMPUTE);
    click(compute, wxPoint(compute->GetClientSize().x / 2, compute->GetClientSize().y / 2));
    pump();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reportDisplay, 1);
    EXPECT_EQ(reportPrint, 0);
    ASSERT_EQ(reports[0].size(), 12u);
    // Starting at -1 lets any first region pass. Equal tops are allowed because the three spots of
    // a row share one.
    int lastTop = -1;
    for (const std::string& name : reports[0]) {
        MDrawObject* region = manager.getObjectByName(name);
        ASSERT_NE(region, nullptr) << name;
        EXPECT_EQ(region->getType(), 1012);
        EXPECT_GE(region->getTop(), lastTop) << name;
        lastTop = region->getTop();
    }
    // Thirteen objects are the rectangle "Blot" and its twelve regions.
    EXPECT_EQ(manager.getObjectList().size(), 13u);
    EXPECT_EQ(pane->Objects()->GetCount(), 1u) << "regions are not listed";
    EXPECT_FALSE(pane->GetDlgItem(InspSpotFinder::IDC_COMPUTE)->IsEnabled());
    pump();
    expectLegible(frame);
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/spot_finder_pane.png");
}

TEST_F(SpotFinderPane, RefusedValuesAndUnrecognisedTemplatesChangeNothing)
{
    open();
    EXPECT_EQ(pane->TemplateCaption(), "Default");
    EXPECT_EQ(item<wxTextCtrl>(InspSpotFinder::IDC_THRESHOLD)->GetValue(), "0.800       ")
        << "the reset values";
    chooseBlot();
    // 0.099 lies just under the lower limit of 0.100, and an empty area field is read as 0, under
    // its limit of 1. One Compute reports both instead of stopping at the first.
    setText(InspSpotFinder::IDC_THRESHOLD, "0.099");
    setText(InspSpotFinder::IDC_MIN_AREA, "");
    pane->OnCompute();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Parameter Error: \n\rIntensity Threshold  (         0.099) is out of range\n\r"
                           "Lower Limit =      0.100,     Upper Limit =     100000.000");
    EXPECT_EQ(messages[1], "Parameter Error: \n\rMinimum Area  (0) is out of range\n\r"
                           "Lower Limit = 1,     Upper Limit = 99999");
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(manager.getObjectList().size(), 1u);
    // The shared parameters still hold the reset value, so a refused Compute writes nothing to
    // them.
    EXPECT_DOUBLE_EQ(spotFinderParameters().threshold, 0.8);

    messages.clear();
    // The text is the same template that opens without complaint as blots.tpv. Only the capitals
    // in the extension differ, so the extension check is case-sensitive.
    const std::string capitals = put("blots.TPV", kBlotTemplate);
    // wxTEST_DIALOG answers the file dialog with this path, and reports a failure if the call
    // opens no such dialog.
    wxTEST_DIALOG(pane->OnOpen(), wxExpectModal<wxFileDialog>(capitals));
    EXPECT_EQ(messages, std::vector<std::string>{"Unrecognizable Volume Quantitation Template!"});
    EXPECT_EQ(pane->TemplateCaption(), "Default");
    EXPECT_TRUE(pane->TemplatePath().empty());
}

TEST_F(SpotFinderPane, TemplatesOpenSaveAndFallBackWhenTheirFileGoes)
{
    open();
    const std::string blots = put("blots.tpv", kBlotTemplate);
    wxTEST_DIALOG(pane->OnOpen(), wxExpectModal<wxFileDialog>(blots));
    EXPECT_EQ(pane->TemplateCaption(), "blots.tpv");
    EXPECT_DOUBLE_EQ(spotFinderParameters().threshold, 800.0);

    // Save As adds the extension and shows the full path; the file reads back.
    setText(InspSpotFinder::IDC_MIN_AREA, "321");
    const std::string copy = (dir / "copy").string();
    wxTEST_DIALOG(pane->OnSaveAs(), wxExpectModal<wxFileDialog>(copy));
    EXPECT_EQ(pane->TemplatePath(), copy + ".tpv");
    EXPECT_EQ(pane->TemplateCaption(), copy + ".tpv");
    CVQTemplate reader;
    reader.read(copy + ".tpv");
    // The 321 existed only in the control, so finding it in the file shows that Save As reads the
    // controls. The threshold came with the opened template.
    EXPECT_EQ(reader.parameters().minArea, 321);
    EXPECT_DOUBLE_EQ(reader.parameters().threshold, 800.0);

    // Save replaces the file in place.
    setText(InspSpotFinder::IDC_MIN_AREA, "400");
    // No dialog is expected here: Save writes straight to the path that Save As left in
    // TemplatePath.
    pane->OnSave();
    reader.read(copy + ".tpv");
    EXPECT_EQ(reader.parameters().minArea, 400);
    EXPECT_TRUE(messages.empty());

    // The default template now names a file that is deleted before the next update. The pane then
    // returns to "Default" and also clears the preference, so the lost path is not tried again.
    quantPreferences().SaveVolumeDefaultTemplateFile(copy + ".tpv");
    fs::remove(copy + ".tpv");
    pane->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(pane->TemplateCaption(), "Default");
    EXPECT_TRUE(pane->TemplatePath().empty());
    EXPECT_EQ(quantPreferences().LoadVolumeDefaultTemplateFile(), "");
}

TEST_F(SpotFinderPane, TheEdgeImageStoresTheParametersAndRunsNothing)
{
    quantPreferences().SaveVolumeDefaultTemplateFile(
        put("edge.tpv", "[VQ_parameters]\r\nBandFinding_Algorithm=Edge Operator\r\nEdge_Threshold=1500\r\n"
                        "Edge_ViewEdgeMap=0\r\nMinArea=50\r\nSmooth_Width=5\r\nSmooth_Height=5\r\n"
                        "Smooth_Ntimes=1\r\n"));
    // The template text has no kernel entry, so the kernel shown after open() comes from this
    // stored index.
    spotFinderParameters().edgeKernelIndex = 6;
    open();
    // The edge operator has no entry of its own in the algorithm list. Nothing is selected while
    // it is active, which matches the -1 stored after Compute.
    EXPECT_EQ(item<wxChoice>(InspSpotFinder::IDC_ALGORITHM)->GetSelection(), wxNOT_FOUND);
    auto* edge = item<wxChoice>(InspSpotFinder::IDC_EDGE_KERNEL);
    EXPECT_TRUE(edge->IsShown());
    EXPECT_EQ(edge->GetStringSelection(), "5 x 11") << "the stored index of the sorted list";
    // One text field serves both algorithms. With the edge operator it shows the edge threshold as
    // a plain integer, without the padded decimals.
    EXPECT_EQ(item<wxTextCtrl>(InspSpotFinder::IDC_THRESHOLD)->GetValue(), "1500");
    pump();
    expectLegible(frame);
    capture(frame);

    chooseBlot();
    // The labels sort as text, so "11 x 15" comes before "5 x 11". The chosen label is then split
    // into an inner size of 11 and an outer size of 15.
    edge->SetSelection(0); // "11 x 15"
    item<wxCheckBox>(InspSpotFinder::IDC_VIEW_EDGE)->SetValue(true);
    pane->OnCompute();
    // A reference, not a copy, so the checks after OnAlgorithmChange see the parameters as they
    // are then.
    const CVQParameters& p = spotFinderParameters();
    EXPECT_EQ(p.algorithm, -1);
    EXPECT_EQ(p.viewEdgeMap, 1);
    EXPECT_EQ(p.edgeInKernelSize, 11);
    EXPECT_EQ(p.edgeOutKernelSize, 15);
    EXPECT_EQ(p.edgeThreshold, 1500);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(manager.getObjectList().size(), 1u);
    EXPECT_TRUE(pane->GetDlgItem(InspSpotFinder::IDC_COMPUTE)->IsEnabled());

    // Choosing the intensity threshold again counts as no change (the remembered choice is still
    // it): the edge values are not taken from the controls, and the threshold shows again.
    setText(InspSpotFinder::IDC_THRESHOLD, "2500");
    item<wxChoice>(InspSpotFinder::IDC_ALGORITHM)->SetSelection(0);
    pane->OnAlgorithmChange();
    EXPECT_EQ(p.edgeThreshold, 1500);
    EXPECT_FALSE(edge->IsShown());
    EXPECT_EQ(item<wxTextCtrl>(InspSpotFinder::IDC_THRESHOLD)->GetValue(),
              wxString(spotfinder::formatThreshold(p.threshold)));
}
