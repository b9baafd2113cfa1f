// BackgroundCorrectionListTest.cpp -- the background correction pane's lines, the objects it lists
// and applying a method, on the program's manager over a small image.
#include "quant/BackgroundCorrectionList.h"

#include "QuantTestImages.h"
#include "quant/BLOTARA41MDrawObjectMgr.h"
#include "quant/QntCoordinator.h"

#include <drawobj/MGroup.h>
#include <drawobj/MLine.h>
#include <drawobj/MPolyline.h>
#include <drawobj/MRect.h>
#include <drawobj/MText.h>
#include <drawobj/ObjectView.h>
#include <drawobj/QntSemantics.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Stands in for a window: a 100 by 100 canvas at zoom 1, whose drawing goes to a recording device
// context, so the manager runs without a screen.
class ListView : public ObjectView {
public:
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {100, 100}; }
    bool getCursorScreenPos(CPoint&) const override { return false; }
    CRect getCanvasScreenRect() const override { return {0, 0, 100, 100}; }
    CRecordingDC dc;
};

// Base classes are built in the order they are listed, so holding the view in a base named ahead
// of the manager makes it exist before the manager does and outlive it.
struct ListViewHolder {
    ListView view;
};

/// An image whose left half is 100 and right half 300.
class ListManager : public ListViewHolder, public BLOTARA41MDrawObjectMgr {
public:
    ListManager()
    {
        setView(&view);
        image = quanttest::makeImage(100, 100, 16, [](int x, int) { return x < 50 ? 100u : 300u; });
        getCoordinator()->setImage("gel", image.get(), this);
    }
    MDrawObject* add(std::unique_ptr<MDrawObject> object, const std::string& name)
    {
        // The name is given before the object is handed over, so the manager receives it already
        // named.
        object->setName(name);
        MFactory::ObjectArray array;
        // The raw pointer is taken before the move, which leaves `object` empty; the tests use it
        // afterwards without owning it.
        MDrawObject* raw = object.get();
        array.push_back(std::move(object));
        addObjects(array, 0);
        return raw;
    }
    std::unique_ptr<MemImg> image;
};

std::unique_ptr<MDrawObject> rect(int left, int top, int right, int bottom)
{
    return std::make_unique<MRect>(CPoint(left, top), CPoint(right, bottom));
}

QntSemantics* state(MDrawObject* object)
{
    // Gives null when the owner is no quantitation state, so callers may dereference the result
    // only for objects known to have one.
    return dynamic_cast<QntSemantics*>(object->getOwner());
}

} // namespace

TEST(BackgroundCorrectionList, LinesCodesAndListedObjects)
{
    ListManager manager;
    MDrawObject* r = manager.add(rect(10, 10, 40, 40), "R1");
    MDrawObject* e = manager.add(std::make_unique<MEllipse>(CPoint(60, 60), CPoint(90, 90)), "E1");
    MDrawObject* line = manager.add(std::make_unique<MLine>(CPoint(1, 1), CPoint(9, 9)), "L1");
    MDrawObject* text = manager.add(std::make_unique<MText>("t", CPoint(5, 50)), "T1");

    struct Code {
        int method;
        const char* code;
    };
    // Method 6 has no code of its own and must show two blanks, which keeps the line at its full
    // length.
    for (const Code c : {Code{0, "NO"}, Code{1, "HP"}, Code{2, "OA"}, Code{3, "LR"}, Code{4, "LM"},
                         Code{5, "LA"}, Code{6, nullptr}}) {
        SCOPED_TRACE(c.method);
        CBgCorrectionSettings settings;
        settings.method = c.method;
        state(r)->setBackground(settings, 0);
        // "RECT-  R1" takes 9 characters and the 13 blanks fill up to 22, where the two-character
        // code begins, for 24 in all. The name starts at index 7, and nameOfLine has to recover it
        // without the padding or the code.
        EXPECT_EQ(bgcorrection::listLine(*r),
                  std::string("RECT-  R1") + std::string(13, ' ') + (c.code ? c.code : "  "));
        EXPECT_EQ(bgcorrection::nameOfLine(bgcorrection::listLine(*r)), "R1");
    }
    EXPECT_TRUE(bgcorrection::isListed(*r));
    EXPECT_TRUE(bgcorrection::isListed(*e));
    EXPECT_TRUE(bgcorrection::isBackgroundSource(*e));
    EXPECT_FALSE(bgcorrection::isListed(*line));
    EXPECT_FALSE(bgcorrection::isListed(*text));
    EXPECT_FALSE(bgcorrection::isListed(MPolyline()));

    // A group is listed when a member is, at any depth, and shows no code.
    MGroup::Members lines;
    // Neither member is listed by itself, so the group holding them must not be either.
    lines.push_back(std::make_unique<MLine>(CPoint(1, 1), CPoint(5, 5)));
    lines.push_back(std::make_unique<MText>("x", CPoint(3, 3)));
    MGroup onlyLines(std::move(lines));
    EXPECT_FALSE(bgcorrection::isListed(onlyLines));
    MGroup::Members inner;
    inner.push_back(rect(1, 1, 5, 5));
    MGroup::Members outer;
    // The rectangle sits two groups down, so a check of direct members alone would miss it.
    outer.push_back(std::make_unique<MGroup>(std::move(inner)));
    MGroup nested(std::move(outer));
    nested.setName("G1");
    EXPECT_TRUE(bgcorrection::isListed(nested));
    // With no code to show, the group's line ends after 9 + 14 = 23 characters, one short of an
    // object's line.
    EXPECT_EQ(bgcorrection::listLine(nested), std::string("GRUP-  G1") + std::string(14, ' '));
    EXPECT_EQ(bgcorrection::nameOfLine(bgcorrection::listLine(nested)), "G1");
}

