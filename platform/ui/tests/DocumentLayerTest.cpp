// DocumentLayerTest.cpp -- runtime classes, documents with views, and the string table, all
// without a display.
#include <ui/RegisteredMessage.h>
#include <ui/Document.h>
#include <ui/Object.h>
#include <ui/StringTable.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Declared dynamic but not creatable, so it has a runtime class that IsKindOf can use and still
// cannot be made by name. CCircle is the creatable counterpart, and the two together cover both
// outcomes of CreateObject.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
};

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)

struct Seen {
    // Borrowed, not copied. The tests pass string literals, so an entry stays readable after the
    // view that logged it is destroyed.
    const char* view;
    LPARAM hint;
};

class RecordingView : public ui::DocumentView {
public:
    RecordingView(const char* name, std::vector<Seen>& log) : m_name(name), m_log(log) { }
    // The entry is logged before the hook runs, so a view whose hook changes the set of views has
    // already been counted for this round.
    void OnUpdate(ui::DocumentView*, LPARAM hint, CObject*) override
    {
        m_log.push_back({m_name, hint});
        if (onUpdate)
            onUpdate();
    }
    // Empty unless a test sets it. It lets a test act in the middle of UpdateAllViews, while the
    // document is still going through its views.
    std::function<void()> onUpdate;

private:
    const char* m_name;
    // Held by reference, so the log has to outlive the views; the test declares it before them.
    std::vector<Seen>& m_log;
};

} // namespace

TEST(RuntimeClass, NamesBasesAndCreationByName)
{
    // The caller owns the object that CreateObject returns, hence the unique_ptr.
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CCircle"));
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(DYNAMIC_DOWNCAST_TO<CCircle>(made.get()), made.get());

    CShape shape;
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_EQ(DYNAMIC_DOWNCAST_TO<CCircle>(&shape), nullptr);
    // A dynamic class that is not creatable by name gives nothing, as does an unknown name.
    EXPECT_EQ(CRuntimeClass::CreateObject("CShape"), nullptr);
    // Class names are matched with regard to case, unlike the message names further down.
    EXPECT_EQ(CRuntimeClass::CreateObject("ccircle"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CDocument"), RUNTIME_CLASS(CDocument));
}

TEST(Document, UpdateAllViewsSkipsSenderAndSurvivesViewsLeavingMidRound)
{
    std::vector<Seen> log;
    auto doc = std::make_unique<CDocument>();
    RecordingView a("a", log);
    auto b = std::make_unique<RecordingView>("b", log);
    RecordingView c("c", log);
    doc->AddView(&a);
    doc->AddView(b.get());
    doc->AddView(&c);
    doc->AddView(&c); // kept once

    // b is the sender and is left out. Two entries, a then c, also show that the second AddView of
    // c did not register it twice.
    doc->UpdateAllViews(b.get(), 7);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_STREQ(log[0].view, "a");
    EXPECT_STREQ(log[1].view, "c");
    EXPECT_EQ(log[1].hint, 7);

    // a closes b during the round: b is not told, c still is.
    log.clear();
    // Destroys b while UpdateAllViews is still on a's OnUpdate. The hook holds b by reference, so
    // the reset empties the test's own pointer.
    a.onUpdate = [&] { b.reset(); };
    doc->UpdateAllViews(nullptr, 1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_STREQ(log[1].view, "c");
    // Three views were registered and b's destruction took it off the list, leaving a and c.
    EXPECT_EQ(doc->GetViews().size(), 2u);

    // The document goes first: views are left without one and do not touch it afterwards.
    doc.reset();
    EXPECT_EQ(a.GetDocument(), nullptr);
    EXPECT_EQ(c.GetDocument(), nullptr);
}

TEST(StringTable, InsertionsAndFirstRegistrationWins)
{
    // Id 9901 is registered again below with other text; the formatted result must still come from
    // this first one.
    ui::registerStrings({{9901, "Wrong  line format: '%1'\nContinue?"},
                         {9902, "'%1' is too long. Maximum allowed length is %2 characters."}});
    ui::registerStrings({{9901, "replaced"}});
    std::string out;
    AfxFormatString1(out, 9901, "a1");
    EXPECT_EQ(out, "Wrong  line format: 'a1'\nContinue?");
    // Reuses the same output string: the result replaces what the first call left there and is not
    // appended to it.
    AfxFormatString2(out, 9902, "ABCDEFGHIJKLMNOPQRSTU", "20");
    EXPECT_EQ(out, "'ABCDEFGHIJKLMNOPQRSTU' is too long. Maximum allowed length is 20 characters.");
    // An id that was not registered gives an empty string.
    EXPECT_EQ(ui::loadString(9999), "");

    struct Case {
        const char* pattern;
        const char* expected;
    };
    // "%9%1" puts the ninth insertion before the first, giving "9a". A percent sign with no digit
    // from 1 to 9 after it stays as it is, and so does "%0". In "%%1" the first sign stays and
    // "%1" becomes "a". "%3" has an empty insertion, so the marker just vanishes.
    for (const Case& c : {Case{"%9%1", "9a"}, Case{"100% of %2", "100% of b"}, Case{"%3 stays", " stays"},
                          Case{"%0 %%1 %", "%0 %a %"}}) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(ui::formatString(c.pattern, {"a", "b", "", "", "", "", "", "", "9"}), c.expected);
    }
}

TEST(RegisteredMessage, OneNumberPerNameWhateverItsCase)
{
    const UINT sync = ui::registerWindowMessage("SyncFluors");
    EXPECT_GE(sync, ui::kFirstRegisteredMessage);
    EXPECT_EQ(ui::registerWindowMessage("syncfluors"), sync);
    const UINT other = ui::registerWindowMessage("Another message of the run");
    EXPECT_GE(other, ui::kFirstRegisteredMessage);
    EXPECT_NE(other, sync);
    // An empty name is not registered and gives 0.
    EXPECT_EQ(ui::registerWindowMessage(""), 0u);
}
