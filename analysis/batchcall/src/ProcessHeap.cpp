// ProcessHeap.cpp -- the allocator's set-up for a process that calls one sample and ends.
#include "batchcall/ProcessHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace batchcall {

namespace {

// The plug-in's working set for one sample is a few megabytes, allocated and freed many times
// over. The allocator's defaults hand large blocks back to the system at each free and shrink the
// heap whenever its top is free, so a fresh process took a page fault at every first touch of each
// reuse; the faults cost the process more than the calling did.
constexpr int kHeapStep = 16 << 20;
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

} // namespace

void SetUpProcessHeap()
{
    (void)::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    (void)::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    (void)::mallopt(M_TOP_PAD, kHeapStep);
    // One growth of the heap makes room for the whole sample; large pages then fill it with a
    // fault per 2 MB instead of one per 4 kB where transparent huge pages are lent on request.
    // Only whole aligned 2 MB can be large pages, and the heap starts anywhere: its first
    // megabyte or two, where the sample's traces land, took a fault per 4 kB (about 340 faults a
    // sample). The break is first moved up to one page below the next boundary, the skipped
    // range never touched: the allocator starts its new top where its growth begins and writes
    // its header in that page, and the range from the boundary on is untouched when it is
    // advised (a range touched before the advice keeps its small pages).
    const auto start = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (start + page + kLargePage - 1) & ~(kLargePage - 1);
    if (start != static_cast<std::uintptr_t>(-1) && from - page > start)
        (void)::sbrk(static_cast<std::intptr_t>(from - page - start));
    // The growth writes a header past the block it returns: a block as large as the step puts it
    // 16 MB up, beyond the sample's working set, where its small page does no harm. Through a
    // volatile pointer: the compiler would drop an allocation that is freed unused.
    void* volatile block = std::malloc(kHeapStep);
    std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (after > from)
        (void)::madvise(reinterpret_cast<void*>(from), after - from, MADV_HUGEPAGE);
}

} // namespace batchcall
