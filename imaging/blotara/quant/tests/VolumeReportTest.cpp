// VolumeReportTest.cpp -- the volume report of named objects on a ramp image: what is listed, what
// is gathered and left out, the default background, grids made under another column order, the
// printer and display hooks; and the Volume Review pane's choice of result and its texts.
#include "RampManager.h"

#include "quant/BLOTARA41MDrawObjectMgr.h"
#include "quant/BgSettings.h"
#include "quant/QuantPreferences.h"
#include "quant/VolumeReport.h"
#include "quant/VolumeReview.h"

#include <drawobj/MGrid.h>
#include <drawobj/MGridLine.h>
#include <drawobj/MGroup.h>
#include <drawobj/MLine.h>
#include <drawobj/MPoint.h>
#include <drawobj/MPolyline.h>
#include <drawobj/MRect.h>
#include <drawobj/MText.h>
#include <drawobj/ObjectView.h>
#include <drawobj/QntSemantics.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using quanttest::ramp;
using quanttest::rampSum;
using quanttest::rect;
using Manager = quanttest::RampManager;

// For its lifetime this answers each message box with IDOK at once and keeps its text, so a test
// needs no one at the screen. The handler captures this, so the object has to stay where it was
// made until the destructor puts the earlier handler back.
struct Messages {
    Messages()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            shown.emplace_back(text);
            return IDOK;
        });
    }
    ~Messages() { ui::setMessageBoxHandler(previous); }
    std::vector<std::string> shown;
    ui::MessageBoxHandler previous;
};

// Callers fill a vector with push_back and move it in, because a braced list of unique_ptr could
// only be copied from, which does not compile. The group ends up owning the objects.
std::unique_ptr<MGroup> groupOf(std::vector<std::unique_ptr<MDrawObject>> objects)
{
    MGroup::Members members;
    for (auto& o : objects)
        members.push_back(std::move(o));
    return std::make_unique<MGroup>(std::move(members));
}

// Copies the names out in list order, so the answer stays good when the list came from a temporary
// that ends with the statement.
std::vector<std::string> keys(const VBlobList& list)
{
    std::vector<std::string> out;
    for (const VBlob* blob : list.blobs())
        out.push_back(blob->name);
    return out;
}

/// Restores the program-wide records a test changes.
struct SavedGlobals {
    // The members below took their copies at construction, so a test declares this object first,
    // before it changes anything. The two hooks have no saved value: they are emptied, so that no
    // lambda holding references to a finished test's locals stays installed.
    ~SavedGlobals()
    {
        SetVolumeReportOptions(options);
        GetBgCorrectionSettings(0) = user;
        quantPreferences().SaveUserBgCorrectionType(userMethod);
        setVolumeReportPrinter({});
        setVolumeReportDisplay({});
    }
    CVolumeReportOptions options = GetVolumeReportOptions();
    CBgCorrectionSettings user = GetBgCorrectionSettings(0);
    int userMethod = quantPreferences().LoadUserBgCorrectionType();
};

} // namespace

