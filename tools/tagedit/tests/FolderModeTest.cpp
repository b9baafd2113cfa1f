// FolderModeTest.cpp -- changes marked in folder mode: merged into every sample file of the folder,
// skipped where a file cannot take them, and cancelled.
#include "TageditFixture.h"

#include <filesystem>

namespace {

using namespace tagedit_test;
namespace fs = std::filesystem;

// Checks saving and cancelling in folder mode against real files in a temporary folder. The tests
// build sample files with store, mark changes on the open document with editLong and insertLong,
// as the views would, and save or cancel. They then read the files back through valueText, which
// goes by the bytes on disk and not by the document. The scripted answer in messages decides what
// a save does, so it has to be set before each call that may ask.
Bytes load(const fs::path& p)
{
    const std::string s = testkit::readFile(p);
    return Bytes(s.begin(), s.end());
}

void store(const fs::path& p, const Bytes& b)
{
    testkit::writeFile(p, std::string(b.begin(), b.end()));
}

// What a file's extended header holds at `path`, as the codec reads it ("" when absent).
std::string valueText(const Bytes& file, const char* path)
{
    // The fixed header record is the last 632 bytes of the file. Its fields at 454 and 458 give
    // the place and length of the extended header.
    const std::size_t record = file.size() - 632;
    const std::uint32_t offset = get32(file, record + 454);
    const std::uint32_t length = get32(file, record + 458);
    if (length == 0)
        return "";
    // The offset counts backwards from the end of the file, not forwards from its start.
    const std::uint8_t* start = file.data() + file.size() - offset;
    xhdr_item item;
    if (xhdr_find_length(path, start, &item, start + length) == 0)
        return "";
    CHeaderValue v;
    v.SetFromItem(item);
    const std::u16string t = v.ToText();
    // The type number goes in front so that a change of type shows as well as a change of value: a
    // long 42 reads "44:42", a wide text "2:wide" and a narrow one "1:narrow".
    return std::to_string(item.type) + ":" + std::string(t.begin(), t.end());
}

// The edits the views make in folder mode.
void editLong(CHeaderElement& e, std::int32_t v)
{
    // The old value must be saved before SetValue replaces it, as a later cancel restores it from
    // there.
    e.SetSavedValue(e.GetValue());
    e.SetChangeMark(true);
    CHeaderValue value(XHDR_LONG, 1);
    value.SetLong(0, v);
    e.SetValue(value);
}

CHeaderElement* insertLong(CHeaderElement& list, bool listIsRoot, const char* label, std::int32_t v)
{
    auto e = std::make_unique<CHeaderElement>(label, false);
    CHeaderValue value(XHDR_LONG, 1);
    value.SetLong(0, v);
    e->SetValue(value);
    // Marked but without a saved value, unlike in editLong. The first test expects IsFolderInsert
    // to hold for such an element and not for an edited one.
    e->SetChangeMark(true);
    return list.InsertChild(std::move(e), listIsRoot);
}

struct FolderModeTest : ::testing::Test {
    testkit::TempRoot root;
    Messages messages;
    fs::path own = root / "A01.esd";
};

TEST_F(FolderModeTest, MarkedValuesReachEverySampleFileOfTheFolder)
{
    const Bytes ownLines = scanLines(3, 1), otherLines = scanLines(2, 500);
    store(own, sampleFile(ownLines, longsHeader({{"RUN.VOLTS", 10}, {"RUN.AMPS", 1}, {"GONE", 4}})));
    // The capital extension checks that files are found without regard to case; OTHER exists only
    // here and has to survive the merge.
    store(root / "B02.ESD",
          sampleFile(otherLines, longsHeader({{"RUN.VOLTS", 20}, {"OTHER", 9}}), 3.1f, true));
    store(root / "C03.esd", sampleFile(scanLines(1), {}));
    // Without write permission this file must be skipped and named in the closing message.
    fs::permissions(root / "C03.esd", fs::perms::owner_read);
    // Longer than the 632-byte record, so it is refused for its content and not for its size.
    store(root / "D04.esd", Bytes(700, 0x41));
    const Bytes old = sampleFile(scanLines(1), {}, 1.0f, false, false);
    store(root / "E05.esd", old);
    const Bytes elsewhere = sampleFile(scanLines(1), {});
    // Another extension keeps this file out of the folder save, so it must stay unchanged and go
    // unmentioned.
    store(root / "F06.rsd", elsewhere);
    const Bytes c03 = load(root / "C03.esd"), d04 = load(root / "D04.esd");

    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(own.c_str()));
    // Set before folder mode starts, so the test can see the flag hidden during it and restored at
    // the end.
    doc.SetModified(true);
    HintRecorder view;
    doc.AddView(&view);
    doc.SetFolderMode(true);
    EXPECT_EQ(view.hints, std::vector<int>{kHintFolderMode});
    EXPECT_FALSE(doc.IsModified());

