// ServicesTest.cpp -- memory blocks, file calls, buffer descriptors, memory figures and the
// event interface's default answers.
#include <core/Buffer.h>
#include <core/File.h>
#include <core/Memory.h>
#include <core/MemoryStatus.h>
#include <core/Notifier.h>
#include <core/Tiff.h>
#include <core/ZQProfile.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <type_traits>
#include <vector>

namespace {

// These tests check the core's small services by their visible results: memory blocks reached by
// handle or pointer, integer file handles, buffer descriptors, memory figures, and the answers an
// event handler gives when nothing is overridden. The file tests share a fixture with a temporary
// directory. The memory status test installs a probe and a sink that refer to its own locals, so
// it must take both out again before it ends. The last test creates objects from a class name
// alone.
TEST(Memory, BlocksAreZeroedLockedFoundFromTheirAddressAndGrownWithZeros)
{
    // Null is accepted throughout, and a resize of null yields null: unlike realloc,
    // MEM_ReNewHandle does not allocate when there is no block to grow.
    EXPECT_EQ(MEM_FreeHandle(nullptr), nullptr);
    EXPECT_EQ(MEM_FreePtr(nullptr), nullptr);
    EXPECT_EQ(MEM_LockHandle(nullptr), nullptr);
    EXPECT_EQ(MEM_ReNewHandle(nullptr, 10, 0x42), nullptr);
    EXPECT_EQ(MEM_LogSizeHandle(nullptr), 0u);

    MEMHANDLE h = MEM_NewHandle(5, 0x42);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MEM_LogSizeHandle(h), 5u);
    auto* p = static_cast<unsigned char*>(MEM_LockHandle(h));
    // One lock gives a count of 1, so a new handle starts unlocked.
    EXPECT_EQ(MEM_LockCount(h), 1);
    EXPECT_EQ(MEM_HandleFromPtr(p), h);
    // All five old bytes get a nonzero pattern, so that after growing to nine, p[4] shows the old
    // content was kept and p[8] shows the added tail was zeroed.
    std::memset(p, 0xAB, 5);
    MEM_UnlockHandle(h);
    // The lock is released before the resize, and both the handle and the pointer are taken afresh
    // afterwards, because the old values may no longer name the block.
    h = MEM_ReNewHandle(h, 9, 0x42);
    p = static_cast<unsigned char*>(MEM_LockHandle(h));
    EXPECT_EQ(p[4], 0xAB);
    EXPECT_EQ(p[8], 0);
    MEM_UnlockHandle(h);
    MEM_FreeHandle(h);

    void* q = MEM_NewPtr(4, 0x42);
    // A block made by MEM_NewPtr is held locked, and growing it from 4 to 100000 bytes must keep
    // that single lock. Index 99999 is the last byte of the new size.
    q = MEM_ReNewPtr(q, 100000, 0x42);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(MEM_LockCount(MEM_HandleFromPtr(q)), 1);
    EXPECT_EQ(static_cast<unsigned char*>(q)[99999], 0);
    EXPECT_EQ(MEM_FreePtr(q), nullptr);
}

TEST(Buffer, CopiesDescribeTheBytesWithoutOwningThem)
{
    // Checked at compile time: a buffer cannot be made without saying what it describes.
    static_assert(!std::is_constructible_v<CBuffer>);
    CBuffer owner(64);
    ASSERT_TRUE(owner.OwnsMemory());
    EXPECT_EQ(owner.GetSize(), 64u);
    {
        CBuffer copy(owner);
        // Starts as a one-byte description of null, so the assignment has to replace both the
        // pointer and the size.
        CBuffer assigned(1, nullptr);
        assigned = owner;
        EXPECT_EQ(copy.GetPtr(), owner.GetPtr());
        EXPECT_EQ(assigned.GetSize(), 64u);
        EXPECT_FALSE(copy.OwnsMemory());
        EXPECT_FALSE(assigned.OwnsMemory());
    } // the copies go first: under ASan a second free of the block would fail here or below
    // Index 63 is the last of the 64 bytes. Writing it after the copies are gone shows that the
    // owner's block outlived them.
    static_cast<char*>(owner.GetPtr())[63] = 1;
    char local[4];
    // Wraps an array on the stack, which the descriptor must not free.
    CBuffer view(4, local);
    EXPECT_EQ(view.GetPtr(), local);
    EXPECT_FALSE(view.OwnsMemory());
}

