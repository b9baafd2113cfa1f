// FileIoTest.cpp -- owned descriptors, whole reads and writes over short counts, the write-fault
// seam, and lock files.
#include "os/FileIo.h"
#include "os/LockFile.h"
#include "os/UniqueFd.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <testkit/TempRoot.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Exercises descriptor ownership, transfers that continue over short counts, an injected write
// failure and advisory file locks, on real pipes and temporary files. Transfers return a byte
// count together with an error number, so the tests can tell a read cut short by the end of the
// file from one that failed. The write fault is state outside the test objects: a test arms it for
// a path ending, provokes it and disarms it, and disarming tells whether it was met.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// A view without a copy, so the text must outlive the span; the callers pass literals.
std::span<const std::byte> bytes(std::string_view s)
{
    return std::as_bytes(std::span(s.data(), s.size()));
}

// Ownership passes from a to b to c, and the number stays open until c goes out of scope. A
// moved-from object is empty, so it has nothing to close.
TEST(UniqueFd, ClosesOnceWhenItsLastOwnerGoes)
{
    int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        os::UniqueFd a(raw);
        os::UniqueFd b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), raw);
        os::UniqueFd c;
        c = std::move(b);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    os::UniqueFd d(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    // release gives the number up without closing it, so the test must hand it to a new owner.
    const int kept = d.release();
    EXPECT_TRUE(isOpen(kept));
    EXPECT_EQ(os::UniqueFd(kept).close(), 0);
    EXPECT_FALSE(isOpen(kept));
}

// A pipe moves at most its capacity per call, so a megabyte goes through many short counts.
TEST(FileIo, WholeTransfersSurviveShortCounts)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    os::UniqueFd in(fds[0]), out(fds[1]);
    std::string sent(1 << 20, '\0');
    // i * 7 alone repeats every 256 bytes. Adding i / 251 makes distant blocks differ, so a 64 KiB
    // piece lost or repeated shows in the comparison.
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7 + i / 251);
    os::IoResult wrote;
    // Writing needs its own thread: once the pipe is full the writer blocks until someone reads.
    std::thread writer([&] {
        wrote = os::writeAll(out.get(), sent);
        // Closing the write end gives the reader its end of file; without it the second readAll
        // would wait forever.
        out.reset();
    });
    std::string head(1000, '\0');
    // A read into a fixed span stops when the span is full, here after 1000 bytes; the read into a
    // string runs to the end.
    const os::IoResult first = os::readAll(in.get(), std::as_writable_bytes(std::span(head)));
    std::string rest;
    const os::IoResult second = os::readAll(in.get(), rest);
    writer.join();
    EXPECT_TRUE(wrote.ok());
    EXPECT_EQ(wrote.bytes, sent.size());
    EXPECT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.bytes, head.size());
    EXPECT_EQ(head + rest, sent);
}

TEST(FileIo, PositionedTransfersAndTheEndOfTheFile)
{
    testkit::TempRoot root;
    const fs::path file = root / "data.bin";
    os::UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    ASSERT_TRUE(os::writeAll(fd.get(), "0123456789").ok());
    ASSERT_TRUE(os::pwriteAll(fd.get(), bytes("ab"), 4).ok());
    std::array<std::byte, 8> buf{};
    // Eight bytes are asked for from offset 6 of a ten-byte file, so four remain.
    const os::IoResult r = os::preadAll(fd.get(), buf, 6);
    EXPECT_TRUE(r.ok()); // the end of the file is no error ...
    EXPECT_EQ(r.bytes, 4u); // ... it only shortens the read
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), 4), "6789");
    EXPECT_EQ(testkit::readFile(file), "0123ab6789");

    const os::IoResult bad = os::writeAll(-1, "x");
    EXPECT_EQ(bad.error, EBADF);
    EXPECT_EQ(bad.bytes, 0u);
}