    CHeaderElement& run = *doc.GetRoot().FindChild("RUN");
    editLong(*run.FindChild("VOLTS"), 42);
    CHeaderElement* added = insertLong(run, false, "NEW", 7);
    doc.DeleteElement(doc.GetRoot().FindChild("GONE")); // a deletion is not a folder change
    EXPECT_TRUE(CTageditDoc::IsFolderInsert(*added));
    EXPECT_FALSE(CTageditDoc::IsFolderInsert(*run.FindChild("VOLTS")));
    EXPECT_TRUE(CTageditDoc::HasFolderChanges(doc.GetRoot()));

    messages.answer = IDYES;
    ASSERT_TRUE(doc.OnSaveDocument(own.c_str()));
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[0], "All files in this folder will be modified.  Is this OK ?");
    // Skipped files do not make the save fail: it returns true and lists them in one message,
    // grouped by reason.
    EXPECT_EQ(messages.texts[1],
              "Some files in this folder were read-only and were not modified.\nC03.esd\n\n"
              "These files are not sample files and were not modified:\nD04.esd");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(CTageditDoc::HasFolderChanges(doc.GetRoot()));

    // E05 had no extended header, so the merge has to create the RUN list there as well as the
    // values.
    for (const char* name : {"A01.esd", "B02.ESD", "E05.esd"}) {
        SCOPED_TRACE(name);
        const Bytes file = load(root / name);
        EXPECT_TRUE(checksumHolds(file));
        EXPECT_EQ(valueText(file, "RUN.VOLTS"), "44:42");
        EXPECT_EQ(valueText(file, "RUN.NEW"), "44:7");
        EXPECT_EQ(std::memcmp(file.data() + file.size() - 632 + 450, "ESD1", 4), 0);
    }
    // Unmarked values are not carried over; the other file keeps what only it has.
    const Bytes a01 = load(own), b02 = load(root / "B02.ESD"), e05 = load(root / "E05.esd");
    // GONE was deleted in the document only; the file still holds it, since the merge carries
    // marked values and no deletions.
    EXPECT_EQ(valueText(a01, "GONE"), "44:4");
    EXPECT_EQ(valueText(b02, "RUN.AMPS"), "");
    EXPECT_EQ(valueText(b02, "OTHER"), "44:9");
    // The scan lines at the front of each file must be untouched even though the extended header
    // behind them changed.
    EXPECT_TRUE(std::equal(ownLines.begin(), ownLines.end(), a01.begin()));
    EXPECT_TRUE(std::equal(otherLines.begin(), otherLines.end(), b02.begin()));
    // The file was built with 1.0 in this field, and saving is expected to leave 1.1.
    EXPECT_EQ(os::loadLEFloat(os::bytesOf(e05), e05.size() - 632 + 604), 1.1f);
    EXPECT_EQ(load(root / "C03.esd"), c03);
    EXPECT_EQ(load(root / "D04.esd"), d04);
    EXPECT_EQ(load(root / "F06.rsd"), elsewhere);
    // The document's own copy of the record has to match what was written to the open file, or a
    // later save would start from old data.
    EXPECT_EQ(std::memcmp(doc.GetHeader().data(), a01.data() + a01.size() - 632, 632), 0);

    doc.SetFolderMode(false);
    EXPECT_TRUE(doc.IsModified()); // the flag from before folder mode is back
}