// The two questions differ. isReportable answers a number: the mixed group gives 2, for its
// ellipse and its rectangle, while its line adds nothing. isReviewable answers yes or no and does
// not follow from it: the group of two lines is 0 yet reviewable, the hidden rectangle is 1 yet
// not.
TEST(VolumeReport, ReportableAndReviewableKinds)
{
    CPoint a(1, 1), b(20, 1), c(20, 20);
    PointList three{&a, &b, &c};
    std::vector<std::unique_ptr<MDrawObject>> twoLines;
    twoLines.push_back(std::make_unique<MLine>(CPoint(0, 0), CPoint(5, 5)));
    twoLines.push_back(std::make_unique<MLine>(CPoint(0, 9), CPoint(5, 9)));
    std::vector<std::unique_ptr<MDrawObject>> mixed;
    mixed.push_back(std::make_unique<MEllipse>(CPoint(0, 0), CPoint(9, 9)));
    mixed.push_back(std::make_unique<MLine>(CPoint(0, 9), CPoint(5, 9)));
    mixed.push_back(rect(20, 20, 30, 30));
    auto hidden = rect(0, 0, 9, 9);
    // Hiding changes only the review answer here. The report still counts a hidden rectangle as a
    // reportable kind and leaves it out later, while collecting.
    hidden->setVisible(0);
    // The array's elements are built in place from their braces, so the move-only object member
    // works; a std::vector filled from a braced list would have to copy it.
    struct Case {
        const char* kind;
        std::unique_ptr<MDrawObject> object;
        int reportable;
        bool reviewable;
    } cases[] = {
        {"line", std::make_unique<MLine>(CPoint(0, 0), CPoint(5, 5)), 0, false},
        {"rectangle", rect(0, 0, 9, 9), 1, true},
        {"hidden rectangle", std::move(hidden), 1, false},
        {"ellipse", std::make_unique<MEllipse>(CPoint(0, 0), CPoint(9, 9)), 1, true},
        {"point set", std::make_unique<MPoint>(three), 1, true},
        {"polyline", std::make_unique<MPolyline>(three), 0, false},
        {"polygon", std::make_unique<MPolygon>(three), 1, true},
        {"freehand", std::make_unique<MFreehand>(three), 1, true},
        {"region", std::make_unique<MCloseFreehand>(three), 1, true},
        {"grid", std::make_unique<MGrid>(CPoint(0, 0), CPoint(30, 30), 3, 3, nullptr), 1, true},
        {"regular grid", std::make_unique<MGridLine>(CPoint(0, 0), CPoint(30, 30), 3, 3), 0, false},
        {"text", std::make_unique<MText>("t", CPoint(3, 3)), 0, false},
        {"group of two lines", groupOf(std::move(twoLines)), 0, true},
        {"group of ellipse, line, rectangle", groupOf(std::move(mixed)), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(isReportable(c.object.get()), c.reportable);
        EXPECT_EQ(volumereview::isReviewable(c.object.get()), c.reviewable);
    }
    EXPECT_EQ(isReportable(nullptr), 0);
    EXPECT_FALSE(volumereview::isReviewable(nullptr));
}

// The names are asked for in another order than the objects were added, so the expected list
// proves that the report follows the request. Hidden lands in skipped, while Missing lands in
// neither list.
TEST(VolumeReport, GathersInOrderAndNamesWhatHasNoResult)
{
    SavedGlobals saved;
    Messages messages;
    Manager manager;
    manager.add(rect(5, 6, 14, 11), "A");
    manager.add(rect(40, 40, 50, 50), "Hidden")->setVisible(0);
    CPoint p[] = {{60, 10}, {80, 10}, {80, 30}, {60, 30}};
    PointList outline{&p[0], &p[1], &p[2], &p[3]};
    // A traced region starts without a result, as the spot finder's regions do.
    MDrawObject* region = manager.add(std::make_unique<MCloseFreehand>(outline), "Spot1");
    manager.add(rect(100, 100, 110, 104), "B")->setText("second band");

    VolumeReportResults got =
        collectVolumeResults(manager, {"B", "Hidden", "Missing", "Spot1", "A"}, GetVolumeReportOptions());
    EXPECT_FALSE(got.aborted);
    // A key is the kind's prefix, a dash and the name set right in four columns: B gets three
    // blanks before it, while Spot1, with five letters, is neither padded nor cut.
    EXPECT_EQ(keys(*got.results), (std::vector<std::string>{"RECT-   B", "REGN-Spot1", "RECT-   A"}));
    EXPECT_EQ(got.skipped, (std::vector<std::string>{"RECT-Hidden"})) << "an unknown name is passed over";
    const std::vector<VBlob*> blobs = got.results->blobs();
    ASSERT_EQ(blobs.size(), 3u);
    // With no background the volume is the covered pixels' sum.
    EXPECT_DOUBLE_EQ(blobs[0]->volume, rampSum(100, 100, 110, 104));
    // The traced outline is the square from (60, 10) to (80, 30), so its volume must equal that of
    // a rectangle with those corners.
    EXPECT_DOUBLE_EQ(blobs[1]->volume, rampSum(60, 10, 80, 30));
    EXPECT_DOUBLE_EQ(blobs[2]->volume, rampSum(5, 6, 14, 11));
    EXPECT_EQ(blobs[0]->comment, "second band");
    auto* state = dynamic_cast<QntSemantics*>(region->getOwner());
    ASSERT_NE(state, nullptr);
    // This compares addresses, not values: the report lists the very blob that the object's state
    // holds, not a copy of it.
    EXPECT_EQ(state->result(), blobs[1]) << "the result stays with the object's state";

    // The wording is checked directly with made-up keys. One name takes the singular sentence, two
    // take the plural, and each name stands on its own line without a line break after the last.
    EXPECT_EQ(skippedObjectsMessage({"RECT-   a", "RECT-   b"}),
              "These objects have no result and are left out of the report:\nRECT-   a\nRECT-   b");
    EXPECT_EQ(skippedObjectsMessage({"RECT-   a"}),
              "This object has no result and is left out of the report:\nRECT-   a");
}

TEST(VolumeReport, ObjectsWithoutTheirOwnBackgroundTakeTheUsersDefaultMethod)
{
    SavedGlobals saved;
    Manager manager;
    MDrawObject* first = manager.add(rect(5, 6, 14, 11), "A");
    MDrawObject* own = manager.add(rect(20, 20, 30, 30), "Own");
    CBgCorrectionSettings ownSettings;
    ownSettings.method = CBgCorrectionSettings::kHistogramPeak;
    // Giving this object a background of its own before collecting is what sets it apart from the
    // first one, which is left as it was added.
    dynamic_cast<QntSemantics*>(own->getOwner())->setBackground(ownSettings, own->getType());

    // The default is changed after both objects were added, so LocalMedian on the first blob shows
    // that the collection used the method saved here.
    quantPreferences().SaveUserBgCorrectionType(CBgCorrectionSettings::kLocalMedian);
    VolumeReportResults got = collectVolumeResults(manager, {"A", "Own"}, GetVolumeReportOptions());
    const std::vector<VBlob*> blobs = got.results->blobs();
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0]->backgroundType, "LocalMedian");
    EXPECT_EQ(blobs[1]->backgroundType, "HistPeak") << "settings of the object's own stay";
    // Collecting also writes to the object: the default it was measured with is now recorded in
    // its state as an explicit background.
    EXPECT_TRUE(dynamic_cast<QntSemantics*>(first->getOwner())->hasExplicitBackground());
}