class Files : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (root / name).string(); }
    testkit::TempRoot root;
};

TEST_F(Files, ModeWordsReadsWritesAndPositions)
{
    const std::string p = path("Data.BIN");
    const int h = FILE_creat(p.c_str(), 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(FILE_write(h, "abcdef", 6), 6);
    EXPECT_EQ(FILE_write(h, "x", 0), 0);
    // The answer is -1 for an open handle too, so the result cannot be used to detect a failed
    // close.
    EXPECT_EQ(FILE_close(h), -1);
    EXPECT_EQ(FILE_close(-1), -1);

    // Preset to 7 so that the 0 checked below must have been stored by the call.
    int attributes = 7;
    // Found without regard to case; 0x8020 is a read open.
    const int r = FILE_open(path("data.bin").c_str(), 0x8020, &attributes);
    ASSERT_GE(r, 0);
    EXPECT_EQ(attributes, 0);
    char buffer[8] = {};
    EXPECT_EQ(FILE_read(r, buffer, 0), 0);
    // Moving by 0 from the current place reports the position, which is still 0 after the empty
    // read.
    EXPECT_EQ(FILE_lseek(r, 0, 1), 0);
    // Two back from the end of six bytes is position 4. The read then asks for eight bytes and
    // gets the two left, and the zeroed buffer supplies the closing NUL.
    EXPECT_EQ(FILE_lseek(r, -2, 2), 4);
    EXPECT_EQ(FILE_read(r, buffer, 8), 2);
    EXPECT_STREQ(buffer, "ef");
    EXPECT_EQ(FILE_lseek(r, -1, 0), -1);
    // A write through a read handle reports 0 bytes rather than -1.
    EXPECT_EQ(FILE_write(r, "no", 2), 0);
    FILE_close(r);

    const int rw = FILE_open(p.c_str(), 0x8302, &attributes); // read-write, create, truncate
    ASSERT_GE(rw, 0);
    EXPECT_EQ(attributes, 2);
    // Seeking to the end returns the length: 0 shows that the six bytes were cut off.
    EXPECT_EQ(FILE_lseek(rw, 0, 2), 0);
    FILE_close(rw);

    EXPECT_EQ(FILE_open(path("missing").c_str(), 0, &attributes), -1);
    // A failed open also stores into attributes, replacing the 2 left by the previous one.
    EXPECT_EQ(attributes, -1);
    EXPECT_EQ(IsFileExist(p.c_str()), 1);
    EXPECT_EQ(IsFileExist(path("missing").c_str()), 0);
}

TEST_F(Files, ReadOnlyFilesRefuseWritersEvenForTheSuperUser)
{
    const std::string p = path("ro.gel");
    const int h = FILE_creat(p.c_str(), 1); // read-only attribute
    ASSERT_GE(h, 0);
    FILE_close(h);
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others, and none may be set.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    int attributes = 0;
    // The system lets the super user write despite the missing bits, so the file calls have to
    // look at the mode themselves. Opening and creating over the file are both refused, while
    // reading still works.
    EXPECT_EQ(FILE_open(p.c_str(), 0x8302, &attributes), -1);
    EXPECT_EQ(FILE_open(p.c_str(), 0x8301, nullptr), -1);
    EXPECT_EQ(FILE_creat(p.c_str(), 0), -1);
    const int r = FILE_open(p.c_str(), 0x8020, nullptr);
    EXPECT_GE(r, 0);
    FILE_close(r);
}

// Stands in for a status bar: it keeps each text with its pane number in front and counts the
// redraw requests.
struct RecordingSink : CoreStatusSink {
    void SetPaneText(int pane, std::string_view text) override
    {
        lines.push_back(std::to_string(pane) + ":" + std::string(text));
    }
    void Invalidate() override { ++invalidated; }
    std::vector<std::string> lines;
    int invalidated = 0;
};

TEST(MemoryStatus, FiguresNumbersAndTheStatusLine)
{
    for (auto [n, text] : std::initializer_list<std::pair<std::int64_t, const char*>>{{0, "0"},
                                                                                      {999, "999"},
                                                                                      {1000, "1,000"},
                                                                                      {100000, "100,000"},
                                                                                      {1234567, "1,234,567"},
                                                                                      {-1234, "-1,234"}}) {
        // The longest 64-bit number takes 19 digits, six commas, a sign and the NUL, 27 bytes in
        // all, so 32 are enough.
        char buffer[32];
        EXPECT_STREQ(BigNumToString(n, buffer), text);
    }

    MemoryFigures f;
    f.totalPhysical = 8ull << 30;
    f.availablePhysical = 2ull << 30;
    f.totalPaging = 12ull << 30;
    f.availablePaging = 3ull << 30;
    // The lambda holds f by reference, so later changes to f reach the next query, and the probe
    // must be removed before f goes away.
    CORE_SetMemoryProbe([&] { return f; });
    // In these sums 4 selects a total and 8 what is available. With 1 alone the physical figure
    // comes back, with 1 and 2 the paging figure, and with 2 alone the paging figure less the
    // physical one: 3 GiB - 2 GiB = 1 GiB.
    EXPECT_EQ(HowMuchMemory(1 + 4), 8ull << 30);
    EXPECT_EQ(HowMuchMemory(1 + 2 + 4), 12ull << 30);
    EXPECT_EQ(HowMuchMemory(1 + 2 + 8), 3ull << 30);
    EXPECT_EQ(HowMuchMemory(2 + 8), 1ull << 30);

    RecordingSink sink;
    CORE_SetStatusSink(&sink);
    EXPECT_EQ(DisplayMemoryStatus(), 1);
    ASSERT_EQ(sink.lines.size(), 1u);
    // The line counts in K: 12 GiB is 12 * 1,048,576 = 12,582,912K. The leading 1 is the pane
    // number.
    EXPECT_EQ(sink.lines[0], "1:Memory (Total = 12,582,912K, Available = 3,145,728K)");
    EXPECT_EQ(sink.invalidated, 1);

    f.availablePaging = f.totalPaging; // available not below the total
    // Equal figures give 0 and send nothing, so the sink still holds its one line.
    EXPECT_EQ(DisplayMemoryStatus(), 0);
    EXPECT_EQ(sink.lines.size(), 1u);
    CORE_SetStatusSink(nullptr);
    CORE_SetMemoryProbe(nullptr);
    EXPECT_GT(HowMuchMemory(1 + 4), 0u); // this machine's /proc/meminfo
}

TEST(Notifier, DefaultAnswers)
{
    Notifier n;
    EXPECT_EQ(n.bGetEnableDrawFlag(), 1);
    n.vSetEnableDrawFlag(0);
    Notifier copy(n);
    // The copy takes over the changed flag instead of starting again at 1.
    EXPECT_EQ(copy.bGetEnableDrawFlag(), 0);
    const CPoint p(3, 4);
    EXPECT_EQ(n.mouseMove(1, p) + n.lButtonDown(1, p) + n.lButtonUp(1, p) + n.lButtonDblClk(1, p) +
                  n.rButtonDown(1, p) + n.rButtonUp(1, p) + n.keyChar(65, 1, 0) + n.keyDown(13, 1, 0) +
                  n.keyUp(13, 1, 0) + n.onDestroy(),
              0);
    const Notifier::TXSTATE s{};
    // Seven calls add up to 7, one from each.
    EXPECT_EQ(n.onRename(s, &copy) + n.onSize(s, 1, 2) + n.onSize(s) + n.onMove(s, 1, 2) + n.onMove(s) +
                  n.remove() + n.remove(&copy),
              7);
    EXPECT_EQ(n.onSelect(5), 5);
    EXPECT_EQ(n.save("text"), "text");
    EXPECT_EQ(n.load("more"), "more");
    EXPECT_EQ(n.isModified(), 0);
    EXPECT_EQ(n.getData(), nullptr);
    EXPECT_EQ(n.getInspector(), nullptr);
    EXPECT_EQ(n.getAction(), 0u);
    EXPECT_STREQ(n.GetRuntimeClass()->m_lpszClassName, "Notifier");
    // Compares addresses: the lookup must find the class's own static descriptor.
    EXPECT_EQ(CRuntimeClass::FromName("Notifier"), &Notifier::classNotifier);
}

TEST(RuntimeClasses, TiffAndProfileAreCreatedByName)
{
    for (const char* name : {"Tiff", "CZQProfile"}) {
        SCOPED_TRACE(name);
        // CreateObject hands back a raw pointer that the caller must delete, so it goes straight
        // into a unique_ptr.
        std::unique_ptr<CObject> object(CRuntimeClass::CreateObject(name));
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, name);
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
    }
}

} // namespace
