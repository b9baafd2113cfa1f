// SpotFinderPaneLogicTest.cpp -- the spot finder pane's parameters without its window: the range
// checks and their messages, the reset values and templates, and one Compute over rectangles of a
// synthetic blot with the question and the report that follow.
#include "quant/SpotFinderParameters.h"
#include "quant/SpotFinderRun.h"

#include "QuantTestImages.h"
#include "quant/BLOTARA41MDrawObjectMgr.h"
#include "quant/QntCoordinator.h"
#include "quant/VolumeReport.h"

#include <drawobj/MRect.h>
#include <drawobj/ObjectView.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Stands in for the message box while it lives: it records each text and style and returns
// scripted answers. The handler captures `this`, so the object must stay where it was made, and
// the destructor puts the previous handler back before the vectors go.
struct PaneMessages {
    PaneMessages()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned style) {
            shown.emplace_back(text);
            styles.push_back(style);
            // Answers are used up in the order the boxes appear. Once none is left, each further
            // box gets IDOK.
            const int answer = answers.empty() ? IDOK : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
    }
    ~PaneMessages() { ui::setMessageBoxHandler(previous); }
    std::vector<std::string> shown;
    std::vector<unsigned> styles;
    std::vector<int> answers;
    ui::MessageBoxHandler previous;
};

// Values that pass every range check, so a test changes only what it is about. The blanks after
// the threshold are deliberate input: the number must be read despite them. `smoothKernel` is a
// position in a list, not a size.
spotfinder::Controls goodControls()
{
    spotfinder::Controls c;
    c.caption = "Default";
    c.thresholdText = "800.000     ";
    c.minArea = 200;
    c.times = 1;
    c.smoothKernel = 1;
    return c;
}

} // namespace

