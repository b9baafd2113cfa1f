// TageditDocTest.cpp -- opening and saving sample files: layout of the written end, checksum,
// refusals of damaged files, and failures that leave the old file whole.
#include "TageditFixture.h"

#include <os/FileIo.h>
#include <os/LockFile.h>
#include <os/UniqueFd.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace tagedit_test;
namespace fs = std::filesystem;

// Puts sample files made by the fixture into a temporary directory, drives CTageditDoc through
// opening, editing and saving, and then looks at the raw bytes, the messages and the document's
// state. A file is scan data, then an extended header that may be empty, then a 632-byte standard
// record at the very end, so the tests find the record by counting back from the file's size. load
// and store move whole files between disk and memory, labels flattens a tree to text, and addLong
// adds an entry to it.
Bytes load(const fs::path& p)
{
    const std::string s = testkit::readFile(p);
    return Bytes(s.begin(), s.end());
}

void store(const fs::path& p, const Bytes& b)
{
    testkit::writeFile(p, std::string(b.begin(), b.end()));
}

// Calls itself for each list and puts the result in parentheses, with a space after every entry: a
// value ME in a list KEEP gives "KEEP(ME ) ". Entries appear in the order of GetChildren, so the
// expected strings check the sorting as well as the labels.
std::string labels(const CHeaderElement& list)
{
    std::string out;
    for (const auto& [key, child] : list.GetChildren())
        out += key + (child->IsList() ? "(" + labels(*child) + ")" : "") + " ";
    return out;
}

// A null list means the root, and only then is InsertChild's second argument true. The element is
// handed over to the tree, so the pointer returned is not the caller's to delete. The document
// itself is not told of the change.
CHeaderElement* addLong(CTageditDoc& doc, CHeaderElement* list, const char* label, std::int32_t v)
{
    auto e = std::make_unique<CHeaderElement>(label, false);
    CHeaderValue value(XHDR_LONG, 1);
    value.SetLong(0, v);
    e->SetValue(value);
    CHeaderElement* target = list ? list : &doc.GetRoot();
    return target->InsertChild(std::move(e), list == nullptr);
}

// root must stay declared before file, since members are initialised in order and file is built
// from root.
struct TageditDocTest : ::testing::Test {
    testkit::TempRoot root;
    Messages messages;
    fs::path file = root / "A01.esd";
};

TEST_F(TageditDocTest, BareHeaderOpensEmptyAndOldVersionIsRefused)
{
    // No scan data and no extended header leave the record alone, the smallest file that opens.
    store(file, sampleFile({}, {}));
    ASSERT_EQ(load(file).size(), 632u);
    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    EXPECT_TRUE(doc.GetRoot().GetChildren().empty());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.texts.empty());

    store(file, sampleFile(scanLines(2), {}, 1.0f));
    EXPECT_FALSE(doc.OnOpenDocument(file.c_str()));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "This ESD file is version 1 (minimum is 1.1)");

    // Every version below 1.1 is named, however old.
    messages.texts.clear();
    store(file, sampleFile(scanLines(2), {}, 0.5f));
    EXPECT_FALSE(doc.OnOpenDocument(file.c_str()));
    EXPECT_EQ(messages.texts, std::vector<std::string>{"This ESD file is version 0.5 (minimum is 1.1)"});
}