TEST(VolumeReport, AGridMadeUnderTheOtherColumnOrderIsQuantifiedAnew)
{
    SavedGlobals saved;
    Manager manager;
    manager.add(std::make_unique<MGrid>(CPoint(10, 10), CPoint(50, 30), 2, 2, &manager), "G");
    CVolumeReportOptions options = GetVolumeReportOptions();
    // With the switch at 0 the cells run along the rows, so R1C2 follows R1C1. The options are
    // stored program-wide as well as passed to the collection, so both places agree on the order.
    options.set(CVolumeReportOptions::GridColumn, 0);
    SetVolumeReportOptions(options);
    EXPECT_EQ(
        keys(*collectVolumeResults(manager, {"G"}, options).results),
        (std::vector<std::string>{"GRID-   G-R1C1", "GRID-   G-R1C2", "GRID-   G-R2C1", "GRID-   G-R2C2"}));

    options.set(CVolumeReportOptions::GridColumn, 1);
    SetVolumeReportOptions(options);
    // This is the same grid, which already carries a result in row order. Reusing that result
    // would repeat the first list; with the switch at 1 the cells must run down the columns, so
    // R2C1 follows R1C1.
    EXPECT_EQ(
        keys(*collectVolumeResults(manager, {"G"}, options).results),
        (std::vector<std::string>{"GRID-   G-R1C1", "GRID-   G-R2C1", "GRID-   G-R1C2", "GRID-   G-R2C2"}));
}

