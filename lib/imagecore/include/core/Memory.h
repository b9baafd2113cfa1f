// core/Memory.h -- global memory blocks: movable, sized, lockable, found again from their address.
#pragma once

#include <cstdint>

/// A block of global memory. The handle stays valid until the block is freed or resized; the
/// address a lock returns stays valid until the block is freed or resized.
struct CoreMemBlock;
using MEMHANDLE = CoreMemBlock*;

/// Allocation flags of the callers: the libraries pass MEM_MOVEABLE | MEM_ZEROINIT throughout.
inline constexpr std::uint32_t MEM_MOVEABLE = 0x02;
inline constexpr std::uint32_t MEM_ZEROINIT = 0x40;

/// A new block of `size` bytes, always zero-filled; null when out of memory.
MEMHANDLE MEM_NewHandle(std::uint32_t size, std::uint32_t flags);
/// Resizes the block (new bytes are zero); the new handle, or null (the old block kept) when out
/// of memory or for a null handle.
MEMHANDLE MEM_ReNewHandle(MEMHANDLE handle, std::uint32_t size, std::uint32_t flags);
/// Frees the block (null is ignored); returns null.
MEMHANDLE MEM_FreeHandle(MEMHANDLE handle);
/// Counts one lock and returns the block's bytes; null for a null handle.
void* MEM_LockHandle(MEMHANDLE handle);
/// Takes back one lock (null is ignored); returns 0.
int MEM_UnlockHandle(MEMHANDLE handle);
/// The block's size in bytes; 0 for null.
std::uint32_t MEM_LogSizeHandle(MEMHANDLE handle);
/// The number of locks held on the block; 0 for null.
int MEM_LockCount(MEMHANDLE handle);

/// A new block, locked; its address or null.
void* MEM_NewPtr(std::uint32_t size, std::uint32_t flags);
/// Unlocks the address's block, resizes and locks it again; the new address, or null (the old block
/// still locked at the old address) when out of memory. A null pointer gives a new block.
void* MEM_ReNewPtr(void* pointer, std::uint32_t size, std::uint32_t flags);
/// Unlocks and frees the address's block (null is ignored); returns null.
void* MEM_FreePtr(void* pointer);
/// The handle of a locked address; null for null.
MEMHANDLE MEM_HandleFromPtr(void* pointer);