TEST(FileIo, CopyRangeAppendsAtTheTargetsPositionAndMeetsTheFault)
{
    testkit::TempRoot root;
    std::string source;
    for (int i = 0; i < 100000; ++i)
        source += static_cast<char>('a' + i % 26);
    testkit::writeFile(root / "in.dat", source);
    os::UniqueFd in(::open((root / "in.dat").c_str(), O_RDONLY | O_CLOEXEC));
    os::UniqueFd out(::open((root / "out.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(in && out);
    ASSERT_TRUE(os::writeAll(out.get(), "head:").ok());
    // The input is read from the given offset 3, the output written at its current position. That
    // position has to move on by 70000 for the tail to land behind the copy.
    const os::IoResult copied = os::copyRange(in.get(), 3, out.get(), 70000);
    EXPECT_TRUE(copied.ok());
    EXPECT_EQ(copied.bytes, 70000u);
    ASSERT_TRUE(os::writeAll(out.get(), ":tail").ok());
    EXPECT_EQ(testkit::readFile(root / "out.dat"), "head:" + source.substr(3, 70000) + ":tail");

    const os::IoResult pastEnd = os::copyRange(in.get(), 99990, out.get(), 50);
    EXPECT_TRUE(pastEnd.ok()); // the end of the input shortens the copy
    EXPECT_EQ(pastEnd.bytes, 10u);

    // The next write to out.dat stores 7 bytes and then reports a full disk, so the result carries
    // both a count and an error.
    os::testing::armWriteFault({.pathSuffix = "/out.dat", .tornBytes = 7});
    const os::IoResult hit = os::copyRange(in.get(), 0, out.get(), 1000);
    EXPECT_EQ(hit.error, ENOSPC);
    EXPECT_EQ(hit.bytes, 7u);
    EXPECT_TRUE(os::testing::disarmWriteFault());
}

TEST(WriteFault, FailsExactlyOneMatchingWriteAfterTheSkippedOnes)
{
    testkit::TempRoot root;
    os::UniqueFd a(::open((root / "a.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    os::UniqueFd b(::open((root / "b.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(a && b);
    // With skip at 1, "b1" goes through and the next write to b.dat is torn after three bytes,
    // leaving "b2-". Writes to a.dat do not use up the skip.
    os::testing::armWriteFault({.pathSuffix = "/b.dat", .skip = 1, .tornBytes = 3});
    EXPECT_TRUE(os::writeAll(a.get(), "a1").ok()); // another file
    EXPECT_TRUE(os::writeAll(b.get(), "b1").ok()); // skipped
    const os::IoResult hit = os::writeAll(b.get(), "b2-torn");
    EXPECT_EQ(hit.error, ENOSPC);
    EXPECT_EQ(hit.bytes, 3u);
    // Offset 20 lies past the five bytes written so far, which leaves a gap in the file; the check
    // below therefore compares only the first five.
    EXPECT_TRUE(os::pwriteAll(b.get(), bytes("later"), 20).ok()); // the disk has room again
    EXPECT_TRUE(os::testing::disarmWriteFault());
    EXPECT_EQ(testkit::readFile(root / "a.dat"), "a1");
    EXPECT_EQ(testkit::readFile(root / "b.dat").substr(0, 5), "b1b2-");

    // A fault that never met its file reports so, and stays off afterwards.
    os::testing::armWriteFault({.pathSuffix = "/nothing-of-this-name"});
    EXPECT_TRUE(os::writeAll(a.get(), "a2").ok());
    EXPECT_FALSE(os::testing::disarmWriteFault());
}

TEST(LockFile, ExcludesOtherOpenFilesAndSharesWithReaders)
{
    testkit::TempRoot root;
    const fs::path path = root / "hive.lock";
    // flock belongs to the open file, not to the process, so a fresh open here conflicts as
    // another process would. The probe closes its descriptor on return and so leaves no lock
    // behind. It opens without O_CREAT, so it also fails if the lock file is absent.
    auto tryLock = [&](int op) {
        os::UniqueFd other(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        return other && ::flock(other.get(), op | LOCK_NB) == 0;
    };
    {
        const os::LockFile lock(path);
        ASSERT_TRUE(lock.ok()) << lock.error();
        EXPECT_FALSE(tryLock(LOCK_SH));
    }
    EXPECT_TRUE(tryLock(LOCK_EX)); // dropped with the object; the file stays
    {
        const os::LockFile shared(path, os::LockFile::Kind::Shared);
        ASSERT_TRUE(shared.ok());
        EXPECT_TRUE(tryLock(LOCK_SH));
        EXPECT_FALSE(tryLock(LOCK_EX));
    }
    {
        // Without waiting, on a descriptor of the data file itself.
        os::UniqueFd data(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        os::UniqueFd reader(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(os::tryLockDescriptor(data.get(), os::LockFile::Kind::Exclusive), 0);
        EXPECT_EQ(os::tryLockDescriptor(reader.get(), os::LockFile::Kind::Shared), EWOULDBLOCK);
        // This is the only descriptor of that open file, so closing it drops the exclusive lock
        // and the reader can have its shared one.
        data.reset();
        EXPECT_EQ(os::tryLockDescriptor(reader.get(), os::LockFile::Kind::Shared), 0);
        EXPECT_EQ(os::tryLockDescriptor(-1, os::LockFile::Kind::Shared), EBADF);
    }
    {
        // A bounded wait gives up on a lock held elsewhere, and takes one released meanwhile.
        os::UniqueFd holder(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
        const os::LockFile refused(path, os::LockFile::Kind::Shared, 0666, std::chrono::milliseconds(30));
        EXPECT_FALSE(refused.ok());
        EXPECT_NE(refused.error().find("another process holds it"), std::string::npos) << refused.error();
        // The constructor below blocks this thread, so another has to let go of the lock.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            holder.reset();
        });
        // The limit of 60 s is far above the 20 ms delay, so a slow machine does not fail the
        // test; the wait should end soon after the release.
        const os::LockFile taken(path, os::LockFile::Kind::Exclusive, 0666, std::chrono::seconds(60));
        release.join();
        EXPECT_TRUE(taken.ok()) << taken.error();
    }
    const os::LockFile missing(root / "no-such-folder" / "x.lock");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("no-such-folder"), std::string::npos) << missing.error();
}

} // namespace