TEST_F(TageditDocTest, DamagedFilesAreRefusedAndLeaveTheOpenDocumentAsItWas)
{
    // The damaged cases below are mostly copies of this file with one field changed, so each
    // refusal has a single cause.
    const Bytes good = sampleFile(scanLines(3), longsHeader({{"A.B", 1}}));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // One byte less than the record needs.
    cases.push_back({"shorter than a header", Bytes(631, 0), "File is too short to be an ESD file !"});
    Bytes offsetPastEnd = good;
    // The record holds the offset at 454 and the length at 458. An offset four larger than the
    // file would place the extended header before its first byte.
    set32(offsetPastEnd, offsetPastEnd.size() - 632 + 454, static_cast<std::uint32_t>(good.size() + 4));
    cases.push_back({"offset past the end", offsetPastEnd, "ESD file is corrupt !"});
    Bytes lengthPastOffset = good;
    // One byte more than fits between the start of the extended header and the record: with an
    // offset of 648 the length becomes 17 where 16 is the limit.
    set32(lengthPastOffset, good.size() - 632 + 458, get32(good, good.size() - 632 + 454) - 631);
    cases.push_back({"length beyond offset - 632", lengthPastOffset, "ESD file is corrupt !"});
    Bytes hugeLength = good;
    // Adding 632 to this in 32 bits would wrap round to 631, so a bounds check done that way would
    // let it pass.
    set32(hugeLength, good.size() - 632 + 458, 0xFFFFFFFFu);
    cases.push_back({"length near 4 GiB", hugeLength, "ESD file is corrupt !"});
    Bytes garbage = good;
    garbage[60] = 0x07; // the first key's tag: a text element with three length bytes running off
    cases.push_back({"malformed extended header", garbage, "Failed to parse Extended Header info !"});
    // A list whose count promises a pair more than it holds.
    // The end of a file cut short: the record read holds no version, which is below the lowest.
    Bytes cutShort(good.begin(), good.end() - 33);
    // With 33 bytes gone, the last 632 bytes start 33 bytes too early, and the version expected at
    // 604 is taken from what was 571 in the real record.
    cases.push_back({"cut short", cutShort, "This ESD file is version 0 (minimum is 1.1)"});
    cases.push_back({"list count too large",
                     sampleFile(scanLines(1), Bytes{0x05, 0x02, 'L', 0, 0x01, 0x04, 0x05, 0x02, 'K', 0, 0x65,
                                                    0x01, 7, 0xFC}),
                     "Failed to parse Extended Header info !"});

    // The document holds a good file when the damaged one is tried: it stays open, unchanged.
    const fs::path open = root / "A02.esd";
    store(open, sampleFile(scanLines(2), longsHeader({{"KEEP.ME", 7}})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTageditDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(open.c_str()));
        messages.texts.clear();
        store(file, c.bytes);
        // Attached only after the good file is open, so any hint recorded comes from the refused
        // one.
        HintRecorder view;
        doc.AddView(&view);
        EXPECT_FALSE(doc.OnOpenDocument(file.c_str()));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], c.message);
        // The tree, path, title and modified flag must all still belong to A02.esd; a refused file
        // may not replace even one of them.
        EXPECT_EQ(labels(doc.GetRoot()), "KEEP(ME ) ");
        EXPECT_EQ(doc.GetPathName(), open.string());
        EXPECT_EQ(doc.GetTitle(), "A02.esd");
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(view.hints.empty());
        EXPECT_EQ(load(file), c.bytes); // reading changes nothing
    }
}