TEST(VolumeReport, ColumnsOfVolumesAloneMeasureNoMore)
{
    SavedGlobals saved;
    Manager manager;
    manager.add(rect(5, 6, 14, 11), "A");
    manager.add(std::make_unique<MGrid>(CPoint(10, 10), CPoint(50, 30), 2, 2, &manager), "G");
    CVolumeReportOptions volumesOnly = GetVolumeReportOptions();
    EXPECT_EQ(volumesOnly.measures(), QntMeasures::all) << "every column is on by default";
    // Every column switched off here needs more than the volumes. A new column of that sort has to
    // join this list, or the assertion after the loop stops the test.
    for (CVolumeReportOptions::Switch s :
         {CVolumeReportOptions::Average, CVolumeReportOptions::StandardDeviation,
          CVolumeReportOptions::MaxValue, CVolumeReportOptions::MinValue, CVolumeReportOptions::MaxPosition,
          CVolumeReportOptions::MinPosition, CVolumeReportOptions::Median, CVolumeReportOptions::Centroid,
          CVolumeReportOptions::SumAboveBg, CVolumeReportOptions::PixelsAboveBg})
        volumesOnly.set(s, 0);
    ASSERT_EQ(volumesOnly.measures(), QntMeasures::volumes);

    VolumeReportResults got = collectVolumeResults(manager, {"A", "G"}, volumesOnly);
    const std::vector<VBlob*> blobs = got.results->blobs();
    // One blob comes from the rectangle and four from the cells of the 2 by 2 grid.
    ASSERT_EQ(blobs.size(), 5u);
    std::vector<double> volumes;
    for (const VBlob* blob : blobs) {
        // A blob that held everything would mean that the short measuring was not used, even
        // though its volume would be right.
        EXPECT_FALSE(blob->holds(QntMeasures::all)) << blob->name;
        volumes.push_back(blob->volume);
    }
    EXPECT_DOUBLE_EQ(volumes[0], rampSum(5, 6, 14, 11));

    // Whoever needs the statistics next gets them measured anew, the volumes unchanged; a report
    // of volumes then takes the fuller result as it is.
    MDrawObject* a = manager.getObjectByName("A");
    // Asking the object itself for its data is what brings the full measuring: the blob collected
    // just before lacked the statistics, this one has them.
    auto* full = dynamic_cast<VBlob*>(a->getData());
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->holds(QntMeasures::all));
    // The comparison is exact on purpose: measuring anew may not move the volume even in its last
    // digit.
    EXPECT_EQ(full->volume, volumes[0]);
    // The largest value is expected at pixel (13, 10), because the rectangle's right edge 14 and
    // bottom edge 11 are themselves not covered.
    EXPECT_DOUBLE_EQ(full->maxValue, ramp(13, 10));
    // The results list is a temporary that ends with this statement. The pointers copied from it
    // are used afterwards, which relies on the objects' states keeping their blobs.
    const std::vector<VBlob*> all =
        collectVolumeResults(manager, {"A", "G"}, GetVolumeReportOptions()).results->blobs();
    ASSERT_EQ(all.size(), 5u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(all[i]->holds(QntMeasures::all)) << all[i]->name;
        EXPECT_EQ(all[i]->volume, volumes[i]) << all[i]->name;
    }
    // The same address also shows that the full report in between did not replace the blob.
    EXPECT_EQ(collectVolumeResults(manager, {"A"}, volumesOnly).results->blobs().front(), full);
}

TEST(VolumeReport, PrinterAndDisplayHooks)
{
    SavedGlobals saved;
    Messages messages;
    Manager manager;
    manager.add(rect(5, 6, 14, 11), "A");
    manager.add(rect(40, 40, 50, 50), "Hidden")->setVisible(0);
    // The fields display and print are what is passed in; answer, printed and displayed are what
    // must come out. In the cancelled case the printer is called once and answers false, so the
    // run gives 0 and never reaches the display: printing comes first.
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int display, print;
        bool printerAnswers;
        int answer, printed, displayed;
    } cases[] = {
        {"display only", {"A"}, 1, 0, true, 1, 0, 1},
        {"print and display", {"A"}, 1, 1, true, 1, 1, 1},
        {"printer choice cancelled", {"A"}, 1, 1, false, 0, 1, 0},
        {"nothing gathered", {"Hidden"}, 1, 1, true, 0, 0, 0},
        {"no name known", {"Nobody"}, 1, 1, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int printed = 0, displayed = 0;
        std::size_t printedCount = 0;
        // Both hooks are set again in each pass because they refer to that pass's counters and
        // case.
        setVolumeReportPrinter([&](VBlobList& results, MDrawObjectMgr& m) {
            ++printed;
            printedCount = results.size();
            EXPECT_EQ(&m, &manager);
            return c.printerAnswers;
        });
        setVolumeReportDisplay([&](VBlobList&) { ++displayed; });
        EXPECT_EQ(RunVolumeReport(&manager, c.names, c.display, c.print), c.answer);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(displayed, c.displayed);
        if (printed) {
            EXPECT_EQ(printedCount, 1u);
        }
    }
    // Five runs give one message. Only the case that asks for Hidden has an object to name; the
    // unknown name Nobody is passed over silently.
    EXPECT_EQ(messages.shown.size(), 1u) << "the hidden rectangle is named once, when it was asked for";
    // The hooks still installed refer to locals of the last pass, which are gone, so a null
    // manager has to be answered before either hook is called.
    EXPECT_EQ(RunVolumeReport(nullptr, {"A"}, 1, 0), 0);
}