TEST(BackgroundCorrectionList, SetChangesOnlyOtherMethodsButObjectAverageAlways)
{
    ListManager manager;
    MDrawObject* a = manager.add(rect(10, 10, 40, 40), "A");
    MDrawObject* b = manager.add(rect(60, 10, 90, 40), "B");
    CBgCorrectionSettings local;
    local.method = CBgCorrectionSettings::kLocalAverage;
    state(a)->setBackground(local, 0);
    // Fetching the data first makes the state hold a result, whose address can then show whether a
    // later call replaced it.
    const QntResult* held = dynamic_cast<QntResult*>(state(a)->getData());
    ASSERT_NE(held, nullptr);

    // The method is the one already set, so nothing is applied and the held result must survive.
    EXPECT_FALSE(bgcorrection::applySettings(*a, local)) << "already Local Average";
    EXPECT_EQ(state(a)->result(), held) << "its result is kept";
    EXPECT_TRUE(bgcorrection::applySettings(*b, local));
    // The last two characters of the line are the method's code, so this confirms the change in
    // the text the pane shows.
    EXPECT_EQ(bgcorrection::listLine(*b).substr(bgcorrection::listLine(*b).size() - 2), "LA");

    // The average of the right half's rectangle is the background value of both.
    CBgCorrectionSettings average;
    average.method = CBgCorrectionSettings::kObjectAverage;
    // B spans x 60 to 90, inside the half of the image that is 300 throughout. A lies in the half
    // of 100, so finding 300 in A's settings below proves that the value came from B and was not
    // measured on A itself.
    average.value = bgcorrection::averageOf(*b);
    EXPECT_DOUBLE_EQ(average.value, 300.0);
    EXPECT_TRUE(bgcorrection::applySettings(*a, average));
    EXPECT_TRUE(bgcorrection::applySettings(*b, average));
    // Equal methods do not stop this one, because the average it carries may differ between two
    // calls.
    EXPECT_TRUE(bgcorrection::applySettings(*b, average)) << "Object Average is always given again";
    for (MDrawObject* o : {a, b}) {
        EXPECT_EQ(state(o)->settings().method, CBgCorrectionSettings::kObjectAverage);
        EXPECT_DOUBLE_EQ(state(o)->settings().value, 300.0);
        EXPECT_EQ(state(o)->settings().name, "");
    }
    // The line is added to the manager like the rectangles but yields no result, and averageOf
    // must answer 0 instead of failing.
    EXPECT_EQ(
        bgcorrection::averageOf(*manager.add(std::make_unique<MLine>(CPoint(5, 60), CPoint(30, 60)), "L")),
        0.0)
        << "an object without a result averages 0";
}