TEST_F(TageditDocTest, SavedEndHasPaddedHeaderAndValidChecksum)
{
    const Bytes lines = scanLines(5);
    // The old header is long; every rewrite below is shorter, so the file must shrink.
    store(file, sampleFile(lines, longsHeader({{"OLD.ONE", 1}, {"OLD.TWO", 2}, {"OLD.THREE", 3}})));
    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    // Children come in label order, not in the order they were given, so THREE stands before TWO.
    EXPECT_EQ(labels(doc.GetRoot()), "OLD(ONE THREE TWO ) ");

    struct Case {
        const char* name;
        const char* key; // one Byte value under this key; null: an empty tree
        // The length expected in the record, padding to a multiple of four included.
        std::uint32_t length;
    } const cases[] = {
        {"13 bytes become 16", "ABCDEF", 16},
        {"16 bytes stay 16", "ABCDEFGHI", 16},
        {"empty tree", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the tree is emptied here. The scan data are still in the file on disk, and each
        // save has to carry them over from what the previous pass wrote.
        doc.DeleteContents();
        if (c.key) {
            auto e = std::make_unique<CHeaderElement>(c.key, false);
            e->SetValue(CHeaderValue(XHDR_BYTE, 1));
            doc.GetRoot().InsertChild(std::move(e), true);
        }
        ASSERT_TRUE(doc.OnSaveDocument(file.c_str()));
        const Bytes saved = load(file);
        const std::size_t record = saved.size() - 632;
        // An exact size shows that nothing of the longer old header is left behind: five lines of
        // 20 bytes, 16 and 632 make 748.
        EXPECT_EQ(saved.size(), lines.size() + c.length + 632);
        EXPECT_EQ(get32(saved, record + 458), c.length);
        EXPECT_EQ(get32(saved, record + 454), c.length + 632);
        EXPECT_EQ(std::memcmp(saved.data() + record + 450, "ESD1", 4), 0);
        EXPECT_TRUE(checksumHolds(saved));
        EXPECT_TRUE(std::equal(lines.begin(), lines.end(), saved.begin()));
        if (c.length == 16) {
            const std::size_t keyLength = std::strlen(c.key);
            // Bytes in use up to and including the end marker. ABCDEF gives 2 + 6 + 1 + 3 + 1 =
            // 13, so the marker is at index 12 and 13 to 15 must be zero. ABCDEFGHI gives 16, and
            // the loop below has nothing to check. The empty tree is left out because it writes no
            // marker at all.
            const std::size_t used = 2 + keyLength + 1 + 3 + 1;
            EXPECT_EQ(saved[lines.size() + used - 1], XHDR_END_MARKER);
            for (std::size_t i = used; i < 16; ++i)
                EXPECT_EQ(saved[lines.size() + i], 0) << i;
        }
        EXPECT_FALSE(doc.IsModified());
        // The record kept in memory must match the one written, with its new offset, length and
        // checksum.
        EXPECT_EQ(std::memcmp(doc.GetHeader().data(), saved.data() + record, 632), 0);
    }
}

TEST_F(TageditDocTest, EmptyListsDisappearAndEntriesComeBackInLabelOrder)
{
    // Keys written out of order by hand: b, then A.
    const Bytes ext{0x05, 0x02, 'b', 0,    0xB1, 0x04, 2, 0, 0, 0,   0x05,
                    0x02, 'A',  0,   0xB1, 0x04, 1,    0, 0, 0, 0xFC};
    store(file, sampleFile(scanLines(1), ext));
    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    // The list has no children, so the save is expected to drop it without a message or a failure.
    doc.GetRoot().InsertChild(std::make_unique<CHeaderElement>("EMPTY", true), true);
    ASSERT_TRUE(doc.OnSaveDocument(file.c_str()));

    // A second document is used so that the labels come from the file and not from the tree still
    // in memory.
    CTageditDoc again;
    ASSERT_TRUE(again.OnOpenDocument(file.c_str()));
    EXPECT_EQ(labels(again.GetRoot()), "A b ");
    const Bytes saved = load(file);
    // One scan line takes 20 bytes, so the extended header starts here and its first key's text
    // two bytes later.
    const std::size_t at = 20;
    EXPECT_EQ(saved[at + 2], 'A'); // "A" is stored first now
}

TEST_F(TageditDocTest, LabelsDifferingOnlyInCaseKeepTheFirstAndSayWhy)
{
    const Bytes ext{0x05, 0x02, 'k', 0,    0xB1, 0x04, 1, 0, 0, 0,   0x05,
                    0x02, 'K',  0,   0xB1, 0x04, 2,    0, 0, 0, 0xFC};
    store(file, sampleFile(scanLines(1), ext));
    CTageditDoc doc;
    // A repeated label does not make the file unreadable: it opens, the later entry is dropped and
    // one message names it.
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    ASSERT_EQ(doc.GetRoot().GetChildren().size(), 1u);
    EXPECT_EQ(doc.GetRoot().FindChild("k")->GetLabel(), "k");
    EXPECT_EQ(doc.GetRoot().FindChild("k")->GetValue().GetLong(0), 1);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("K: the label \"k\" is already in this list"), std::string::npos);
}

TEST_F(TageditDocTest, SaveAsCopiesScanDataOrKeepsTheOtherFilesOwn)
{
    const Bytes lines = scanLines(4, 1);
    store(file, sampleFile(lines, longsHeader({{"CHEMISTRY.CHANNEL1.BASE", 1}})));
    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    addLong(doc, nullptr, "NEW", 5);

    const fs::path copy = root / "copy.esd";
    // Nothing exists under this name yet, so the scan data have to come from the file the document
    // was opened from.
    ASSERT_TRUE(doc.OnSaveDocument(copy.c_str()));
    const Bytes copied = load(copy);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), copied.begin()));
    EXPECT_TRUE(checksumHolds(copied));
    // The document now belongs to the copy, as after any save under a new name.
    EXPECT_EQ(doc.GetPathName(), copy.string());

    // Onto another existing sample file: its own scan data and standard header stay.
    const fs::path other = root / "other.esd";
    const Bytes otherLines = scanLines(2, 99);
    // Version 2.2 serves as a mark: finding it again at offset 604 of the record shows that this
    // file's own record was kept and only its extended header replaced.
    Bytes otherFile = sampleFile(otherLines, {}, 2.2f);
    store(other, otherFile);
    ASSERT_TRUE(doc.OnSaveDocument(other.c_str()));
    const Bytes onOther = load(other);
    EXPECT_TRUE(std::equal(otherLines.begin(), otherLines.end(), onOther.begin()));
    EXPECT_EQ(os::loadLEFloat(os::bytesOf(onOther), onOther.size() - 632 + 604), 2.2f);
    EXPECT_TRUE(checksumHolds(onOther));
    CTageditDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(other.c_str()));
    EXPECT_EQ(labels(reread.GetRoot()), "CHEMISTRY(CHANNEL1(BASE ) ) NEW ");

    // A new document saved to a new name: only headers.
    CTageditDoc fresh;
    // With no file behind it, this document has no scan data to copy and starts from a default
    // record, whose version 1.1 is the lowest that can be opened again.
    fresh.OnNewDocument();
    addLong(fresh, nullptr, "X", 1);
    const fs::path made = root / "made.esd";
    ASSERT_TRUE(fresh.OnSaveDocument(made.c_str()));
    const Bytes madeBytes = load(made);
    EXPECT_TRUE(checksumHolds(madeBytes));
    EXPECT_EQ(os::loadLEFloat(os::bytesOf(madeBytes), madeBytes.size() - 632 + 604), 1.1f);
}