TEST(SpotFinderParameters, RangesIncludeBothEndsAndRefusalsKeepTheOldValue)
{
    // The algorithm decides which threshold is read: `threshold`, a text, for 0 and `thresholdInt`
    // for 1. Each case has at most one value out of range, so a refusal shows exactly one message.
    struct Case {
        const char* what;
        int algorithm;
        const char* threshold;
        int thresholdInt, minArea, times;
        const char* message; // null: accepted
    };
    // Messages are compared whole, so the padding and the three decimals count.
    const char* lowThreshold =
        "Parameter Error: \n\rIntensity Threshold  (         0.099) is out of range\n\r"
        "Lower Limit =      0.100,     Upper Limit =     100000.000";
    // The accepted values beside a refused one often sit on a limit themselves. "area above"
    // passes 20 repetitions, and "repetitions above" passes an area of 99999, so these cases also
    // show that the upper ends are included.
    const Case cases[] = {
        {"lowest threshold", 0, "0.1", 0, 200, 1, nullptr},
        {"highest threshold", 0, "100000", 0, 200, 1, nullptr},
        {"threshold below", 0, "0.099", 0, 200, 1, lowThreshold},
        {"threshold with text after it", 0, "12.5 units", 0, 200, 1, nullptr},
        {"area 1 and 99999 ends", 0, "1", 0, 1, 0, nullptr},
        {"area above", 0, "1", 0, 100000, 20,
         "Parameter Error: \n\rMinimum Area  (100000) is out of range\n\r"
         "Lower Limit = 1,     Upper Limit = 99999"},
        {"repetitions above", 0, "1", 0, 99999, 21,
         "Parameter Error: \n\rSmoothing - N Times  (21) is out of range\n\rLower Limit = 0,     Upper Limit "
         "= 20"},
        {"edge threshold 1", 1, "", 1, 200, 1, nullptr},
        {"edge threshold 10000", 1, "", 10000, 200, 1, nullptr},
        {"edge threshold 0", 1, "", 0, 200, 1,
         "Parameter Error: \n\rEdge Threshold  (0) is out of range\n\rLower Limit = 1,     Upper Limit = "
         "10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so `shown` starts empty and the handler is restored on every
        // way out of the loop body, `continue` included.
        PaneMessages messages;
        spotfinder::Controls controls = goodControls();
        controls.algorithm = c.algorithm;
        controls.thresholdText = c.threshold;
        controls.thresholdInt = c.thresholdInt;
        controls.minArea = c.minArea;
        controls.times = c.times;
        CVQParameters p; // old values that no case enters
        p.threshold = 7.5;
        p.edgeThreshold = 7;
        p.minArea = 7;
        p.smoothTimes = 9;
        const CVQParameters before = p;
        EXPECT_EQ(spotfinder::readParameters(controls, p), c.message == nullptr);
        if (!c.message) {
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.message);
        EXPECT_EQ(messages.styles[0] & MB_ICONSTOP, static_cast<unsigned>(MB_ICONSTOP));
        // Only the refused value keeps its old one.
        const std::string text = c.message;
        // A threshold keeps its old value for either of two reasons: it was refused, or the chosen
        // algorithm does not read it. In "edge threshold 0" both thresholds stay at 7.5 and 7,
        // while the area and the repetitions are stored as 200 and 1.
        EXPECT_EQ(p.threshold == before.threshold,
                  text.find("Intensity") != std::string::npos || c.algorithm);
        EXPECT_EQ(p.edgeThreshold == before.edgeThreshold,
                  text.find("Edge") != std::string::npos || !c.algorithm);
        EXPECT_EQ(p.minArea == before.minArea, text.find("Area") != std::string::npos);
        EXPECT_EQ(p.smoothTimes == before.smoothTimes, text.find("Times") != std::string::npos);
    }
}

TEST(SpotFinderParameters, EveryCheckRunsInOrderAndTheGoodValuesAreStored)
{
    PaneMessages messages;
    spotfinder::Controls controls = goodControls();
    controls.caption = "A caption longer than thirty-one characters";
    // Three bad values are entered at once: an empty threshold, area 0 and 30 repetitions. A
    // refusal does not end the checks, so three boxes must follow in that order.
    controls.thresholdText = "";
    controls.minArea = 0; // an empty edit reads as 0
    controls.times = 30;
    controls.smoothKernel = 3;
    CVQParameters p;
    p.threshold = 500;
    EXPECT_FALSE(spotfinder::readParameters(controls, p));
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_NE(messages.shown[0].find("Intensity Threshold "), std::string::npos);
    EXPECT_NE(messages.shown[1].find("Minimum Area  (0)"), std::string::npos);
    EXPECT_NE(messages.shown[2].find("Smoothing - N Times  (30)"), std::string::npos);
    EXPECT_EQ(p.threshold, 500);
    // 200 and 1 are what a new CVQParameters holds; only the threshold was given its own old
    // value, 500.
    EXPECT_EQ(p.minArea, 200);
    EXPECT_EQ(p.smoothTimes, 1);
    // List position 3 stands for a kernel of 9, used for both width and height.
    EXPECT_EQ(p.smoothWidth, 9) << "the kernel is stored all the same";
    EXPECT_EQ(p.smoothHeight, 9);
    // The caption is cut to its first 31 characters.
    EXPECT_EQ(p.name, "A caption longer than thirty-on");

    // The edge operator takes both sizes from the chosen entry of the sorted list.
    messages.shown.clear();
    controls = goodControls();
    // -1 selects the edge operator just as 1 does in the range test, and it is stored as -1, not
    // turned into 1. `p` still holds the values of the first read.
    controls.algorithm = -1;
    controls.edgeKernel = 6; // "5 x 11"
    controls.thresholdInt = 900;
    controls.viewEdgeImage = 1;
    EXPECT_TRUE(spotfinder::readParameters(controls, p));
    EXPECT_EQ(p.algorithm, -1);
    EXPECT_TRUE(p.usesEdgeOperator());
    EXPECT_EQ(p.edgeKernelIndex, 6);
    EXPECT_EQ(p.edgeInKernelSize, 5);
    EXPECT_EQ(p.edgeOutKernelSize, 11);
    EXPECT_EQ(p.edgeThreshold, 900);
    EXPECT_EQ(p.viewEdgeMap, 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(SpotFinderParameters, DefaultTemplatesLoadOnlyWhenUsable)
{
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("spot-pane-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Binary mode writes the "\r\n" ends unchanged. The stream is a temporary that closes at the
    // end of its statement, so the file is complete before its path is returned.
    const auto put = [&](const char* name, const std::string& text) {
        std::ofstream((dir / name).string(), std::ios::binary) << text;
        return (dir / name).string();
    };
    const std::string head =
        "[VQ_parameters]\r\ntemplate=Blots\r\nBandFinding_Algorithm=Intesity Threshold\r\n"
        "Threshold=950.5\r\nMinArea=120\r\n";
    const std::string good =
        put("good.tpv", head + "Smooth_Width=7\r\nSmooth_Height=7\r\nSmooth_Ntimes=2\r\n");
    const std::string flat =
        put("flat.tpv", head + "Smooth_Width=0\r\nSmooth_Height=0\r\nSmooth_Ntimes=2\r\n");
    // The extension alone rules this file out, because the match is case-sensitive; its kernel of
    // 7 x 7 is usable.
    const std::string capitals = put("caps.TPV", head + "Smooth_Width=7\r\nSmooth_Height=7\r\n");
    const std::string edge = put("edge.tpv", "[VQ_parameters]\r\nBandFinding_Algorithm=Edge Operator\r\n"
                                             "Edge_Threshold=1500\r\nMinArea=50\r\nSmooth_Width=3\r\n"
                                             "Smooth_Height=3\r\nSmooth_Ntimes=1\r\n");
    // One settings object serves all the cases. No template here has a background entry, so the
    // method must still be the local median after each load, reset or refusal.
    CBgCorrectionSettings background;
    background.method = CBgCorrectionSettings::kLocalMedian;

    struct Case {
        std::string path;
        bool loaded;
        double threshold;
        int minArea, smooth, algorithm;
    };
    // The path comes back even for the flat template, though its threshold 950.5 and area 120 give
    // way to the reset values. The edge template names no `Threshold`, so 0.8 is expected beside
    // its own area 50 and kernel 3.
    const Case cases[] = {
        {good, true, 950.5, 120, 7, 0},    {flat, true, 0.8, 200, 5, 0}, // no kernel: the reset values
        {capitals, false, 0.8, 200, 5, 0}, {(dir / "missing.tpv").string(), false, 0.8, 200, 5, 0},
        {"", false, 0.8, 200, 5, 0},       {edge, true, 0.8, 50, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CVQParameters p;
        p.threshold = 0.8;
        // A value that no template supplies, so the check below notices if loading overwrites it.
        p.edgeKernelIndex = 9;
        const std::string path = spotfinder::loadDefaultTemplate(c.path, p, background);
        EXPECT_EQ(path, c.loaded ? c.path : "");
        EXPECT_DOUBLE_EQ(p.threshold, c.threshold);
        EXPECT_EQ(p.minArea, c.minArea);
        EXPECT_EQ(p.smoothWidth, c.smooth);
        EXPECT_EQ(p.algorithm, c.algorithm);
        EXPECT_EQ(p.edgeKernelIndex, 9) << "templates do not keep the kernel choice";
        EXPECT_EQ(background.method, CBgCorrectionSettings::kLocalMedian);
    }
    EXPECT_TRUE(spotfinder::isTemplateFileName(good));
    EXPECT_FALSE(spotfinder::isTemplateFileName(capitals));
    EXPECT_EQ(spotfinder::fileNamePart(good), "good.tpv");
    fs::remove_all(dir);
}

namespace {

// A view without a window. Zoom 1 and a canvas of the image's own size make image and canvas
// coordinates the same. The one recording device is a member, so releasing it has nothing to do.
class PaneView : public ObjectView {
public:
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {200, 120}; }
    bool getCursorScreenPos(CPoint&) const override { return false; }
    CRect getCanvasScreenRect() const override { return {0, 0, 200, 120}; }
    CRecordingDC dc;
};

// A base class of its own because bases are constructed in the order they are listed and destroyed
// in reverse. Named before the manager, it makes the view exist first and outlive the manager that
// was given its address.
struct PaneViewHolder {
    PaneView view;
};

/// A blot of background 400 with three spots of 1000 in its left half; the right half is empty.
class BlotManager : public PaneViewHolder, public BLOTARA41MDrawObjectMgr {
public:
    BlotManager()
    {
        setView(&view);
        image = quanttest::makeImage(200, 120, 16, [](int x, int y) {
            // y % 40 repeats the spot at y 10..29, 50..69 and 90..109. Each is 20 x 20 = 400
            // pixels, above the minimum area of 200 used below, and the threshold of 800 lies
            // between the background 400 and the spots' 1000.
            const bool spot = x >= 10 && x < 30 && (y % 40) >= 10 && (y % 40) < 30 && x < 100;
            return spot ? 1000u : 400u;
        });
        getCoordinator()->setImage("blot", image.get(), this);
        MFactory::ObjectArray rects;
        // Each rectangle is 38 wide. "Spots" runs from x = 2 to 40 and so encloses all three spots
        // at x 10..29; the others cover background only.
        for (auto [name, left] : {std::pair{"Spots", 2}, std::pair{"Empty", 110}, std::pair{"Empty2", 150}}) {
            auto r = std::make_unique<MRect>(CPoint(left, 2), CPoint(left + 38, 118));
            r->setName(name);
            rects.push_back(std::move(r));
        }
        addObjects(rects, 0);
    }
    std::unique_ptr<MemImg> image;
};

// The -1 values mean that no output filled the record in. The display handler sets 1 and 0 and the
// printer handler 0 and 1, so a record shows which of them was called.
struct ReportCall {
    std::vector<std::string> names;
    int display = -1, print = -1;
};

} // namespace

TEST(SpotFinderRun, FindsSpotsAsksAboutEmptyRectanglesAndReports)
{
    CVQParameters p;
    p.threshold = 800;
    p.minArea = 200;
    // Without smoothing the spots keep their sharp edges and their exact values.
    p.smoothTimes = 0;
    // The report's outputs: what reaches the display, and whether a printer was asked for.
    std::vector<ReportCall> reports;
    setVolumeReportDisplay([&](VBlobList& results) {
        ReportCall call;
        for (const VBlob* blob : results.blobs())
            call.names.push_back(MDrawObject::nameFromKey(blob->name));
        call.display = 1;
        call.print = 0;
        reports.push_back(call);
    });
    // A call here would add a record with `print` set to 1, which the checks on the reports would
    // catch.
    setVolumeReportPrinter([&](VBlobList&, MDrawObjectMgr&) {
        reports.push_back({{}, 0, 1});
        return true;
    });

    struct Case {
        const char* what;
        std::vector<std::string> names;
        bool selectFirst;
        std::vector<int> answers;
        spotfinder::RunOutcome outcome;
        const char* message;
        std::size_t reported;
    };
    // The two "Empty" cases differ only in the selection. With nothing selected the run ends with
    // a notice; with the rectangle selected a question follows, and IDYES reports that one object.
    // In the last case IDNO holds back the whole report, including the spots that were found.
    const Case cases[] = {
        {"three spots, top to bottom", {"Spots"}, false, {}, spotfinder::RunOutcome::Reported, nullptr, 3},
        {"nothing found, nothing selected",
         {"Empty"},
         false,
         {},
         spotfinder::RunOutcome::NoSpots,
         spotfinder::kNoSpotsFound,
         0},
        {"one empty rectangle still selected",
         {"Empty"},
         true,
         {IDYES},
         spotfinder::RunOutcome::Reported,
         spotfinder::kOneFailed,
         1},
        {"two chosen, one empty",
         {"Spots", "Empty"},
         false,
         {IDNO},
         spotfinder::RunOutcome::Declined,
         spotfinder::kSomeFailed,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, so neither regions nor a selection carry over. `reports` is
        // shared with the handlers and has to be cleared instead.
        BlotManager manager;
        PaneMessages messages;
        messages.answers = c.answers;
        reports.clear();
        if (c.selectFirst)
            manager.extendSelectionByName(c.names.front());
        EXPECT_EQ(spotfinder::runSpotFinder(manager, manager.getCoordinator(), c.names, p,
                                            CBgCorrectionSettings{}, 1, 0),
                  c.outcome);
        if (c.message) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0], c.message);
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        if (c.outcome != spotfinder::RunOutcome::Reported) {
            EXPECT_TRUE(reports.empty());
            continue;
        }
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].names.size(), c.reported);
        EXPECT_EQ(reports[0].display, 1);
        EXPECT_EQ(reports[0].print, 0);
        // Only the first case reports three regions. Starting from -1, each top must lie strictly
        // below the one before, so two regions at the same height would fail.
        if (c.reported == 3) {
            // The regions, in the order the spots were found: top to bottom.
            double lastTop = -1;
            for (const std::string& name : reports[0].names) {
                MDrawObject* region = manager.getObjectByName(name);
                ASSERT_NE(region, nullptr) << name;
                EXPECT_EQ(region->getType(), 1012);
                EXPECT_GT(region->getTop(), lastTop);
                lastTop = region->getTop();
            }
        }
    }
    // The handlers hold a reference to the local `reports`, so they are removed before it goes out
    // of scope.
    setVolumeReportDisplay({});
    setVolumeReportPrinter({});
}
