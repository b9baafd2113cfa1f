// Memory.cpp -- global memory blocks with a header in front of the bytes, so an address finds its block.
#include "core/Memory.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Allocates zero-filled blocks that carry this header just ahead of the caller's bytes. The handle
// is the header's address; locking turns it into the byte address, and MEM_HandleFromPtr steps
// back the same distance. The pointer calls are built on the handle calls and hold one lock while
// the pointer is in use. Locks are only counted: resizing and freeing do not look at the count.
struct CoreMemBlock {
    std::uint32_t magic;
    std::uint32_t size;
    int lockCount;
};

namespace {

constexpr std::uint32_t kMagic = 0x4D454D42; // "MEMB": catches a stray pointer in debug builds
// The bytes start on a 16-byte boundary whatever the header's size, as malloc's own blocks do.
constexpr std::size_t kHeader = (sizeof(CoreMemBlock) + 15) / 16 * 16;

// With 4-byte fields the header takes 12 bytes, which kHeader rounds up to 16.
std::byte* bytesOf(MEMHANDLE h)
{
    return reinterpret_cast<std::byte*>(h) + kHeader;
}

} // namespace

MEMHANDLE MEM_NewHandle(std::uint32_t size, std::uint32_t /*flags*/)
{
    void* raw = std::calloc(1, kHeader + size);
    if (!raw)
        return nullptr;
    auto* h = static_cast<CoreMemBlock*>(raw);
    h->magic = kMagic;
    h->size = size;
    h->lockCount = 0;
    return h;
}

MEMHANDLE MEM_ReNewHandle(MEMHANDLE handle, std::uint32_t size, std::uint32_t /*flags*/)
{
    if (!handle)
        return nullptr;
    assert(handle->magic == kMagic);
    const std::uint32_t old = handle->size;
    // On success the block may have moved, so the old handle and addresses are stale; on failure
    // the old block is untouched and still the caller's. Growing from 100 to 150 bytes then clears
    // bytes 100 to 149.
    void* raw = std::realloc(handle, kHeader + size);
    if (!raw)
        return nullptr;
    auto* h = static_cast<CoreMemBlock*>(raw);
    if (size > old)
        std::memset(bytesOf(h) + old, 0, size - old);
    h->size = size;
    return h;
}

MEMHANDLE MEM_FreeHandle(MEMHANDLE handle)
{
    if (handle) {
        assert(handle->magic == kMagic);
        handle->magic = 0;
        std::free(handle);
    }
    // The null result lets a caller free and clear its handle in one statement, as
    // CBuffer::release does.
    return nullptr;
}

void* MEM_LockHandle(MEMHANDLE handle)
{
    if (!handle)
        return nullptr;
    ++handle->lockCount;
    return bytesOf(handle);
}

int MEM_UnlockHandle(MEMHANDLE handle)
{
    if (handle && handle->lockCount > 0)
        --handle->lockCount;
    return 0;
}

std::uint32_t MEM_LogSizeHandle(MEMHANDLE handle)
{
    return handle ? handle->size : 0;
}

int MEM_LockCount(MEMHANDLE handle)
{
    return handle ? handle->lockCount : 0;
}

MEMHANDLE MEM_HandleFromPtr(void* pointer)
{
    if (!pointer)
        return nullptr;
    // Works only for the address MEM_LockHandle gave out; one further into the block would not
    // land on the header.
    auto* h = reinterpret_cast<CoreMemBlock*>(static_cast<std::byte*>(pointer) - kHeader);
    assert(h->magic == kMagic);
    return h;
}

void* MEM_NewPtr(std::uint32_t size, std::uint32_t flags)
{
    return MEM_LockHandle(MEM_NewHandle(size, flags));
}

void* MEM_ReNewPtr(void* pointer, std::uint32_t size, std::uint32_t flags)
{
    if (!pointer)
        return MEM_NewPtr(size, flags);
    MEMHANDLE h = MEM_HandleFromPtr(pointer);
    MEM_UnlockHandle(h);
    MEMHANDLE moved = MEM_ReNewHandle(h, size, flags);
    if (!moved) {
        // Puts back the lock dropped above, since the old pointer stays in use after a failed
        // resize.
        MEM_LockHandle(h);
        return nullptr;
    }
    return MEM_LockHandle(moved);
}

void* MEM_FreePtr(void* pointer)
{
    if (pointer) {
        MEMHANDLE h = MEM_HandleFromPtr(pointer);
        MEM_UnlockHandle(h);
        MEM_FreeHandle(h);
    }
    return nullptr;
}