TEST_F(TageditDocTest, FailedSavesLeaveTheOldFileWhole)
{
    const Bytes original = sampleFile(scanLines(50), longsHeader({{"A", 1}}));
    store(file, original);
    CTageditDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    addLong(doc, nullptr, "B", 2);
    // addLong works on the tree directly, so the flag is set by hand; the loop then checks that a
    // failed save does not clear it.
    doc.SetModified(true);

    // A full disk while the new file is written, first in the copy of the scan data, then later.
    for (std::uint64_t skip : {0, 1}) {
        SCOPED_TRACE(skip);
        messages.texts.clear();
        os::testing::armWriteFault({"A01.esd", skip, 100, ENOSPC});
        EXPECT_FALSE(doc.OnSaveDocument(file.c_str()));
        EXPECT_TRUE(os::testing::disarmWriteFault());
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find(std::strerror(ENOSPC)), std::string::npos) << messages.texts[0];
        EXPECT_EQ(load(file), original);
        EXPECT_TRUE(doc.IsModified());
    }
    // A failed save must also remove the temporary file it was writing, or each attempt would
    // leave one beside the sample.
    for (const auto& entry : fs::directory_iterator(root.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

    // A read-only file is not touched.
    messages.texts.clear();
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    // The permission was changed while the document was open, so this answer has to come from the
    // file as it is now and not as it was when opened.
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_EQ(doc.GetTitle(), "*A01.esd [read-only]");
    EXPECT_FALSE(doc.OnSaveDocument(file.c_str()));
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Cannot save to a read-only file !"});
    EXPECT_EQ(load(file), original);
    // Write permission is given back first, so that the next refusals can only come from the lock.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    // Another program holding the file open for writing: neither open nor save gets it.
    {
        // The lock belongs to this descriptor and goes when it is closed at the end of the block,
        // which is what lets the last save succeed.
        os::UniqueFd other(::open(file.c_str(), O_RDONLY));
        ASSERT_EQ(os::tryLockDescriptor(other.get(), os::LockFile::Kind::Exclusive), 0);
        messages.texts.clear();
        EXPECT_FALSE(doc.OnSaveDocument(file.c_str()));
        CTageditDoc second;
        EXPECT_FALSE(second.OnOpenDocument(file.c_str()));
        // The refused save and the refused open give one message each, in that order.
        ASSERT_EQ(messages.texts.size(), 2u);
        EXPECT_NE(messages.texts[1].find("in use by another program"), std::string::npos);
    }
    EXPECT_EQ(load(file), original);
    EXPECT_TRUE(doc.OnSaveDocument(file.c_str()));
}

TEST_F(TageditDocTest, HintsAndTitleFollowTheDocument)
{
    store(file, sampleFile(scanLines(1), longsHeader({{"L.V", 1}})));
    CTageditDoc doc;
    HintRecorder view;
    // Added before the open so that it sees both hints: the old contents go first, then the new
    // ones are announced.
    doc.AddView(&view);
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    EXPECT_EQ(view.hints, (std::vector<int>{kHintContentsDeleted, kHintOpened}));
    EXPECT_EQ(doc.GetTitle(), "A01.esd");

    CHeaderElement* value = doc.GetRoot().FindChild("L")->FindChild("V");
    view.hints.clear();
    view.objects.clear();
    doc.DeleteElement(value);
    EXPECT_EQ(view.hints, std::vector<int>{kHintRemoving});
    // Only the address is compared, because the element has left the tree by now and must not be
    // used.
    EXPECT_EQ(view.objects[0], value);
    // The list L stays in the tree although it is empty; empty lists are dropped when the file is
    // saved, not on deletion.
    EXPECT_TRUE(doc.GetRoot().FindChild("L")->GetChildren().empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "*A01.esd");
    EXPECT_FALSE(doc.IsReadOnly());

    doc.SetEditAllowed(false); // a writable file leaves it to the program's permission
    EXPECT_TRUE(doc.IsReadOnly());
    CTageditDoc unnamed;
    unnamed.SetEditAllowed(false);
    EXPECT_TRUE(unnamed.IsReadOnly());

    view.hints.clear();
    doc.UpdateHint(7, nullptr, &view); // a view is not told its own hints
    EXPECT_TRUE(view.hints.empty());
}

} // namespace