TEST_F(FolderModeTest, NothingMarkedWritesNothingAndTheAnswersDecide)
{
    store(own, sampleFile(scanLines(1), longsHeader({{"S", 1}})));
    store(root / "B.esd", sampleFile(scanLines(1), longsHeader({{"S", 2}})));
    const Bytes before = load(root / "B.esd");
    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(own.c_str()));
    doc.SetFolderMode(true);
    ASSERT_TRUE(doc.OnSaveDocument(own.c_str()));
    // Without marked changes there is nothing to merge, so the save succeeds without asking.
    EXPECT_TRUE(messages.texts.empty());

    // Changing a text to a wide text: the merge keeps another file's key of the other type, so
    // only "No" (this file alone) saves it.
    doc.GetRoot().InsertChild(std::make_unique<CHeaderElement>("T", false), true);
    store(root / "B.esd", sampleFile(scanLines(1), [] {
              Bytes b(256);
              std::uint8_t* end = b.data();
              EXPECT_TRUE(xhdr_init(b.data(), b.data() + b.size()));
              EXPECT_EQ(xhdr_put_string("T", "narrow", b.data(), b.data() + b.size(), end),
                        xhdr_put_result::ok);
              // The byte that end points to belongs to the block too, hence the plus one.
              b.resize(static_cast<std::size_t>(end - b.data()) + 1);
              return b;
          }()));
    CHeaderElement& t = *doc.GetRoot().FindChild("T");
    t.SetValue(CHeaderValue(std::u16string_view(u"wide")));
    t.SetChangeMark(true);
    // Mark and saved value together make this look like an edit from narrow to wide text, not an
    // insertion.
    t.SetSavedValue(CHeaderValue(std::string_view("narrow")));

    messages.answer = IDCANCEL;
    EXPECT_FALSE(doc.OnSaveDocument(own.c_str()));
    // Cancel makes the save return false and leaves even the open file unwritten.
    EXPECT_EQ(valueText(load(own), "T"), "");

    messages.answer = IDNO;
    ASSERT_TRUE(doc.OnSaveDocument(own.c_str()));
    EXPECT_EQ(valueText(load(own), "T"), "2:wide");
    EXPECT_EQ(valueText(load(root / "B.esd"), "T"), "1:narrow");
    // Saving this file alone does not use up the folder changes; they stay marked, so the next
    // save asks again.
    EXPECT_TRUE(CTageditDoc::HasFolderChanges(doc.GetRoot()));

    messages.answer = IDYES;
    ASSERT_TRUE(doc.OnSaveDocument(own.c_str()));
    // Yes succeeds, but B keeps its narrow text because its key has another type than the marked
    // value.
    EXPECT_EQ(valueText(load(root / "B.esd"), "T"), "1:narrow");
}

TEST_F(FolderModeTest, CancelRevertsEditsAndRemovesInsertions)
{
    store(own, sampleFile(scanLines(1), longsHeader({{"L.A", 1}, {"L.B", 2}})));
    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(own.c_str()));
    doc.SetFolderMode(true);
    CHeaderElement& list = *doc.GetRoot().FindChild("L");
    editLong(*list.FindChild("A"), 100);
    insertLong(list, false, "C", 3);
    auto newList = std::make_unique<CHeaderElement>("NEWLIST", true);
    // The list itself carries the mark, so cancelling it takes the element X below it along.
    newList->SetChangeMark(true);
    CHeaderElement* inserted = doc.GetRoot().InsertChild(std::move(newList), true);
    insertLong(*inserted, false, "X", 1);

    HintRecorder view;
    doc.AddView(&view);
    // Cancelling a list created in folder mode removes it with everything below.
    doc.CancelField(inserted);
    EXPECT_EQ(doc.GetRoot().FindChild("NEWLIST"), nullptr);
    // One hint covers the whole branch; X gets none of its own.
    EXPECT_EQ(view.hints, std::vector<int>{kHintRemoving});

    // Cancelling an unmarked list reverts its edited values and removes what was inserted.
    view.hints.clear();
    doc.CancelField(&list);
    EXPECT_EQ(list.FindChild("A")->GetValue().GetLong(0), 1);
    EXPECT_FALSE(list.FindChild("A")->GetChangeMark());
    EXPECT_EQ(list.FindChild("C"), nullptr);
    EXPECT_EQ(list.FindChild("B")->GetValue().GetLong(0), 2);
    // A is reverted first, which clears its mark, then C is removed. B was not changed and causes
    // no hint.
    EXPECT_EQ(view.hints, (std::vector<int>{kHintMarkCleared, kHintRemoving}));
    EXPECT_FALSE(CTageditDoc::HasFolderChanges(doc.GetRoot()));
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
