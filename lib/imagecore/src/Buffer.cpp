// Buffer.cpp -- CBuffer: a byte-buffer descriptor whose copies never take over its block.
#include "core/Buffer.h"

// Describes a block of bytes by address and size, either borrowed from the caller or allocated
// zero-filled and held locked through m_handle. Copies take the address but not the handle, so a
// copied pointer is good only while the owning CBuffer keeps its block.
CBuffer::CBuffer(std::uint32_t size, void* pointer) : m_flag(1), m_size(size), m_pointer(pointer) { }

CBuffer::CBuffer(std::uint32_t size) : m_handle(MEM_NewHandle(size, MEM_MOVEABLE | MEM_ZEROINIT))
{
    if (m_handle) {
        m_size = size;
        m_pointer = MEM_LockHandle(m_handle);
    }
}

CBuffer::CBuffer(const CBuffer& other)
    : m_flag(other.m_flag), m_reserved(other.m_reserved), m_size(other.m_size), m_pointer(other.m_pointer)
{ }

CBuffer& CBuffer::operator=(const CBuffer& other)
{
    if (this != &other) {
        // Frees a block owned so far before its address is overwritten below.
        release();
        m_flag = other.m_flag;
        m_reserved = other.m_reserved;
        m_size = other.m_size;
        m_pointer = other.m_pointer;
    }
    return *this;
}

CBuffer::~CBuffer()
{
    release();
}

void CBuffer::release()
{
    if (m_handle) {
        MEM_UnlockHandle(m_handle);
        m_handle = MEM_FreeHandle(m_handle);
    }
}
