// core/Buffer.h -- CBuffer, a descriptor of a byte buffer that may own a global memory block.
#pragma once

#include "core/Memory.h"

#include <cstddef>
#include <cstdint>

/// Describes `size` bytes at an address. The size constructor allocates (movable, zero-filled) and
/// owns its block; the other only points. A copy describes the same bytes but never owns them, so
/// a block is freed once, by the descriptor that allocated it. Lives on the stack or inside other
/// objects only.
class CBuffer {
public:
    CBuffer(std::uint32_t size, void* pointer);
    explicit CBuffer(std::uint32_t size);
    CBuffer(const CBuffer& other);
    CBuffer& operator=(const CBuffer& other);
    ~CBuffer();

    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    std::uint32_t GetSize() const { return m_size; }
    /// The bytes described (null when the allocation failed).
    void* GetPtr() const { return m_pointer; }
    /// Whether this descriptor owns a block and frees it.
    bool OwnsMemory() const { return m_handle != nullptr; }

private:
    void release();

    std::uint16_t m_flag = 0;
    MEMHANDLE m_handle = nullptr;
    std::uint32_t m_reserved = 0;
    std::uint32_t m_size = 0;
    void* m_pointer = nullptr;
};
