// AtomicFileTest.cpp -- a file is replaced whole or not at all, and no temporary file is left behind.
#include "os/AtomicFile.h"
#include "os/FileIo.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <testkit/TempRoot.h>
#include <thread>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

static std::size_t entriesIn(const fs::path& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

TEST(AtomicFile, CommitReplacesTheTargetAndKeepsItsMode)
{
    testkit::TempRoot root;
    fs::path target = root / "settings.ini";
    testkit::writeFile(target, "old contents that are longer");
    ::chmod(target.c_str(), 0640);
    {
        os::AtomicFile file(target);
        ASSERT_TRUE(file.ok()) << file.error();
        EXPECT_TRUE(file.write("new "));
        const std::byte tail[] = {std::byte{'o'}, std::byte{'k'}};
        EXPECT_TRUE(file.write(std::span<const std::byte>(tail)));
        // Until the commit, readers still see the old file.
        EXPECT_EQ(testkit::readFile(target), "old contents that are longer");
        std::string error;
        EXPECT_TRUE(file.commit(&error)) << error;
    }
    EXPECT_EQ(testkit::readFile(target), "new ok");
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entriesIn(root.path()), 1u);
}

TEST(AtomicFile, UncommittedWriteLeavesTargetAndNoTemporaryFile)
{
    testkit::TempRoot root;
    fs::path target = root / "data.bin";
    testkit::writeFile(target, "keep me");
    {
        os::AtomicFile file(target);
        file.write("half a reco");
    }
    EXPECT_EQ(testkit::readFile(target), "keep me");
    EXPECT_EQ(entriesIn(root.path()), 1u);

    os::AtomicFile dropped(target);
    dropped.write("x");
    dropped.discard();
    std::string error;
    EXPECT_FALSE(dropped.commit(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testkit::readFile(target), "keep me");
}

TEST(AtomicFile, ReplaceFileCreatesAndReportsFailures)
{
    testkit::TempRoot root;
    std::string error;
    EXPECT_TRUE(os::replaceFile(root / "new.txt", "hello", &error)) << error;
    EXPECT_EQ(testkit::readFile(root / "new.txt"), "hello");
    EXPECT_TRUE(os::replaceFile(root / "new.txt", "", &error));
    EXPECT_EQ(testkit::readFile(root / "new.txt"), "");

    EXPECT_FALSE(os::replaceFile(root / "missing-folder/x.txt", "data", &error));
    EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;

    // A folder in the target's place cannot be replaced; the folder stays.
    fs::create_directory(root / "adir");
    error.clear();
    EXPECT_FALSE(os::replaceFile(root / "adir", "data", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(root / "adir"));
    EXPECT_EQ(entriesIn(root / "adir"), 0u);

    // A FIFO, or a link to a device (as root, /dev/full would otherwise become a file), is refused
    // before a temporary file is made, and stays what it was.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/full", root / "full");
    for (const char* name : {"fifo", "full"}) {
        error.clear();
        EXPECT_FALSE(os::replaceFile(root / name, "data", &error)) << name;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_EQ(fs::status(root / "fifo").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(entriesIn(root / "adir"), 0u);
}

TEST(AtomicFile, ASymbolicLinkStaysAndItsFileIsReplaced)
{
    testkit::TempRoot root;
    fs::create_directory(root / "real");
    testkit::writeFile(root / "real/settings.ini", "old");
    fs::create_symlink("real/settings.ini", root / "link.ini");
    std::string error;
    ASSERT_TRUE(os::replaceFile(root / "link.ini", "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(root / "link.ini"));
    EXPECT_EQ(testkit::readFile(root / "real/settings.ini"), "new");
    EXPECT_EQ(entriesIn(root / "real"), 1u);
}

// Every umask(2) call of this process goes through here, so the test below sees a writer that
// sets the umask even when no other thread happens to create a file in that moment.
static std::atomic<int> g_umaskCalls{0};
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++g_umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

// The process umask is shared by all threads: a writer that set it even for a moment would give a
// file created by another thread at that moment the wrong mode.
TEST(AtomicFile, NewFilesTakeTheUmaskWithoutChangingItForOtherThreads)
{
    testkit::TempRoot root;
    const mode_t previous = ::umask(027);
    const int callsBefore = g_umaskCalls;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 100; ++i)
            if (!os::replaceFile(root / ("atomic-" + std::to_string(i % 8)), "x"))
                ADD_FAILURE() << "replaceFile failed";
        done = true;
    });
    const fs::path path = root / "plain";
    std::size_t created = 0, wrong = 0;
    while (!done) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        struct stat st { };
        ::fstat(fd, &st);
        ::close(fd);
        ::unlink(path.c_str());
        ++created;
        wrong += (st.st_mode & 0777) != 0640;
    }
    writer.join();
    EXPECT_EQ(g_umaskCalls - callsBefore, 0);
    ::umask(previous);
    EXPECT_EQ(wrong, 0u) << "of " << created << " files";
    struct stat st { };
    ASSERT_EQ(::stat((root / "atomic-0").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Durability costs one sync per file; inside a batch the folder's sync is paid once per flush
// however many files the folder received, and a batch that ends flushes what it still holds.
TEST(AtomicFile, SyncsEachFileOnceAndABatchSyncsEachFolderOncePerFlush)
{
    testkit::TempRoot root;
    fs::create_directory(root / "a");
    fs::create_directory(root / "b");
    auto syncsOf = [](auto&& work) {
        const std::uint64_t before = os::testing::syncCount();
        work();
        return os::testing::syncCount() - before;
    };
    auto write = [](const fs::path& path, bool sync = true) {
        os::AtomicFile file(path);
        file.setSync(sync);
        file.write("x");
        ASSERT_TRUE(file.commit());
    };

    EXPECT_EQ(syncsOf([&] { write(root / "a/plain"); }), 2u); // the file, then its folder
    EXPECT_EQ(syncsOf([&] { write(root / "a/unsynced", false); }), 0u);
    std::optional<os::FolderSyncBatch> batch(std::in_place);
    EXPECT_EQ(syncsOf([&] {
                  for (const char* name : {"a/1", "a/2", "a/3", "b/1"})
                      write(root / name);
              }),
              4u);
    std::string error;
    EXPECT_EQ(syncsOf([&] { EXPECT_TRUE(batch->flush(&error)) << error; }), 2u);
    EXPECT_EQ(syncsOf([&] { EXPECT_TRUE(batch->flush()); }), 0u);
    // A folder gone before the flush is reported, and the others are still synced.
    write(root / "a/4");
    write(root / "b/2");
    fs::remove_all(root / "b");
    EXPECT_EQ(syncsOf([&] { EXPECT_FALSE(batch->flush(&error)); }), 1u);
    EXPECT_NE(error.find("/b"), std::string::npos) << error;
    write(root / "a/5");
    EXPECT_EQ(syncsOf([&] { batch.reset(); }), 1u);
    EXPECT_EQ(syncsOf([&] { write(root / "a/6"); }), 2u);
    EXPECT_EQ(testkit::readFile(root / "a/3"), "x");
}

// The write-fault seam names files by their targets: a test cannot know a temporary file's name.
// A file an unsynced commit put in place is made durable where it stands: the same syncs as a
// synced commit (the file, then its folder, or the folder at the batch's flush); what is not a
// file it can sync is refused with the reason.
TEST(AtomicFile, SyncInPlaceSyncsTheFileAndItsFolderAsACommitWould)
{
    testkit::TempRoot root;
    fs::create_directory(root / "a");
    {
        os::AtomicFile file(root / "a/log");
        file.setSync(false);
        file.write("whole");
        ASSERT_TRUE(file.commit());
    }
    auto syncsOf = [](auto&& work) {
        const std::uint64_t before = os::testing::syncCount();
        work();
        return os::testing::syncCount() - before;
    };
    std::string error;
    EXPECT_EQ(syncsOf([&] { EXPECT_TRUE(os::syncInPlace(root / "a/log", &error)) << error; }), 2u);
    EXPECT_EQ(testkit::readFile(root / "a/log"), "whole");
    {
        os::FolderSyncBatch batch;
        EXPECT_EQ(syncsOf([&] { EXPECT_TRUE(os::syncInPlace(root / "a/log")); }), 1u);
        EXPECT_EQ(syncsOf([&] { EXPECT_TRUE(batch.flush()); }), 1u);
    }
    for (const fs::path& refused : {root / "a/missing", root / "a"}) {
        error.clear();
        EXPECT_FALSE(os::syncInPlace(refused, &error)) << refused;
        EXPECT_NE(error.find(refused.string()), std::string::npos) << error;
    }
}

TEST(AtomicFile, AWriteFaultNamedByTheTargetHitsItsTemporaryFile)
{
    testkit::TempRoot root;
    testkit::writeFile(root / "kept.scf", "old");
    os::testing::armWriteFault({.pathSuffix = "kept.scf", .tornBytes = 2});
    std::string error;
    EXPECT_TRUE(os::replaceFile(root / "other.txt", "new", &error)) << error;
    EXPECT_FALSE(os::replaceFile(root / "kept.scf", "new", &error));
    EXPECT_TRUE(os::testing::disarmWriteFault());
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_EQ(testkit::readFile(root / "kept.scf"), "old");
    EXPECT_EQ(entriesIn(root.path()), 2u);
}

TEST(AtomicFile, KeepTimesCarriesTheReplacedFilesTimesOnly)
{
    testkit::TempRoot root;
    fs::path target = root / "P1.plt";
    testkit::writeFile(target, "old");
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), old, 0), 0);
    auto mtimeOf = [](const fs::path& p) {
        struct stat st { };
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mtim;
    };
    {
        os::AtomicFile file(target);
        file.setKeepTimes(true);
        ASSERT_TRUE(file.write("new"));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(testkit::readFile(target), "new");
    EXPECT_EQ(mtimeOf(target).tv_sec, 1000000000);
    EXPECT_EQ(mtimeOf(target).tv_nsec, 500);
    // A new file has nothing to keep; without the option the time is the write's.
    fs::path fresh = root / "P2.plt";
    {
        os::AtomicFile file(fresh);
        file.setKeepTimes(true);
        ASSERT_TRUE(file.write("x"));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_GT(mtimeOf(fresh).tv_sec, 1000000000);
    ASSERT_TRUE(os::replaceFile(target, "again"));
    EXPECT_GT(mtimeOf(target).tv_sec, 1000000000);
}

// Only the temporary files of processes that have ended go: a live process's (this one's too) and
// every name that is not such a file stay.
TEST(AtomicFile, AbandonedTemporaryFilesOfEndedProcessesAreRemoved)
{
    testkit::TempRoot root;
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string dead = std::to_string(ended);
    const std::string alive = std::to_string(::getppid());
    const std::string mine = std::to_string(::getpid());
    const std::vector<std::string> gone = {".a.txt.tmp-" + dead + "-0-17", "..tmp.tmp-" + dead + "-3-0"};
    const std::vector<std::string> kept = {".a.txt.tmp-" + alive + "-0-17",
                                           ".a.txt.tmp-" + mine + "-1-2",
                                           "a.txt.tmp-" + dead + "-0-17",
                                           ".tmp-" + dead + "-0-17",
                                           ".a.txt.tmp-" + dead + "-0",
                                           ".a.txt.tmp-" + dead + "-0-1x",
                                           ".a.txt.tmp--0-1",
                                           "a.txt"};
    for (const auto& names : {gone, kept})
        for (const std::string& name : names)
            testkit::writeFile(root / name, "x");
    fs::create_directories(root / "sub");
    testkit::writeFile(root / "sub" / (".b.tmp-" + dead + "-0-1"), "x");

    EXPECT_EQ(os::removeAbandonedTemporaries(root.path()), gone.size());
    for (const std::string& name : gone)
        EXPECT_FALSE(fs::exists(root / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(root / name)) << name;
    EXPECT_TRUE(fs::exists(root / "sub" / (".b.tmp-" + dead + "-0-1"))) << "not below the folder";
    EXPECT_EQ(os::removeAbandonedTemporaries(root / "missing"), 0u);
}