TEST(VolumeReport, EscapeStopsTheCollectionWithoutNamingTheStoppedObject)
{
    SavedGlobals saved;
    Manager manager;
    manager.add(rect(5, 6, 14, 11), "A");
    manager.add(rect(20, 20, 30, 30), "B");
    std::vector<std::string> asked;
    // Messages would answer IDOK, but stopping needs a yes to the question, so this test installs
    // a handler of its own.
    const ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        asked.emplace_back(text);
        return IDYES;
    });
    int displayed = 0;
    setVolumeReportDisplay([&](VBlobList&) { ++displayed; });
    {
        quanttest::EscapeHost escape(0);
        VolumeReportResults got = collectVolumeResults(manager, {"A", "B"}, GetVolumeReportOptions());
        EXPECT_TRUE(got.aborted);
        // The object being measured when the stop came is in neither list: it has no result, but
        // it was not left out for lack of one.
        EXPECT_EQ(got.results->size(), 0u);
        EXPECT_TRUE(got.skipped.empty());
        // Emptied so that the loop below sees only the texts of the full run, which is where
        // left-out objects would be named.
        asked.clear();
        EXPECT_EQ(RunVolumeReport(&manager, {"A", "B"}, 1, 0), 0);
        EXPECT_EQ(displayed, 0);
        for (const std::string& text : asked)
            EXPECT_EQ(text, "Abort?") << "no object is named as left out";
    }
    // The handler refers to the local list of texts and no destructor puts the old one back. A
    // fatal assertion added above would return early and leave it installed.
    ui::setMessageBoxHandler(previous);
}

TEST(VolumeReview, ShowsTheBlobOrTheClickedEntryWithItsFormats)
{
    SavedGlobals saved;
    Manager manager;
    MDrawObject* a = manager.add(rect(5, 6, 14, 11), "A");
    VBlob* blob = volumereview::reviewResult(*a);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->name, "RECT-   A");

    MDrawObject* grid =
        manager.add(std::make_unique<MGrid>(CPoint(10, 10), CPoint(50, 30), 2, 2, &manager), "G");
    EXPECT_EQ(volumereview::reviewResult(*grid), nullptr) << "no entry clicked yet";
    auto* list = dynamic_cast<QntBlobList*>(grid->getData());
    ASSERT_NE(list, nullptr);
    // The grid spans 10 to 50 across and 10 to 30 down, so its cells meet at x 30 and y 20. The
    // click at (40, 25) lies beyond both, in row 2 and column 2.
    EXPECT_EQ(list->lButtonDown(0, CPoint(40, 25)), 1);
    VBlob* cell = volumereview::reviewResult(*grid);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->name, "GRID-   G-R2C2");

    // The fields of the live result are overwritten with numbers picked to show rounding, padding
    // and sign; only the name is left as measured.
    VBlob& b = *cell;
    b.volume = 1234.567;
    b.area = 12;
    b.perimeter = -3;
    b.average = 2.5;
    b.sum = 10;
    b.stdDev = 0.1234;
    b.centroidX = 3.14159;
    b.centroidY = 2;
    b.left = 1, b.top = 2, b.right = 11, b.bottom = 7;
    b.maxValue = 99.5, b.maxPosition = {4, 5};
    b.minValue = 1, b.minPosition = {12, 345};
    b.background = 400;
    b.backgroundType = "LocalMedian";
    b.median = 7;
    b.sumAboveBackground = 0.5;
    b.pixelsAboveBackground = 12.7;
    using namespace volumereview;
    // Single values are padded on the right to a fixed width, 16 characters for the volume. In a
    // pair the first number is set right and the second left, so they meet at the comma. Width and
    // height come from the bounds, 11 - 1 = 10 and 7 - 2 = 5. The pixel count 12.7 is cut to 12,
    // not rounded.
    const std::vector<FieldText> expected = {
        {ObjectName, "GRID-   G-R2C2"},
        {Volume, "1234.57         "},
        {Area, "12"},
        {Perimeter, "-3"},
        {Average, "2.500     "},
        {Sum, "10.00           "},
        {StdDev, "0.123     "},
        {Centroid, "(    3.14, 2.00    )"},
        {WidthHeight, "(   10, 5    )"},
        {MaxValue, "99.50    (    4, 5    )"},
        {MinValue, "1.00     (   12, 345  )"},
        {Background, "400.000    (LocalMedian)"},
        {Median, "7.000      "},
        {SumAboveBg, "0.500      "},
        {PixelsAboveBg, "12         "},
    };
    const std::vector<FieldText> got = fieldTexts(b);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].field, expected[i].field) << i;
        EXPECT_EQ(got[i].text, expected[i].text) << i;
    }
    // Only the number of fields is compared here, not their order: a field added to the texts has
    // to be added to the clearing order too.
    EXPECT_EQ(clearOrder().size(), expected.size());
}
